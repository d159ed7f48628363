// SPDX-License-Identifier: GPL-3.0-or-later
#include "Installer/InstallerTestSupport.h"
#include "Support/AllocationCounter.h"
#include "Support/ForeignNames.h"
#include "Support/GrowthRatio.h"
#include "Worker/DesktopShortcut.h"
#include "Worker/FileCopier.h"
#include "Worker/PrivateTempFolder.h"
#include "Worker/SafePaths.h"
#include "Worker/InstallRecords.h"

#include "Worker/ArchiveExtractor.h"
#include "Utils/FolderListing.h"

#include <sys/stat.h>

#include <cstring>

namespace InstallerPartsTests
{
using namespace Velmora::Testing;
namespace Installer = Velmora::Installer;

// Each row runs on a fresh fixture and takes one shape a bundle resource may have: a bare module,
// which has to land at its architecture path inside the bundle; a zip whose top folder is the
// bundle itself; and a zip with no such folder, whose entries are taken as the bundle's content.
TEST (InstallerParts, BundleResourcesBecomeBundlesInEitherForm)
{
    struct Case
    {
        const char* label;
        juce::MemoryBlock resource;
        const char* expectedFile;
        const char* expectedContent;
    };

    // The zipped row names its entry with backslashes. They must be read as folder separators, and
    // the leading Velmora.vst3 dropped, for the file to turn up at
    // Contents/x86_64-linux/Velmora.so rather than in a second bundle folder within the first.
    const std::vector<Case> cases {
        { "plain module", bytesOf ("module"), "Contents/x86_64-linux/Velmora.so", "module" },
        { "zipped bundle", makeZip ({ { "Velmora.vst3\\Contents\\x86_64-linux\\Velmora.so", "zipped" } }),
          "Contents/x86_64-linux/Velmora.so", "zipped" },
        { "zip without a bundle folder is the whole content", makeZip ({ { "Contents/Resources/x.txt", "loose" } }),
          "Contents/Resources/x.txt", "loose" },
    };

    for (const auto& c : cases)
    {
        auto payload = std::make_shared<InMemoryPayload>();
        payload->set (Installer::instrumentPayload, c.resource);
        WorkerFixture f (payload);

        const auto bundle = f.roots.vst3Folder.getChildFile ("Velmora.vst3");
        // Creating this file also creates the bundle folder, so the extraction runs over a bundle
        // that is already there and not into an empty place.
        ASSERT_TRUE (bundle.getChildFile ("stale.txt").create().wasOk());

        ASSERT_TRUE (f.worker.extractBundleResource (Installer::instrumentPayload, bundle)) << c.label << f.worker.getLastError();
        EXPECT_EQ (bundle.getChildFile (c.expectedFile).loadFileAsString(), c.expectedContent) << c.label;
        EXPECT_TRUE (bundle.getChildFile ("stale.txt").existsAsFile()) << c.label << ": the bundle's files are replaced one "
                                                                                "by one; a file the installer did not write stays";
        // The fixture is still alive here, so an empty temporary root means the worker itself
        // removed whatever it put there before the call returned.
        EXPECT_EQ (f.roots.temporary.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0) << c.label;
    }
}

// Two overlaps of source and target are told apart: the same folder counts as a successful copy
// with nothing to do, while a target inside the source is refused. After both, the source file
// must still be there.
TEST (InstallerParts, CopyingAFolderOntoItselfDeletesNothing)
{
    TempFolder temp;
    const auto assets = temp / "Assets";
    ASSERT_TRUE (assets.getChildFile ("a/b.png").create().wasOk());

    Installer::FileCopier copier (nullptr);
    EXPECT_TRUE (copier.copyRecursively (assets, assets));
    EXPECT_TRUE (assets.getChildFile ("a/b.png").existsAsFile());

    // Assets/a/inside lies in the tree being copied, so a walk of the source could meet its own
    // output. The copy has to fail, and without having cleared anything in the source first.
    EXPECT_FALSE (copier.copyRecursively (assets, assets.getChildFile ("a/inside")));
    EXPECT_TRUE (assets.getChildFile ("a/b.png").existsAsFile());
}

TEST (InstallerParts, TheDataFoldersOwnAssetsSurviveTheAssetCopy)
{
    // An archive with Assets at its top (no Resources\Assets): the source of the asset copies
    // is the data folder's own Assets, which is also one of their targets.
    auto payload = makeTestPayload();
    // Only the data payload is replaced; the rest of the test payload stays, so that a whole
    // install can run. It has to be set before the install starts, and its entry names use
    // backslashes as separators.
    payload->set (Installer::dataPayload, makeZip ({ { "Assets\\knob.png", "knob" }, { "Template\\t.xml", "<t/>" } }));
    WorkerFixture f (payload);
    f.worker.performInstall (f.installFolder());

    ASSERT_EQ (f.reporter.installEnds, 1) << f.reporter.failures.joinIntoString ("\n");
    // The content is compared and not just the file's presence, because a file copied onto itself
    // may be left there but emptied.
    EXPECT_EQ (f.roots.dataDirectory().getChildFile ("Assets/knob.png").loadFileAsString(), "knob");
    // The bundle is another target of the same copy, so skipping the data folder as its own target
    // must not end the copying for the others.
    EXPECT_TRUE (f.roots.instrumentBundle().getChildFile ("Contents/Resources/Assets/knob.png").existsAsFile());
}

// Each row writes one manifest text and states whether it reads back at all, how many shortcuts it
// yields and which install folders, in order. A text refused as a whole gives no manifest; one
// with merely an unusable member still gives a manifest without that member.
TEST (InstallerParts, ManifestsReadBackByTheirRules)
{
    WorkerFixture f;
    const auto file = f.worker.getManifestFile();
    const auto defaults = f.roots.shortcutFiles();

    // Hostile files too: each read or refused, at a cost in step with its size.
    const std::string brackets (100000, '[');

    // The install folders: installDir first, then each other absolute one once. A manifest of
    // an earlier installer names its one folder.
    struct Case { const char* label; const char* json; bool present; int numShortcuts; juce::StringArray installFolders; };
    // In the row with other install folders, /opt/V comes first as installDir; then /a/V is added,
    // rel/V is dropped as relative, /opt/V and the second /a/V as repeats, 3 as no string, and
    // /b/V is added, which leaves three. Of the outsized numbers, the integers past int64 are
    // read, though such an installDir names no folder, while 1e999 makes the whole text refused.
    const std::vector<Case> cases {
        { "100,000 open brackets", brackets.c_str(), false, 0, {} },
        { "numbers past int64 and double", "{\"installDir\": 123456789012345678901234567890, \"x\": -9223372036854775809}", true, 2, {} },
        { "a number past double", "{\"installDir\": \"/opt/V\", \"x\": 1e999}", false, 0, {} },
        { "invalid UTF-8", "{\"installDir\": \"/opt/\xe2\x82\"}", false, 0, {} },
        { "not an object", "[1, 2]", false, 0, {} },
        { "not JSON", "installDir=/x", false, 0, {} },
        { "empty shortcuts", "{\"installDir\": \"/opt/V\", \"shortcuts\": []}", true, 2, { "/opt/V" } },
        { "no shortcuts", "{\"installDir\": \"/opt/V\"}", true, 2, { "/opt/V" } },
        { "one shortcut", "{\"shortcuts\": [\"/d/x.desktop\"]}", true, 1, {} },
        { "other install folders, some twice, relative or the install folder",
          "{\"installDir\": \"/opt/V\", \"otherInstallDirs\": [\"/a/V\", \"rel/V\", \"/opt/V\", \"/a/V\", 3, \"/b/V\"]}", true, 2,
          { "/opt/V", "/a/V", "/b/V" } },
        { "other install folders that are no array", "{\"installDir\": \"/opt/V\", \"otherInstallDirs\": \"/a/V\"}", true, 2,
          { "/opt/V" } },
    };

    for (const auto& c : cases)
    {
        // The bytes are written as they stand, with no juce::String between, so the invalid UTF-8
        // reaches the reader unchanged.
        ASSERT_TRUE (file.replaceWithData (c.json, std::strlen (c.json)));
        const auto manifest = f.worker.readManifest();
        ASSERT_EQ (manifest.has_value(), c.present) << c.label;

        if (manifest.has_value())
        {
            EXPECT_EQ (manifest->shortcuts.size(), c.numShortcuts) << c.label;
            EXPECT_EQ (manifest->vst3Bundle, juce::File()) << c.label << ": a missing member is an empty path";

            // In this table a count of two stands for the fallback: a manifest whose shortcuts are
            // absent or empty gets the default shortcut files. The one row that lists its own has
            // a single entry, so it does not come through here.
            if (c.numShortcuts == 2)
            {
                EXPECT_EQ (manifest->shortcuts, defaults) << c.label;
            }

            juce::StringArray installFolders;

            for (const auto& folder : manifest->installFolders())
                installFolders.add (folder.getFullPathName());

            // The comparison is sensitive to order, so it also checks that installDir comes before
            // the others and that these keep the order of the file.
            EXPECT_EQ (installFolders, c.installFolders) << c.label;
        }
    }

    file.deleteFile();
    EXPECT_FALSE (f.worker.readManifest().has_value());

    // In time: ten times the brackets cost about ten times as much or less.
    WorkerFixture small, large;
    // The small manifest holds 10,000 brackets and the large one 100,000. Both are written before
    // the measurement, so that the repeated calls only read.
    ASSERT_TRUE (small.worker.getManifestFile().replaceWithData (brackets.data(), brackets.size() / 10));
    ASSERT_TRUE (large.worker.getManifestFile().replaceWithData (brackets.data(), brackets.size()));
    const auto growth = Velmora::Testing::growthBeyondLinear ([&] (bool big) { (void) (big ? large : small).worker.readManifest(); });
    EXPECT_LT (growth, Velmora::Testing::linearGrowthLimit);
}

// A record longer than its reader takes would read back as none and lose every installation
// it names: the manifest is not written (the earlier one stays as it was) and the list of
// installed files is not formed, each saying how long it would be, the limit and what to do.
TEST (InstallerParts, ARecordLongerThanItsReaderTakesIsNeverWritten)
{
    WorkerFixture f;
    const Installer::InstallManifest earlier { f.installFolder(), f.roots.instrumentBundle(), f.roots.effectBundle(),
                                               f.roots.dataDirectory(), f.roots.shortcutFiles() };
    // A valid manifest must be on disk before the oversized one is tried: its bytes are the
    // reference that shows the failed write touched nothing.
    ASSERT_TRUE (f.worker.writeManifest (earlier).wasOk());
    juce::MemoryBlock earlierBytes;
    ASSERT_TRUE (f.roots.manifestFile().loadFileAsData (earlierBytes));

    // Paths a few kilobytes long, as deep install folders give, enough of them to pass the
    // limit by one path.
    const auto deepFolder = [] (int number, size_t limit, int count)
    {
        // Each path gets its share of the limit and 64 characters more, which outweighs what the
        // two integer divisions round away. For the manifest, 1048576 / 300 is 3495, plus 64 is
        // 3559, so "d/" is repeated 1779 times; 300 such paths come to over 1,067,000 characters.
        // The number at the end keeps the paths distinct, so none can be dropped as a repeat.
        const auto length = (int) (limit / (size_t) count) + 64;
        return juce::File ("/" + juce::String::repeatedString ("d/", length / 2) + juce::String (number));
    };

    auto manifest = earlier;
    constexpr int manyFolders = 300;

    for (int i = 0; i < manyFolders; ++i)
        manifest.otherInstallDirs.add (deepFolder (i, Installer::ManifestFile::maxSizeInBytes, manyFolders));

    const auto written = f.worker.writeManifest (manifest);
    // The refusal comes back as a failed Result, whose message carries the limit and the way out
    // for the user, so both parts are looked for.
    ASSERT_TRUE (written.failed());
    EXPECT_TRUE (written.getErrorMessage().contains ("more than the limit of 1.0 MB")) << written.getErrorMessage();
    EXPECT_TRUE (written.getErrorMessage().contains ("Uninstall, then install again")) << written.getErrorMessage();
    juce::MemoryBlock nowBytes;
    ASSERT_TRUE (f.roots.manifestFile().loadFileAsData (nowBytes));
    EXPECT_TRUE (nowBytes == earlierBytes) << "the earlier manifest stays as it was";

    Installer::InstalledFiles list;
    constexpr int manyFiles = 4000;

    for (int i = 0; i < manyFiles; ++i)
        list.addFile (deepFolder (i, Installer::InstalledFiles::maxSizeInBytes, manyFiles));

    juce::String text;
    const auto formed = list.toText (text);
    ASSERT_TRUE (formed.failed());
    EXPECT_TRUE (formed.getErrorMessage().contains ("more than the limit of 16.0 MB")) << formed.getErrorMessage();
    // The caller's string stays empty on failure, so a list cut off at the limit cannot be
    // mistaken for a whole one.
    EXPECT_TRUE (text.isEmpty());
}

// One real installation serves all rows. Each row puts its odd entry first in the manifest's place
// and then in the list's, with the good file put back in between, so that just one of the two is
// bad at a time. The last uninstall works only if every row has left the installation whole.
TEST (InstallerParts, AManifestOrListThatIsNoSmallRegularFileIsNotRead)
{
    // The manifest is read at start-up and before the uninstall's checks: nothing in its
    // place may block the installer or fill its memory, and a link is not followed. A list
    // larger than any installer writes is damaged: it reads as lost, as a list cut short does.
    WorkerFixture f;
    f.worker.performInstall (f.installFolder());
    ASSERT_EQ (f.reporter.installEnds, 1) << f.reporter.failures.joinIntoString ("\n");

    const auto manifestText = f.roots.manifestFile().loadFileAsString();
    // This is a complete copy of the good manifest, so the row that links to it can be refused
    // only for being a link, not for its content.
    const auto elsewhere = f.temp / "elsewhere.json";
    ASSERT_TRUE (elsewhere.replaceWithText (manifestText));

    // The function puts the odd entry at the path it is given. The two reasons are kept apart
    // because the manifest and the list have different limits and treat an oversized file
    // differently: the manifest is refused with a message, the list reads as lost.
    struct Case
    {
        const char* label;
        std::function<void (const juce::File&)> put;
        const char* listReason;   // null: lost
        const char* manifestReason;
    };

    // A plain open of a pipe for reading waits until something opens it for writing, so a reader
    // that did not check the kind of file first would hang here. The last row adds 17 MiB of
    // spaces, which leaves the JSON valid but takes it past the limits of both the manifest and
    // the list. An ASSERT in one of these functions leaves that function only; the row's later
    // checks still run.
    const std::vector<Case> cases {
        { "a pipe", [] (const juce::File& at) { ASSERT_EQ (::mkfifo (at.getFullPathName().toRawUTF8(), 0600), 0); },
          "is not a regular file", "is not a regular file" },
        { "a link to an endless device", [] (const juce::File& at) { ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (at, true)); },
          "is a symbolic link", "is a symbolic link" },
        { "a link to a good file", [&] (const juce::File& at) { ASSERT_TRUE (elsewhere.createSymbolicLink (at, true)); },
          "is a symbolic link", "is a symbolic link" },
        { "a folder", [] (const juce::File& at) { ASSERT_TRUE (at.createDirectory().wasOk()); }, "is not a regular file", "is not a regular file" },
        { "a file past the size limit",
          [&] (const juce::File& at) { ASSERT_TRUE (at.replaceWithText (manifestText + juce::String::repeatedString (" ", 17 * 1024 * 1024))); },
          nullptr, "is larger than 1048576 bytes, so it is not read as an install manifest" },
    };

