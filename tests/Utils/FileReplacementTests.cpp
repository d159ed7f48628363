// SPDX-License-Identifier: GPL-3.0-or-later
// A file the program replaces is the user's file where it is: through its links, keeping its
// mode and owner, and not at all when its owner made it read-only. Every writer of the user's
// files goes through Utils/FileReplacement.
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
#include "Utils/RealPath.h"
#include "Utils/TextFile.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace FileReplacementTests
{
using namespace Velmora;

namespace
{
    constexpr uid_t nobodyId = 65534;

    int modeOf (const juce::File& file)
    {
        struct stat info {};
        return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0 ? (int) (info.st_mode & 07777) : -1;
    }

    bool setMode (const juce::File& file, int mode)
    {
        return ::chmod (file.getFullPathName().toRawUTF8(), (mode_t) mode) == 0;
    }

    juce::MemoryBlock bytesOf (const juce::File& file)
    {
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        return bytes;
    }

    /** The names in a folder (hidden ones too): a temporary file left behind shows here. */
    juce::StringArray namesIn (const juce::File& folder)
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

    std::vector<Writer> writersOfUserFiles (SettingsFolder& settings)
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
        of its own, and gives what it returns (empty when all went well). */
    std::string asOrdinaryAccount (const std::function<std::string()>& body)
    {
        if (::geteuid() != 0)
            return body();

        int channel[2];

        if (::pipe (channel) != 0)
            return "no pipe";

        const auto child = ::fork();

        if (child == 0)
        {
            ::close (channel[0]);
            auto said = ::setgroups (0, nullptr) == 0 && ::setresgid (nobodyId, nobodyId, nobodyId) == 0
                            && ::setresuid (nobodyId, nobodyId, nobodyId) == 0
                        ? body()
                        : std::string ("could not become nobody");
            [[maybe_unused]] const auto wrote = ::write (channel[1], said.data(), said.size());
            ::_exit (0);
        }

        ::close (channel[1]);
        std::string said;
        char buffer[256];

        for (ssize_t got; (got = ::read (channel[0], buffer, sizeof (buffer))) > 0;)
            said.append (buffer, (size_t) got);

        ::close (channel[0]);
        int status = 0;
        ::waitpid (child, &status, 0);
        return child < 0 ? std::string ("no child") : said;
    }
}

TEST (FileReplacement, EveryWriterReplacesTheFileWhereItIsThroughItsLinksAndKeepsItsMode)
{
    SettingsFolder settings;

    struct Case
    {
        const char* label;
        int mode;              ///< of the file replaced
        const char* links;     ///< "" for the file itself; "absolute", "relative" or "chain" for links to it
        bool replaced;
    };

    const Case cases[] = {
        { "a file of mode 0644", 0644, "", true },
        { "a file only its owner may read", 0600, "", true },
        { "a file its group may read", 0640, "", true },
        { "a file reached through a link with an absolute target", 0644, "absolute", true },
        { "a file of mode 0600 reached through a link with a relative target", 0600, "relative", true },
        { "a file reached through a chain of two links", 0644, "chain", true },
        { "a read-only file", 0444, "", false },
        { "a read-only file reached through a link", 0444, "relative", false },
    };

    for (const auto& writer : writersOfUserFiles (settings))
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (writer.label) + ": " + c.label);
            Testing::TempFolder elsewhere;
            const auto target = writer.target (elsewhere.getFile());
            const auto folder = target.getParentDirectory();
            ASSERT_TRUE (folder.createDirectory());
            const auto other = elsewhere / "real files";
            ASSERT_TRUE (other.createDirectory());

            // The user's file, written by the program once, then put where the case has it.
            ASSERT_TRUE (writer.write (target, 1).wasOk());
            auto real = target;
            const std::string links (c.links);

            if (! links.empty())
            {
                real = other.getChildFile ("the real " + target.getFileName());
                ASSERT_TRUE (target.moveFileTo (real));
                const auto through = links == "chain" ? other.getChildFile ("second link") : real;
                const auto linkTarget = links == "relative" ? real.getRelativePathFrom (folder) : through.getFullPathName();
                ASSERT_EQ (::symlink (linkTarget.toRawUTF8(), target.getFullPathName().toRawUTF8()), 0);

                if (links == "chain")
                {
                    ASSERT_EQ (::symlink (real.getFullPathName().toRawUTF8(), through.getFullPathName().toRawUTF8()), 0);
                }
            }

            ASSERT_TRUE (setMode (real, c.mode));
            const auto before = bytesOf (real);
            const auto namesBefore = namesIn (folder), otherNamesBefore = namesIn (other);

            const auto written = writer.write (target, 2);

            EXPECT_EQ (Platform::isLink (target), ! links.empty()) << "a link stays a link";
            EXPECT_EQ (modeOf (real), c.mode);
            EXPECT_EQ (bytesOf (real) != before, c.replaced);
            EXPECT_EQ (namesIn (folder), namesBefore) << "no temporary file stays, and nothing takes the link's place";
            EXPECT_EQ (namesIn (other), otherNamesBefore);

            if (! c.replaced && juce::String (writer.label) != "the program settings")
            {
                ASSERT_TRUE (written.failed());
                EXPECT_TRUE (written.getErrorMessage().contains (target.getFullPathName())) << written.getErrorMessage();
                EXPECT_TRUE (written.getErrorMessage().contains ("is read-only")) << written.getErrorMessage();
            }
            else if (c.replaced)
            {
                EXPECT_TRUE (written.wasOk()) << written.getErrorMessage();
            }

            // Gone with the folder: the settings file is not in it.
            Platform::deleteItem (FileUtil::getVelmoraAppDataFileWindows());
        }
    }
}

