// SPDX-License-Identifier: GPL-3.0-or-later
#include "Installer/InstallerTestSupport.h"
#include "Utils/FolderListing.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <iostream>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

namespace UninstallListTests
{
using namespace Velmora::Testing;
namespace Installer = Velmora::Installer;

namespace
{
    juce::StringArray firstHalf (juce::StringArray lines)
    {
        lines.removeRange (lines.size() / 2, lines.size());
        return lines;
    }

    // The list as the installer before this one wrote it: its first line, then the items.
    juce::StringArray inEarlierForm (juce::StringArray lines)
    {
        lines.set (0, "Velmora installed files 2");

        for (int i = lines.size(); --i > 0;)
            if (! lines[i].startsWith ("F ") && ! lines[i].startsWith ("D "))
                lines.remove (i);

        return lines;
    }
}

TEST (UninstallList, AListThatCannotBeShownWholeIsTakenAsLostAndTheEndNamesWhatIsLeft)
{
    // The list is written last and its last line counts its items; a list without that end
    // tells nothing of what is missing. The uninstall then goes as without a list: every
    // file of the installation is removed or lies in a place the end names, and the user's
    // own files stay.
    struct Case
    {
        const char* label;
        // Takes the lines of a whole list and returns bytes rather than text, because some cases
        // need a NUL or bytes that are not valid UTF-8, which a string could not carry to the
        // file.
        std::function<juce::MemoryBlock (const juce::StringArray&)> damage;
    };

    // Each case starts from the list a real install has just written, so the paths that survive
    // the damage are true ones. A reader that simply trusted the remaining items would remove
    // those and stay silent about the others.
    const std::vector<Case> cases {
        { "only its first line", [] (const auto& lines) { return textOf ({ lines[0] }); } },
        { "cut at a line end", [] (const auto& lines) { return textOf (firstHalf (lines)); } },
        { "a NUL byte in the middle",
          [] (const auto& lines)
          {
              // Overwrites one byte at half the size and leaves the length as it was. The first
              // line and the end line both survive, so neither of them gives the damage away.
              auto bytes = textOf (lines);
              static_cast<char*> (bytes.getData())[bytes.getSize() / 2] = 0;
              return bytes;
          } },
        { "an earlier installer's list, only its first line", [] (const auto& lines) { return textOf ({ inEarlierForm (lines)[0] }); } },
        { "an earlier installer's list, cut at a line end", [] (const auto& lines) { return textOf (firstHalf (inEarlierForm (lines))); } },
        { "an earlier installer's whole list", [] (const auto& lines) { return textOf (inEarlierForm (lines)); } },
        { "an end that counts no items, and no items", [] (const auto& lines) { return textOf ({ lines[0], "End 0" }); } },
        { "an item replaced by a copy of the next",
          [] (const auto& lines)
          {
              // The number of lines stays the same, so the count in the end line still agrees:
              // items p, q become q, q, and p is named nowhere. Only the duplicate shows that an
              // item was lost.
              auto copied = lines;
              const auto middle = lines.size() / 2;
              // Both lines must name files, or the case would not lose a file. It is an EXPECT
              // because an ASSERT cannot be used in a function that returns a value.
              EXPECT_TRUE (lines[middle].startsWith ("F ") && lines[middle + 1].startsWith ("F "));
              copied.set (middle, lines[middle + 1]);
              return textOf (copied);
          } },
        { "a path holding an overlong form",
          [] (const auto& lines) { return withRawBytesInLine (lines, lines.size() / 2, repeated ("\xf0\x8c\xb1\x8b", 40)); } },
        { "a path holding overlong slashes",
          [] (const auto& lines) { return withRawBytesInLine (lines, lines.size() / 2, repeated ("\xe0\x80\xaf\xc0\xaf", 8)); } },
        { "a path holding Latin-1 letters",
          [] (const auto& lines) { return withRawBytesInLine (lines, lines.size() / 2, repeated ("caf\xe9-\xe9t\xe9-\xe0", 4)); } },
        { "larger than any list an installer writes",
          [] (const auto& lines)
          {
              // The items and their end line stay intact; only the size is wrong. Appending
              // maxSizeInBytes bytes to a text that is not empty always passes the limit. The fill
              // starts at the old end: with 1000 bytes of text and M appended, the offset is 1000
              // + M - M = 1000, so no item is overwritten.
              auto bytes = textOf (lines);
              const juce::MemoryBlock blankLines (Installer::InstalledFiles::maxSizeInBytes, true);
              bytes.append (blankLines.getData(), blankLines.getSize());
              std::memset (static_cast<char*> (bytes.getData()) + bytes.getSize() - blankLines.getSize(), '\n', blankLines.getSize());
              return bytes;
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // A new fixture for each case keeps the reporter's counts at 0 and the folders free of
        // what an earlier case left.
        WorkerFixture f;
        f.worker.performInstall (f.installFolder());
        ASSERT_EQ (f.reporter.installEnds, 1) << f.reporter.failures.joinIntoString ("\n");

        // Taken before the user's file is written, so that file is not among those the uninstall
        // has to account for.
        const auto installed = installationBelow (f.temp.getFile(), f.roots);
        // Lies inside the data directory, so that folder cannot be removed as a whole without
        // losing it. This is what forces the uninstall to leave the folder and name it.
        const auto mine = f.roots.dataDirectory().getChildFile ("Templates/My Face.vlmraTemplate");
        ASSERT_TRUE (writeText (mine, "the user's"));
        const auto list = f.roots.installedFilesList();
        const auto damaged = c.damage (linesOf (list));
        ASSERT_TRUE (list.replaceWithData (damaged.getData(), damaged.getSize()));

        f.worker.performUninstall (true);
        ASSERT_EQ (f.reporter.uninstallEnds, 1) << f.reporter.failures.joinIntoString ("\n");

        EXPECT_EQ (mine.loadFileAsString(), "the user's");
        EXPECT_FALSE (f.installFolder().getChildFile ("Velmora").exists());
        EXPECT_TRUE (f.reporter.leftInPlace.contains (f.roots.dataDirectory())) << "it holds the user's file";

        // Compares the files from before the uninstall with the places it named. The message is
        // built only when the check fails, so unnamed[0] then exists.
        const auto unnamed = leftUnnamed (installed, f.reporter.leftInPlace, f.temp.getFile());
        EXPECT_TRUE (unnamed.isEmpty()) << unnamed.size() << " files of the installation are left unnamed, such as " << unnamed[0];

        // Manifest and list are gone although files were left: an uninstall that names its
        // leftovers counts as completed, not as one to run again.
        EXPECT_FALSE (f.worker.readManifest().has_value());
        EXPECT_FALSE (list.exists());
    }
}

TEST (UninstallList, AReinstallOverAnInstallationWithoutAWholeListDoesNotMakeItWhole)
{
    // The earlier installation's list is damaged, and the new payload carries less: what only
    // the earlier one wrote is in no list, so the uninstall cannot be sure of the whole and
    // says what it leaves.
    WorkerFixture f;
    f.worker.performInstall (f.installFolder());
    ASSERT_EQ (f.reporter.installEnds, 1) << f.reporter.failures.joinIntoString ("\n");
    const auto installed = installationBelow (f.temp.getFile(), f.roots);
    const auto list = f.roots.installedFilesList();
    // Keeps the valid first line but no items and no end, so the reinstall finds a list that says
    // nothing about what the first install wrote.
    const auto firstLineOnly = textOf ({ linesOf (list)[0] });
    ASSERT_TRUE (list.replaceWithData (firstLineOnly.getData(), firstLineOnly.getSize()));

    // Only the data payload is replaced, by an archive with a single template. The VelmoraModule
    // sources of the first install are thus not written again and cannot enter the new list.
    auto smaller = makeTestPayload();
    smaller->set (Installer::dataPayload, makeZip ({ { "Template\\Default.vlmraTemplate", "<Template version=\"1\"/>" } }));
    RecordingReporter reporter;
    Installer::InstallWorker worker (*smaller, f.roots, reporter, nullptr);
    worker.performInstall (f.installFolder());
    ASSERT_EQ (reporter.installEnds, 1) << reporter.failures.joinIntoString ("\n");

    worker.performUninstall (true);
    ASSERT_EQ (reporter.uninstallEnds, 1) << reporter.failures.joinIntoString ("\n");

    // The two outcomes lie side by side in one folder: the source file known only to the lost list
    // stays and its folder is named, while Template, written again by the reinstall, is removed.
    EXPECT_TRUE (f.roots.dataDirectory().getChildFile ("VelmoraModule/Part0/Source0.cpp").existsAsFile())
        << "nothing shows it is the installer's";
    EXPECT_TRUE (reporter.leftInPlace.contains (f.roots.dataDirectory()));
    EXPECT_FALSE (f.roots.dataDirectory().getChildFile ("Template").exists());
    EXPECT_FALSE (f.installFolder().getChildFile ("Velmora").exists());

    const auto unnamed = leftUnnamed (installed, reporter.leftInPlace, f.temp.getFile());
    EXPECT_TRUE (unnamed.isEmpty()) << unnamed.size() << " files of the installation are left unnamed, such as " << unnamed[0];
    EXPECT_FALSE (list.exists());
}

TEST (UninstallList, ALargeListIsWorkedThroughAndACancelStopsItsRemoval)
{
    // Some 80 000 more items (about 8 MiB): each is looked at once. A stop asked for while
    // the files go is answered before the next file, and the manifest and the list stay for
    // another run.
    struct Case
    {
        const char* label;
        const char* stopAt; // the progress text at which the user cancels, or null
    };

    for (const auto& c : { Case { "to its end", nullptr }, Case { "cancelled while the plug-ins go", "Removing plugins..." } })
    {
        SCOPED_TRACE (c.label);
        auto f = std::make_unique<WorkerFixture>();
        f->worker.performInstall (f->installFolder());
        ASSERT_EQ (f->reporter.installEnds, 1) << f->reporter.failures.joinIntoString ("\n");

        const auto list = f->roots.installedFilesList();
        auto lines = linesOf (list);
        const auto bulk = f->roots.dataDirectory().getChildFile ("Bulk");
        // The new list is built in order: the old first line, the bulk items, then the old lines
        // without their first. That line is removed from the old ones below, or it would appear
        // twice.
        juce::StringArray added { lines[0] };

        // None of these files is created. The items only make the list long, and the uninstall has
        // to cope with names that lead to nothing.
        for (int i = 0; i < 80000; ++i)
            added.add ("F " + bulk.getChildFile ("image" + juce::String (i) + ".png").getFullPathName());

        added.add ("D " + bulk.getFullPathName());
        lines.remove (0);
        added.addArray (lines);
        lines = added;

        // The count leaves out the first line and the end line itself. If the old list had 12
        // lines, so 10 items, the new one has 1 + 80001 + 11 = 80013 lines and its end must say
        // 80011; a stale count would make the list pass for a damaged one.
        if (lines[lines.size() - 1].startsWith ("End "))
            lines.set (lines.size() - 1, "End " + juce::String (lines.size() - 2));

        const auto text = textOf (lines);
        ASSERT_TRUE (list.replaceWithData (text.getData(), text.getSize()));
        // The length of the lines depends on where the temporary folder is, so this makes sure
        // that the list really is large.
        ASSERT_GT (list.getSize(), 6 * 1024 * 1024);

        // Set only after the install, so that it acts on the uninstall alone. The capture refers
        // to the fixture's own flag, and the flag stays true once set, whatever progress text
        // follows.
        if (c.stopAt != nullptr)
            f->reporter.onProgress = [&stop = f->stopRequested, at = juce::String (c.stopAt)] (const juce::String& status)
            {
                stop = stop || status == at;
            };

        // Generous: the work is some seconds at most, even under a sanitizer.
        ASSERT_TRUE (endsWithin (f, 120 * 1000, [] (WorkerFixture& w) { w.worker.performUninstall (true); })) << "the uninstall was still running after two minutes";

        // A plug-in file serves as the marker for both cases: it must be gone after a full run and
        // still be there after the stop.
        const auto module = f->roots.instrumentBundle().getChildFile ("Contents/x86_64-linux/Velmora.so");

        if (c.stopAt == nullptr)
        {
            EXPECT_EQ (f->reporter.uninstallEnds, 1) << f->reporter.failures.joinIntoString ("\n");
            EXPECT_FALSE (module.exists());
            // No user's file was added here, so with a whole list even the data directory goes,
            // unlike in the tests with a damaged one.
            EXPECT_FALSE (f->roots.dataDirectory().exists());
            EXPECT_FALSE (list.exists());
            continue;
        }

        // The order of removal shows here: the program file goes before "Removing plugins..." is
        // reported, the plug-ins and the data after it. A change of that order has to be matched
        // in these checks.
        EXPECT_EQ (f->reporter.failures, juce::StringArray { "Uninstall failed: Operation cancelled" });
        EXPECT_EQ (f->reporter.uninstallEnds, 0);
        EXPECT_FALSE (f->installFolder().getChildFile ("Velmora").exists()) << "removed before the cancel";
        EXPECT_TRUE (module.existsAsFile()) << "the stop came before the next file";
        EXPECT_TRUE (f->roots.dataDirectory().getChildFile ("Template/Default.vlmraTemplate").existsAsFile());
        EXPECT_TRUE (f->worker.readManifest().has_value()) << "the uninstall can be run again";
        EXPECT_TRUE (list.existsAsFile());
    }
}
TEST (UninstallList, AReinstallIntoAnotherFolderListsWhatItCouldNotTakeFromTheEarlierOne)
{
    // Velmora was installed in A and is installed again in B. What the reinstall cannot take
    // from A stays in the list, with A as one of its install folders, so the uninstall removes
    // it or says why not; once it ends well, nothing of either installation is left unnamed.
    struct Case
    {
        const char* label;
        bool firstInstallCancelled;                          // half-way, before any manifest
        std::function<void (const juce::File& a)> whileB;   // before the install into B takes A's files
        std::function<void (const juce::File& a)> clear;    // takes the obstacle away again
        // A function rather than a text, because the message holds full paths that are known only
        // once the fixture has made its folder.
        std::function<juce::String (const juce::File& a)> refusal; // of the first uninstall, or null
        bool needsAUserOtherThanRoot;                        // root removes from a read-only folder
    };

    auto setMode = [] (const juce::File& folder, mode_t mode) { ASSERT_EQ (::chmod (folder.getFullPathName().toRawUTF8(), mode), 0); };

    const std::vector<Case> cases {
        { "the first install into A was cancelled half-way", true, nullptr, nullptr, nullptr, false },
        { "A's program file is replaced by a folder holding a file",
          false,
          [] (const juce::File& a)
          {
              // The path that the list names as a file becomes a folder with something in it. The
              // uninstall must notice the change of kind, not delete what it finds there.
              ASSERT_TRUE (a.getChildFile ("Velmora").deleteFile());
              ASSERT_TRUE (writeText (a.getChildFile ("Velmora/held.txt"), "in the way"));
          },
          [] (const juce::File& a) { ASSERT_TRUE (Velmora::Platform::deleteRecursively (a.getChildFile ("Velmora"))); },
          [] (const juce::File& a)
          {
              // The expected text also fixes when the refusal comes: before the first removal, so
              // the installation is still complete.
              const auto program = a.getChildFile ("Velmora").getFullPathName();
              return "Uninstall failed: The uninstall would remove " + program + ", but " + program
                     + " is not a regular file; nothing was removed.";
          },
          false },
        { "A cannot be changed",
          false,
          [&] (const juce::File& a) { setMode (a, 0555); },
          [&] (const juce::File& a) { setMode (a, 0755); },
          [] (const juce::File& a)
          {
              // Mode 0555 takes away write access to A itself, which is needed to remove an entry
              // from it. So Velmora and Templates, both directly in A, stay, while what is inside
              // Templates can still go: hence "the empty folder". Mode 0755 gives the access back.
              return "Uninstall failed: " + a.getChildFile ("Velmora").getFullPathName() + " could not be removed (Permission denied), "
                     "the empty folder " + a.getChildFile ("Templates").getFullPathName() + " could not be removed";
          },
          true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);

        if (c.needsAUserOtherThanRoot && ::geteuid() == 0)
        {
            // Printed instead of using GTEST_SKIP, which would leave the whole test and mark it
            // skipped although other cases have run.
            std::cout << "[          ] not run as root, whom a read-only folder does not stop: " << c.label << std::endl;
            continue;
        }

        WorkerFixture f;
        const auto base = f.temp.getFile();
        const auto a = f.installFolder();
        const auto b = base.getChildFile ("elsewhere/Velmora");

        // The flag stays true once set, and the fixture's worker would go on seeing it. The steps
        // after this install therefore use another worker that has no stop function.
        if (c.firstInstallCancelled)
            f.reporter.onProgress = [&stop = f.stopRequested] (const juce::String& text) { stop = stop || text == "Extracting engine resources..."; };

        f.worker.performInstall (a);

        if (c.firstInstallCancelled)
        {
            // These checks make sure the cancel came at the useful moment: files are already in A,
            // but no manifest tells of them. Without that the case would test nothing of its own.
            ASSERT_EQ (f.reporter.failures, juce::StringArray { "Installation failed: Operation cancelled" });
            ASSERT_TRUE (a.getChildFile ("Templates/Velmora.vst3").isDirectory());
            ASSERT_FALSE (f.worker.readManifest().has_value());
        }
        else
        {
            ASSERT_EQ (f.reporter.installEnds, 1) << f.reporter.failures.joinIntoString ("\n");
        }

        // Not const, since the files of the second install are added later. After a cancelled
        // install it holds whatever had been written by then.
        auto installed = installationBelow (base, f.roots);
        ASSERT_TRUE (a.getChildFile ("Velmora").existsAsFile());

        RecordingReporter reporter;
        // Puts the obstacle in place during the install into B. Set up earlier, it could disturb
        // other steps; set up after the install, A's files would already have been taken.
        reporter.onProgress = [&] (const juce::String& text)
        {
            if (text == "Creating shortcuts..." && c.whileB != nullptr)
                c.whileB (a);
        };

        Installer::InstallWorker worker (*f.payload, f.roots, reporter, nullptr);
        worker.performInstall (b);
        ASSERT_EQ (reporter.installEnds, 1) << reporter.failures.joinIntoString ("\n");
        // Files outside the install folder, such as the data, are found by both snapshots, so they
        // are merged without duplicates. A's files stay in the result even if the reinstall has
        // already removed them.
        addAllOnce (installed, installationBelow (base, f.roots));

        worker.performUninstall (true);

        // Where an obstacle remains, the first uninstall has to fail with exactly one message and
        // keep the manifest. Only then is the obstacle cleared, and the same worker runs again
        // with what the failed run left behind.
        if (c.refusal != nullptr)
        {
            ASSERT_EQ (reporter.failures.size(), 1);
            EXPECT_EQ (reporter.failures[0], c.refusal (a));
            EXPECT_EQ (reporter.uninstallEnds, 0);
            EXPECT_TRUE (worker.readManifest().has_value()) << "the uninstall can be run again";
            c.clear (a);
            worker.performUninstall (true);
        }

        // Holds for both ways here: a refused run does not raise the count, so it is 1 after a
        // single good run and after a refusal followed by a good one.
        ASSERT_EQ (reporter.uninstallEnds, 1) << reporter.failures.joinIntoString ("\n");
        const auto unnamed = leftUnnamed (installed, reporter.leftInPlace, base);
        EXPECT_TRUE (unnamed.isEmpty()) << unnamed.size() << " files of the installations are left unnamed, such as " << unnamed[0];
        EXPECT_FALSE (a.exists());
        EXPECT_FALSE (b.exists());
        EXPECT_FALSE (f.roots.installedFilesList().exists());
    }
}

TEST (UninstallList, ACancelledReinstallIntoAnotherFolderIsRemovedWithTheInstallationItWasToReplace)
{
    // Velmora is installed in A; a reinstall into B is cancelled at some point. The list then
    // names files in both folders, and the uninstall that follows removes both and ends well,
    // as it does after a full reinstall into either folder.
    struct Case
    {
        const char* label;
        const char* stopAt;       // the progress text at which the user cancels; null: once the manifest names B
        const char* reinstallInto; // "A", "B" or null
    };

    // The first four cases go straight from the cancel to the uninstall; the last three install
    // once more in between, so a list naming both folders must also survive a full install into
    // either of them.
    const std::vector<Case> cases {
        { "cancelled at 25 %", "Installing Velmora.vst3...", nullptr },
        { "cancelled at 55 %", "Extracting engine resources...", nullptr },
        { "cancelled at 85 %", "Creating shortcuts...", nullptr },
        { "cancelled once the manifest names B", nullptr, nullptr },
        { "cancelled at 55 %, then installed into A", "Extracting engine resources...", "A" },
        { "cancelled at 55 %, then installed into B", "Extracting engine resources...", "B" },
        { "cancelled once the manifest names B, then installed into A", nullptr, "A" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        WorkerFixture f;
        const auto base = f.temp.getFile();
        const auto a = f.installFolder();
        const auto b = base.getChildFile ("elsewhere/Velmora");
        f.worker.performInstall (a);
        ASSERT_EQ (f.reporter.installEnds, 1) << f.reporter.failures.joinIntoString ("\n");
        auto installed = installationBelow (base, f.roots);

        // Shared by two callbacks: the progress function below can set it, and the worker's stop
        // function sets or reads it. Once true it stays true.
        std::atomic<bool> stop { false };
        RecordingReporter reporter;
        reporter.onProgress = [&] (const juce::String& text) { stop = stop || (c.stopAt != nullptr && text == c.stopAt); };

        Installer::InstallWorker reinstall (*f.payload, f.roots, reporter, [&]
        {
            // With no stop text, the manifest on disk decides. While it still names A the answer
            // is false; the first call that finds B sets the flag, and after that the file is not
            // read again. Cases with a stop text never read it.
            if (c.stopAt == nullptr && ! stop)
                if (const auto manifest = Installer::ManifestFile::read (f.roots.manifestFile(), {}))
                    stop = manifest->installDir == b;

            return stop.load();
        });

        reinstall.performInstall (b);
        // The cancel must really have happened. Were a progress text reworded, the reinstall would
        // run to its end and this check would fail, rather than the case passing for the wrong
        // reason.
        ASSERT_EQ (reporter.failures, juce::StringArray { "Installation failed: Operation cancelled" });
        ASSERT_TRUE (b.getChildFile ("Velmora").existsAsFile()) << "the program file is written first";
        // Adds what the cancelled reinstall had written to B by then, so these files must be gone
        // at the end as well.
        addAllOnce (installed, installationBelow (base, f.roots));

        // A new reporter and a worker without a stop function: the flag above is still true and
        // would cancel the next run too, and the old reporter already holds a failure.
        RecordingReporter afterwards;
        Installer::InstallWorker worker (*f.payload, f.roots, afterwards, nullptr);

        if (c.reinstallInto != nullptr)
        {
            // Into A, B's leftovers are the files of the other folder; into B, it is A's files
            // that are. The uninstall has to end the same way in both.
            worker.performInstall (juce::String (c.reinstallInto) == "A" ? a : b);
            ASSERT_EQ (afterwards.installEnds, 1) << afterwards.failures.joinIntoString ("\n");
            addAllOnce (installed, installationBelow (base, f.roots));
        }

        worker.performUninstall (true);
        ASSERT_EQ (afterwards.uninstallEnds, 1) << afterwards.failures.joinIntoString ("\n");
        // Stricter than naming what is left: nothing may be left in place at all, so the next
        // check passes only if no installed file remains.
        EXPECT_TRUE (afterwards.leftInPlace.isEmpty());

        const auto unnamed = leftUnnamed (installed, afterwards.leftInPlace, base);
        EXPECT_TRUE (unnamed.isEmpty()) << unnamed.size() << " files of the installations are left, such as " << unnamed[0];
        EXPECT_FALSE (a.exists());
        EXPECT_FALSE (b.exists());
        // The fixture's first worker only reads here. The manifest belongs to the shared roots, so
        // it sees what the other worker has done.
        EXPECT_FALSE (f.worker.readManifest().has_value());
        EXPECT_FALSE (f.roots.installedFilesList().exists());
    }
}
}
