// SPDX-License-Identifier: GPL-3.0-or-later
// Folders holding names that are not valid UTF-8 (overlong forms, Latin-1 bytes): every
// listing leaves them out, ours and the framework's alike, and removing or copying a folder
// still reaches them. Before, the framework made a string of each such name, which wrote past
// its block (AddressSanitizer reports it; a plain build lists damaged names).
#include "Support/ForeignNames.h"
#include "Support/MessagePump.h"
#include "Support/TestEnvironment.h"
#include "Utils/FolderListing.h"
#include "Utils/Platform.h"
#include "Utils/RealPath.h"
#include "Utils/TraceFile.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

#include <unistd.h>

namespace FolderListingTests
{
using namespace Velmora;
using Testing::sortedAndJoined;
using Testing::sortedNames;

namespace
{
    /** A folder with valid and foreign files (".wav") and subfolders; each valid subfolder
        holds "inner.wav" and the foreign files again, each foreign one "hidden.wav". */
    struct MixedFolder
    {
        // Declared before root, whose initialiser uses it. Members are built in the order they are
        // declared, so moving this line down would give root an unbuilt folder.
        Testing::TempFolder temp;
        juce::File root = temp / "Mixed";
        juce::StringArray validFiles = Testing::namesThatAreUtf8 (".wav");
        juce::StringArray validFolders = Testing::namesThatAreUtf8 (" folder");

        // The checks here are EXPECT and not ASSERT because a fatal GoogleTest assertion needs a
        // function returning void, which a constructor is not. A failed step is therefore
        // reported, but the test using the fixture goes on.
        MixedFolder()
        {
            EXPECT_TRUE (root.createDirectory().wasOk());

            // The content "x" is read back from Plain.wav by the copying test, so changing it here
            // means changing it there.
            for (const auto& name : validFiles)
                EXPECT_TRUE (root.getChildFile (name).replaceWithText ("x"));

            for (const auto& name : validFolders)
            {
                // create() also makes the missing parent folder, so this one call makes the
                // subfolder and its file.
                EXPECT_TRUE (root.getChildFile (name).getChildFile ("inner.wav").create().wasOk());

                for (const auto& foreign : Testing::namesThatAreNotUtf8 (".wav"))
                    EXPECT_TRUE (Testing::makeRawFile (root.getChildFile (name), foreign.bytes)) << foreign.label;
            }

            // Each file holds its own label, which lets the copying test tell whether the bytes
            // under a foreign name are still the ones that belong to it.
            for (const auto& foreign : Testing::namesThatAreNotUtf8 (".wav"))
                EXPECT_TRUE (Testing::makeRawFile (root, foreign.bytes, foreign.label)) << foreign.label;

            for (const auto& foreign : Testing::namesThatAreNotUtf8 (" folder"))
            {
                // The folder has to exist before the file can be made in it. The name "hidden.wav"
                // is itself valid, so a walk that entered a foreign folder would give itself away
                // by listing it.
                EXPECT_TRUE (Testing::makeRawFolder (root, foreign.bytes)) << foreign.label;
                EXPECT_TRUE (Testing::makeRawFile (root, foreign.bytes + "/hidden.wav")) << foreign.label;
            }
        }

        // What a listing of root alone should show, without going into the subfolders. The names
        // are added to a copy, so validFiles stays as it was.
        juce::StringArray validEntries() const
        {
            auto names = validFiles;
            names.addArray (validFolders);
            return names;
        }

