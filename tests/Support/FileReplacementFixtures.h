// SPDX-License-Identifier: GPL-3.0-or-later
// What the tests of file replacement share: every writer of the user's files, a FAT file system
// mounted through FUSE, and looks at a file's mode, bytes, attributes and folder.
#pragma once

#include "Support/AccessListBytes.h"
#include "Support/AsNobody.h"
#include "Support/FatMount.h"
#include "Support/FolderNames.h"
#include "Support/TestEnvironment.h"

#include "Parameters/FXPresetFile.h"
#include "Parameters/FileUtil.h"
#include "Parameters/Identifiers.h"
#include "Parameters/ProjectFile.h"
#include "Parameters/ProjectTree.h"
#include "Parameters/VelmoraAppParameters.h"
#include "Utils/FileReplacement.h"
#include "Utils/FolderListing.h"
#include "Utils/Platform.h"
#include "Utils/PrivateFolder.h"
#include "Utils/TextFile.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace FileReplacementSupport
{
    using Velmora::Testing::bytesOf;
    using Velmora::Testing::FatMount;
    using Velmora::Testing::programNamed;

    using namespace Velmora;

    constexpr uid_t nobodyId = Velmora::Testing::nobodyAccount;

    inline int modeOf (const juce::File& file)
    {
        struct stat info {};
        return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0 ? (int) (info.st_mode & 07777) : -1;
    }

    inline bool setMode (const juce::File& file, int mode)
    {
        return ::chmod (file.getFullPathName().toRawUTF8(), (mode_t) mode) == 0;
    }

    using Testing::namesIn;

    /** One writer of the user's files: where it writes, and a write of the `generation`th
        content, which differs from every other generation's. */
    struct Writer
    {
        const char* label;
        std::function<juce::File (const juce::File& folder)> target;
        std::function<juce::Result (const juce::File& target, int generation)> write;
    };

    /** The settings, written where the program keeps them (the test's own application data
        folder) when the object that holds them goes. */
    struct SettingsFolder
    {
        SettingsFolder()  { Platform::setFolderOverride (Platform::Folder::userApplicationData, appData.getFile()); }
        ~SettingsFolder() { Platform::setFolderOverride (Platform::Folder::userApplicationData, {}); }

        Testing::TempFolder appData, remembered;
    };

    inline std::vector<Writer> writersOfUserFiles (SettingsFolder& settings)
    {
        return {
            { "the shared replacement",
              [] (const juce::File& folder) { return folder.getChildFile ("plain.bin"); },
              [] (const juce::File& target, int generation)
              {
                  const auto text = "generation " + std::to_string (generation);
                  return FileReplacement::replace (target, text.data(), text.size());
              } },
            { "a file staged beside it, written by a stream",
              [] (const juce::File& folder) { return folder.getChildFile ("Alpha_VST3.zip"); },
              [] (const juce::File& target, int generation)
              {
                  FileReplacement::StagedFile staged (target);

                  if (staged.getStatus().failed())
                      return staged.getStatus();

                  {
                      juce::FileOutputStream out (staged.getFile());

                      if (! out.openedOk() || ! out.writeText ("generation " + juce::String (generation), false, false, nullptr))
                          return juce::Result::fail ("not written");
                  }

                  return staged.commit();
              } },
            { "a file written in a private folder beside it and moved there",
              [] (const juce::File& folder) { return folder.getChildFile ("PluginData.rom"); },
              [] (const juce::File& target, int generation)
              {
                  juce::String error;
                  const auto work = Platform::createPrivateFolder (target.getParentDirectory(), ".work-", &error);

                  if (! work.isValid())
                      return juce::Result::fail (error);

                  if (auto out = work.createOutputStream ("written", &error); out == nullptr || ! out->writeText ("generation " + juce::String (generation), false, false, nullptr))
                      return juce::Result::fail ("not written: " + error);

                  FileReplacement::StagedFile staged (target);

                  if (const auto taken = staged.takeFrom (work.getDescriptor(), "written"); taken.failed())
                      return taken;

                  return staged.commit();
              } },
            { "a project",
              [] (const juce::File& folder) { return folder.getChildFile ("Song.vlmra"); },
              [] (const juce::File& target, int generation)
              {
                  auto project = createProjectState();
                  project.getChildWithName (IDs::INSTRUMENT).setProperty (IDs::instrumentName, "Piano " + juce::String (generation), nullptr);
                  return ProjectFile::save (project, target);
              } },
            { "an FX chain preset",
              [] (const juce::File& folder) { return folder.getChildFile ("Warm.fxpreset"); },
              [] (const juce::File& target, int generation)
              {
                  auto preset = createPresetState ("Warm");
                  preset.setProperty (IDs::gain, 0.1 * generation, nullptr);
                  return FXPresetFile::write (preset, target);
              } },
            { "a settings text",
              [] (const juce::File& folder) { return folder.getChildFile ("section_state.txt"); },
              [] (const juce::File& target, int generation)
              {
                  return TextFile::write (target, "open " + juce::String (generation), "The text");
              } },
            { "the program settings",
              [] (const juce::File&) { return FileUtil::getVelmoraAppDataFileWindows(); },
              [&settings] (const juce::File&, int generation)
              {
                  const auto folder = settings.remembered / ("g" + juce::String (generation));
                  folder.createDirectory();
                  VelmoraAppParameters held (nullptr);
                  held.setChooserFolder ("samples", folder);
                  return juce::Result::ok(); // written as `held` goes; a refusal only reaches the log
              } },
        };
    }

    /** Runs `body` as an ordinary account ("nobody" when the tests run as root) in a process
        of its own, and gives what it returns (empty when all went well); a process that ends
        otherwise than by returning (a crash, an exit of its own) says how it ended. */
    inline std::string asOrdinaryAccount (const std::function<std::string()>& body)
    {
        return ::geteuid() != 0 ? body() : Velmora::Testing::runAsNobody (body);
    }

    /** Every extended attribute of `file` (a link not followed), its access list among them,
        by name: what a replacement carries over. */
    inline std::map<std::string, std::string> attributesOf (const juce::File& file)
    {
        std::map<std::string, std::string> attributes;
        const auto path = file.getFullPathName().toStdString();
        std::vector<char> names (1 << 16), value (1 << 16);
        const auto listed = ::llistxattr (path.c_str(), names.data(), names.size());

        for (size_t at = 0; listed > 0 && at < (size_t) listed;)
        {
            const std::string name (names.data() + at);
            at += name.size() + 1;
            const auto length = ::lgetxattr (path.c_str(), name.c_str(), value.data(), value.size());
            attributes[name] = length >= 0 ? std::string (value.data(), (size_t) length) : std::string ("(unreadable)");
        }

        return attributes;
    }

    inline bool setAttribute (const juce::File& file, const std::string& name, const std::string& value)
    {
        return ::lsetxattr (file.getFullPathName().toRawUTF8(), name.c_str(), value.data(), value.size(), 0) == 0;
    }

    /** Why the file system of `folder` cannot hold the access lists and user attributes these
        tests give files, or empty when it can. */
    inline std::string whyNoAttributes (const juce::File& folder)
    {
        if (auto why = Testing::whyNoAccessLists (folder); ! why.empty())
            return why;

        const auto probe = folder.getChildFile ("attribute probe");

        if (! probe.replaceWithText ("probe"))
            return "cannot write a probe file in " + folder.getFullPathName().toStdString();

        const auto reason = setAttribute (probe, "user.probe", "1") ? std::string()
                                                                      : "this file system keeps no user attributes (" + std::string (std::strerror (errno)) + ")";
        probe.deleteFile();
        return reason;
    }

}