    const auto manifest = f.roots.manifestFile();
    // The good list is read before the loop, as each row deletes the file and needs this text to
    // put it back.
    const auto list = f.roots.installedFilesList();
    const auto listText = list.loadFileAsString();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);

        ASSERT_TRUE (Velmora::Platform::deleteRecursively (manifest));
        c.put (manifest);
        EXPECT_FALSE (f.worker.readManifest().has_value());

        // The uninstall finds a manifest it will not take, and says why.
        RecordingReporter reporter;
        // This worker has a reporter of its own, so the single failure counted below comes from
        // this uninstall, and the fixture's reporter stays free for the final one.
        Installer::InstallWorker (*f.payload, f.roots, reporter, nullptr).performUninstall (true);
        ASSERT_EQ (reporter.failures.size(), 1);
        // The message is made of a fixed opening, the manifest's path and the row's reason. Its
        // ending is checked separately, so text may stand between the two.
        EXPECT_TRUE (reporter.failures[0].startsWith ("Uninstall failed: " + manifest.getFullPathName() + " " + c.manifestReason))
            << reporter.failures[0];
        EXPECT_TRUE (reporter.failures[0].endsWith ("; nothing was removed.")) << reporter.failures[0];

        // The manifest is made good again before the list is spoiled, so that the second half of
        // the row tests the list alone.
        ASSERT_TRUE (Velmora::Platform::deleteRecursively (manifest));
        ASSERT_TRUE (manifest.replaceWithText (manifestText));
        ASSERT_TRUE (Velmora::Platform::deleteRecursively (list));
        c.put (list);
        Installer::InstalledFiles read;
        const auto result = Installer::InstallRecords::readList (f.roots, read);

        // A lost list is no error: the read succeeds, but gives an empty list marked as not
        // complete. That mark is what a caller has to tell it from a list that was read in full.
        // The other rows fail and give their reason.
        if (c.listReason == nullptr)
        {
            EXPECT_TRUE (result.wasOk()) << result.getErrorMessage();
            EXPECT_TRUE (read.isEmpty());
            EXPECT_FALSE (read.isComplete());
        }
        else
        {
            EXPECT_TRUE (result.failed());
            EXPECT_TRUE (result.getErrorMessage().contains (c.listReason)) << result.getErrorMessage();
        }

        ASSERT_TRUE (Velmora::Platform::deleteRecursively (list));
        ASSERT_TRUE (list.replaceWithText (listText));
    }

    // Put back, the installation is found and removed as usual.
    f.worker.performUninstall (true);
    // The fixture's reporter has seen one install and this uninstall, so a count of one shows that
    // the removal ran to its end after all the rows.
    EXPECT_EQ (f.reporter.uninstallEnds, 1) << f.reporter.failures.joinIntoString ("\n");
}