        /** The valid files with one "inner.wav" for each valid subfolder. */
        juce::StringArray validFilesBelow() const
        {
            auto names = validFiles;

            // The same name is added again for each folder on purpose: three valid folders give
            // three times "inner.wav", so a recursive search that skipped one of them would come
            // up one short.
            for (int i = 0; i < validFolders.size(); ++i)
                names.add ("inner.wav");

            return names;
        }
    };
}

// Builds one mixed folder, asks for its contents in many ways and compares each answer with the
// valid names alone. The count of names left out, the trace file and the check for an empty folder
// are tested afterwards on the same ground.
TEST (FolderListing, EveryListingLeavesOutNamesThatAreNotUtf8)
{
    MixedFolder mixed;
    const auto& root = mixed.root;

    // One way of listing, reduced to a single string so that name lists, a count and a single
    // found name can all be compared alike.
    struct Case
    {
        const char* label;
        std::function<juce::String()> list;
        juce::String expected;
    };

    // The lambdas hold references to mixed and root, which outlive the table. The two searches
    // ignoring case are given "PLAIN.WAV" and "INNER.wav" and must answer with the name as it
    // stands on disk, "Plain.wav" and "inner.wav".
    const Case cases[] = {
        { "ours: files", [&] { return sortedNames (Platform::listFolder (root, juce::File::findFiles, "*.wav")); },
          sortedAndJoined (mixed.validFiles) },
        { "ours: folders", [&] { return sortedNames (Platform::listFolder (root, juce::File::findDirectories)); },
          sortedAndJoined (mixed.validFolders) },
        { "ours: both", [&] { return sortedNames (Platform::listFolder (root, juce::File::findFilesAndDirectories)); },
          sortedAndJoined (mixed.validEntries()) },
        { "framework: findChildFiles", [&] { return sortedNames (root.findChildFiles (juce::File::findFiles, false, "*.wav")); },
          sortedAndJoined (mixed.validFiles) },
        { "framework: recursive findChildFiles", [&] { return sortedNames (root.findChildFiles (juce::File::findFiles, true)); },
          sortedAndJoined (mixed.validFilesBelow()) },
        { "framework: RangedDirectoryIterator", [&]
          {
              juce::Array<juce::File> found;

              for (const auto& entry : juce::RangedDirectoryIterator (root, false, "*", juce::File::findFilesAndDirectories))
                  found.add (entry.getFile());

              return sortedNames (found);
          },
          sortedAndJoined (mixed.validEntries()) },
        { "framework: getNumberOfChildFiles", [&] { return juce::String (root.getNumberOfChildFiles (juce::File::findFilesAndDirectories)); },
          juce::String (mixed.validEntries().size()) },
        { "platform: findFilesBelow (the missing-sample search)", [&] { return sortedNames (Platform::findFilesBelow (root, "*.wav")); },
          sortedAndJoined (mixed.validFilesBelow()) },
        { "platform: findFilesRecursively", [&] { return sortedNames (Platform::findFilesRecursively (root, "*.wav")); },
          sortedAndJoined (mixed.validFilesBelow()) },
        { "platform: findChildIgnoringCase", [&] { return Platform::findChildIgnoringCase (root, "PLAIN.WAV").getFileName(); },
          "Plain.wav" },
        { "platform: findFileRecursivelyIgnoringCase", [&] { return Platform::findFileRecursivelyIgnoringCase (root, "INNER.wav").getFileName(); },
          "inner.wav" },
    };

    // The listings run only here, under the trace that names them, and a failed EXPECT_EQ does not
    // keep the later cases from running.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        EXPECT_EQ (c.list(), c.expected);
    }

    int leftOut = 0;
    Platform::listFolder (root, juce::File::findFilesAndDirectories, "*", &leftOut);
    // Each foreign name lies in root twice, once ending in ".wav" and once in " folder", hence the
    // factor of two: five foreign names would give ten. The copies inside the valid subfolders do
    // not count, as this listing stays on one level.
    EXPECT_EQ (leftOut, 2 * (int) Testing::namesThatAreNotUtf8().size());

    // Each path left out is named once, however often it was listed.
    const auto trace = juce::StringArray::fromLines (TraceFile::locate (Platform::leftOutNamesTraceFileName).loadFileAsString());
    // The doubled backslashes put a written-out \xE9 into the expected text, four plain characters
    // and not the byte itself, because that is how the trace spells a byte it cannot show as
    // UTF-8.
    const auto latin1 = root.getFullPathName() + "/caf\\xE9-\\xE9t\\xE9-\\xE0-la-plage-\\xE9\\xE9\\xE9\\xE9\\xE9\\xE9.wav";
    int mentions = 0;

    // Compares the full path at the end of the line, since the same foreign file name also lies in
    // the valid subfolders, where its path is a different one. The listings above met this file
    // many times, so a missing check for repeats would show as a count above one.
    for (const auto& line : trace)
        mentions += line.endsWith (": " + latin1) ? 1 : 0;

    EXPECT_EQ (mentions, 1) << trace.joinIntoString ("\n");

