// SPDX-License-Identifier: GPL-3.0-or-later
// Every new file the program makes for the user is made as every program makes one: 0666 (0777
// for what must run) less the umask, or, in a folder with a default access list, what that list
// gives. A team's folder relies on it: with the umask 002 a new project is one the group may
// save too, and a default list that gives a group rwx gives the new file a mask that lets the
// group write.
#include "Support/FileReplacementFixtures.h"
#include "Support/OrdinaryAccount.h"

#include "Parameters/DadaduzoWriter.h"
#include "Parameters/VLog.h"
#include "Utils/AccessLists.h"
#include "Utils/FreeNameCopy.h"
#include "Utils/TraceFile.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace NewFileModesTests
{
using namespace Velmora;
using namespace FileReplacementSupport;
using Testing::OrdinaryAccount;

namespace
{
    /** One writer of a new file: what it makes in `folder` (the program's settings folder is
        `folder` too), and whether that must run. */
    struct NewFile
    {
        const char* label;
        std::function<juce::File (const juce::File& folder)> make;
        bool runs = false;
    };

    std::vector<NewFile> newFiles (const juce::File& sources)
    {
        return {
            { "the shared replacement", [] (const juce::File& folder)
              {
                  const auto file = folder.getChildFile ("plain.bin");
                  return FileReplacement::replace (file, "new", 3).wasOk() ? file : juce::File();
              } },
            { "a file staged beside its name, written by a stream", [] (const juce::File& folder)
              {
                  const auto file = folder.getChildFile ("Alpha_VST3.zip");
                  FileReplacement::StagedFile staged (file);
                  const auto out = staged.createOutputStream();
                  return out != nullptr && out->write ("zip", 3) && staged.commit().wasOk() ? file : juce::File();
              } },
            { "a project", [] (const juce::File& folder)
              {
                  const auto file = folder.getChildFile ("Song.vlmra");
                  return ProjectFile::save (createProjectState(), file).wasOk() ? file : juce::File();
              } },
            { "an FX chain preset", [] (const juce::File& folder)
              {
                  const auto file = folder.getChildFile ("Warm.fxpreset");
                  return FXPresetFile::write (createPresetState ("Warm"), file).wasOk() ? file : juce::File();
              } },
            { "a settings text", [] (const juce::File& folder)
              {
                  const auto file = folder.getChildFile ("section_state.txt");
                  return TextFile::write (file, "open", "The text").wasOk() ? file : juce::File();
              } },
            { "the program settings", [] (const juce::File& folder)
              {
                  {
                      VelmoraAppParameters held (nullptr);
                      held.setChooserFolder ("samples", folder);
                  }

                  return FileUtil::getVelmoraAppDataFileWindows();
              } },
            { "the audio settings", [] (const juce::File&) { return FileUtil::getAudioSettingsFile(); } },
            { "the log", [] (const juce::File&) { return VLog::GetInstance().getCurrentLogFile(); } },
            { "a trace", [] (const juce::File& folder)
              {
                  const auto file = folder.getChildFile ("Traces").getChildFile ("PluginInfoLoad.txt");
                  return TraceFile::appendText (file, "a line\r\n") ? file : juce::File();
              } },
            { "an import (a sample, an image)", [sources] (const juce::File& folder)
              {
                  return Platform::copyToFreeName (sources.getChildFile ("kick.wav"), folder).copy;
              } },
            { "a file of a copied folder", [sources] (const juce::File& folder)
              {
                  const auto copy = folder.getChildFile ("Built.vst3");
                  return Platform::copyFolder (sources.getChildFile ("Built.vst3"), copy) ? copy.getChildFile ("notes.txt") : juce::File();
              } },
            { "the program of a copied folder", [sources] (const juce::File& folder)
              {
                  const auto copy = folder.getChildFile ("Built.vst3");
                  return Platform::copyFolder (sources.getChildFile ("Built.vst3"), copy) ? copy.getChildFile ("Built.so") : juce::File();
              }, true },
            { "a data container opened by its name", [] (const juce::File& folder)
              {
                  const auto file = folder.getChildFile ("PluginData.rom");
                  Dadaduzo::Writer writer;
                  return writer.open (file, 0, false) ? file : juce::File();
              } },
        };
    }

    /** The permissions of the entry of `list` with `tag` (and `id` for a named one); nothing
        when it has none. */
    std::optional<int> permissionsOf (const AccessList& list, AccessList::Tag tag, std::uint32_t id = 0)
    {
        for (const auto& entry : list.entries)
            if (entry.tag == tag && (tag != AccessList::Tag::group || entry.id == id))
                return entry.permissions;

        return std::nullopt;
    }

    /** The umask an ordinary account has on Debian and Ubuntu, for the life of the object. */
    struct ScopedUmask
    {
        explicit ScopedUmask (mode_t mask) : previous (::umask (mask)) {}
        ~ScopedUmask() { ::umask (previous); }
        mode_t previous;
    };
}

// As an ordinary account with the umask 002: each new file is 0664 (0775 for a program), where
// every one was 0644; in a folder whose default access list gives the group "team" rwx, its
// list gives that group rwx through a mask of rw- (rwx for a program), where it was r--.
TEST (NewFiles, EveryNewFileTakesWhatTheUmaskOrTheFoldersDefaultAccessListLeaves)
{
    if (! OrdinaryAccount::goesOnHere())
        return;

    const ScopedUmask umask (002);
    Testing::TempFolder base;

    if (const auto why = Testing::whyNoAccessLists (base.getFile()); ! why.empty())
        GTEST_SKIP() << why;

    // What is copied in: a sample, and a built bundle with its program.
    const auto sources = base / "sources";
    ASSERT_TRUE (sources.getChildFile ("Built.vst3").createDirectory());
    ASSERT_TRUE (sources.getChildFile ("kick.wav").replaceWithText ("RIFF and a kick drum"));
    ASSERT_TRUE (sources.getChildFile ("Built.vst3").getChildFile ("notes.txt").replaceWithText ("notes"));
    ASSERT_TRUE (sources.getChildFile ("Built.vst3").getChildFile ("Built.so").replaceWithText ("a module"));
    ASSERT_TRUE (setMode (sources.getChildFile ("Built.vst3").getChildFile ("Built.so"), 0755));

    constexpr std::uint32_t team = 4343;
    using Testing::AclEntry;
    const std::vector<AclEntry> teamsDefault { { Testing::aclOwner, 7, Testing::noId }, { Testing::aclOwningGroup, 5, Testing::noId },
                                              { Testing::aclGroup, 7, team }, { Testing::aclMask, 7, Testing::noId },
                                              { Testing::aclOthers, 5, Testing::noId } };

    for (const bool withDefaultList : { false, true })
    {
        int number = 0;

        for (const auto& newFile : newFiles (sources))
        {
            SCOPED_TRACE (juce::String (newFile.label) + (withDefaultList ? ", in a folder with a default access list" : ""));
            const auto folder = base / ((withDefaultList ? "listed " : "plain ") + juce::String (++number));
            ASSERT_TRUE (folder.createDirectory());

            if (withDefaultList)
            {
                ASSERT_TRUE (Testing::setAcl (folder, teamsDefault, Testing::defaultAclAttribute)) << std::strerror (errno);
            }

            Platform::setFolderOverride (Platform::Folder::userApplicationData, folder);
            const juce::ScopeGuard noOverride { [] { Platform::setFolderOverride (Platform::Folder::userApplicationData, {}); } };

            const auto made = newFile.make (folder);
            ASSERT_TRUE (made.existsAsFile()) << "nothing was made";
            ASSERT_TRUE (made.isAChildOf (folder)) << made.getFullPathName();
            EXPECT_EQ (modeOf (made), newFile.runs ? 0775 : 0664) << std::oct << modeOf (made);

            if (! withDefaultList)
                continue;

            const auto list = AccessList::of (made.getFullPathName().toRawUTF8());
            ASSERT_EQ (list.state, AccessList::State::entries) << "the new file took the folder's default list";
            EXPECT_EQ (permissionsOf (list, AccessList::Tag::mask), newFile.runs ? 7 : 6) << "the mask";
            EXPECT_EQ (permissionsOf (list, AccessList::Tag::group, team), 7) << "the team's entry";
        }
    }
}
}