// The manifest and the list are read by the program's one bounded read of a whole file: one
// there is no memory for fails alone and says so, where the failed allocation once reached
// the installer's caller.
TEST (InstallerParts, ARecordThereIsNoMemoryForFailsAloneAndSaysSo)
{
    if (! ScopedFailingAllocations::isAvailable())
        GTEST_SKIP() << "a sanitizer build leaves allocation to the sanitizer, which ends the process on a failed request";

    const TempFolder folder;
    const auto list = folder / "install_files.txt";
    // The size lies between two limits: 3 MiB is under what the list's reader accepts, so the read
    // is not refused for length, and over the 1 MiB set for the failing allocations below, so a
    // block for the whole file cannot be had.
    const std::string text (3 << 20, 'x');
    ASSERT_TRUE (list.replaceWithData (text.data(), text.size()));

    juce::MemoryBlock bytes;
    auto read = juce::Result::ok();
    bool threw = false;
    int failures = 0;

    {
        // The failing allocations last only for this block. The results are kept in variables
        // outside it, because the checks and their messages need memory themselves and the failure
        // count goes with this object.
        const ScopedFailingAllocations failing (1 << 20);

        try
        {
            read = Installer::SafePaths::readRegularFile (list, Installer::InstalledFiles::maxSizeInBytes, bytes);
        }
        catch (...)
        {
            threw = true;
        }

        failures = failing.getFailures();
    }

    EXPECT_FALSE (threw) << "the failed allocation reached the caller";
    // This tells a reader that never asked for a large block, in which case the test has tried
    // nothing, from one that met the refusal and handled it badly.
    EXPECT_GT (failures, 0) << "nothing large was asked for";
    EXPECT_TRUE (read.getErrorMessage().startsWith (list.getFullPathName() + " could not be read: there is not enough memory"))
        << read.getErrorMessage();
}