    // A folder holding only a foreign name is not empty.
    const auto onlyForeign = mixed.temp / "OnlyForeign";
    ASSERT_TRUE (onlyForeign.createDirectory().wasOk());
    // Asked first while the folder really is empty, so that the opposite answer below can only
    // come from the foreign file. A folder that does not exist does not count as empty either.
    EXPECT_TRUE (Platform::isEmptyFolder (onlyForeign));
    ASSERT_TRUE (Testing::makeRawFile (onlyForeign, Testing::namesThatAreNotUtf8()[0].bytes));
    EXPECT_FALSE (Platform::isEmptyFolder (onlyForeign));
    EXPECT_FALSE (Platform::isEmptyFolder (mixed.temp / "missing"));
}

// The framework's file browser, which its file chooser shows here (no desktop chooser is
// installed), lists on a thread of its own through the same wrapped readdir.
TEST (FolderListing, TheFrameworksFileBrowserLeavesThemOut)
{
    MixedFolder mixed;
    // Declared after mixed and so destroyed before it, which ends the browser's use of the folder
    // while the fixture is still alive.
    juce::FileBrowserComponent browser (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                                        mixed.root, nullptr, nullptr);
    auto* display = browser.getDisplayComponent();
    ASSERT_NE (display, nullptr);
    const auto& listed = display->directoryContentsList;
    // The list is filled on another thread and needs the message loop to run, so the test pumps
    // messages while it waits. Both conditions matter: a list not yet pointed at this folder is
    // not loading either, and would pass for finished while still empty.
    ASSERT_TRUE (Testing::pumpMessagesUntil ([&] { return listed.getDirectory() == mixed.root && ! listed.isStillLoading(); }));

    juce::Array<juce::File> shown;

    for (int i = 0; i < listed.getNumFiles(); ++i)
        shown.add (listed.getFile (i));

    EXPECT_EQ (sortedNames (shown), sortedAndJoined (mixed.validEntries()));
}

// Checks our listing against a fixed table and then the framework's against the same table, so a
// difference shows which of the two has moved.
TEST (FolderListing, ListsWhatTheFrameworksFindChildFilesListed)
{
    Testing::TempFolder temp;
    const auto root = temp / "Plain";
    ASSERT_TRUE (root.createDirectory().wasOk());

    // Made from the full path: getChildFile takes "~tilde.wav" for a user's home folder.
    for (const auto* name : { "a.wav", "B.WAV", "c.aif", ".hidden.wav", "notes.txt", "~tilde.wav", "...", "x.wav.bak" })
        ASSERT_TRUE (juce::File (root.getFullPathName() + "/" + name).create().wasOk()) << name;

    // "Dir.wav" is a folder whose name fits the file patterns. It must stay out when only files
    // are asked for and appear when folders are wanted too.
    for (const auto* name : { "Sub", ".git", "Dir.wav" })
        ASSERT_TRUE (root.getChildFile (name).createDirectory().wasOk()) << name;

    ASSERT_TRUE ((temp / "Elsewhere").createDirectory().wasOk());
    // The link is the argument and the target is the object it is called on. "Elsewhere" exists,
    // so its link counts as a folder; "gone" is never made, so "broken link.wav" leads nowhere and
    // counts as a file.
    ASSERT_TRUE ((temp / "Elsewhere").createSymbolicLink (root.getChildFile ("linked folder"), true));
    ASSERT_TRUE ((temp / "gone").createSymbolicLink (root.getChildFile ("broken link.wav"), true));

    using F = juce::File;
    struct Case { int whatToFind; const char* wildcard; juce::StringArray expected; };
    // A single pattern ignores case, so "*.wav" finds "B.WAV"; a list of patterns does not, so
    // "*.wav;*.aif" leaves it out. A pattern must fit the whole name: "x.wav.bak" never matches
    // "*.wav", and "?.wav" takes exactly one character before the dot.
    const Case cases[] = {
        { F::findFiles, "*", { "...", ".hidden.wav", "a.wav", "B.WAV", "broken link.wav", "c.aif", "notes.txt", "x.wav.bak", "~tilde.wav" } },
        { F::findFiles | F::ignoreHiddenFiles, "*.wav", { "a.wav", "B.WAV", "broken link.wav", "~tilde.wav" } },
        { F::findDirectories, "*", { ".git", "Dir.wav", "linked folder", "Sub" } },
        { F::findFilesAndDirectories, "*.WAV", { ".hidden.wav", "a.wav", "B.WAV", "broken link.wav", "Dir.wav", "~tilde.wav" } },
        { F::findFiles, "*.wav;*.aif", { ".hidden.wav", "a.wav", "broken link.wav", "c.aif", "~tilde.wav" } },
        { F::findFiles, "?.wav", { "a.wav", "B.WAV" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.whatToFind) + " " + c.wildcard);
        const auto ours = Platform::listFolder (root, c.whatToFind, c.wildcard);
        EXPECT_EQ (sortedNames (ours), sortedAndJoined (c.expected));

        // Comparing names alone would not notice a file placed in the wrong folder, as could
        // happen to "~tilde.wav" if its path were put together with getChildFile.
        for (const auto& file : ours)
            EXPECT_EQ (file.getParentDirectory(), root) << file.getFullPathName();

        // The framework also leaves out names made only of dots; otherwise the two agree.
        auto withoutDots = c.expected;
        withoutDots.removeString ("...");
        EXPECT_EQ (sortedNames (root.findChildFiles (c.whatToFind, false, c.wildcard)), sortedAndJoined (withoutDots));
    }

    // Neither a missing folder nor a plain file can be listed, and both give an empty result.
    EXPECT_TRUE (Platform::listFolder (temp / "missing", F::findFilesAndDirectories).isEmpty());
    EXPECT_TRUE (Platform::listFolder (root.getChildFile ("a.wav"), F::findFilesAndDirectories).isEmpty());
}

