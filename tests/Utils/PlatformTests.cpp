// SPDX-License-Identifier: GPL-3.0-or-later
#include "Support/ForeignNames.h"
#include "Support/InvalidUtf8.h"
#include "Support/TestEnvironment.h"
#include "Utils/Platform.h"
#include "Utils/RealPath.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace PlatformTests
{
using namespace Velmora;

// Tests that write into these folders rely on each one resolving below the sandbox home. The check
// is strict: isAChildOf is false for home itself, so a folder kind that fell back to the bare home
// directory would fail too.
TEST (Platform, EveryFolderLiesInTheTestSandbox)
{
    const auto home = Testing::getSandboxHome();
    ASSERT_TRUE (home.isDirectory());
    // The framework expands ~ on its own, so this shows that it and the test helper agree on one
    // home before any folder is compared with it.
    EXPECT_EQ (juce::File ("~").getFullPathName(), home.getFullPathName());

    using F = Platform::Folder;

    for (auto kind : { F::userApplicationData, F::userDocuments, F::userDesktop, F::temporary,
                       F::programFiles, F::commonApplicationData, F::commonVST3, F::traces })
    {
        const auto folder = Platform::getFolder (kind);
        EXPECT_TRUE (folder.isAChildOf (home)) << folder.getFullPathName();
    }
}

TEST (Platform, FolderVariablesThatAreNotUtf8NameTheDefaultFolders)
{
    // A string made of such a value would be written past its block; the folder below home
    // that an unset variable gives is used instead.
    const auto home = Testing::getSandboxHome();
    using F = Platform::Folder;

    // One variable can feed several folders. XDG_DATA_HOME is listed twice because programFiles
    // adds Programs to the same base that commonApplicationData returns, and both must fall back
    // together.
    struct Case { const char* variable; F kind; const char* expectedBelowHome; };
    const Case cases[] = {
        { "XDG_DATA_HOME", F::commonApplicationData, ".local/share" },
        { "XDG_DATA_HOME", F::programFiles, ".local/share/Programs" },
        { "XDG_STATE_HOME", F::traces, ".local/state/Thornquill/Traces" },
    };

    for (const auto& c : cases)
    {
        // The value is copied before the loop because setenv may replace the storage that getenv
        // points into.
        const juce::String saved (std::getenv (c.variable));

        // Each form is joined to the home path as a std::string, so its bytes reach the
        // environment unchanged. The joined path lies below home, so only the bytes after the
        // slash can be the reason for falling back.
        for (const auto& form : Testing::invalidUtf8Forms())
        {
            ::setenv (c.variable, (home.getFullPathName().toStdString() + "/" + form.bytes).c_str(), 1);
            EXPECT_EQ (Platform::getFolder (c.kind), home.getChildFile (c.expectedBelowHome)) << c.variable << ": " << form.label;
        }

        ::setenv (c.variable, saved.toRawUTF8(), 1);
    }
}

TEST (Platform, EnvironmentBytesAreTheValueAsTheProcessHoldsIt)
{
    // Whatever the bytes: a value read piece by piece must not vanish as a whole.
    const std::string latin1 ("/opt/caf\xe9:/usr/bin");
    // The names share a beginning on purpose. A lookup that compared only the first characters
    // would confuse VELMORA_TEST_VALUE with VELMORA_TEST_VALUE_LONGER, or find a value for
    // VELMORA_TEST_VAL, which is not set.
    ASSERT_EQ (::setenv ("VELMORA_TEST_VALUE", latin1.c_str(), 1), 0);
    ASSERT_EQ (::setenv ("VELMORA_TEST_VALUE_LONGER", "other", 1), 0);
    ASSERT_EQ (::setenv ("VELMORA_TEST_EMPTY", "", 1), 0);
    ::unsetenv ("VELMORA_TEST_UNSET");

    // A variable that is set but empty gives an empty string, while one that is not set gives
    // nullopt. Callers can tell the two apart.
    struct Case { const char* name; std::optional<std::string> expected; };
    // The name with "=/opt" matches the start of the raw entry "VELMORA_TEST_VALUE=/opt/caf...",
    // so it catches a search that compares text without checking where the name ends. An empty or
    // null name gives nullopt.
    const Case cases[] = {
        { "VELMORA_TEST_VALUE", latin1 },
        { "VELMORA_TEST_VALUE_LONGER", std::string ("other") },
        { "VELMORA_TEST_VAL", std::nullopt },
        { "VELMORA_TEST_EMPTY", std::string() },
        { "VELMORA_TEST_UNSET", std::nullopt },
        { "VELMORA_TEST_VALUE=/opt", std::nullopt },
        { "", std::nullopt },
        { nullptr, std::nullopt },
    };

    for (const auto& c : cases)
        EXPECT_EQ (Platform::getEnvironmentBytes (c.name), c.expected) << (c.name != nullptr ? c.name : "(null)");

    // The environment belongs to the whole process, so the values are removed before other tests
    // run.
    for (const auto* name : { "VELMORA_TEST_VALUE", "VELMORA_TEST_VALUE_LONGER", "VELMORA_TEST_EMPTY" })
        ::unsetenv (name);
}

// The user's folders file (~/.config/user-dirs.dirs) names the Documents and Desktop folders.
// The framework reads it loosely: it takes overlong forms for the characters they stand for
// and any other bytes that are not UTF-8 for Windows-1252, so such a line named a folder it
// does not name. A line that is not UTF-8 counts as unset: its folder is the default one, for
// the program and for the framework's own file browser, and the other lines keep naming theirs.
TEST (Platform, UserFoldersFileLinesThatAreNotUtf8NameTheDefaultFolders)
{
    using F = Platform::Folder;
    const auto home = Testing::getSandboxHome();
    const auto config = home.getChildFile (".config");
    ASSERT_TRUE (config.createDirectory().wasOk());
    // The destructor also runs when an ASSERT leaves the test early. A folders file left behind
    // would redirect Documents and Desktop for later tests in the same process.
    struct Remover { juce::File file; ~Remover() { file.deleteFile(); } } remover { config.getChildFile ("user-dirs.dirs") };

    // These names differ from the defaults Documents and Desktop, so each result shows whether the
    // file's line or the fallback was used.
    const auto documents = home.getChildFile ("Dokumente"), desktop = home.getChildFile ("Schreibtisch");
    ASSERT_TRUE (documents.createDirectory().wasOk() && desktop.createDirectory().wasOk());

    for (const auto& form : Testing::systemTextForms())
    {
        SCOPED_TRACE (form.label);

        // The folder the framework's reading of the bytes names exists.
        const auto looseReading = juce::String::createStringFromData (form.bytes.data(), (int) form.bytes.size());
        // The framework ignores a line whose folder does not exist. Without this folder it would
        // fall back to the default anyway, and the test would pass even if the bytes had been read
        // loosely.
        ASSERT_TRUE (home.getChildFile (looseReading).createDirectory().wasOk()) << looseReading;

        // The foreign line moves from one folder to the other, so each folder is tested both as
        // the one that falls back and as the one that must keep its own line. The second pass also
        // puts a comment first and a foreign line for an unrelated folder last.
        for (const bool documentsLineIsForeign : { true, false })
        {
            const std::string foreignLine = "=\"$HOME/" + form.bytes + "\"\n";
            const std::string lines = documentsLineIsForeign
                ? "XDG_DOCUMENTS_DIR" + foreignLine + "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
                : "# written by hand\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\nXDG_DESKTOP_DIR" + foreignLine + "XDG_MUSIC_DIR" + foreignLine;
            // The file is written as raw bytes because going through a juce::String could change
            // the very bytes under test. Each pass replaces the lines of the pass before.
            ASSERT_TRUE (Testing::makeRawFile (config, "user-dirs.dirs", lines));

            // With a foreign documents line the results are home/Documents and home/Schreibtisch.
            // With a foreign desktop line they are home/Dokumente and home/Desktop.
            const auto expectedDocuments = documentsLineIsForeign ? home.getChildFile ("Documents") : documents;
            const auto expectedDesktop = documentsLineIsForeign ? desktop : home.getChildFile ("Desktop");
            EXPECT_EQ (Platform::getFolder (F::userDocuments), expectedDocuments);
            EXPECT_EQ (Platform::getFolder (F::userDesktop), expectedDesktop);

            juce::StringArray rootNames, rootPaths;
            juce::FileBrowserComponent::getDefaultRoots (rootNames, rootPaths);
            // The two arrays run in parallel, so the position of a name gives its path. If
            // "Desktop" were missing, the index of -1 would yield an empty string and the
            // comparison would fail.
            EXPECT_EQ (rootPaths[rootNames.indexOf ("Desktop")], expectedDesktop.getFullPathName());
        }
    }
}

// A link is a link whatever its target names: the framework reads the target to tell, and one
// that is not UTF-8 is no text for it. A decision that must not pass through a link (a mode
// set on an item, an archive unpacked below a folder) asks the item itself.
TEST (Platform, ALinkIsALinkWhateverItsTargetNames)
{
    const auto home = Testing::getSandboxHome();
    const auto plain = home.getChildFile ("plain");
    ASSERT_TRUE (plain.createDirectory().wasOk());
    ASSERT_FALSE (Platform::isLink (plain));
    // An ordinary folder accepts the change, so the refusals below come from the item being a
    // link. The mode 0700 also differs from the 0777 tried later, so a change made through the
    // first link would show.
    EXPECT_TRUE (Platform::setPermissions (plain, 0700));

    // When targetExists is false the link dangles. It must still count as a link, but there is no
    // target mode to compare.
    struct Case { std::string label; std::string target; bool targetExists; };
    std::vector<Case> cases { { "a folder named in UTF-8", plain.getFullPathName().toStdString(), true } };

    // Each form gives two cases: a link to a folder that exists under those bytes, and a link to
    // the same name with "-gone" added, which nothing was created under.
    for (const auto& form : Testing::systemTextForms())
    {
        ASSERT_TRUE (Testing::makeRawFolder (home, form.bytes));
        cases.push_back ({ std::string ("a folder named in ") + form.label, Testing::rawPathIn (home, form.bytes), true });
        cases.push_back ({ std::string ("nothing named in ") + form.label, Testing::rawPathIn (home, form.bytes + "-gone"), false });
    }

    for (size_t i = 0; i < cases.size(); ++i)
    {
        const auto& c = cases[i];
        SCOPED_TRACE (c.label);
        // Links are numbered because symlink fails on a name already taken, and the target's bytes
        // may not be usable as text.
        const auto link = home.getChildFile ("link" + juce::String ((int) i));
        ASSERT_EQ (::symlink (c.target.c_str(), link.getFullPathName().toRawUTF8()), 0);

        struct stat before {}, after {};
        // The target is examined by its own path, not through the link. For a dangling link
        // nothing is read, so both structures stay zeroed and compare equal.
        const auto targetMode = [&c] (struct stat& info) { return ! c.targetExists || ::stat (c.target.c_str(), &info) == 0; };
        ASSERT_TRUE (targetMode (before));

        EXPECT_TRUE (Platform::isLink (link));
        EXPECT_FALSE (Platform::setPermissions (link, 0777));

        ASSERT_TRUE (targetMode (after));
        // A false result alone would not prove that the target was left alone, since the mode
        // could have been changed before the failure was reported.
        EXPECT_EQ (after.st_mode, before.st_mode) << "the target's mode was changed through the link";
    }
}

TEST (Platform, FolderOverridesRedirectAndReset)
{
    Testing::TempFolder temp;
    // The folder in force is remembered rather than assumed, so the reset is checked against
    // whatever the environment gave.
    const auto before = Platform::getFolder (Platform::Folder::programFiles);

    // The override replaces the whole path and nothing is appended to it. Passing an empty file
    // later clears it, which restores the usual lookup.
    Platform::setFolderOverride (Platform::Folder::programFiles, temp.getFile());
    EXPECT_EQ (Platform::getFolder (Platform::Folder::programFiles), temp.getFile());

    Platform::setFolderOverride (Platform::Folder::programFiles, {});
    EXPECT_EQ (Platform::getFolder (Platform::Folder::programFiles), before);
}

TEST (Platform, StoredWindowsPathsAreNormalised)
{
    struct Case { const char* stored; const char* normalised; const char* fileName; };
    // A drive letter is dropped, backslashes become slashes, runs of slashes collapse and outer
    // spaces are trimmed. So "d:/Sounds//kick.flac" becomes "/Sounds/kick.flac", and the leading
    // "\\\\server" of a network path becomes "/server". Relative paths stay relative and an empty
    // one stays empty.
    const Case cases[] = {
        { "C:\\Users\\Ann\\Samples\\Piano C4.wav", "/Users/Ann/Samples/Piano C4.wav", "Piano C4.wav" },
        { "d:/Sounds//kick.flac", "/Sounds/kick.flac", "kick.flac" },
        { "/home/ann/x.wav", "/home/ann/x.wav", "x.wav" },
        { "Samples\\loop.ogg", "Samples/loop.ogg", "loop.ogg" },
        { "  \\\\server\\share\\a.aif ", "/server/share/a.aif", "a.aif" },
        { "", "", "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.stored);
        EXPECT_EQ (Platform::normaliseStoredPath (c.stored), c.normalised);
        // The file name is taken from the stored form, not the normalised one, so this function
        // has to cope with backslashes itself.
        EXPECT_EQ (Platform::fileNameOfStoredPath (c.stored), c.fileName);
    }
}

TEST (Platform, FindsFilesIgnoringCaseAndSurvivesLinkCycles)
{
    Testing::TempFolder temp;
    const auto deep = temp / "Library/Pianos/Grand";
    ASSERT_TRUE (deep.createDirectory());
    ASSERT_TRUE (deep.getChildFile ("C4_Soft.WAV").create());

    // a -> its own parent: a naive recursive walk would never end
    ASSERT_EQ (::symlink (temp.getFile().getFullPathName().toRawUTF8(),
                          (temp / "Library/loop").getFullPathName().toRawUTF8()), 0);

    EXPECT_EQ (Platform::findChildIgnoringCase (deep, "c4_soft.wav"), deep.getChildFile ("C4_Soft.WAV"));
    EXPECT_EQ (Platform::findChildIgnoringCase (deep, "missing.wav"), juce::File());
    // The folder does exist at that relative path, but a name that climbs out of the parent is not
    // a child and finds nothing.
    EXPECT_EQ (Platform::findChildIgnoringCase (deep, "../Grand"), juce::File());

    // Files compare by path, so this also requires the direct route. The same file reached through
    // Library/loop would have a different path and fail.
    EXPECT_EQ (Platform::findFileRecursivelyIgnoringCase (temp.getFile(), "c4_SOFT.wav"), deep.getChildFile ("C4_Soft.WAV"));
    EXPECT_EQ (Platform::findFileRecursivelyIgnoringCase (temp.getFile(), "nothere.wav"), juce::File());

    // The path is given a drive letter, backslashes and wrong case in several folder names, so
    // resolving it needs the normalising and a case-blind match at each level, not just for the
    // file name.
    const auto stored = "C:" + (temp / "library/PIANOS/grand/c4_soft.wav").getFullPathName().replaceCharacter ('/', '\\');
    EXPECT_EQ (Platform::resolveStoredPath (stored), deep.getChildFile ("C4_Soft.WAV"));
    EXPECT_EQ (Platform::resolveStoredPath ("relative/path.wav"), juce::File());
}

TEST (Platform, ListsFilesRecursivelyInOrderAndSurvivesLinkCycles)
{
    Testing::TempFolder temp;
    // The files are created out of order so that the result cannot match by creation order.
    for (const auto* path : { "b.ttf", "a.otf", "Sub/z.ttf", "Sub/Deeper/c.ttf", "A/x.ttf" })
        ASSERT_TRUE ((temp / path).create());

    ASSERT_TRUE (temp.getFile().createSymbolicLink (temp / "Sub/Deeper/back", true));

    juce::StringArray names;
    for (const auto& file : Platform::findFilesRecursively (temp.getFile()))
        names.add (file.getRelativePathFrom (temp.getFile()));

    // Within a folder its files come first, sorted by name, and then its subfolders. A plain sort
    // of whole paths would put A/x.ttf before b.ttf, and Sub/Deeper/c.ttf before Sub/z.ttf.
    EXPECT_EQ (names.joinIntoString (","), "a.otf,b.ttf,A/x.ttf,Sub/z.ttf,Sub/Deeper/c.ttf");
    EXPECT_EQ (Platform::findFilesRecursively (temp / "missing").size(), 0);
    EXPECT_EQ (Platform::findFilesRecursively (temp.getFile(), "*.otf").size(), 1);
}

TEST (Platform, BoundedScanStaysInsideItsRootAndStopsWhenAsked)
{
    Testing::TempFolder temp;
    for (const auto* path : { "root/a.wav", "root/Sub/b.wav", "outside/secret.wav" })
        ASSERT_TRUE ((temp / path).create());

    const auto root = temp / "root";
    // One link leads out of the root to a sibling folder and the other back to the root. Neither
    // may be followed: the first would add secret.wav and the second would list a.wav again.
    ASSERT_TRUE ((temp / "outside").createSymbolicLink (root.getChildFile ("Sub/linkOut"), true));
    ASSERT_TRUE (root.createSymbolicLink (root.getChildFile ("Sub/cycle"), true));

    juce::StringArray names;
    for (const auto& file : Platform::findFilesBelow (root, "*"))
        names.add (file.getRelativePathFrom (root));

    EXPECT_EQ (names.joinIntoString (","), "a.wav,Sub/b.wav");

    int foldersSeen = 0;
    // Both callbacks share foldersSeen. The root is counted as the first folder, after which the
    // stop condition holds, so Sub is not entered. What was found until then is returned, here
    // just a.wav.
    const auto stopped = Platform::findFilesBelow (root, "*", [&] { return foldersSeen >= 1; },
                                                   [&] (const juce::File&) { ++foldersSeen; });
    EXPECT_EQ (foldersSeen, 1);
    EXPECT_EQ (stopped.size(), 1);
    EXPECT_TRUE (Platform::findFilesBelow (temp / "missing", "*").isEmpty());
}

TEST (Platform, AFolderIsOpenedWithItsPathAsOneArgumentAndNoShell)
{
    // A stand-in opener on PATH records its arguments; a shell would have run the command
    // hidden in the folder's name.
    Velmora::Testing::TempFolder temp;
    const auto bin = temp / "bin";
    ASSERT_TRUE (bin.createDirectory());
    const auto record = temp / "arguments.txt";
    const auto opener = bin.getChildFile ("xdg-open");
    // The script writes to a .part file and renames it when done, so the wait below cannot see a
    // half-written record. Each argument gets its own line, which would reveal a path split at its
    // spaces.
    ASSERT_TRUE (opener.replaceWithText ("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \""
                                         + record.getFullPathName() + ".part\"\nmv \"" + record.getFullPathName()
                                         + ".part\" \"" + record.getFullPathName() + "\"\n",
                                         false, false, "\n"));
    ASSERT_TRUE (opener.setExecutePermission (true));
    // The bin folder goes in front of the old PATH, so the recording opener is found first while
    // the tools its script calls can still be found.
    const juce::String oldPath (std::getenv ("PATH"));
    ::setenv ("PATH", (bin.getFullPathName() + ":" + oldPath).toRawUTF8(), 1);

    // Each way a shell could run something from the name would create a differently named file:
    // command substitution, backticks and a semicolon.
    const auto folder = temp / "Pack $(touch pwned) `touch pwned2`; touch pwned3 \"q\"";
    ASSERT_TRUE (folder.createDirectory());
    EXPECT_FALSE (Velmora::Platform::openFolderInFileBrowser (temp / "missing"));
    EXPECT_TRUE (Velmora::Platform::openFolderInFileBrowser (folder));

    // The opener runs as a separate process, so its record may appear after the call returns. The
    // wait ends as soon as the file exists, or after about five seconds of sleeping.
    for (int i = 0; i < 500 && ! record.existsAsFile(); ++i)
        juce::Thread::sleep (10);

    ::setenv ("PATH", oldPath.toRawUTF8(), 1);
    // PATH is already restored here, because a failing ASSERT leaves the test at once and would
    // skip any cleanup after it.
    ASSERT_TRUE (record.existsAsFile());
    EXPECT_EQ (record.loadFileAsString(), folder.getFullPathName() + "\n");

    for (const auto* name : { "pwned", "pwned2", "pwned3" })
    {
        // A touch without a folder would write to the working directory of the process that ran
        // it, so that directory is checked as well as the temporary one.
        EXPECT_FALSE (juce::File::getCurrentWorkingDirectory().getChildFile (name).exists()) << name;
        EXPECT_FALSE ((temp / name).exists()) << name;
    }
}
}