// Two escapings are applied one after the other. Inside the quotes a dollar sign, backtick, double
// quote or backslash gets a backslash before it; then each backslash is doubled for the desktop
// file's own string form. So $ ends up with two backslashes before it, and one backslash becomes
// four. A percent sign is doubled, as a single one would start a field code. Spaces and
// apostrophes stay as they are.
TEST (InstallerParts, ShortcutsNameTheProgramExactlyWhateverItsPath)
{
    const std::vector<std::pair<const char*, const char*>> cases {
        { "/opt/Velmora/Velmora", "\"/opt/Velmora/Velmora\"" },
        { "/home/o'brien/My Apps/Velmora", "\"/home/o'brien/My Apps/Velmora\"" },
        { "/x/$(rm -rf ~)/`id`/\"q\"/Velmora", "\"/x/\\\\$(rm -rf ~)/\\\\`id\\\\`/\\\\\"q\\\\\"/Velmora\"" },
        { "/x/back\\slash/100%/Velmora", "\"/x/back\\\\\\\\slash/100%%/Velmora\"" },
    };

    for (const auto& [path, expected] : cases)
        EXPECT_EQ (Installer::DesktopShortcut::quoteExecArgument (path), juce::String (expected)) << path;

    const auto entry = Installer::DesktopShortcut::entryFor (juce::File ("/home/o'brien/My Apps/Velmora"));
    EXPECT_TRUE (entry.startsWith ("[Desktop Entry]\n"));
    // The newline on either side makes the check match a whole line, so a longer key or value that
    // merely contains this text does not pass.
    EXPECT_TRUE (entry.contains ("\nType=Application\n"));
    EXPECT_TRUE (entry.contains ("\nName=Velmora\n"));
}