// A file staged beside the longest name a folder allows fits there; one not committed leaves
// the target as it was and nothing beside it.
TEST (FileReplacement, AStagedFileFitsBesideAnyNameAndLeavesNothingUnlessCommitted)
{
    Testing::TempFolder folder;
    const auto target = folder / (juce::String::repeatedString ("n", 251) + ".zip");
    ASSERT_TRUE (FileReplacement::replace (target, "old", 3).wasOk()); // the framework's own replacement has no room beside it

    {
        FileReplacement::StagedFile staged (target);
        ASSERT_TRUE (staged.getStatus().wasOk()) << staged.getStatus().getErrorMessage();
        EXPECT_EQ (staged.getFile().getParentDirectory(), folder.getFile());
        EXPECT_LE (staged.getFile().getFileName().getNumBytesAsUTF8(), 255u);
        ASSERT_TRUE (staged.write ("new", 3).wasOk());
        EXPECT_EQ (staged.getFile().loadFileAsString(), "new");
    }

    EXPECT_EQ (target.loadFileAsString(), "old");
    EXPECT_EQ (namesIn (folder.getFile()), juce::StringArray { target.getFileName() });

    FileReplacement::StagedFile staged (target);
    ASSERT_TRUE (staged.write ("new", 3).wasOk());
    ASSERT_TRUE (staged.commit().wasOk());
    EXPECT_EQ (target.loadFileAsString(), "new");
    EXPECT_EQ (staged.getFile(), juce::File());
    EXPECT_EQ (namesIn (folder.getFile()), juce::StringArray { target.getFileName() });
}

