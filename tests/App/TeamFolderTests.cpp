// SPDX-License-Identifier: GPL-3.0-or-later
// A team shares a folder as such teams do: it belongs to their group, which every new file in it
// takes (setgid, 2775), and each member works with the umask 002. What one member makes there (a
// new project, an FX chain preset, an imported sample or image) the other may save.
#include "App/AppTestSupport.h"

#include "designer/Assets/ImagesBrowserPage.h"
#include "mapping/SampleBrowser/SampleLibrary.h"
#include "shell/Services/FileChooserService.h"

#include "Parameters/FXPresetFile.h"
#include "Parameters/Identifiers.h"
#include "Parameters/ProjectFile.h"
#include "Parameters/ProjectTree.h"
#include "Support/AsNobody.h"
#include "Support/ImageFiles.h"
#include "Support/OpenFolder.h"
#include "Utils/FileReplacement.h"
#include "Utils/FolderListing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace TeamFolderTests
{
namespace
{
    using Velmora::Testing::OpenFolder;

    /** The team's group, which lists both members (the kernel needs no name for it). */
    constexpr gid_t team = 4343;

    /** A member of the team: its own user and group, the team's group besides. */
    struct Member
    {
        uid_t user;
        gid_t group;
    };

    /** Runs `body` as `member` with the umask 002, in a process of its own: what it says, empty
        when all went well. */
    std::string asMember (const Member& member, const std::function<std::string()>& body)
    {
        return Velmora::Testing::runAs ([member]
        {
            const gid_t groups[] = { team };
            ::umask (002);
            return ::setgroups (1, groups) == 0 && ::setresgid (member.group, member.group, member.group) == 0
                && ::setresuid (member.user, member.user, member.user) == 0;
        }, body);
    }

    struct NoChooser final : FileChooserService
    {
        void chooseFileToSave (const juce::String&, const juce::File&, const juce::String&, Callback) override {}
        void chooseFileToOpen (const juce::String&, const juce::File&, const juce::String&, Callback) override {}
    };

    /** One kind of file a member makes in the folder and the other saves. */
    struct Kind
    {
        const char* label;
        const char* name;
        std::function<std::string (const juce::File& folder)> make;   ///< by the first member
        std::function<juce::Result (const juce::File& file)> save;     ///< by the other
    };

    std::string said (const juce::Result& result)
    {
        return result.wasOk() ? std::string() : result.getErrorMessage().toStdString();
    }
}

// nobody makes each file in the team's folder; daemon saves it. Each is 0664 in the team's
// group, and daemon's save takes (into the file, which stays nobody's). Every one was 0644, and
// daemon's save was refused as "read-only".
TEST (TeamFolder, WhatOneMemberMakesInTheTeamsFolderTheOtherMaySave)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "two members of a group need root to be";

    const auto* daemonEntry = ::getpwnam ("daemon");
    ASSERT_NE (daemonEntry, nullptr) << "there is no account daemon";
    const Member maker { Velmora::Testing::nobodyAccount, 65534 }, other { daemonEntry->pw_uid, daemonEntry->pw_gid };

    OpenFolder base ("velmora-team");
    ASSERT_NE (base.folder, juce::File());
    const auto sources = base.make ("sources", 0, 0, 0755);
    const auto sample = sources.getChildFile ("kick.wav");
    ASSERT_TRUE (sample.replaceWithText ("RIFF and a kick drum"));
    const auto picture = sources.getChildFile ("knob.png");
    juce::Image image (juce::Image::ARGB, 8, 8, true);
    image.clear (image.getBounds(), juce::Colours::teal);
    ASSERT_TRUE (Velmora::Testing::writeImageFile (image, picture));

    const auto replaceWith = [] (const char* text)
    {
        return [text] (const juce::File& file) { return Velmora::FileReplacement::replace (file, text, std::strlen (text)); };
    };

    const std::vector<Kind> kinds {
        { "a new project", "Song.vlmra",
          [] (const juce::File& folder) { return said (ProjectFile::save (createProjectState(), folder.getChildFile ("Song.vlmra"))); },
          [] (const juce::File& file)
          {
              auto project = createProjectState();
              project.getChildWithName (IDs::INSTRUMENT).setProperty (IDs::instrumentName, "The other's piano", nullptr);
              return ProjectFile::save (project, file);
          } },
        { "an FX chain preset", "Warm.fxpreset",
          [] (const juce::File& folder) { return said (FXPresetFile::write (createPresetState ("Warm"), folder.getChildFile ("Warm.fxpreset"))); },
          [] (const juce::File& file)
          {
              auto preset = createPresetState ("Warm");
              preset.setProperty (IDs::gain, 0.25, nullptr);
              return FXPresetFile::write (preset, file);
          } },
        { "an imported sample", "kick.wav",
          [&sample] (const juce::File& folder)
          {
              juce::StringArray whyNot;
              const auto imported = SampleLibrary::importFiles ({ sample }, folder, &whyNot);
              return imported.size() == 1 ? std::string() : "not imported: " + whyNot.joinIntoString ("; ").toStdString();
          },
          replaceWith ("RIFF and the other's kick drum") },
        { "an imported image", "knob.png",
          [&picture] (const juce::File& folder)
          {
              NoChooser chooser;
              GuiAssetsBrowser::ImagesBrowserPage page (folder, chooser);
              page.importChosenFiles ({ picture });
              return folder.getChildFile ("knob.png").existsAsFile() ? std::string() : std::string ("not imported");
          },
          replaceWith ("the other's knob") },
    };

    int number = 0;

    for (const auto& kind : kinds)
    {
        SCOPED_TRACE (kind.label);
        const auto folder = base.make ("team " + juce::String (++number), maker.user, team, 02775);
        const auto file = folder.getChildFile (kind.name);

        ASSERT_EQ (asMember (maker, [&] { return kind.make (folder); }), "");

        struct stat made {};
        ASSERT_EQ (::stat (file.getFullPathName().toRawUTF8(), &made), 0);
        EXPECT_EQ (made.st_gid, team) << "the team's group";
        EXPECT_EQ (made.st_mode & 07777, 0664u) << std::oct << (made.st_mode & 07777);
        const auto before = file.loadFileAsString();

        EXPECT_EQ (asMember (other, [&] { return said (kind.save (file)); }), "");

        struct stat saved {};
        ASSERT_EQ (::stat (file.getFullPathName().toRawUTF8(), &saved), 0);
        EXPECT_NE (file.loadFileAsString(), before) << "the other member's save took";
        EXPECT_EQ (saved.st_uid, maker.user) << "the file stays its maker's";
        EXPECT_EQ (saved.st_gid, team);
        EXPECT_EQ (saved.st_mode & 07777, 0664u) << std::oct << (saved.st_mode & 07777);
        EXPECT_EQ (Velmora::Platform::listFolder (folder, juce::File::findFilesAndDirectories).size(), 1) << "nothing is left beside it";
    }
}
}