// Two folders made in the same parent while both exist must differ, be open to their owner alone,
// and not be disturbed when a third one comes and goes.
TEST (InstallerParts, TemporaryExtractionFoldersArePrivateAndFresh)
{
    TempFolder temp;
    Installer::PrivateTempFolder first (temp.getFile()), second (temp.getFile());
    ASSERT_TRUE (first.isValid() && second.isValid());
    EXPECT_NE (first.getFile(), second.getFile());

    struct stat info {};
    ASSERT_EQ (::stat (first.getFile().getFullPathName().toRawUTF8(), &info), 0);
    // The mask takes the file type out of the mode and leaves the permission bits, which have to
    // be 0700 exactly: no access for group or others.
    EXPECT_EQ (info.st_mode & 0777, 0700u);

    const auto folder = first.getFile();
    {
        Installer::PrivateTempFolder scoped (temp.getFile());
        // With a file inside, the folder cannot go by a plain removal of an empty directory; its
        // content has to be deleted first.
        ASSERT_TRUE (scoped.getFile().getChildFile ("x").create().wasOk());
        EXPECT_TRUE (scoped.getFile().isDirectory());
    }
    // Three folders were made here, so two left means that the scoped one went at the end of its
    // block while the first two, still in scope, remain.
    EXPECT_EQ (temp.getFile().getNumberOfChildFiles (juce::File::findDirectories), 2);
}