TEST (FileReplacement, LinksThatLeadRoundAreRefusedAndANewFileTakesTheUsualMode)
{
    Testing::TempFolder folder;
    const auto first = folder / "first.vlmra", second = folder / "second.vlmra";
    ASSERT_EQ (::symlink ("second.vlmra", first.getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (::symlink (first.getFullPathName().toRawUTF8(), second.getFullPathName().toRawUTF8()), 0);

    const auto looped = FileReplacement::replace (first, "x", 1);
    EXPECT_TRUE (looped.failed());
    EXPECT_TRUE (looped.getErrorMessage().contains ("loop")) << looped.getErrorMessage();
    EXPECT_TRUE (Platform::isLink (first) && Platform::isLink (second));
    EXPECT_EQ (namesIn (folder.getFile()), juce::StringArray ({ "first.vlmra", "second.vlmra" }));

    // A link to a file not there yet makes the file where the link leads; a new file takes the
    // mode the umask leaves.
    const auto dangling = folder / "new link.vlmra";
    ASSERT_EQ (::symlink ("made.vlmra", dangling.getFullPathName().toRawUTF8()), 0);
    const auto mask = ::umask (022);
    EXPECT_TRUE (FileReplacement::replace (dangling, "new", 3).wasOk());
    ::umask (mask);
    EXPECT_TRUE (Platform::isLink (dangling));
    EXPECT_EQ ((folder / "made.vlmra").loadFileAsString(), "new");
    EXPECT_EQ (modeOf (folder / "made.vlmra"), 0644);
}

TEST (FileReplacement, AnotherAccountsFileKeepsItsOwnerAndAnOrdinaryAccountIsRefusedItsReadOnlyFile)
{
    // A folder an ordinary account may write, outside the sandbox only the test's account enters.
    char pattern[] = "/tmp/velmora-replace-XXXXXX";
    ASSERT_NE (::mkdtemp (pattern), nullptr);
    const juce::File folder (pattern);
    const juce::ScopeGuard removeFolder { [&folder] { Platform::deleteRecursively (folder); } };
    const auto isRoot = ::geteuid() == 0;

    if (isRoot)
    {
        ASSERT_EQ (::chown (pattern, nobodyId, nobodyId), 0);
    }

    struct Case
    {
        const char* name;
        int mode;
        bool replaced;
    };

    const Case cases[] = { { "private.vlmra", 0600, true }, { "shared.vlmra", 0640, true }, { "kept.vlmra", 0444, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = folder.getChildFile (c.name);
        const auto said = asOrdinaryAccount ([&file, &c]
        {
            if (! file.replaceWithText ("old") || ! setMode (file, c.mode))
                return std::string ("could not make the file");

            const auto written = FileReplacement::replace (file, "new", 3);

            if (written.wasOk() != c.replaced)
                return "the write " + std::string (written.wasOk() ? "was done" : "failed: " + written.getErrorMessage().toStdString());

            if (modeOf (file) != c.mode)
                return "the mode became " + std::to_string (modeOf (file));

            return file.loadFileAsString() == (c.replaced ? "new" : "old") ? std::string() : std::string ("the bytes are wrong");
        });

        EXPECT_EQ (said, "");
    }

    // Root replaces another account's file as that account's, with its mode.
    if (! isRoot)
        return;

    const auto theirs = folder.getChildFile ("theirs.vlmra");
    ASSERT_TRUE (theirs.replaceWithText ("old"));
    ASSERT_EQ (::chown (theirs.getFullPathName().toRawUTF8(), nobodyId, nobodyId), 0);
    ASSERT_TRUE (setMode (theirs, 0640));

    EXPECT_TRUE (FileReplacement::replace (theirs, "new", 3).wasOk());
    struct stat info {};
    ASSERT_EQ (::stat (theirs.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_uid, nobodyId);
    EXPECT_EQ (info.st_gid, nobodyId);
    EXPECT_EQ (info.st_mode & 07777, 0640u);
    EXPECT_EQ (theirs.loadFileAsString(), "new");
}

// The system guards links in shared folders (fs.protected_symlinks) only where it follows them
// itself; the replacement reads links by hand, so it applies the same rule: in a folder every
// account may write whose sticky bit is set, a link is followed only when it belongs to this
// account or to the folder's owner. Any other account may have planted it there, leading to a
// file of the user's. Every link of a chain is judged.
TEST (FileReplacement, ALinkInASharedStickyFolderIsFollowedOnlyWhenThisAccountOrTheFoldersOwnerOwnsIt)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "links of other accounts can only be made as root";

    constexpr uid_t thirdId = 1; // neither this account (root) nor the folder's owner (nobody)
    const auto self = ::geteuid();

    struct Case
    {
        const char* label;
        int folderMode;     ///< of the folder holding the link, which nobody owns
        uid_t linkOwner;
        bool throughAChain; ///< reached through a link of the user's own in an ordinary folder
        bool followed;
    };

    const Case cases[] = {
        { "a shared sticky folder, the link this account's",                  01777, self,     false, true },
        { "a shared sticky folder, the link the folder owner's",              01777, nobodyId, false, true },
        { "a shared sticky folder, the link a third account's",               01777, thirdId,  false, false },
        { "a shared sticky folder, a third account's link behind the user's", 01777, thirdId,  true,  false },
        { "an ordinary folder, the link a third account's",                   0755,  thirdId,  false, true },
        { "a folder all may write without the sticky bit, a third account's", 0777,  thirdId,  false, true },
        { "a sticky folder only its owner may write, a third account's",      01755, thirdId,  false, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        Testing::TempFolder folder;
        const auto home = folder / "home", shared = folder / "shared";
        ASSERT_TRUE (home.createDirectory() && shared.createDirectory());
        ASSERT_EQ (::chown (shared.getFullPathName().toRawUTF8(), nobodyId, nobodyId), 0);
        ASSERT_TRUE (setMode (shared, c.folderMode));

        const auto target = home.getChildFile ("Song.vlmra");
        ASSERT_TRUE (target.replaceWithText ("old"));
        const auto link = shared.getChildFile ("Song.vlmra");
        ASSERT_EQ (::symlink (target.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);
        ASSERT_EQ (::lchown (link.getFullPathName().toRawUTF8(), c.linkOwner, c.linkOwner), 0);

        auto written = home.getChildFile ("Shortcut.vlmra");

        if (c.throughAChain)
        {
            ASSERT_EQ (::symlink (link.getFullPathName().toRawUTF8(), written.getFullPathName().toRawUTF8()), 0);
        }
        else
        {
            written = link;
        }

        const auto homeBefore = namesIn (home);
        const auto result = FileReplacement::replace (written, "new", 3);

        EXPECT_EQ (result.wasOk(), c.followed) << result.getErrorMessage();
        EXPECT_EQ (target.loadFileAsString(), c.followed ? "new" : "old");
        EXPECT_TRUE (Platform::isLink (link));
        EXPECT_EQ (namesIn (home), homeBefore) << "no temporary file stays";
        EXPECT_EQ (namesIn (shared), juce::StringArray { "Song.vlmra" });

        if (! c.followed)
        {
            EXPECT_TRUE (result.getErrorMessage().contains (link.getFullPathName())) << result.getErrorMessage();
            EXPECT_TRUE (result.getErrorMessage().contains ("another account")) << result.getErrorMessage();
        }
    }
}
}
