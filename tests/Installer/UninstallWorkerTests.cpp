// SPDX-License-Identifier: GPL-3.0-or-later
#include "Installer/InstallerTestSupport.h"
#include "Support/OrdinaryAccount.h"
#include "Worker/InstallRecords.h"
#include "Worker/OwnedAreas.h"
#include "Utils/FolderListing.h"
#include "Window/UninstallEndText.h"

#include <iostream>
#include <map>

#include <sys/stat.h>
#include <unistd.h>

namespace UninstallWorkerTests
{
using namespace Velmora::Testing;
namespace Installer = Velmora::Installer;

// The test lists the tree under the fixture's folder before the install and builds the wanted end
// state from that list plus the few paths that should stay. Comparing the whole tree catches both
// a file left behind and a file of the user's taken, with no need to name the installed files
// here.
TEST (UninstallWorker, RemovesExactlyWhatTheInstallWroteAndKeepsTheUsersFiles)
{
    WorkerFixture f;
    const auto base = f.temp.getFile();
    // Taken before the install, so that the roots the fixture made are in it but nothing the
    // installer writes. It must stay above performInstall.
    const auto before = treeBelow (base);

    f.worker.performInstall (f.installFolder());
    // The rest has no meaning without a finished install, so this is an ASSERT; the message prints
    // what the worker reported, which is where a broken install shows its cause.
    ASSERT_EQ (f.reporter.installEnds, 1) << f.reporter.failures.joinIntoString ("\n");

    // What the user adds: a saved GUI template in the data folder, a file of their own in the
    // install folder, another plug-in in the VST3 folder.
    const auto data = f.roots.dataDirectory();
    // JUCE's create() also makes the missing parent folders. This folder is Templates, not the
    // installer's own Template beside it, so the expected list below holds the first and not the
    // second.
    ASSERT_TRUE (data.getChildFile ("Templates/My Face.vlmraTemplate").create().wasOk());
    // This file lies among the installed images, so the uninstall has to empty the folder around
    // it and still leave Resources and Assets standing.
    ASSERT_TRUE (data.getChildFile ("Resources/Assets/mine.png").create().wasOk());
    ASSERT_TRUE (f.installFolder().getChildFile ("notes.txt").create().wasOk());
    ASSERT_TRUE (f.roots.vst3Folder.getChildFile ("Other.vst3").createDirectory().wasOk());

    f.worker.performUninstall (true);
    ASSERT_TRUE (f.reporter.failures.isEmpty()) << f.reporter.failures.joinIntoString ("\n");
    EXPECT_EQ (f.reporter.uninstallEnds, 1);

    const std::vector<std::pair<double, juce::String>> expected {
        { 0.15, "Removing shortcuts..." }, { 0.35, "Removing application files..." },
        { 0.55, "Removing plugins..." }, { 0.75, "Removing app data..." } };
    // The fixture's reporter has already served the install, whose five progress entries come
    // first. With the four uninstall steps the count must be 9, and as an ASSERT it also keeps the
    // indexing in the loop below inside the vector.
    ASSERT_EQ (f.reporter.progress.size(), 5 + expected.size());

    // For i = 0 this reads progress[5], the first entry after the install's, and for i = 3
    // progress[8], the last one. A change in the number of install steps moves the offset here and
    // in the count above.
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ (f.reporter.progress[5 + i].text, expected[i].second);

    // Left: the roots, the user's files and the folders that hold them, and the asset copy
    // beside the program's settings with the installer's default images.
    const auto after = treeBelow (base);

    // Starting from the earlier listing means that the roots are expected to stay, even where the
    // uninstall leaves them empty.
    auto expectedAfter = before;
    // The listing names folders as well as files, so each folder on the way to a kept file needs
    // an entry of its own. The last two are the folders of the records, which stay although the
    // manifest in them goes.
    expectedAfter.addArray ({ "config/Thornquill", "config/Thornquill/Velmora", "config/Thornquill/Velmora/Templates",
                              "config/Thornquill/Velmora/Templates/My Face.vlmraTemplate",
                              "config/Thornquill/Velmora/Resources", "config/Thornquill/Velmora/Resources/Assets",
                              "config/Thornquill/Velmora/Resources/Assets/mine.png",
                              "config/Velmora", "config/Velmora/Assets", "config/Velmora/Assets/knob.png",
                              "config/Velmora/Assets/Knobs", "config/Velmora/Assets/Knobs/big knob.png",
                              "programs/Velmora", "programs/Velmora/notes.txt", "vst3/Other.vst3",
                              "common/Thornquill", "common/Thornquill/Velmora" });
    // The arrays are compared element by element, so the added paths have to be sorted into place.
    // The argument false asks for a case-sensitive sort, which must match the order treeBelow
    // returns.
    expectedAfter.sort (false);

    EXPECT_EQ (after, expectedAfter) << "left: " << after.joinIntoString (", ");
    EXPECT_FALSE (f.worker.readManifest().has_value());
}

// A write killed before its temporary file took the file's place leaves that file beside it.
// The uninstall removes such files beside every file it removes by name (listed, or known by
// name where the list is lost), also where the file itself is not there, and beside the
// records; nothing that only looks like one: a link, a folder, a name that differs, one beside
// a file of the user's. One of another account's stays and is named.
TEST (UninstallWorker, LeftoverTemporaryFilesOfItsFilesGoAndNothingThatOnlyLooksLikeOne)
{
    // Both passes expect the same outcome. With the list whole the worker can learn the file names
    // from it; with the list deleted it has to know them by itself.
    for (const bool listLost : { false, true })
    {
        SCOPED_TRACE (listLost ? "the list is lost" : "the list is whole");
        WorkerFixture f;
        const auto base = f.temp.getFile();
        const auto a = f.installFolder();
        f.worker.performInstall (a);
        ASSERT_EQ (f.reporter.installEnds, 1) << f.reporter.failures.joinIntoString ("\n");

        const auto data = f.roots.dataDirectory();
        // Planted files share one text, so the check on the kept ones can tell an untouched file
        // from one that was emptied or rewritten, not just from a missing one.
        const auto plant = [] (const juce::File& file) { return writeText (file, "half written"); };
        const auto usersFile = base.getChildFile ("the user's file");
        ASSERT_TRUE (writeText (usersFile, "the user's"));
        ASSERT_TRUE (writeText (a.getChildFile ("notes.txt"), "the user's"));
        ASSERT_TRUE (writeText (data.getChildFile ("Resources/Assets/mine.png"), "the user's"));

        // The template's first write was killed: only its temporary file is there.
        ASSERT_TRUE (data.getChildFile ("Template/Default.vlmraTemplate").deleteFile());

        // The form that goes is a dot, the full name of an installed file, a dot, eight lowercase
        // hex digits and ".tmp". The entries cover the install folder, the data folder, a bundle,
        // the desktop and both records, and take 00000000 and ffffffff as the two ends of the
        // digits' range.
        const juce::Array<juce::File> removed {
            a.getChildFile (".Velmora.0a1b2c3d.tmp"),
            data.getChildFile ("Template/.Default.vlmraTemplate.0a1b2c3d.tmp"),
            data.getChildFile ("VelmoraModule/Part0/.Source7.cpp.ffffffff.tmp"),
            f.roots.instrumentBundle().getChildFile ("Contents/x86_64-linux/.Velmora.so.00000000.tmp"),
            f.roots.desktop.getChildFile (".Velmora.desktop.0a1b2c3d.tmp"),
            f.roots.manifestFolder().getChildFile (".install_manifest.json.0a1b2c3d.tmp"),
            f.roots.manifestFolder().getChildFile (".install_files.txt.0a1b2c3d.tmp"),
        };

        for (const auto& file : removed)
            ASSERT_TRUE (plant (file)) << file.getFullPathName();

        // Each name misses the form in one respect: uppercase digits, seven digits instead of
        // eight, another pattern altogether, the name of a user's file (twice), and "Default"
        // without its extension, which is no installed file's name. A looser match in the worker
        // would take one of them.
        const juce::Array<juce::File> kept {
            a.getChildFile (".Velmora.0A1B2C3D.tmp"),
            a.getChildFile (".Velmora.0a1b2c3.tmp"),
            a.getChildFile (".Velmora_temp0a1b2c3d"),
            a.getChildFile (".notes.txt.0a1b2c3d.tmp"),
            data.getChildFile ("Resources/Assets/.mine.png.0a1b2c3d.tmp"),
            data.getChildFile ("Template/.Default.0a1b2c3d.tmp"),
        };

        for (const auto& file : kept)
            ASSERT_TRUE (plant (file)) << file.getFullPathName();

        // This name fits the form exactly, so only the check of what kind of item it is can save
        // it. It leads to a file of the user's, which would show a removal that went through the
        // link. The argument false means that nothing existing is overwritten.
        const auto link = a.getChildFile (".Velmora.11111111.tmp");
        ASSERT_TRUE (usersFile.createSymbolicLink (link, false));
        // Again a fitting name, but a folder. The file inside makes a recursive removal visible.
        const auto folder = a.getChildFile (".Velmora.22222222.tmp");
        ASSERT_TRUE (writeText (folder.getChildFile ("inside"), "the user's"));

        // Another account's, where one can be made.
        const auto others = a.getChildFile (".Velmora.33333333.tmp");
        // The order of the conditions matters: without root nothing is planted at all, because a
        // file left under the test's own account would fit the form and be removed. Only when the
        // change of owner has worked is the file expected to stay.
        const bool othersMade = ::geteuid() == 0 && plant (others) && ::chown (others.getFullPathName().toRawUTF8(), 65534, 65534) == 0;

        // The list is deleted after the planting, so both passes start from the same files and
        // differ in the list alone.
        if (listLost)
        {
            ASSERT_TRUE (f.roots.installedFilesList().deleteFile());
        }

        // A reporter of its own keeps the counts and the left-in-place list of this uninstall
        // apart from the install's. The last argument is the callback that is asked whether to
        // stop; with nullptr there is none.
        RecordingReporter reporter;
        Installer::InstallWorker (*f.payload, f.roots, reporter, nullptr).performUninstall (true);
        ASSERT_EQ (reporter.uninstallEnds, 1) << reporter.failures.joinIntoString ("\n");

        for (const auto& file : removed)
            EXPECT_FALSE (file.exists()) << file.getFullPathName();

        for (const auto& file : kept)
            EXPECT_EQ (file.loadFileAsString(), "half written") << file.getFullPathName();

        // The link is tested as a link, because exists() would follow it and answer for the
        // target. The next line checks the target's text, so a removal through the link would fail
        // too.
        EXPECT_TRUE (Velmora::Platform::isLink (link));
        EXPECT_EQ (usersFile.loadFileAsString(), "the user's");
        EXPECT_EQ (folder.getChildFile ("inside").loadFileAsString(), "the user's");
        EXPECT_FALSE (f.roots.manifestFile().exists());
        EXPECT_FALSE (a.getChildFile ("Velmora").exists());

        if (othersMade)
        {
            // It is not enough that the file stays: the user has to be told of it, so it must also
            // be in the reporter's list. The failure message shows the closing text the user would
            // have seen.
            EXPECT_TRUE (others.existsAsFile());
            EXPECT_TRUE (reporter.leftInPlace.contains (others)) << Installer::uninstallEndText (reporter.leftInPlace, reporter.untrustedPlaces);
        }
        else
        {
            std::cout << "[ INFO ] a file of another account's needs root to be made here; not tried\n";
        }
    }
}

// A listed file is its name in its folder: after `ln -f` of the plug-in module over its copy in
// the templates, or util-linux `hardlink` over the whole installation (each file alike in bytes
// made one file under every name), every name the list holds goes, and nothing is left in place.
TEST (UninstallWorker, EveryListedNameOfAFileGoesWhenNamesShareOneFile)
{
    // The two ways differ in reach: the first makes a single pair of names share a file, the
    // second every group of equal files under the fixture's folder apart from the records.
    enum class Linking { moduleIntoTheTemplates, everyFileAlikeInBytes };
    const struct { const char* label; Linking linking; } cases[] = {
        { "the plug-in module linked over its copy in the templates", Linking::moduleIntoTheTemplates },
        { "every file alike in bytes linked to one", Linking::everyFileAlikeInBytes },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        WorkerFixture f;
        const auto base = f.temp.getFile();
        const auto before = treeBelow (base);

        f.worker.performInstall (f.installFolder());
        ASSERT_EQ (f.reporter.installEnds, 1) << f.reporter.failures.joinIntoString ("\n");

        // Counts the names that were really replaced. The ASSERTs in the lambda below leave only
        // the lambda when they fail, so the count rises after both calls have worked.
        int linked = 0;

        const auto linkOver = [&linked] (const juce::File& from, const juce::File& to)
        {
            // link() fails when the new name already exists, so the old file has to be unlinked
            // first. After the link both paths are names of one file, and removing one leaves the
            // other in place.
            ASSERT_EQ (::unlink (to.getFullPathName().toRawUTF8()), 0) << to.getFullPathName();
            ASSERT_EQ (::link (from.getFullPathName().toRawUTF8(), to.getFullPathName().toRawUTF8()), 0) << to.getFullPathName();
            ++linked;
        };

        if (c.linking == Linking::moduleIntoTheTemplates)
        {
            // The installed bundle and its copy in the templates have the same inner layout, so
            // one relative path serves for both ends of the link.
            const juce::String module ("Contents/x86_64-linux/Velmora.so");
            linkOver (f.roots.instrumentBundle().getChildFile (module),
                      f.installFolder().getChildFile ("Templates/Velmora.vst3").getChildFile (module));
        }
        else
        {
            // Maps the contents of a file to the first file found with them. Of three equal files
            // the first enters the map; for the second and third emplace() adds nothing and hands
            // back the first, so both are linked to it and the count rises by 2.
            std::map<juce::String, juce::File> firstWithBytes;

            for (const auto& file : base.findChildFiles (juce::File::findFiles, true, "*", juce::File::FollowSymlinks::no))
                if (! file.isAChildOf (f.roots.manifestFolder()))
                    if (const auto [first, added] = firstWithBytes.emplace (file.loadFileAsString(), file); ! added)
                        linkOver (first->second, file);
        }

        // If nothing was linked, the checks below would pass without having tried a shared file.
        ASSERT_GT (linked, 0);

        f.worker.performUninstall (true);
        ASSERT_TRUE (f.reporter.failures.isEmpty()) << f.reporter.failures.joinIntoString ("\n");
        EXPECT_EQ (f.reporter.uninstallEnds, 1);
        // A worker that took a file with several names for someone else's would report it here,
        // even where the tree comparison still gave a readable hint of what stayed.
        EXPECT_TRUE (f.reporter.leftInPlace.isEmpty()) << f.reporter.leftInPlace.getFirst().getFullPathName();

        // Left: the roots, and the asset copy beside the program's settings with the default
        // images, as after any uninstall.
        auto expectedAfter = before;
        // The program's folder is missing from this list, unlike in the first test: no user's file
        // is in it here, so it has to go as well.
        expectedAfter.addArray ({ "config/Velmora", "config/Velmora/Assets", "config/Velmora/Assets/knob.png",
                                  "config/Velmora/Assets/Knobs", "config/Velmora/Assets/Knobs/big knob.png",
                                  "common/Thornquill", "common/Thornquill/Velmora" });
        expectedAfter.sort (false);

        const auto after = treeBelow (base);
        EXPECT_EQ (after, expectedAfter) << "left: " << after.joinIntoString (", ");
    }
}

// With no install before it, the worker finds no manifest. It must give up with one failure and
// without any progress text, since progress would mean that it had begun to remove things on no
// record.
TEST (UninstallWorker, WithoutAManifestFailsBeforeAnyWork)
{
    WorkerFixture f;
    f.worker.performUninstall (true);

    ASSERT_EQ (f.reporter.failures.size(), 1);
    EXPECT_EQ (f.reporter.failures[0], "Uninstall failed: No install manifest found");
    EXPECT_TRUE (f.reporter.progress.empty());
}

// Each case takes the manifest of a real install, changes one path in it, writes it back and runs
// the uninstall. The worker has to judge the paths before it removes anything, so the tree must be
// the same afterwards and the message must say why.
TEST (UninstallWorker, RefusesAManifestThatNamesAnythingOutsideItsFolders)
{
    struct Case
    {
        const char* label;
        // Changes the copy of the manifest it is given. The roots are passed along because several
        // cases point at one of them or at a place beside them.
        std::function<void (Installer::InstallManifest&, const Installer::InstallRoots&)> tamper;
        // A piece of the expected message, not the whole of it. "never removes" stands for folders
        // that are refused for what they are, "lies outside" for paths beyond the root they belong
        // under, so a case refused by the wrong check fails.
        const char* reason;
    };

    // The folder cases use "/", the home folder ("~", which JUCE expands) and the roots
    // themselves, each of which would take far more than Velmora with it. The ".." case begins
    // with the VST3 folder's path but resolves to config/Other, so comparing the start of the text
    // would not be enough.
    const std::vector<Case> cases {
        { "install folder is /", [] (auto& m, auto&) { m.installDir = juce::File ("/"); }, "never removes" },
        { "install folder is home", [] (auto& m, auto&) { m.installDir = juce::File ("~"); }, "never removes" },
        { "install folder is a root", [] (auto& m, auto& r) { m.installDir = r.installPrefix; }, "never removes" },
        { "data folder is home", [] (auto& m, auto&) { m.dataDir = juce::File ("~"); }, "never removes" },
        { "data folder is /", [] (auto& m, auto&) { m.dataDir = juce::File ("/"); }, "never removes" },
        { "bundle is the VST3 folder", [] (auto& m, auto& r) { m.vst3Bundle = r.vst3Folder; }, "never removes" },
        { "bundle elsewhere", [] (auto& m, auto& r) { m.fxVst3Bundle = r.userData.getChildFile ("Other"); }, "lies outside" },
        { "bundle reached by ..", [] (auto& m, auto& r) { m.vst3Bundle = juce::File (r.vst3Folder.getFullPathName() + "/../config/Other"); },
          "lies outside" },
        { "shortcut elsewhere", [] (auto& m, auto& r) { m.shortcuts.set (0, r.userData.getChildFile ("x.desktop")); }, "lies outside" },
    };

    // A refused uninstall deletes nothing, so one installation serves every case.
    WorkerFixture f;
    f.worker.performInstall (f.installFolder());
    ASSERT_EQ (f.reporter.installEnds, 1);
    const auto installed = *f.worker.readManifest();

    for (const auto& c : cases)
    {
        // Each case starts from a fresh copy of the true manifest; otherwise a path changed by an
        // earlier case would still be there and could be the one refused.
        auto manifest = installed;
        c.tamper (manifest, f.roots);
        ASSERT_TRUE (f.worker.writeManifest (manifest).wasOk());

        // Taken after the changed manifest is written, so that the writing itself does not count
        // as a difference.
        const auto before = treeBelow (f.temp.getFile());
        // The home folder lies outside the tree listed above, so it gets a check of its own: the
        // number of items directly in it, before and after.
        const auto homeBefore = juce::File ("~").getNumberOfChildFiles (juce::File::findFilesAndDirectories);
        RecordingReporter reporter;
        // A new reporter for each case lets the count of failures be exactly 1, and the refusal is
        // read from index 0.
        Installer::InstallWorker (*f.payload, f.roots, reporter, nullptr).performUninstall (true);

        ASSERT_EQ (reporter.failures.size(), 1) << c.label;
        // Start, reason and end are checked separately, since the middle holds the path, which
        // differs by case and by run. The end is the promise to the user that the tree comparison
        // below proves.
        EXPECT_TRUE (reporter.failures[0].startsWith ("Uninstall failed: The install manifest names ")) << reporter.failures[0];
        EXPECT_TRUE (reporter.failures[0].contains (c.reason)) << c.label << ": " << reporter.failures[0];
        EXPECT_TRUE (reporter.failures[0].endsWith ("nothing was removed.")) << reporter.failures[0];
        EXPECT_EQ (treeBelow (f.temp.getFile()), before) << c.label;
        EXPECT_EQ (juce::File ("~").getNumberOfChildFiles (juce::File::findFilesAndDirectories), homeBefore) << c.label;
    }
}

// One line that climbs out of the data folder is enough to refuse the whole uninstall. The program
// file is checked at the end because it lies elsewhere and is listed correctly: were the bad line
// merely skipped, it would be gone.
TEST (UninstallWorker, RefusesAListOfInstalledFilesThatLeavesTheDataFolder)
{
    WorkerFixture f;
    f.worker.performInstall (f.installFolder());
    ASSERT_EQ (f.reporter.installEnds, 1);

    const auto outside = f.temp.getFile().getChildFile ("precious.txt");
    ASSERT_TRUE (outside.create().wasOk());
    // The line is appended, so the entries written by the install stay valid and the refusal can
    // come only from the new one. It is relative and leads two folders up from the data folder.
    ASSERT_TRUE (f.roots.installedFilesList().appendText ("../../precious.txt\n"));

    f.worker.performUninstall (true);

    ASSERT_EQ (f.reporter.failures.size(), 1);
    EXPECT_TRUE (f.reporter.failures[0].contains ("lies outside the data folder")) << f.reporter.failures[0];
    EXPECT_TRUE (outside.existsAsFile());
    EXPECT_TRUE (f.installFolder().getChildFile ("Velmora").existsAsFile());
}

// The user may have deleted parts by hand. A listed path that is gone counts as done, not as a
// failure, and the uninstall still has to finish with the parts that are left.
TEST (UninstallWorker, SkipsListedPathsThatNoLongerExist)
{
    WorkerFixture f;
    f.worker.performInstall (f.installFolder());
    ASSERT_EQ (f.reporter.installEnds, 1);

    // Three kinds of part are taken away: a bundle, a desktop shortcut and the whole install
    // folder with its templates. The effect bundle is left alone, so that the last check has
    // something the worker must really remove.
    ASSERT_TRUE (Velmora::Platform::deleteRecursively (f.roots.vst3Folder.getChildFile ("Velmora.vst3")));
    ASSERT_TRUE (f.roots.desktop.getChildFile ("Velmora.desktop").deleteFile());
    ASSERT_TRUE (Velmora::Platform::deleteRecursively (f.installFolder()));

    f.worker.performUninstall (true);

    EXPECT_TRUE (f.reporter.failures.isEmpty()) << f.reporter.failures.joinIntoString ("\n");
    EXPECT_EQ (f.reporter.uninstallEnds, 1);
    EXPECT_FALSE (f.roots.vst3Folder.getChildFile ("VelmoraFX.vst3").exists());
}

// The cases run one after another on a single installation: arrange a hindrance, list the tree,
// try the uninstall, compare, undo. Each undo must restore the starting state in full, and the
// uninstall after the loop shows that it did, because it would be refused as well if a hindrance
// were left.
TEST (UninstallWorker, RefusesWhatCouldLeadItOutsideVelmorasOwnFilesAndRemovesNothing)
{
    // A refused uninstall deletes nothing, so one installation serves every case; each case
    // changes the machine and puts it back afterwards.
    WorkerFixture f;
    f.worker.performInstall (f.installFolder());
    ASSERT_EQ (f.reporter.installEnds, 1) << f.reporter.failures.joinIntoString ("\n");

    const auto data = f.roots.dataDirectory();
    const auto base = f.temp.getFile();
    const auto installed = *f.worker.readManifest();
    // The list is kept as text, so an undo can put it back exactly, whatever form its lines have.
    const auto listText = f.roots.installedFilesList().loadFileAsString();

    // Another application's files, which nothing here may touch.
    const auto other = f.roots.userData.getChildFile ("OtherApp");
    // The names repeat those of Velmora's own files, such as Knobs/big knob.png. A removal that
    // followed a link into this folder would therefore find a file to delete and be noticed.
    ASSERT_TRUE (other.getChildFile ("Knobs").createDirectory().wasOk());
    ASSERT_TRUE (other.getChildFile ("Knobs/big knob.png").replaceWithText ("theirs"));
    ASSERT_TRUE (other.getChildFile ("Default.vlmraTemplate").replaceWithText ("theirs"));

    // Renames an item within its folder, for instance Knobs to Knobs.aside, which frees the name
    // for a link.
    auto moveAside = [] (const juce::File& item) { return item.moveFileTo (item.getSiblingFile (item.getFileName() + ".aside")); };
    auto moveBack = [] (const juce::File& item)
    {
        // The item is a link at this point, and JUCE's deleteFile() takes away the link, not what
        // it leads to. It has to go before the real item can have its name back.
        item.deleteFile();
        return item.getSiblingFile (item.getFileName() + ".aside").moveFileTo (item);
    };

    struct Case
    {
        const char* label;
        // Both work on the test's locals by reference, so the cases can be run only while this
        // test's body is alive. An ASSERT that fails inside one leaves that lambda alone, though
        // the failure is still recorded.
        std::function<void()> arrange, undo;
        juce::String reason;
    };

    const auto knobs = data.getChildFile ("Resources/Assets/Knobs");
    const auto listedFile = data.getChildFile ("Template/Default.vlmraTemplate");
    const auto foreignData = other.getFullPathName();

    const std::vector<Case> cases {
        { "a folder in the data folder is a link to another application's folder",
          [&] { ASSERT_TRUE (moveAside (knobs)); ASSERT_TRUE (other.getChildFile ("Knobs").createSymbolicLink (knobs, false)); },
          [&] { ASSERT_TRUE (moveBack (knobs)); },
          "Knobs is a symbolic link" },
        { "a listed file is a link to another application's file",
          [&] { ASSERT_TRUE (moveAside (listedFile)); ASSERT_TRUE (other.getChildFile ("Default.vlmraTemplate").createSymbolicLink (listedFile, false)); },
          [&] { ASSERT_TRUE (moveBack (listedFile)); },
          "Default.vlmraTemplate is a symbolic link" },
        { "the data folder is a link to another application's folder",
          [&] { ASSERT_TRUE (moveAside (data)); ASSERT_TRUE (other.createSymbolicLink (data, false)); },
          [&] { ASSERT_TRUE (moveBack (data)); },
          "Thornquill/Velmora is a symbolic link" },
        { "the manifest names another application's folder as the data folder",
          [&]
          {
              // The manifest and the list are changed together. If the list still named the old
              // data folder, the two would disagree, and the refusal might come from that and not
              // from the folder being another application's.
              auto manifest = installed;
              manifest.dataDir = other;
              ASSERT_TRUE (f.worker.writeManifest (manifest).wasOk());
              ASSERT_TRUE (f.roots.installedFilesList().replaceWithText (listText.replace (data.getFullPathName(), foreignData)));
          },
          [&]
          {
              ASSERT_TRUE (f.worker.writeManifest (installed).wasOk());
              ASSERT_TRUE (f.roots.installedFilesList().replaceWithText (listText));
          },
          "which is not Velmora's own" },
        { "the list names another application's file",
          [&]
          {
              // The entry is added through the list's own reader and writer, so it has the form of
              // a genuine line. It is then refused for the file it names and not as a line that
              // can't be read.
              Installer::InstalledFiles list;
              ASSERT_TRUE (Installer::InstallRecords::readList (f.roots, list).wasOk());
              list.addFile (other.getChildFile ("Default.vlmraTemplate"));
              juce::String text;
              ASSERT_TRUE (list.toText (text).wasOk());
              ASSERT_TRUE (f.roots.installedFilesList().replaceWithText (text));
          },
          [&] { ASSERT_TRUE (f.roots.installedFilesList().replaceWithText (listText)); },
          "is not one of Velmora's own files" },
        { "the list names the home folder as an install folder",
          [&]
          {
              Installer::InstalledFiles list;
              ASSERT_TRUE (Installer::InstallRecords::readList (f.roots, list).wasOk());
              // An install folder is a different kind of entry from a file and has its own check;
              // the home folder must be refused here just as it is when the manifest names it.
              list.addInstallFolder (juce::File ("~"));
              juce::String text;
              ASSERT_TRUE (list.toText (text).wasOk());
              ASSERT_TRUE (f.roots.installedFilesList().replaceWithText (text));
          },
          [&] { ASSERT_TRUE (f.roots.installedFilesList().replaceWithText (listText)); },
          "names the install folder " + juce::File ("~").getFullPathName() + ", which is a folder this installer never removes" },
        { "the folder of the manifest and the list is a link to another folder",
          [&] { ASSERT_TRUE (moveAside (f.roots.manifestFolder())); ASSERT_TRUE (other.createSymbolicLink (f.roots.manifestFolder(), false));
                // The records are copied through to the folder the link leads to, so the worker
                // can find a manifest and a list there. Without them it could fail for lack of a
                // manifest, and the link itself would not be tested.
                ASSERT_TRUE (f.roots.manifestFolder().getSiblingFile ("Velmora.aside").copyDirectoryTo (other)); },
          [&] { ASSERT_TRUE (f.roots.manifestFolder().deleteFile());
                // The link has just been deleted, which frees the name for the real folder.
                ASSERT_TRUE (f.roots.manifestFolder().getSiblingFile ("Velmora.aside").moveFileTo (f.roots.manifestFolder()));
                // The two copied records are taken out again, so the other application's folder is
                // as it was for the cases that follow.
                ASSERT_TRUE (other.getChildFile ("install_manifest.json").deleteFile());
                ASSERT_TRUE (other.getChildFile ("install_files.txt").deleteFile()); },
          "common/Thornquill/Velmora is a symbolic link" },
        { "the VST3 folder, which the removals start from, can be written by others",
          [&] { ASSERT_EQ (::chmod (f.roots.vst3Folder.getFullPathName().toRawUTF8(), 0777), 0); },
          [&] { ASSERT_EQ (::chmod (f.roots.vst3Folder.getFullPathName().toRawUTF8(), 0755), 0); },
          "but the folder " + f.roots.vst3Folder.getFullPathName() + " can be changed by other users" },
        { "the manifest folder can be written by others",
          [&] { ASSERT_EQ (::chmod (f.roots.manifestFolder().getFullPathName().toRawUTF8(), 0777), 0); },
          [&] { ASSERT_EQ (::chmod (f.roots.manifestFolder().getFullPathName().toRawUTF8(), 0755), 0); },
          "Thornquill/Velmora can be changed by other users" },
        { "the manifest can be written by others",
          [&] { ASSERT_EQ (::chmod (f.roots.manifestFile().getFullPathName().toRawUTF8(), 0666), 0); },
          [&] { ASSERT_EQ (::chmod (f.roots.manifestFile().getFullPathName().toRawUTF8(), 0644), 0); },
          "install_manifest.json can be changed by other users" },
        { "the list of installed files can be written by a group others are in",
          [&]
          {
              // Without such a group at hand, by everyone.
              const auto group = groupOthersAreIn();
              const auto path = f.roots.installedFilesList().getFullPathName();
              // Mode 0620 lets the owner read and write and the group write; 0622 adds writing for
              // everyone else, for a machine where no suitable group was found.
              ASSERT_EQ (::chmod (path.toRawUTF8(), group.has_value() ? 0620 : 0622), 0);

              if (group.has_value())
              {
                  // An owner of -1 leaves the owner unchanged, so only the group is replaced. The
                  // file still belongs to the right account and can be refused only for who may
                  // write to it.
                  ASSERT_EQ (::chown (path.toRawUTF8(), (uid_t) -1, *group), 0);
              }
          },
          [&]
          {
              const auto path = f.roots.installedFilesList().getFullPathName();
              ASSERT_EQ (::chmod (path.toRawUTF8(), 0644), 0);
              // Mode and group are both put back, whichever of the two variants was arranged. The
              // group returns to the effective group of the process.
              ASSERT_EQ (::chown (path.toRawUTF8(), (uid_t) -1, ::getegid()), 0);
          },
          "install_files.txt can be changed by other users" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        c.arrange();
        // Listed after the arrangement, so the links and moved items belong to the state that the
        // refused uninstall has to leave as it is.
        const auto before = treeBelow (base);

        RecordingReporter reporter;
        Installer::InstallWorker (*f.payload, f.roots, reporter, nullptr).performUninstall (true);

        ASSERT_EQ (reporter.failures.size(), 1);
        EXPECT_TRUE (reporter.failures[0].startsWith ("Uninstall failed: ")) << reporter.failures[0];
        EXPECT_TRUE (reporter.failures[0].contains (c.reason)) << reporter.failures[0];
        EXPECT_TRUE (reporter.failures[0].endsWith ("nothing was removed.")) << reporter.failures[0];
        EXPECT_TRUE (reporter.progress.empty()) << "refused before any removal";
        EXPECT_EQ (treeBelow (base), before);
        // The listing compares names, so the contents of the other application's files are checked
        // separately; a file replaced by another of the same name would pass the line above.
        EXPECT_EQ (other.getChildFile ("Knobs/big knob.png").loadFileAsString(), "theirs");
        EXPECT_EQ (other.getChildFile ("Default.vlmraTemplate").loadFileAsString(), "theirs");
        // exists through whatever path is arranged: where the records' folder is a link, this
        // finds the copy behind it.
        EXPECT_TRUE (f.roots.manifestFile().existsAsFile()) << "the manifest stays, wherever it was reached";
        EXPECT_TRUE (f.roots.installedFilesList().existsAsFile());
        c.undo();
    }

    // Put back as installed, the same installation goes, and the other application's files stay.
    f.worker.performUninstall (true);
    // The refused attempts ran with reporters of their own, so the fixture's reporter has seen
    // just this one uninstall.
    EXPECT_EQ (f.reporter.uninstallEnds, 1) << f.reporter.failures.joinIntoString ("\n");
    EXPECT_FALSE (data.exists());
    EXPECT_EQ (other.getChildFile ("Knobs/big knob.png").loadFileAsString(), "theirs");

    // Without the user's word nothing goes at all.
    f.worker.performInstall (f.installFolder());
    // The second install goes into the same folder after a complete uninstall, hence a count of 2
    // on the same reporter.
    ASSERT_EQ (f.reporter.installEnds, 2);
    // The argument is the user's confirmation. With false the worker reports a failure and leaves
    // the program file in place, even though the manifest and list are in order.
    f.worker.performUninstall (false);
    // The last entry is read, because the fixture's reporter gathers failures over the whole test.
    EXPECT_EQ (f.reporter.failures.strings.getLast(), "Uninstall failed: The uninstall was not confirmed; nothing was removed.");
    EXPECT_TRUE (f.installFolder().getChildFile ("Velmora").existsAsFile());
}

// The list is rewritten in an older form, with bare relative paths where the present form has an
// "F " mark and a full path. The bundles, the program file, the templates and the menu folder are
// then named nowhere in it, and still have to go.
TEST (UninstallWorker, RemovesAnInstallationAnEarlierInstallerListedOnlyInPart)
{
    // An earlier installer listed only the data folder's files, relative to it: what it always
    // wrote elsewhere is found in its places, and the user's files still stay.
    WorkerFixture f;
    f.worker.performInstall (f.installFolder());
    ASSERT_EQ (f.reporter.installEnds, 1) << f.reporter.failures.joinIntoString ("\n");

    const auto data = f.roots.dataDirectory();
    juce::StringArray relative;

    // The list is built from what the install really wrote, so the test need not be changed when
    // the contents of the data folder do.
    for (const auto& file : data.findChildFiles (juce::File::findFiles, true, "*", juce::File::FollowSymlinks::no))
        relative.add (file.getRelativePathFrom (data));

    // One path to a line with a newline at the end, replacing the whole text, so that no line in
    // the present form remains to help the worker.
    ASSERT_TRUE (f.roots.installedFilesList().replaceWithText (relative.joinIntoString ("\n") + "\n"));
    ASSERT_TRUE (f.installFolder().getChildFile ("notes.txt").replaceWithText ("the user's"));

    f.worker.performUninstall (true);
    ASSERT_EQ (f.reporter.uninstallEnds, 1) << f.reporter.failures.joinIntoString ("\n");

    // The data folder can vanish entirely because here it holds no file of the user's; the install
    // folder stays for notes.txt alone.
    EXPECT_FALSE (data.exists());
    EXPECT_FALSE (f.roots.instrumentBundle().exists());
    EXPECT_FALSE (f.roots.effectBundle().exists());
    EXPECT_FALSE (f.installFolder().getChildFile ("Velmora").exists());
    EXPECT_FALSE (f.installFolder().getChildFile ("Templates").exists());
    EXPECT_FALSE (f.roots.menuFolder().exists());
    EXPECT_EQ (f.installFolder().getChildFile ("notes.txt").loadFileAsString(), "the user's");
}

TEST (UninstallWorker, WithoutAListRemovesOnlyWhatItCanTellIsItsOwnAndSaysWhatIsLeft)
{
    // No list of installed files in the current form: the list was lost, or an earlier
    // installer, which took any folder as the install folder, made the installation. Only the
    // program file and the files the payload carries, by name, go; a bundle that is someone's
    // export under Velmora's name stays whole.
    struct Case
    {
        const char* label;
        std::function<void (WorkerFixture&)> arrange;
        // Paths in kept must still be files, those in gone must not exist in any form, and left is
        // the exact list the worker has to report, in its order.
        juce::StringArray kept, gone, left;  // relative to the fixture's folder
    };

    // Joined in front of the names in the data folder, which stays in the first case because of
    // the user's template and goes in the second.
    const juce::String data ("config/Thornquill/Velmora/");
    const std::vector<Case> cases {
        { "the list was lost",
          [] (WorkerFixture& f)
          {
              ASSERT_TRUE (f.roots.installedFilesList().deleteFile());
              // The two files written next, PluginInfo.dat and PluginData.rom, are what an
              // exported plug-in carries. The effect bundle then counts as the user's, and even
              // the installer's own module and knob.png in it are expected to stay.
              const auto effect = f.roots.effectBundle();
              ASSERT_TRUE (writeText (effect.getChildFile ("Contents/Resources/PluginInfo.dat"), "an export's record"));
              ASSERT_TRUE (writeText (effect.getChildFile ("Contents/Resources/PluginData.rom"), "the user's sounds"));
              // Lies beside knob.png, which the payload carries and which therefore goes. The
              // folder stays for this one file and is reported as left.
              ASSERT_TRUE (writeText (f.installFolder().getChildFile ("Templates/Assets/mine.png"), "the user\'s"));
              ASSERT_TRUE (writeText (f.installFolder().getChildFile ("notes.txt"), "the user\'s"));
              ASSERT_TRUE (writeText (f.roots.dataDirectory().getChildFile ("Templates/My Face.vlmraTemplate"), "the user\'s"));
          },
          { "programs/Velmora/notes.txt", "programs/Velmora/Templates/Assets/mine.png",
            data + "Templates/My Face.vlmraTemplate", "vst3/VelmoraFX.vst3/Contents/x86_64-linux/VelmoraFX.so",
            "vst3/VelmoraFX.vst3/Contents/Resources/Assets/knob.png", "vst3/VelmoraFX.vst3/Contents/Resources/PluginData.rom" },
          { "programs/Velmora/Velmora", "programs/Velmora/Templates/Velmora.vst3", "programs/Velmora/Templates/VelmoraFX.vst3",
            "programs/Velmora/Templates/Assets/knob.png", "vst3/Velmora.vst3", data + "Resources", data + "VelmoraModule",
            data + "Assets", data + "Template", "Desktop/Velmora.desktop", "applications/Velmora" },
          { "programs/Velmora/Templates/Assets", "vst3/VelmoraFX.vst3", "config/Thornquill/Velmora" } },
        { "an earlier installer installed into the documents folder",
          [] (WorkerFixture& f)
          {
              // The earlier list named the data folder's files only, relative to it.
              const auto dataFolder = f.roots.dataDirectory();
              juce::StringArray relative;

              for (const auto& file : dataFolder.findChildFiles (juce::File::findFiles, true, "*", juce::File::FollowSymlinks::no))
                  relative.add (file.getRelativePathFrom (dataFolder));

              ASSERT_TRUE (f.roots.installedFilesList().replaceWithText (relative.joinIntoString ("\n") + "\n"));

              // Its install folder: the documents, where the program keeps the user's samples and
              // images in a folder of the program's name.
              const auto documents = f.temp.getFile().getChildFile ("Documents");
              // The program file is called Velmora too, so the path where it would be in this
              // install folder leads to a folder of the user's. The worker must not take that
              // folder for the program; it stays with its contents and is reported.
              ASSERT_TRUE (writeText (documents.getChildFile ("Velmora/Samples/kick.wav"), "the user\'s"));
              ASSERT_TRUE (writeText (documents.getChildFile ("Velmora/Assets/photo.png"), "the user\'s"));
              // The templates are moved, not copied, so the installer's bundles are found under
              // the documents folder and nowhere else in an install folder.
              ASSERT_TRUE (f.installFolder().getChildFile ("Templates").moveFileTo (documents.getChildFile ("Templates")));
              ASSERT_TRUE (writeText (documents.getChildFile ("Templates/Assets/mine.png"), "the user\'s"));

              auto manifest = *f.worker.readManifest();
              // From here on the manifest names the documents as the install folder. The program
              // file in programs/Velmora is thus no longer in a place the records mention, which
              // is why the case expects it to be kept.
              manifest.installDir = documents;
              ASSERT_TRUE (f.worker.writeManifest (manifest).wasOk());
          },
          { "Documents/Velmora/Samples/kick.wav", "Documents/Velmora/Assets/photo.png", "Documents/Templates/Assets/mine.png",
            "programs/Velmora/Velmora" },
          { "Documents/Templates/Velmora.vst3", "Documents/Templates/VelmoraFX.vst3", "Documents/Templates/Assets/knob.png",
            "vst3/Velmora.vst3", "vst3/VelmoraFX.vst3", "config/Thornquill/Velmora" },
          { "Documents/Velmora", "Documents/Templates/Assets" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        WorkerFixture f;
        f.worker.performInstall (f.installFolder());
        ASSERT_EQ (f.reporter.installEnds, 1) << f.reporter.failures.joinIntoString ("\n");
        // The changes come after the install and before the uninstall, on a new fixture for each
        // case, so no undo is needed here.
        c.arrange (f);

        f.worker.performUninstall (true);
        ASSERT_EQ (f.reporter.uninstallEnds, 1) << f.reporter.failures.joinIntoString ("\n");

        const auto base = f.temp.getFile();

        for (const auto& path : c.kept)
            EXPECT_TRUE (base.getChildFile (path).existsAsFile()) << "kept: " << path;

        for (const auto& path : c.gone)
            EXPECT_FALSE (base.getChildFile (path).exists()) << "gone: " << path;

        juce::StringArray left;

        // Made relative to the fixture's folder, because its full path differs from run to run.
        for (const auto& item : f.reporter.leftInPlace)
            left.add (item.getRelativePathFrom (base));

        // Joining the names into one string compares count and order as well as the names, and a
        // failure prints both lists whole.
        EXPECT_EQ (left.joinIntoString (", "), c.left.joinIntoString (", "));
        // What was left is not a failure: the uninstall has ended, so the manifest must be gone as
        // well.
        EXPECT_FALSE (f.worker.readManifest().has_value());
    }
}

// One file that can't go must not stop the others, but it must keep the uninstall from counting as
// finished. The records stay, so that a second run can find what is left.
TEST (UninstallWorker, AFileThatCannotBeRemovedFailsTheUninstallAndKeepsTheManifest)
{
    // Between the check and the removal a listed file becomes a folder holding something.
    WorkerFixture f;
    f.worker.performInstall (f.installFolder());
    ASSERT_EQ (f.reporter.installEnds, 1) << f.reporter.failures.joinIntoString ("\n");

    const auto module = f.roots.instrumentBundle().getChildFile ("Contents/x86_64-linux/Velmora.so");
    RecordingReporter reporter;
    reporter.onProgress = [&] (const juce::String& text)
    {
        // This text comes after the worker's checks and before it removes the bundles. The swap
        // therefore gets past the check made in advance and meets the one made at the removal
        // itself.
        if (text == "Removing plugins...")
        {
            module.deleteFile();
            // create() makes the missing parent first, so the module's path becomes a folder with
            // a file in it. An empty folder might simply be removed; this one can't be without
            // deleting something the installer never wrote.
            module.getChildFile ("held.txt").create();
        }
    };

    Installer::InstallWorker (*f.payload, f.roots, reporter, nullptr).performUninstall (true);

    ASSERT_EQ (reporter.failures.size(), 1);
    EXPECT_EQ (reporter.failures[0], "Uninstall failed: " + module.getFullPathName() + " is not a regular file");
    EXPECT_EQ (reporter.uninstallEnds, 0);
    // The manifest must outlast the failure, because without it the next attempt would end with
    // "No install manifest found".
    EXPECT_TRUE (f.worker.readManifest().has_value()) << "the uninstall can be repeated";
    EXPECT_TRUE (f.roots.installedFilesList().existsAsFile());
    EXPECT_FALSE (f.roots.effectBundle().exists()) << "the rest was removed";

    // Once the obstacle is gone, the repeated uninstall ends the job.
    ASSERT_TRUE (Velmora::Platform::deleteRecursively (module));
    f.worker.performUninstall (true);
    // The second run meets mostly paths that are already gone, passes over them and finishes with
    // the instrument bundle and the records. It reports to the fixture's reporter, which has seen
    // no uninstall before.
    EXPECT_EQ (f.reporter.uninstallEnds, 1) << f.reporter.failures.joinIntoString ("\n");
    EXPECT_FALSE (f.roots.instrumentBundle().exists());
    EXPECT_FALSE (f.roots.manifestFile().exists());
}

TEST (UninstallWorker, AnExportPlacedOverAnInstalledBundleStaysWholeAndIsNamed)
{
    // A plug-in exported under the name "Velmora" and copied over an installed bundle carries
    // the template's files under the same names, with its own module, identity record and
    // data: it is the user's plug-in, kept whole with a list of installed files as without one.
    struct Case
    {
        const char* label;
        // A function and not a path, because each case gets a new fixture with a folder of its
        // own.
        std::function<juce::File (const WorkerFixture&)> bundle;
        bool listLost;
    };

    const std::vector<Case> cases {
        { "the instrument in the VST3 folder", [] (const WorkerFixture& f) { return f.roots.instrumentBundle(); }, false },
        { "the effect in the Templates folder",
          [] (const WorkerFixture& f) { return f.installFolder().getChildFile ("Templates/VelmoraFX.vst3"); }, false },
        { "the instrument in the VST3 folder, the list lost", [] (const WorkerFixture& f) { return f.roots.instrumentBundle(); }, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        WorkerFixture f;
        f.worker.performInstall (f.installFolder());
        ASSERT_EQ (f.reporter.installEnds, 1) << f.reporter.failures.joinIntoString ("\n");

        const auto bundle = c.bundle (f);
        // The module is named after its bundle: VelmoraFX.vst3 holds VelmoraFX.so. The check on
        // the next line makes sure that an installed file is overwritten and not a new one added
        // under a wrong name.
        const auto module = bundle.getChildFile ("Contents/x86_64-linux/" + bundle.getFileNameWithoutExtension() + ".so");
        ASSERT_TRUE (module.existsAsFile());
        ASSERT_TRUE (writeText (module, "the export's module"));
        ASSERT_TRUE (writeText (bundle.getChildFile ("Contents/Resources/moduleinfo.json"), "{ \"Name\": \"Velmora\" }"));
        ASSERT_TRUE (writeText (bundle.getChildFile ("Contents/Resources/PluginInfo.dat"), "the export's identity"));
        ASSERT_TRUE (writeText (bundle.getChildFile ("Contents/Resources/PluginData.rom"), "the export's sounds"));
        // Taken once the export's files are in place, so it covers them together with the
        // installed files whose names they share.
        const auto exported = treeBelow (bundle);

        if (c.listLost)
        {
            ASSERT_TRUE (f.roots.installedFilesList().deleteFile());
        }

        f.worker.performUninstall (true);
        ASSERT_EQ (f.reporter.uninstallEnds, 1) << f.reporter.failures.joinIntoString ("\n");

        EXPECT_EQ (treeBelow (bundle), exported);
        // The listing above compares names only. The text shows that the module is still the
        // export's own.
        EXPECT_EQ (module.loadFileAsString(), "the export's module");
        // This image came from the installer, yet it has to stay: without its images the user's
        // plug-in would be broken, so the bundle is kept or removed as a whole.
        EXPECT_TRUE (bundle.getChildFile ("Contents/Resources/Assets/knob.png").existsAsFile());
        EXPECT_TRUE (f.reporter.leftInPlace.contains (bundle)) << "the end names it";

        // The bundle that holds the export is exempt, and the other places must be empty. In the
        // case of the Templates folder none of the three equals the exported bundle, so all three
        // have to be gone.
        for (const auto& other : { f.roots.instrumentBundle(), f.roots.effectBundle(), f.installFolder().getChildFile ("Velmora") })
            EXPECT_TRUE (other == bundle || ! other.exists()) << other.getFullPathName();

        EXPECT_FALSE (f.worker.readManifest().has_value());
    }
}

TEST (UninstallWorker, ManyFilesThatCannotBeRemovedAreNamedAFewAndCounted)
{
    // During the removal the files of a folder, or the folder itself, are swapped for links:
    // none of its 231 files can go. The message names a few and counts the rest, each reason
    // said once.
    enum class Swap { folder, eachFile, folderForItsEmptiedFolders };

    struct Case
    {
        const char* label;
        Swap swap;
        // Builds the whole message from the folder and the listed names, since the paths are known
        // only once the fixture exists.
        std::function<juce::String (const juce::File& folder, const juce::StringArray& files)> expected;
    };

    auto linkReason = [] (const juce::File& item) { return item.getFullPathName() + " is a symbolic link"; };
    // Reasons about folders follow those about files and share the limit of three. For the six
    // emptied folders the swapped folder takes the first place, Part0 and Part1 the next two, and
    // 6 - 2 = 4 are counted as "and 4 more".
    auto emptyFolderReason = [] (const juce::File& item) { return "the empty folder " + item.getFullPathName() + " could not be removed"; };

    const std::vector<Case> cases {
        { "the folder is swapped for a link", Swap::folder,
          [&] (const juce::File& folder, const juce::StringArray& files)
          { return linkReason (folder) + " (" + juce::String (files.size()) + " files)"; } },
        { "each file is swapped for a link", Swap::eachFile,
          [&] (const juce::File& folder, const juce::StringArray& files)
          {
              // Here every file has a reason of its own, so they can't be gathered under the
              // folder. The first three in the list's order are named and the rest counted: with
              // 231 files, "and 228 more".
              return linkReason (folder.getChildFile (files[0])) + ", " + linkReason (folder.getChildFile (files[1])) + ", "
                     + linkReason (folder.getChildFile (files[2])) + " and " + juce::String (files.size() - 3) + " more";
          } },
        { "the folder is swapped for a link to its subfolders, emptied", Swap::folderForItsEmptiedFolders,
          [&] (const juce::File& folder, const juce::StringArray& files)
          {
              // Six subfolders: Part0 to Part5.
              return linkReason (folder) + " (" + juce::String (files.size()) + " files), " + emptyFolderReason (folder.getChildFile ("Part0"))
                     + ", " + emptyFolderReason (folder.getChildFile ("Part1")) + " and 4 more";
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        WorkerFixture f;
        f.worker.performInstall (f.installFolder());
        ASSERT_EQ (f.reporter.installEnds, 1) << f.reporter.failures.joinIntoString ("\n");

        const auto folder = f.roots.dataDirectory().getChildFile ("VelmoraModule");
        const auto aside = f.temp.getFile().getChildFile ("aside");
        juce::StringArray files; // in the order the list names them

        // A file's line is "F " followed by its full path, so substring (2) gives the path. The
        // order is kept as it stands, because the message names the first files in that order.
        for (const auto& line : juce::StringArray::fromLines (f.roots.installedFilesList().loadFileAsString()))
            if (line.startsWith ("F ") && juce::File (line.substring (2)).isAChildOf (folder))
                files.add (juce::File (line.substring (2)).getRelativePathFrom (folder));

        // Guards the reading above: if the form of the lines changed, the array would be short or
        // empty, and the expected messages would be built from the wrong names.
        ASSERT_EQ (files.size(), dataArchiveEntries - 4);

        RecordingReporter reporter;
        reporter.onProgress = [&] (const juce::String& text)
        {
            if (text != "Removing app data...")
                return;

            // The copy is made before anything is swapped. It serves as the target of the links
            // and as the proof, at the end, that nothing was deleted through them.
            ASSERT_TRUE (folder.copyDirectoryTo (aside));

            if (c.swap == Swap::folder)
            {
                ASSERT_TRUE (Velmora::Platform::deleteRecursively (folder));
                ASSERT_TRUE (aside.createSymbolicLink (folder, false));
                return;
            }

            if (c.swap == Swap::folderForItsEmptiedFolders)
            {
                // Has the same subfolder names but no files. Through the link the listed files are
                // simply absent while their folders look empty and ready to be removed, which
                // tests that the link is noticed in both steps.
                const auto emptied = f.temp.getFile().getChildFile ("emptied");

                for (const auto& part : folder.findChildFiles (juce::File::findDirectories, false))
                    ASSERT_TRUE (emptied.getChildFile (part.getFileName()).createDirectory().wasOk());

                ASSERT_TRUE (Velmora::Platform::deleteRecursively (folder));
                ASSERT_TRUE (emptied.createSymbolicLink (folder, false));
                return;
            }

            // The folder itself stays genuine here and each file becomes a link to its copy. The
            // old file has to go first, since the link is made without overwriting.
            for (const auto& name : files)
            {
                ASSERT_TRUE (folder.getChildFile (name).deleteFile());
                ASSERT_TRUE (aside.getChildFile (name).createSymbolicLink (folder.getChildFile (name), false));
            }
        };

        Installer::InstallWorker (*f.payload, f.roots, reporter, nullptr).performUninstall (true);

        ASSERT_EQ (reporter.failures.size(), 1);
        EXPECT_EQ (reporter.failures[0], "Uninstall failed: " + c.expected (folder, files));
        EXPECT_TRUE (f.worker.readManifest().has_value()) << "the uninstall can be run again";
        // The copy must still hold as many files as the list named, so no link was followed to its
        // target.
        EXPECT_EQ (aside.findChildFiles (juce::File::findFiles, true).size(), files.size()) << "what the links lead to stays";
    }
}

// A folder the removals start from (the install folder's parent, the VST3 folder, the user data
// folder, the shared data folder of the records) is moved aside once the removal has taken a
// file from it (the records: just before they go), and a link to the user's copy of it, or a
// copy, is put in its place: nothing of the copy goes, nor anything more at all; the uninstall
// ends naming the folder and keeps the records, and runs again once the folder is back. A reinstall into another folder, removing the earlier folder's files, takes
// nothing from the copy either, and says it stopped. Run as an ordinary account, which swaps the folder itself
// between two of the worker's files (at its asks whether to stop).
TEST (UninstallWorker, AFolderTheRemovalsStartFromSwappedForACopyStopsItAndNothingOfTheCopyGoes)
{
    // When this answers false the test is over for the present process, so nothing below may count
    // on having run there.
    if (! OrdinaryAccount::goesOnHere())
        return;

    enum class Swap { forALinkToTheCopy, forACopy };

    struct Case
    {
        const char* label;
        std::function<juce::File (const WorkerFixture&)> folder;
        const char* phase;      ///< the progress text before the removals there
        Swap swap;
        bool reinstall;         ///< into another folder, instead of the uninstall
        bool onceTheDataFolderWent = false; ///< the swap waits for that, not for a file of the folder
        bool beforeItsFirstRemoval = false; ///< the swap comes with the phase, before anything of the folder went
    };

    const auto programs = [] (const WorkerFixture& f) { return f.roots.installPrefix; };
    const std::vector<Case> cases {
        { "the install folder's parent, for a link to a copy", programs, "Removing application files...", Swap::forALinkToTheCopy, false },
        { "the install folder's parent, for a copy", programs, "Removing application files...", Swap::forACopy, false },
        { "the VST3 folder, for a link to a copy", [] (const WorkerFixture& f) { return f.roots.vst3Folder; }, "Removing plugins...",
          Swap::forALinkToTheCopy, false },
        { "the user data folder, for a link to a copy", [] (const WorkerFixture& f) { return f.roots.userData; }, "Removing app data...",
          Swap::forALinkToTheCopy, false },
        { "the shared data folder of the records, before they go, for a link to a copy",
          [] (const WorkerFixture& f) { return f.roots.commonData; }, "Removing app data...", Swap::forALinkToTheCopy, false, true },
        { "the earlier install folder's parent at a reinstall, for a link to a copy", programs, "Creating shortcuts...",
          Swap::forALinkToTheCopy, true },
        // Swapped as the removals begin, long before the first removal from it: the folder held
        // is the one there when they began, not the one its path leads to at its first use.
        { "the user data folder, for a link to a copy, as the removals begin", [] (const WorkerFixture& f) { return f.roots.userData; },
          "Removing application files...", Swap::forALinkToTheCopy, false, false, true },
        { "the VST3 folder, for a copy, as the removals begin", [] (const WorkerFixture& f) { return f.roots.vst3Folder; },
          "Removing application files...", Swap::forACopy, false, false, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        WorkerFixture f;
        f.worker.performInstall (f.installFolder());
        ASSERT_EQ (f.reporter.installEnds, 1) << f.reporter.failures.joinIntoString ("\n");

        const auto base = f.temp.getFile();
        const auto folder = c.folder (f);
        const auto aside = base.getChildFile ("aside");
        const auto copy = base.getChildFile ("mycopy");
        // Copied while the installation is whole, so the copy holds a counterpart under the same
        // relative path for each file the worker will try to remove.
        ASSERT_TRUE (folder.copyDirectoryTo (copy));
        const auto copied = treeBelow (copy).joinIntoString (", ");
        const auto countFiles = [] (const juce::File& f)
        { return f.findChildFiles (juce::File::findFiles, true, "*", juce::File::FollowSymlinks::no).size(); };
        // The starting count for noticing the first removal: as soon as fewer files than this are
        // found, the worker has taken one from the folder.
        const auto installed = countFiles (folder);
        // With a single file the folder would be empty after the first removal, and there would be
        // nothing left to protect or to swap.
        ASSERT_GE (installed, 2);

        juce::String atTheSwap, asideAtTheSwap;
        bool armed = false, swapped = false;

        RecordingReporter reporter;
        // Once the phase's text has come, armed stays true through later texts, so the swap can
        // still happen if the awaited removal is noticed only afterwards.
        reporter.onProgress = [&] (const juce::String& text) { armed = armed || text == c.phase; };

        Installer::InstallWorker worker (*f.payload, f.roots, reporter, [&]
        {
            // The worker asks this between two files. The swap happens once, at the first question
            // that meets the case's condition: at once when it is to come before a removal, when
            // the data folder has gone, or when the count has fallen, say from 10 files to 9.
            if (armed && ! swapped
                && (c.beforeItsFirstRemoval || (c.onceTheDataFolderWent ? ! f.roots.dataDirectory().exists() : countFiles (folder) < installed)))
            {
                swapped = true;
                // EXPECT is used because this lambda returns a bool, and a failing ASSERT needs a
                // function that returns nothing.
                EXPECT_TRUE (folder.moveFileTo (aside));
                EXPECT_TRUE (c.swap == Swap::forACopy ? copy.copyDirectoryTo (folder) : copy.createSymbolicLink (folder, false));
                // Listed right after the swap, so that any later difference is the work of the
                // worker and not of the swap.
                atTheSwap = treeBelow (base).joinIntoString (", ");
                asideAtTheSwap = treeBelow (aside).joinIntoString (", ");
            }

            // The answer is always false, so the worker is never asked to stop. It has to find the
            // replaced folder by itself.
            return false;
        });

        if (c.reinstall)
            worker.performInstall (base.getChildFile ("elsewhere/Velmora"));
        else
            worker.performUninstall (true);

        // Without these two checks a case could pass with no swap at all, or with one that came
        // when nothing was left to remove.
        ASSERT_TRUE (swapped) << "the removal took no file from the folder";
        ASSERT_GT (countFiles (aside), 0) << "the removal took every file before the swap";

        if (c.beforeItsFirstRemoval)
        {
            // All files are still in the folder that was moved aside, so the worker had not yet
            // reached it when the swap came. This proves that it compares with the folder it held
            // at the beginning.
            EXPECT_EQ (countFiles (aside), installed) << "nothing of the folder went before the swap";
        }
        EXPECT_EQ (treeBelow (copy).joinIntoString (", "), copied) << "the copy is the user's";
        // The folder moved aside is still the genuine installation, but it is no longer at its
        // path. A worker that went on removing through a folder it held open would shorten this
        // listing.
        EXPECT_EQ (treeBelow (aside).joinIntoString (", "), asideAtTheSwap) << "nothing more was removed from the folder";

        if (c.swap == Swap::forACopy)
        {
            EXPECT_EQ (treeBelow (folder).joinIntoString (", "), copied) << "the copy in the folder's place is the user's";
        }

        // The reinstall says that its removals stopped, never "Installation complete.".
        if (c.reinstall)
        {
            EXPECT_EQ (reporter.installEnds, 0);
            EXPECT_TRUE (reporter.failures.joinIntoString ("\n").startsWith ("Installation failed: The folder " + folder.getFullPathName()
                                                                               + " was replaced since the install began; nothing more "
                                                                                 "was installed or removed."))
                << reporter.failures.joinIntoString ("\n");
            // The checks that follow concern an uninstall: its message, its end and its second
            // run.
            continue;
        }

        // Comparing the joined text also requires that this is the only failure, so the stop isn't
        // reported once for each remaining file.
        EXPECT_EQ (reporter.failures.joinIntoString ("\n"), "Uninstall failed: The folder " + folder.getFullPathName()
                                                             + " was replaced since the removal began; nothing more was removed.");
        EXPECT_EQ (reporter.uninstallEnds, 0);
        // The folders a swapped one holds no place in go on until the records go, the last.
        if (! c.onceTheDataFolderWent)
        {
            EXPECT_EQ (treeBelow (base).joinIntoString (", "), atTheSwap) << "nothing more was removed";
        }

        EXPECT_TRUE (worker.readManifest().has_value()) << "the uninstall can be run again";

        // With the folder back, the uninstall is run again and ends.
        ASSERT_TRUE (c.swap == Swap::forACopy ? Velmora::Platform::deleteRecursively (folder) : folder.deleteFile());
        ASSERT_TRUE (aside.moveFileTo (folder));
        // The same worker is used again. Its callback does nothing more, because swapped stays
        // true, and the run must not carry over the stop from the first one.
        worker.performUninstall (true);
        EXPECT_EQ (reporter.uninstallEnds, 1) << reporter.failures.joinIntoString ("\n");
        EXPECT_FALSE (f.installFolder().getChildFile ("Velmora").exists());
        // The second run does remove files, so this shows that the copy is also left alone by an
        // uninstall that succeeds.
        EXPECT_EQ (treeBelow (copy).joinIntoString (", "), copied);
    }
}

// The folders the removals start from are held as they are when they are held, every one at
// once, not at each one's first use: a folder swapped for a link to a copy in between (after the
// uninstall began, before it came to that folder) is found replaced, and nothing of the copy goes.
TEST (UninstallWorker, EveryFolderTheRemovalsStartFromIsHeldAsItIsWhenTheyBegin)
{
    // Works on OwnedAreas directly, without the worker, so that the swap can be placed exactly
    // between holding the folders and the first removal.
    WorkerFixture f;
    f.worker.performInstall (f.installFolder());
    ASSERT_EQ (f.reporter.installEnds, 1) << f.reporter.failures.joinIntoString ("\n");

    const auto base = f.temp.getFile();
    const auto folder = f.roots.userData;
    const auto aside = base.getChildFile ("aside");
    const auto copy = base.getChildFile ("mycopy");
    ASSERT_TRUE (folder.copyDirectoryTo (copy));
    const auto copied = treeBelow (copy).joinIntoString (", ");
    // Listed before the swap. The same paths lead into the user's copy afterwards, so the removal
    // tried below would hit a real file there.
    const auto dataFiles = f.roots.dataDirectory().findChildFiles (juce::File::findFiles, true, "*", juce::File::FollowSymlinks::no);
    ASSERT_FALSE (dataFiles.isEmpty());

    const Installer::OwnedAreas areas (f.roots, f.installFolder());
    // Has to come before the swap. From this call on the folders are compared with the ones held
    // here, not with what their paths lead to later.
    areas.holdFixedFolders();

    ASSERT_TRUE (folder.moveFileTo (aside));
    ASSERT_TRUE (copy.createSymbolicLink (folder, false));

    // A file of the install folder first: the removals end at the next one, wherever it is.
    const auto program = areas.removeFile (f.installFolder().getChildFile ("Velmora"));
    // This file lies under a root that wasn't touched, and still its removal must fail: one
    // replaced folder ends the removals in all of them.
    EXPECT_TRUE (program.failed());
    EXPECT_TRUE (f.installFolder().getChildFile ("Velmora").existsAsFile()) << "nothing more was removed";

    const auto data = areas.removeFile (dataFiles.getFirst());
    EXPECT_TRUE (data.failed());
    // The reason names the replaced folder, even though the first removal refused was in another
    // one. Through value_or a missing reason shows up as an empty text in a failed comparison.
    EXPECT_EQ (areas.whyStopped().value_or (""), "the folder " + folder.getFullPathName() + " was replaced since the removal began");
    EXPECT_EQ (treeBelow (copy).joinIntoString (", "), copied) << "the copy is the user's";
}

}