TEST (FolderListing, RemovingReachesEveryNameAndNeverFollowsALink)
{
    MixedFolder mixed;
    const auto outside = mixed.temp / "Outside";
    // This file is the witness: links inside the folder to be removed lead to it or to its parent,
    // and it has to outlive each removal below.
    const auto kept = outside.getChildFile ("keep.wav");
    ASSERT_TRUE (kept.create().wasOk());
    ASSERT_TRUE (outside.createSymbolicLink (mixed.root.getChildFile ("link to folder"), true));
    // Placed one level down, so that it is met only once the removal has gone into a subfolder.
    ASSERT_TRUE (kept.createSymbolicLink (mixed.root.getChildFile (mixed.validFolders[0]).getChildFile ("link to file"), true));
    const auto foreignFolder = Testing::namesThatAreNotUtf8 (" folder")[0].bytes;
    // The fixture has already made this foreign folder. Another level with a foreign file in it
    // makes the removal carry raw names through more than one step of its descent.
    ASSERT_TRUE (Testing::makeRawFolder (mixed.root, foreignFolder + "/deeper"));
    ASSERT_TRUE (Testing::makeRawFile (mixed.root, foreignFolder + "/deeper/" + Testing::namesThatAreNotUtf8()[3].bytes));

    // Links whose targets are not UTF-8, which the framework takes for no links: one to a
    // folder outside (its recursive delete entered it and emptied it) and a broken one.
    const auto foreignOutside = Testing::namesThatAreNotUtf8 (" outside")[3].bytes;
    ASSERT_TRUE (Testing::makeRawFolder (mixed.temp.getFile(), foreignOutside));
    ASSERT_TRUE (Testing::makeRawFile (mixed.temp.getFile(), foreignOutside + "/keep.wav", "kept"));
    const auto foreignTarget = Testing::rawPathIn (mixed.temp.getFile(), foreignOutside);
    // Made with the system call because the target's bytes would not survive being held in a
    // juce::String.
    ASSERT_EQ (::symlink (foreignTarget.c_str(), Testing::rawPathIn (mixed.root, "link to a foreign folder").c_str()), 0);
    ASSERT_EQ (::symlink ((foreignTarget + "/gone.wav").c_str(), Testing::rawPathIn (mixed.root, "broken link.wav").c_str()), 0);

    EXPECT_TRUE (Platform::deleteRecursively (mixed.root));
    // Looks for the entry itself; the two checks after it show that the files behind the links are
    // still there, the foreign one with its content.
    EXPECT_FALSE (Testing::rawEntryExists (mixed.temp.getFile(), "Mixed"));
    EXPECT_TRUE (kept.existsAsFile());
    EXPECT_EQ (Testing::rawContent (mixed.temp.getFile(), foreignOutside + "/keep.wav"), "kept");

    // One item, as it is: a file, a broken link whose target is not UTF-8 (which the
    // framework's deleteFile left, answering true), an empty folder; a full folder stays.
    const auto single = mixed.temp / "Single";
    ASSERT_TRUE (single.getChildFile ("Full/a.wav").create().wasOk());
    ASSERT_TRUE (single.getChildFile ("Empty").createDirectory().wasOk());
    ASSERT_TRUE (single.getChildFile ("file.wav").create().wasOk());
    ASSERT_EQ (::symlink ((foreignTarget + "/gone.wav").c_str(), Testing::rawPathIn (single, "broken.wav").c_str()), 0);

    // "never there" was not created: an item that is already absent counts as removed. The name is
    // looked up raw afterwards because a test that follows links would call "broken.wav" gone even
    // if the link were still in place.
    for (const auto* name : { "file.wav", "broken.wav", "Empty", "never there" })
    {
        EXPECT_TRUE (Platform::deleteItem (single.getChildFile (name))) << name;
        EXPECT_FALSE (Testing::rawEntryExists (single, name)) << name;
    }

    EXPECT_FALSE (Platform::deleteItem (single.getChildFile ("Full")));
    EXPECT_TRUE (single.getChildFile ("Full/a.wav").existsAsFile());

    // A link given itself is removed, not what it leads to; nothing there is success.
    const auto link = mixed.temp / "link";
    ASSERT_TRUE (outside.createSymbolicLink (link, true));
    EXPECT_TRUE (Platform::deleteRecursively (link));
    EXPECT_FALSE (Platform::isLink (link));
    EXPECT_TRUE (kept.existsAsFile());
    EXPECT_TRUE (Platform::deleteRecursively (mixed.temp / "never there"));

    // What cannot be removed stays, and the answer says so.
    const auto locked = mixed.temp / "Locked";
    ASSERT_TRUE (locked.getChildFile ("Inner/a.wav").create().wasOk());
    // Removing an entry needs write permission on the folder that holds it. Without it on "Inner",
    // "a.wav" cannot go, so neither "Inner" nor "Locked" becomes empty enough to be removed.
    ASSERT_TRUE (Platform::setPermissions (locked.getChildFile ("Inner"), 0555));

    if (::access (locked.getChildFile ("Inner").getFullPathName().toRawUTF8(), W_OK) != 0)   // not when run as root
    {
        EXPECT_FALSE (Platform::deleteRecursively (locked));
        EXPECT_TRUE (locked.getChildFile ("Inner/a.wav").existsAsFile());
    }

    // Gives the permission back so that the temporary folder can be cleared. The checks above are
    // EXPECT, so this line is reached even when they fail.
    ASSERT_TRUE (Platform::setPermissions (locked.getChildFile ("Inner"), 0755));
}

