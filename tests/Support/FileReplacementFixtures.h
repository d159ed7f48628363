// SPDX-License-Identifier: GPL-3.0-or-later
// What the tests of file replacement share: every writer of the user's files, a FAT file system
// mounted through FUSE, and looks at a file's mode, bytes, attributes and folder.
#pragma once

#include "Support/AccessListBytes.h"
#include "Support/AsNobody.h"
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

    inline juce::MemoryBlock bytesOf (const juce::File& file)
    {
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        return bytes;
    }

    /** The names in a folder (hidden ones too): a temporary file left behind shows here. */
    inline juce::StringArray namesIn (const juce::File& folder)
    {
        juce::StringArray names;

        for (const auto& item : Platform::listFolder (folder, juce::File::findFilesAndDirectories))
            names.add (item.getFileName());

        names.sort (false);
        return names;
    }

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

    /** The first of `name` found in the program folders (the system's own included). */
    inline std::string programNamed (const std::string& name)
    {
        const auto* path = std::getenv ("PATH");
        const auto folders = juce::StringArray::fromTokens (juce::String (path != nullptr ? path : "") + ":/usr/sbin:/sbin:/usr/bin:/bin", ":", "");

        for (const auto& folder : folders)
            if (const auto candidate = folder.toStdString() + "/" + name; ! folder.isEmpty() && ::access (candidate.c_str(), X_OK) == 0)
                return candidate;

        return {};
    }

    /** A FAT image mounted through FUSE (fusefat, with the FUSE `options`) on a folder of its
        own that every account may enter: a file system that holds no modes, owners or
        attributes, as a memory stick does. Unmounted when the object goes; its program ends
        with this process whatever happens to it. */
    class FatMount
    {
    public:
        explicit FatMount (const std::string& options)
        {
            const auto fusefat = programNamed ("fusefat"), mkfs = programNamed ("mkfs.vfat");

            if (::geteuid() != 0)
                why = "mounting a file system needs root";
            else if (::access ("/dev/fuse", R_OK | W_OK) != 0)
                why = "there is no /dev/fuse (" + std::string (std::strerror (errno)) + ")";
            else if (fusefat.empty() || mkfs.empty())
                why = "fusefat and mkfs.vfat (packages fusefat and dosfstools) are not installed";

            if (! why.empty())
                return;

            const auto image = (imageFolder / "stick.img").getFullPathName().toStdString();
            juce::ChildProcess format;

            if (juce::File (image).create().failed() || ::truncate (image.c_str(), 16 << 20) != 0
                || ! format.start (juce::StringArray { mkfs.c_str(), "-n", "VELMORA", image.c_str() }))
            {
                why = "the FAT image could not be made";
                return;
            }

            const auto said = format.readAllProcessOutput();

            if (! format.waitForProcessToFinish (60 * 1000) || format.getExitCode() != 0)
            {
                why = "mkfs.vfat failed: " + said.toStdString();
                return;
            }

            char pattern[] = "/tmp/velmora-fat-XXXXXX";

            if (::mkdtemp (pattern) == nullptr || ::chmod (pattern, 0755) != 0)
            {
                why = "no mount point: " + std::string (std::strerror (errno));
                return;
            }

            folder = juce::File (pattern);
            const std::string point (pattern);
            const auto parent = ::getpid();
            program = ::fork();

            if (program == 0)
            {
                // The file system goes with the test: its program ends when the test's does.
                ::prctl (PR_SET_PDEATHSIG, SIGTERM);

                if (::getppid() != parent)
                    ::_exit (1);

                if (const auto quiet = ::open ("/dev/null", O_RDWR); quiet >= 0)
                {
                    ::dup2 (quiet, 1);
                    ::dup2 (quiet, 2);
                }

                ::execl (fusefat.c_str(), "fusefat", "-f", "-s", "-o", options.c_str(), image.c_str(), point.c_str(), (char*) nullptr);
                ::_exit (127);
            }

            // Mounted once the folder is FUSE's, which the program makes it before it serves.
            for (auto until = juce::Time::getMillisecondCounter() + 20000; juce::Time::getMillisecondCounter() < until;)
            {
                if (struct statfs info {}; ::statfs (point.c_str(), &info) == 0 && info.f_type == 0x65735546)
                    return;

                if (int status = 0; program < 0 || ::waitpid (program, &status, WNOHANG) == program)
                {
                    program = -1;
                    why = "fusefat ended without mounting the image";
                    return;
                }

                juce::Thread::sleep (10);
            }

            why = "fusefat did not mount the image within 20 s";
        }

        ~FatMount()
        {
            if (folder != juce::File() && ::umount2 (folder.getFullPathName().toRawUTF8(), 0) != 0)
                ::umount2 (folder.getFullPathName().toRawUTF8(), MNT_DETACH);

            if (program > 0)
            {
                int status = 0;
                auto until = juce::Time::getMillisecondCounter() + 10000;

                while (::waitpid (program, &status, WNOHANG) == 0)
                {
                    if (juce::Time::getMillisecondCounter() > until)
                    {
                        ::kill (program, SIGKILL);
                        ::waitpid (program, &status, 0);
                        break;
                    }

                    juce::Thread::sleep (10);
                }
            }

            if (folder != juce::File())
                ::rmdir (folder.getFullPathName().toRawUTF8());
        }

        std::string why;     ///< why there is no mount; empty when there is
        juce::File folder;   ///< where the image is mounted

    private:
        Testing::TempFolder imageFolder;
        pid_t program = -1;

        JUCE_DECLARE_NON_COPYABLE (FatMount)
    };
}