// Names that are not valid UTF-8 (Latin-1, overlong forms) in the folders the installer reads
// and removes. Each listing of such a folder used to write past a string's block.
TEST (InstallerParts, FoldersHoldingNamesThatAreNotUtf8)
{
    const auto foreign = namesThatAreNotUtf8 (".png");

    // A copy stops with a reason rather than leave a file out unseen.
    {
        TempFolder temp;
        const auto source = temp / "Assets";
        // A file with an ordinary name lies beside the foreign ones, so the copy has to fail even
        // though part of the folder could be copied.
        ASSERT_TRUE (source.getChildFile ("Knobs/knob.png").create().wasOk());

        for (const auto& name : foreign)
            ASSERT_TRUE (makeRawFile (source.getChildFile ("Knobs"), name.bytes)) << name.label;

        Installer::FileCopier copier (nullptr);
        EXPECT_FALSE (copier.copyRecursively (source, temp / "Copy"));
        // The error gives the path of the folder that holds the file, not the file's own name,
        // which is not valid text.
        EXPECT_EQ (copier.getLastError(), source.getChildFile ("Knobs").getFullPathName() + " holds a file whose name is not valid UTF-8");
    }

    // The temporary extraction folder goes with everything in it.
    {
        TempFolder temp;
        juce::File made;
        std::string madeName;
        {
            Installer::PrivateTempFolder scoped (temp.getFile());
            made = scoped.getFile();
            // The name is kept as plain text because the object is gone when it is looked up
            // again. Finding the entry now also shows that the lookup works, so not finding it
            // after the block means it was removed.
            madeName = scoped.getNamedFile().getFileName().toStdString();
            ASSERT_TRUE (rawEntryExists (temp.getFile(), madeName));

            for (const auto& name : foreign)
            {
                ASSERT_TRUE (makeRawFolder (made, name.bytes)) << name.label;
                // Each foreign folder holds a file with the same foreign name, so the removal has
                // to go down through such names and not just delete them at the top.
                ASSERT_TRUE (makeRawFile (made, name.bytes + "/" + name.bytes)) << name.label;
            }
        }
        EXPECT_FALSE (rawEntryExists (temp.getFile(), madeName));
    }

    // The uninstall keeps a folder that holds only the user's file of such a name, and does
    // not call it an empty folder it could not remove.
    {
        WorkerFixture f;
        f.worker.performInstall (f.installFolder());
        ASSERT_EQ (f.reporter.installEnds, 1) << f.reporter.failures.joinIntoString ("\n");
        const auto data = f.roots.dataDirectory();
        ASSERT_TRUE (data.isDirectory());
        // The file is added after the install, so it is in no record of installed files and counts
        // as the user's own. The index needs at least four names in the set.
        ASSERT_TRUE (makeRawFile (data, foreign[3].bytes));

        f.worker.performUninstall (true);
        // Both halves matter: the file must survive, and keeping its folder must not be reported
        // as a failure.
        EXPECT_TRUE (f.reporter.failures.isEmpty()) << f.reporter.failures.joinIntoString ("\n");
        EXPECT_EQ (f.reporter.uninstallEnds, 1);
        EXPECT_TRUE (rawEntryExists (data, foreign[3].bytes));
    }
}