TEST (FolderListing, CopyingKeepsEveryNameByteForByte)
{
    MixedFolder mixed;
    // Neither "Copy" nor "Of" exists yet, so the copy has to make the missing parents. It lies
    // beside the source and not inside it, which keeps the copy from meeting its own output.
    const auto copy = mixed.temp / "Copy/Of/Mixed";

    ASSERT_TRUE (Platform::copyFolder (mixed.root, copy));

    for (const auto& foreign : Testing::namesThatAreNotUtf8())
    {
        // The fixture wrote each label into the file of that name, so this proves both that the
        // name kept its bytes and that the content went with it.
        EXPECT_EQ (Testing::rawContent (copy, foreign.bytes + ".wav"), foreign.label);
        EXPECT_TRUE (Testing::rawEntryExists (copy, foreign.bytes + " folder/hidden.wav")) << foreign.label;
    }

    for (const auto& name : mixed.validFolders)
        EXPECT_TRUE (copy.getChildFile (name).getChildFile ("inner.wav").existsAsFile()) << name;

    // Had a foreign name been turned into valid text on the way, it would appear here as an extra
    // entry.
    EXPECT_EQ (sortedNames (Platform::listFolder (copy, juce::File::findFilesAndDirectories)), sortedAndJoined (mixed.validEntries()));
    EXPECT_EQ (copy.getChildFile ("Plain.wav").loadFileAsString(), "x");

    // A source that does not exist is a failure, unlike removal, where nothing there is success.
    EXPECT_FALSE (Platform::copyFolder (mixed.temp / "missing", mixed.temp / "Nowhere"));
}
}
