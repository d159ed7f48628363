// SPDX-License-Identifier: GPL-3.0-or-later
// A file the program replaces is the user's file where it is: through its links, keeping its
// mode and owner, and not at all when its owner made it read-only. Every writer of the user's
// files goes through Utils/FileReplacement.
#include "Support/FileReplacementFixtures.h"

#include "Parameters/FXPresetFile.h"
#include "Parameters/FileUtil.h"
#include "Parameters/Identifiers.h"
#include "Parameters/ProjectFile.h"
#include "Parameters/ProjectTree.h"
#include "Parameters/VelmoraAppParameters.h"
#include "Utils/AccessLists.h"
#include "Utils/FileReplacement.h"
#include "Utils/FolderListing.h"
#include "Utils/InterruptedSaves.h"
#include "Utils/Platform.h"
#include "Utils/RealPath.h"
#include "Utils/TextFile.h"
#include "Utils/Utf8.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace FileReplacementTests
{
using namespace Velmora;
using namespace FileReplacementSupport;

using Testing::whatChangingAModeGives;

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

// A save killed while it staged its bytes (no destructor ran) leaves its staged file beside the
// file, at one of the file's temporary names. The next save of that file removes it and says so;
// it leaves alone a staged file a live save holds, another account's, one at another file's
// temporary name, and anything at a temporary name that is no regular file.
TEST (FileReplacement, TheNextSaveRemovesTheStagedFilesThatSavesOfItsFileCutShortLeftAndSaysSo)
{
    Testing::TempFolder folder;
    const auto target = folder / "Song.vlmra";
    ASSERT_TRUE (FileReplacement::replace (target, "old", 3).wasOk());

    // A process that stages the file's new bytes and ends without a word, as a kill ends it.
    const auto leaveStaged = [&target]
    {
        const auto child = ::fork();

        if (child == 0)
        {
            juce::Random::getSystemRandom().setSeedRandomly();
            auto* staged = new FileReplacement::StagedFile (target);
            ::_exit (staged->write ("cut", 3).wasOk() ? 0 : 1);
        }

        int status = 0;
        return child > 0 && ::waitpid (child, &status, 0) == child && WIFEXITED (status) && WEXITSTATUS (status) == 0;
    };

    // The hidden names in the folder, but those of `but`.
    const auto stagedNames = [&folder] (const juce::StringArray& but = {})
    {
        juce::StringArray names;

        for (const auto& name : namesIn (folder.getFile()))
            if (name.startsWith (".") && ! but.contains (name))
                names.add (name);

        return names;
    };

    // What is not the leftover of a save of this file: a live save's, another file's, a folder.
    FileReplacement::StagedFile live (target);
    ASSERT_TRUE (live.getStatus().wasOk());
    const auto other = folder / "Other.vlmra";
    ASSERT_TRUE (FileReplacement::replace (other, "other", 5).wasOk());
    const auto othersName = [&] { FileReplacement::StagedFile otherStaged (other); return otherStaged.getFile().getFileName(); }();
    ASSERT_TRUE ((folder / othersName).replaceWithText ("another file's"));
    const juce::String folderName (".Song.vlmra.0badf00d.tmp");
    ASSERT_TRUE ((folder / folderName).createDirectory().wasOk());
    const auto kept = stagedNames();

    // A second such save removes what the first left, and leaves its own.
    ASSERT_TRUE (leaveStaged());
    const auto first = stagedNames();
    ASSERT_TRUE (leaveStaged());
    const auto left = stagedNames (kept);
    ASSERT_EQ (first.size(), kept.size() + 1);
    ASSERT_EQ (left.size(), 1);
    EXPECT_FALSE (first.contains (left[0]));

    juce::StringArray notes;
    ASSERT_TRUE (FileReplacement::replace (target, "new", 3, &notes).wasOk());
    EXPECT_EQ (target.loadFileAsString(), "new");
    ASSERT_EQ (notes.size(), 1) << notes.joinIntoString ("\n");

    for (const auto& name : left)
    {
        EXPECT_FALSE ((folder / name).exists()) << name;
        EXPECT_TRUE (notes.joinIntoString ("\n").contains ("Removed " + (folder / name).getFullPathName())) << notes.joinIntoString ("\n");
    }

    EXPECT_TRUE (live.getFile().existsAsFile()) << "a live save's staged file stays";
    EXPECT_EQ ((folder / othersName).loadFileAsString(), "another file's");
    EXPECT_TRUE ((folder / folderName).isDirectory());

    // The live save still completes; nothing more is left to say.
    ASSERT_TRUE (live.write ("live", 4).wasOk());
    EXPECT_TRUE (live.commit().wasOk());
    EXPECT_EQ (target.loadFileAsString(), "live");
    FileReplacement::StagedFile next (target);
    EXPECT_TRUE (next.getNotes().isEmpty()) << next.getNotes().joinIntoString ("\n");

    // Another account's leftover stays.
    if (::geteuid() == 0)
    {
        const auto before = stagedNames();
        ASSERT_TRUE (leaveStaged());
        const auto theirs = stagedNames (before);
        ASSERT_EQ (theirs.size(), 1);
        const auto theirName = theirs[0];

        ASSERT_TRUE (theirName.isNotEmpty());
        ASSERT_EQ (::chown ((folder / theirName).getFullPathName().toRawUTF8(), Testing::nobodyAccount, Testing::nobodyAccount), 0);
        FileReplacement::StagedFile afterTheirs (target);
        EXPECT_TRUE (afterTheirs.getNotes().isEmpty());
        EXPECT_TRUE ((folder / theirName).existsAsFile());
    }
}

// In a folder another account may write, that account can put a file of its own at the name of
// the new file while it is written: what takes the target's place is only the file the bytes
// went into, in every mode, or nothing.
TEST (FileReplacement, AFilePutAtTheTemporaryNameNeverTakesTheTargetsPlace)
{
    struct Case
    {
        const char* label;
        FileReplacement::Replacing replacing;
        bool targetExists;
    };

    const Case cases[] = {
        { "the user's file", FileReplacement::Replacing::usersFile, true },
        { "a program's own file", FileReplacement::Replacing::ownFile, true },
        { "a new file at a free name", FileReplacement::Replacing::nothing, false },
    };

    for (const auto& c : cases)
    {
        for (const auto* swap : { "replaced", "taken away" })
        {
            SCOPED_TRACE (juce::String (c.label) + ", the new file " + swap);
            Testing::TempFolder folder;
            const auto target = folder / "p.vlmra";

            ASSERT_TRUE (! c.targetExists || FileReplacement::replace (target, "old", 3).wasOk());

            FileReplacement::StagedFile staged (target, c.replacing);
            ASSERT_TRUE (staged.getStatus().wasOk()) << staged.getStatus().getErrorMessage();
            ASSERT_TRUE (staged.write ("new", 3).wasOk());

            const auto temporary = staged.getFile();
            const auto planted = folder / "planted";
            ASSERT_TRUE (planted.replaceWithText ("theirs"));

            const auto swapped = juce::String (swap) == "replaced" ? ::rename (planted.getFullPathName().toRawUTF8(), temporary.getFullPathName().toRawUTF8())
                                                                   : ::unlink (temporary.getFullPathName().toRawUTF8());
            ASSERT_EQ (swapped, 0) << std::strerror (errno);

            const auto committed = staged.commit();
            EXPECT_TRUE (committed.failed());
            EXPECT_TRUE (committed.getErrorMessage().contains ("p.vlmra")) << committed.getErrorMessage();

            EXPECT_EQ (target.existsAsFile() ? target.loadFileAsString() : juce::String ("(none)"), c.targetExists ? "old" : "(none)");
        }
    }
}

// Whether a name is that of a temporary file a staged file is written through, beside a file of
// a given name, is one rule, by which the staged file names its files too: names at the longest
// a folder takes, names that are not UTF-8, and names that only look alike.
TEST (FileReplacement, ATemporaryFileIsToldApartFromEveryOtherNameBesideItsTarget)
{
    const auto accents = [] (int count)
    {
        std::string text;

        for (int i = 0; i < count; ++i)
            text += "\xc3\xa9";

        return text;
    };

    const std::string longest (255, 'n');
    const auto accented = accents (127) + "x"; // 255 bytes: room for 241 cuts into the 121st accent

    struct Case
    {
        const char* label;
        std::string target, candidate;
        size_t longestName;
        bool temporary;
    };

    const std::vector<Case> cases {
        { "a short name", "Velmora", ".Velmora.0a1b2c3d.tmp", 255, true },
        { "any eight digits", "Velmora", ".Velmora.ffffffff.tmp", 255, true },
        { "a longer name that begins alike", "Velmora", ".Velmora.so.0a1b2c3d.tmp", 255, false },
        { "a shorter name", "Velmora.so", ".Velmora.0a1b2c3d.tmp", 255, false },
        { "upper-case digits", "Velmora", ".Velmora.0A1B2C3D.tmp", 255, false },
        { "seven digits", "Velmora", ".Velmora.0a1b2c3.tmp", 255, false },
        { "nine digits", "Velmora", ".Velmora.0a1b2c3d4.tmp", 255, false },
        { "a letter that is no digit", "Velmora", ".Velmora.0a1b2c3g.tmp", 255, false },
        { "no dot before the digits", "Velmora", ".Velmora0a1b2c3d.tmp", 255, false },
        { "no dot in front", "Velmora", "Velmora.0a1b2c3d.tmp", 255, false },
        { "another ending", "Velmora", ".Velmora.0a1b2c3d.tmp~", 255, false },
        { "the framework's temporary file", "Velmora", ".Velmora_temp0a1b2c3d", 255, false },
        { "the name itself", "Velmora", "Velmora", 255, false },
        { "the ending alone", "Velmora", ".0a1b2c3d.tmp", 255, false },
        { "a name of 255 bytes, cut to fit", longest, "." + std::string (241, 'n') + ".0a1b2c3d.tmp", 255, true },
        { "a name of 255 bytes, cut a byte shorter", longest, "." + std::string (240, 'n') + ".0a1b2c3d.tmp", 255, false },
        { "a name of 255 bytes, whole", longest, "." + longest + ".0a1b2c3d.tmp", 255, false },
        { "a name that just fits whole", std::string (241, 'n'), "." + std::string (241, 'n') + ".0a1b2c3d.tmp", 255, true },
        { "cut before the character the room ends in", accented, "." + accents (120) + ".0a1b2c3d.tmp", 255, true },
        { "cut inside a character", accented, "." + accents (120) + "\xc3.0a1b2c3d.tmp", 255, false },
        { "in a folder of shorter names", std::string (100, 'n'), "." + std::string (86, 'n') + ".0a1b2c3d.tmp", 100, true },
        { "the same there as in a folder of longer names", std::string (100, 'n'), "." + std::string (100, 'n') + ".0a1b2c3d.tmp", 100, false },
        { "a name that is not UTF-8 gives none of itself", "caf\xe9", "..0a1b2c3d.tmp", 255, true },
        { "nor is its own start taken", "caf\xe9", ".caf\xe9.0a1b2c3d.tmp", 255, false },
        { "a name that is UTF-8 never gets none of itself", "Velmora", "..0a1b2c3d.tmp", 255, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        EXPECT_EQ (FileReplacement::isTemporaryNameFor (c.target, c.candidate, c.longestName), c.temporary);
        EXPECT_EQ (FileReplacement::TemporaryNames ({ "Velmora.vst3", c.target, "other" }, c.longestName).includes (c.candidate),
                   c.temporary);
    }

    // The files a staged file makes are told apart by the same rule, beside the longest names.
    Testing::TempFolder folder;
    const auto longestName = Platform::getLongestNameIn (folder.getFile());

    for (const auto& name : { std::string ("Velmora"), longest, accented, std::string (241, 'n') })
    {
        SCOPED_TRACE (name);
        const auto target = folder.getFile().getChildFile (juce::String::fromUTF8 (name.data(), (int) name.size()));

        for (const auto replacing : { FileReplacement::Replacing::usersFile, FileReplacement::Replacing::ownProgram })
        {
            FileReplacement::StagedFile staged (target, replacing);
            ASSERT_TRUE (staged.getStatus().wasOk()) << staged.getStatus().getErrorMessage();
            const auto made = staged.getFile().getFileName().toStdString();
            EXPECT_TRUE (FileReplacement::isTemporaryNameFor (name, made, longestName)) << made;
            EXPECT_LE (made.size(), name.size() + FileReplacement::temporaryNameExtraBytes);
        }
    }
}

// The whole copy a save that writes into its file keeps beside it while it writes takes a name
// every reader finds at once: the file's own with " (interrupted save)" before its extension,
// so the chooser of its kind lists it. Beside a name as long as the folder allows, the name is
// cut on a whole character and the mark carries digits of the whole name: it fits, and two
// long names that begin alike still have copies of their own.
TEST (FileReplacement, TheCopyOfAnInterruptedSaveIsNamedAfterItsFileAndFitsBesideAnyName)
{
    const auto accents = [] (int count)
    {
        std::string text;

        for (int i = 0; i < count; ++i)
            text += "\xc3\xa9";

        return text;
    };

    struct Case
    {
        const char* label;
        std::string name;
        size_t longestName;
        std::string copy;   ///< the whole copy's name; empty where it must be cut (checked below)
    };

    const std::vector<Case> cases {
        { "a project", "Song.vlmra", 255, "Song (interrupted save).vlmra" },
        { "no extension", "Song", 255, "Song (interrupted save)" },
        { "a name that begins with its only dot", ".velmorarc", 255, ".velmorarc (interrupted save)" },
        { "two extensions", "pack.tar.gz", 255, "pack.tar (interrupted save).gz" },
        { "a name with spaces and accents", "Caf\xc3\xa9 Pad 2.fxpreset", 255, "Caf\xc3\xa9 Pad 2 (interrupted save).fxpreset" },
        { "a name that is not UTF-8", "caf\xe9.vlmra", 255, "caf\xe9 (interrupted save).vlmra" },
        { "a name that just leaves room", std::string (230, 'n') + ".vlmra", 255, std::string (230, 'n') + " (interrupted save).vlmra" },
        { "a name a byte longer", std::string (231, 'n') + ".vlmra", 255, {} },
        { "a name as long as the folder allows", std::string (249, 'n') + ".vlmra", 255, {} },
        { "accents as long as the folder allows", accents (124) + ".vlmra", 255, {} },
        { "an extension that leaves no room", "n." + std::string (240, 'e'), 255, {} },
        { "a folder of shorter names", std::string (90, 'n') + ".vlmra", 100, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto copy = FileReplacement::interruptedSaveNameFor (c.name, c.longestName);

        if (! c.copy.empty())
        {
            EXPECT_EQ (copy, c.copy);
            continue;
        }

        EXPECT_LE (copy.size(), c.longestName);
        EXPECT_NE (copy.find (" (interrupted save "), std::string::npos) << copy;
        EXPECT_TRUE (Utf8::isValid (copy.data(), copy.size())) << "cut on a whole character: " << copy;

        const auto dot = c.name.find_last_of ('.');
        const auto extension = c.name.substr (dot);

        if (extension.size() < 20)
        {
            EXPECT_EQ (copy.substr (copy.size() - extension.size()), extension) << copy;
        }

        // A name that begins alike and differs only at its end has a copy of its own.
        auto other = c.name;
        other[dot - 1] = other[dot - 1] == 'n' ? 'm' : 'n';
        EXPECT_NE (FileReplacement::interruptedSaveNameFor (other, c.longestName), copy);
    }

    // A second copy, and later ones, take the next number; beside a long name too, each its own.
    EXPECT_EQ (FileReplacement::interruptedSaveNameFor ("Song.vlmra", 255, 2), "Song (interrupted save 2).vlmra");
    EXPECT_EQ (FileReplacement::interruptedSaveNameFor ("Song", 255, 100), "Song (interrupted save 100)");

    for (const auto& name : { std::string (249, 'n') + ".vlmra", accents (124) + ".vlmra" })
    {
        const auto second = FileReplacement::interruptedSaveNameFor (name, 255, 2), last = FileReplacement::interruptedSaveNameFor (name, 255, 100);
        EXPECT_LE (second.size(), 255u);
        EXPECT_LE (last.size(), 255u);
        EXPECT_TRUE (Utf8::isValid (last.data(), last.size())) << last;
        EXPECT_NE (second, FileReplacement::interruptedSaveNameFor (name, 255, 1));
        EXPECT_NE (second, last);
    }

    // Beside the longest names a folder takes, the copy's name is one it takes.
    Testing::TempFolder folder;
    const auto longestName = Platform::getLongestNameIn (folder.getFile());
    const auto make = [] (const std::string& path)
    {
        const auto fd = ::open (path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        return fd >= 0 && ::close (fd) == 0;
    };

    for (const auto& name : { std::string (longestName - 6, 'n') + ".vlmra", accents ((int) (longestName - 6) / 2) + ".vlmra" })
    {
        const auto target = folder.getFile().getFullPathName().toStdString() + "/" + name;
        ASSERT_TRUE (make (target)) << std::strerror (errno);
        const auto copy = FileReplacement::interruptedSavePathFor (target);
        EXPECT_EQ (copy.substr (0, copy.find_last_of ('/')), folder.getFile().getFullPathName().toStdString());
        EXPECT_TRUE (make (copy)) << copy << ": " << std::strerror (errno);
    }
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

// A save keeps what the file system holds of the file: its mode (never a set-ID bit), its access
// list and its other attributes; a new file takes a list from its folder's default list, but a
// replaced one does not, when the old one had none.
TEST (FileReplacement, EveryWriterKeepsTheModeLessItsSetIdBitsTheAccessListAndTheAttributes)
{
    using namespace Testing;
    SettingsFolder settings;

    if (const auto why = whyNoAttributes (settings.appData.getFile()); ! why.empty())
        GTEST_SKIP() << why;

    struct Case
    {
        const char* label;
        int mode;                      ///< given before the list, which sets the bits it holds
        std::vector<AclEntry> acl;     ///< none: the file has no list
        std::map<std::string, std::string> attributes;
        bool folderListLetsAnotherWrite;
    };

    // 0600 with "setfacl -m u:4343:r": its mode reads 0640, the mask in the group's place.
    const std::vector<AclEntry> anotherMayRead { { aclOwner, 6, noId }, { aclUser, 4, 4343 }, { aclOwningGroup, 0, noId },
                                                 { aclMask, 4, noId }, { aclOthers, 0, noId } };
    const std::vector<AclEntry> anotherMayWriteNewFiles { { aclOwner, 7, noId }, { aclUser, 6, 4343 }, { aclOwningGroup, 5, noId },
                                                          { aclMask, 7, noId }, { aclOthers, 5, noId } };
    const Case cases[] = {
        { "a file only its owner may read", 0600, {}, {}, false },
        { "a file its group may read", 0640, {}, {}, false },
        { "a set-user-ID file", 04755, {}, {}, false },
        { "a set-group-ID file", 02755, {}, {}, false },
        { "a file of both set-ID bits its group may run", 06750, {}, {}, false },
        { "a file whose access list lets another account read it", 0600, anotherMayRead, {}, false },
        { "a file with user attributes", 0640, {}, { { "user.x", "1" }, { "user.origin", std::string ("\0\xff bytes", 8) } }, false },
        { "a file with an access list and a user attribute", 0600, anotherMayRead, { { "user.x", "1" } }, false },
        { "a file without a list in a folder whose default list lets another account write", 0600, {}, {}, true },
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
            const juce::ScopeGuard clearFolderList { [&folder] { ::removexattr (folder.getFullPathName().toRawUTF8(), defaultAclAttribute); } };

            if (c.folderListLetsAnotherWrite)
            {
                ASSERT_TRUE (setAcl (folder, anotherMayWriteNewFiles, defaultAclAttribute)) << std::strerror (errno);
            }

            ASSERT_TRUE (writer.write (target, 1).wasOk());

            // The file as the case has it: a list of its own or none (a new file takes its
            // folder's default list), its mode, its attributes.
            ::removexattr (target.getFullPathName().toRawUTF8(), aclAttribute);
            ASSERT_TRUE (setMode (target, c.mode));

            if (! c.acl.empty())
            {
                ASSERT_TRUE (setAcl (target, c.acl)) << std::strerror (errno);
            }

            for (const auto& [name, value] : c.attributes)
                ASSERT_TRUE (setAttribute (target, name, value)) << name << ": " << std::strerror (errno);

            const auto modeBefore = modeOf (target);
            const auto attributesBefore = attributesOf (target);
            ASSERT_EQ (attributesBefore.count (aclAttribute), c.acl.empty() ? 0u : 1u);

            const auto written = writer.write (target, 2);

            EXPECT_TRUE (written.wasOk()) << written.getErrorMessage();
            EXPECT_EQ (modeOf (target), modeBefore & ~06000) << std::oct << "was " << modeBefore << ", is " << modeOf (target);
            EXPECT_EQ (attributesOf (target), attributesBefore) << "the access list and the attributes are the old file's";

            Platform::deleteItem (FileUtil::getVelmoraAppDataFileWindows());
        }
    }
}

// Where the new file cannot take the old one's access list, its mode lets no one do more than
// the list did: the group's bits of a mode with a list are the mask, not the owning group's.
TEST (FileReplacement, AnAccessListTheNewFileCannotTakeLeavesBitsThatLetNoOneDoMore)
{
    using namespace Testing;

    struct Case
    {
        const char* label;
        std::uint32_t mode;            ///< as stat gives it with the list
        std::vector<AclEntry> acl;     ///< none: no list
        std::uint32_t withoutList;
    };

    const Case cases[] = {
        { "no list", 0640, {}, 0640 },
        { "the owning group may not read, another account may", 0640,
          { { aclOwner, 6, noId }, { aclUser, 4, 4343 }, { aclOwningGroup, 0, noId }, { aclMask, 4, noId }, { aclOthers, 0, noId } }, 0600 },
        { "all may read but one account, which may be in the owning group", 0644,
          { { aclOwner, 6, noId }, { aclUser, 0, 4343 }, { aclOwningGroup, 4, noId }, { aclMask, 4, noId }, { aclOthers, 4, noId } }, 0600 },
        { "a named group may read as all others may", 0664,
          { { aclOwner, 6, noId }, { aclOwningGroup, 6, noId }, { aclGroup, 4, 4343 }, { aclMask, 6, noId }, { aclOthers, 4, noId } }, 0664 },
        { "a named group the mask keeps from reading", 0604,
          { { aclOwner, 6, noId }, { aclOwningGroup, 4, noId }, { aclGroup, 4, 4343 }, { aclMask, 0, noId }, { aclOthers, 4, noId } }, 0600 },
        { "set-ID bits are the caller's to drop", 06750,
          { { aclOwner, 7, noId }, { aclUser, 7, 4343 }, { aclOwningGroup, 5, noId }, { aclMask, 5, noId }, { aclOthers, 0, noId } }, 06750 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto bytes = aclBytes (c.acl);
        const auto list = c.acl.empty() ? AccessList() : AccessList::parse (bytes.data(), bytes.size());
        EXPECT_EQ (list.modeGrantingNoMore (c.mode), c.withoutList) << std::oct << list.modeGrantingNoMore (c.mode);
    }

    const std::vector<unsigned char> cutShort { 2, 0, 0, 0, 1, 0 };
    EXPECT_EQ (AccessList::parse (cutShort.data(), cutShort.size()).modeGrantingNoMore (0644), 0600u) << "a list that cannot be read leaves the owner alone in";
}

// A file this account may not write, as the system judges it (its access list included), is
// another's to change: refused as a read-only file is, it keeps its owner and bytes.
TEST (FileReplacement, AFileThisAccountMayNotWriteIsRefusedAndKeepsItsOwnerAndBytes)
{
    using namespace Testing;

    if (::geteuid() != 0)
        GTEST_SKIP() << "another account's file needs root to make";

    // A folder the ordinary account may write, outside the sandbox only the test's account enters.
    char pattern[] = "/tmp/velmora-replace-XXXXXX";
    ASSERT_NE (::mkdtemp (pattern), nullptr);
    const juce::File folder (pattern);
    const juce::ScopeGuard removeFolder { [&folder] { Platform::deleteRecursively (folder); } };
    ASSERT_EQ (::chown (pattern, nobodyId, nobodyId), 0);
    const auto withLists = whyNoAccessLists (folder).empty();

    struct Case
    {
        const char* name;
        int mode;
        std::vector<AclEntry> acl;
        bool replaced;
    };

    const Case cases[] = {
        { "root's 0644.vlmra", 0644, {}, false },
        { "root's 0646 listing this account as a reader.vlmra", 0646,
          { { aclOwner, 6, noId }, { aclUser, 4, nobodyId }, { aclOwningGroup, 4, noId }, { aclMask, 4, noId }, { aclOthers, 6, noId } }, false },
        { "root's 0664 listing this account as a writer.vlmra", 0664,
          { { aclOwner, 6, noId }, { aclUser, 6, nobodyId }, { aclOwningGroup, 4, noId }, { aclMask, 6, noId }, { aclOthers, 4, noId } }, true },
    };

    for (const auto& c : cases)
    {
        if (! c.acl.empty() && ! withLists)
            continue;

        SCOPED_TRACE (c.name);
        const auto file = folder.getChildFile (c.name);
        ASSERT_TRUE (file.replaceWithText ("old"));
        ASSERT_TRUE (setMode (file, c.mode));

        if (! c.acl.empty())
        {
            ASSERT_TRUE (setAcl (file, c.acl)) << std::strerror (errno);
        }

        const auto said = asOrdinaryAccount ([&file, &c]
        {
            const auto written = FileReplacement::replace (file, "new", 3);

            if (written.wasOk() != c.replaced)
                return "the write " + std::string (written.wasOk() ? "was done" : "failed: " + written.getErrorMessage().toStdString());

            const auto message = written.getErrorMessage();

            if (! c.replaced && ! (message.contains (file.getFullPathName()) && message.contains ("is read-only") && message.contains ("this account may not write it")))
                return "the refusal says: " + message.toStdString();

            return std::string();
        });

        EXPECT_EQ (said, "");
        struct stat info {};
        ASSERT_EQ (::stat (file.getFullPathName().toRawUTF8(), &info), 0);
        EXPECT_EQ (file.loadFileAsString(), c.replaced ? "new" : "old");

        if (! c.replaced)
        {
            EXPECT_EQ (info.st_uid, 0u);
            EXPECT_EQ (info.st_gid, 0u);
            EXPECT_EQ ((int) (info.st_mode & 07777), c.mode);
        }
    }

    // Nothing was left beside the files.
    EXPECT_EQ (namesIn (folder).size(), withLists ? 3 : 1) << namesIn (folder).joinIntoString (", ");
}

// A FAT memory stick (here a FAT image through FUSE) holds no modes: changing one gives ENOSYS,
// or EPERM where the file system gives its files to an owner the account is not (as exFAT does
// without uid=). The save goes on.
TEST (FileReplacement, OnAFileSystemThatHoldsNoModesEveryWriterReplacesItsFile)
{
    SettingsFolder settings;
    FatMount stick ("rw+");

    if (! stick.why.empty())
        GTEST_SKIP() << "no file system without modes can be made here: " << stick.why;

    // Writes each writer's file in `folder` three times: made once, then replaced twice. Empty
    // when all went well.
    auto writeTwice = [] (const std::vector<Writer>& writers, const juce::File& folder)
    {
        std::string failures;

        for (const auto& writer : writers)
        {
            const auto target = writer.target (folder);

            if (! target.getParentDirectory().createDirectory())
                return "no folder for " + target.getFullPathName().toStdString();

            const auto first = writer.write (target, 1), second = writer.write (target, 2), third = writer.write (target, 3);
            const auto nothingLeft = ! namesIn (target.getParentDirectory()).joinIntoString ("/").contains (".tmp");

            if (! first.wasOk() || ! second.wasOk() || ! third.wasOk() || ! nothingLeft)
                failures += std::string (writer.label) + ": " + (first.failed() ? first : second.failed() ? second : third).getErrorMessage().toStdString()
                            + (nothingLeft ? "" : " (a temporary file was left)") + "; ";
        }

        return failures;
    };

    {
        SCOPED_TRACE ("as root, where changing a mode gives ENOSYS");
        EXPECT_EQ (whatChangingAModeGives (stick.folder), std::strerror (ENOSYS));
        Platform::setFolderOverride (Platform::Folder::userApplicationData, stick.folder.getChildFile ("settings"));
        const auto writers = writersOfUserFiles (settings);
        EXPECT_EQ (writeTwice (writers, stick.folder), "");

        // Each file holds what the last write gave it.
        EXPECT_EQ (stick.folder.getChildFile ("plain.bin").loadFileAsString(), "generation 3");
        EXPECT_TRUE (stick.folder.getChildFile ("Song.vlmra").loadFileAsString().contains ("Piano 3"));
        Platform::setFolderOverride (Platform::Folder::userApplicationData, settings.appData.getFile());
    }

    {
        SCOPED_TRACE ("as an ordinary account on a stick given to root, where changing a mode gives EPERM");
        FatMount rootsStick ("rw+,allow_other,default_permissions,umask=0");
        ASSERT_EQ (rootsStick.why, "");
        const auto writers = writersOfUserFiles (settings);

        const auto said = asOrdinaryAccount ([&]
        {
            if (const auto gives = whatChangingAModeGives (rootsStick.folder); gives != std::strerror (EPERM))
                return "changing a mode there gives \"" + gives + "\", not EPERM";

            // All but the program settings, whose folder this process chose in the sandbox, which
            // this account may not enter.
            return writeTwice (std::vector<Writer> (writers.begin(), writers.end() - 1), rootsStick.folder);
        });

        EXPECT_EQ (said, "");
    }
}

// A case run as an ordinary account fails when its process ends without saying how it went.
TEST (FileReplacement, ACaseRunAsAnOrdinaryAccountFailsWhenItsProcessDies)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "the case runs in this process when the tests are not run as root";

    EXPECT_NE (asOrdinaryAccount ([] { ::kill (::getpid(), SIGKILL); return std::string(); }), "");
    EXPECT_NE (asOrdinaryAccount ([] { ::_exit (3); return std::string(); }), "");
    EXPECT_EQ (asOrdinaryAccount ([] { return std::string(); }), "");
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