// The size an entry declares is treated as a bound while it is unpacked, not as a hint. Output
// beyond it fails the extraction, and the part already written must not stay behind.
TEST (InstallerParts, AnEntryNeverWritesMoreThanItDeclares)
{
    // The central directory says 1000 bytes; the entry inflates to a million.
    auto zip = makeZip ({ { "big.bin", juce::String::repeatedString ("0", 1000000) } });
    auto* bytes = static_cast<unsigned char*> (zip.getData());

    // These are the four bytes of 1000 in little-endian order: 0x03e8 is 3 * 256 + 232.
    const unsigned char declared[] { 0xe8, 0x03, 0, 0 };

    // A central directory header starts with this signature, has a fixed part of 46 bytes and
    // keeps the uncompressed size at offset 24. Stopping 46 bytes before the end keeps every read
    // and write inside the block, and asking for the old size as well as the signature avoids
    // patching compressed data that happens to match.
    for (size_t i = 0; i + 46 <= zip.getSize(); ++i)
        if (std::memcmp (bytes + i, "PK\x01\x02", 4) == 0 && juce::ByteOrder::littleEndianInt (bytes + i + 24) == 1000000u)
            std::memcpy (bytes + i + 24, declared, sizeof (declared));

    TempFolder temp;
    // The stream reads the zip's bytes in place and takes no copy, so the block has to be patched
    // before this point and must outlive both the stream and the archive.
    juce::MemoryInputStream in (zip, false);
    juce::ZipFile archive (in);
    ASSERT_EQ (archive.getNumEntries(), 1);
    // This confirms that the patched size is the one the archive reports; without it a missed
    // patch would let the test run on an honest entry.
    ASSERT_EQ (archive.getEntry (0)->uncompressedSize, 1000);

    Installer::ArchiveExtractor extractor (nullptr, nullptr);
    const auto result = extractor.extract (archive, temp / "target");

    EXPECT_TRUE (result.failed());
    EXPECT_TRUE (result.getErrorMessage().contains ("holds more than the 1000 bytes it declares")) << result.getErrorMessage();
    EXPECT_FALSE ((temp / "target/big.bin").existsAsFile());
}

// The link stands inside the target and leads to a folder beside it, so following it would put the
// file outside the target. The folder's name takes a different form on each round, because the
// refusal must not depend on the link's target being readable as text.
TEST (InstallerParts, NoEntryIsUnpackedThroughALinkWhateverItsTargetNames)
{
    for (const auto& form : systemTextForms())
    {
        SCOPED_TRACE (form.label);
        TempFolder temp;
        const auto target = temp / "target";
        ASSERT_TRUE (target.createDirectory().wasOk());
        ASSERT_TRUE (makeRawFolder (temp.getFile(), form.bytes));
        // The link is made with the system call from raw bytes, so its target keeps exactly the
        // form under test.
        ASSERT_EQ (::symlink (rawPathIn (temp.getFile(), form.bytes).c_str(), target.getChildFile ("sub").getFullPathName().toRawUTF8()), 0);

        const auto zip = makeZip ({ { "sub/planted.txt", "planted" } });
        juce::MemoryInputStream in (zip, false);
        juce::ZipFile archive (in);
        Installer::ArchiveExtractor extractor (nullptr, nullptr);
        const auto result = extractor.extract (archive, target);

        EXPECT_TRUE (result.failed());
        EXPECT_TRUE (result.getErrorMessage().contains ("passes through a symbolic link")) << result.getErrorMessage();
        // The place the link leads to is checked as well as the error, since a file written there
        // before the failure would be just as wrong.
        EXPECT_FALSE (rawEntryExists (temp.getFile(), form.bytes + "/planted.txt"));
    }
}
}
