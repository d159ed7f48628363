// SPDX-License-Identifier: GPL-3.0-or-later
#include "Installer/InstallerTestSupport.h"
#include "Worker/FileWriting.h"
#include "Utils/FolderListing.h"

namespace InstallWorkerTests
{
using namespace Velmora::Testing;
namespace Installer = Velmora::Installer;

TEST (InstallWorker, InstallsEveryDeliverableFromATestPayload)
{
    WorkerFixture f;
    const auto folder = f.installFolder();
    f.worker.performInstall (folder);

    ASSERT_TRUE (f.reporter.failures.isEmpty()) << f.reporter.failures.joinIntoString ("\n");
    ASSERT_EQ (f.reporter.installEnds, 1);
    EXPECT_EQ (f.reporter.installFolder, folder);

    const auto program = folder.getChildFile ("Velmora");
    EXPECT_EQ (program.loadFileAsString(), "#!/bin/sh\necho Velmora\n");
    EXPECT_TRUE (Installer::FileWriting::isExecutable (program));

    const auto instrument = f.roots.vst3Folder.getChildFile ("Velmora.vst3");
    const auto effect = f.roots.vst3Folder.getChildFile ("VelmoraFX.vst3");
    EXPECT_EQ (instrument.getChildFile ("Contents/x86_64-linux/Velmora.so").loadFileAsString(), "instrument module");
    EXPECT_TRUE (instrument.getChildFile ("Contents/Resources/moduleinfo.json").existsAsFile());
    EXPECT_EQ (effect.getChildFile ("Contents/x86_64-linux/VelmoraFX.so").loadFileAsString(), "effect module");

    const auto templates = folder.getChildFile ("Templates");
    EXPECT_TRUE (templates.getChildFile ("Velmora.vst3/Contents/x86_64-linux/Velmora.so").existsAsFile());
    EXPECT_TRUE (templates.getChildFile ("VelmoraFX.vst3/Contents/x86_64-linux/VelmoraFX.so").existsAsFile());

    const auto data = f.roots.userData.getChildFile ("Thornquill/Velmora");
    EXPECT_EQ (data.getChildFile ("Resources/Assets/Knobs/big knob.png").loadFileAsString(), "big knob image");
    EXPECT_TRUE (data.getChildFile ("VelmoraModule/Part5/Source200.cpp").existsAsFile());
    EXPECT_EQ (data.findChildFiles (juce::File::findFiles, true).size() - data.getChildFile ("Assets").findChildFiles (juce::File::findFiles, true).size(),
               dataArchiveEntries);

    // The default images: beside the program's data, in the data folder, the Templates folder
    // and inside all four bundles.
    for (const auto& assets : { f.roots.userData.getChildFile ("Velmora/Assets"), data.getChildFile ("Assets"),
                                templates.getChildFile ("Assets"), instrument.getChildFile ("Contents/Resources/Assets"),
                                effect.getChildFile ("Contents/Resources/Assets"),
                                templates.getChildFile ("Velmora.vst3/Contents/Resources/Assets"),
                                templates.getChildFile ("VelmoraFX.vst3/Contents/Resources/Assets") })
        EXPECT_TRUE (assets.getChildFile ("Knobs/big knob.png").existsAsFile()) << assets.getFullPathName();

    const auto shortcuts = f.roots.shortcutFiles();
    ASSERT_EQ (shortcuts.size(), 2);
    EXPECT_EQ (shortcuts[0], f.roots.desktop.getChildFile ("Velmora.desktop"));
    EXPECT_EQ (shortcuts[1], f.roots.applicationMenu.getChildFile ("Velmora/Velmora.desktop"));

    for (const auto& shortcut : shortcuts)
    {
        EXPECT_TRUE (shortcut.loadFileAsString().contains ("\nExec=\"" + program.getFullPathName() + "\"\n"))
            << shortcut.loadFileAsString();
        EXPECT_TRUE (Installer::FileWriting::isExecutable (shortcut));
    }

    ASSERT_TRUE (f.reporter.manifest.has_value());
    const Installer::InstallManifest expected { folder, instrument, effect, data, shortcuts };
    EXPECT_EQ (*f.reporter.manifest, expected);
    EXPECT_EQ (f.worker.readManifest(), std::optional<Installer::InstallManifest> (expected));

    // No temporary extraction folder is left behind.
    EXPECT_EQ (f.roots.temporary.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}

TEST (InstallWorker, WritesTheManifestAsTheDesktopProgramAndUninstallExpectIt)
{
    WorkerFixture f;
    f.worker.performInstall (f.installFolder());
    ASSERT_EQ (f.reporter.installEnds, 1);

    juce::MemoryBlock bytes;
    ASSERT_TRUE (f.roots.manifestFile().loadFileAsData (bytes));
    const auto text = bytes.toString();

    ASSERT_GT (bytes.getSize(), 3u);
    EXPECT_NE (static_cast<unsigned char> (bytes[0]), 0xef) << "no byte-order mark";
    EXPECT_TRUE (text.startsWith ("{\r\n"));
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n')) << "every line ends in CR LF";

    const auto at = [&text] (const char* key) { return text.indexOf (juce::String ("\"") + key + "\""); };
    EXPECT_LT (at ("installDir"), at ("vst3Bundle"));
    EXPECT_LT (at ("vst3Bundle"), at ("fxVst3Bundle"));
    EXPECT_LT (at ("fxVst3Bundle"), at ("dataDir"));
    EXPECT_LT (at ("dataDir"), at ("shortcuts"));
    EXPECT_TRUE (text.contains (f.roots.desktop.getChildFile ("Velmora.desktop").getFullPathName()));
}

TEST (InstallWorker, ReportsProgressInOrderWithArchiveProgressEveryFiftyEntries)
{
    WorkerFixture f;
    f.worker.performInstall (f.installFolder());
    ASSERT_EQ (f.reporter.installEnds, 1);

    const std::vector<std::pair<double, juce::String>> expected {
        { 0.05, "Copying application files..." }, { 0.25, "Installing Velmora.vst3..." },
        { 0.35, "Installing VelmoraFX.vst3..." }, { 0.55, "Extracting engine resources..." },
        { 0.85, "Creating shortcuts..." } };

    ASSERT_EQ (f.reporter.progress.size(), expected.size());

    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_DOUBLE_EQ (f.reporter.progress[i].value, expected[i].first);
        EXPECT_EQ (f.reporter.progress[i].text, expected[i].second);
    }

    ASSERT_EQ (f.reporter.archive.size(), 5u);

    for (size_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ (f.reporter.archive[i].entry, (int) i * 50);
        EXPECT_EQ (f.reporter.archive[i].numEntries, dataArchiveEntries);
    }

    EXPECT_NEAR (f.reporter.archive.back().value, 0.65 + 0.27 * 200.0 / 235.0, 1e-12);
}

TEST (InstallWorker, EachMissingOrUnwritablePartStopsTheInstallWithItsReason)
{
    struct Case
    {
        const char* label;
        std::function<void (InMemoryPayload&, const Installer::InstallRoots&)> arrange;
        const char* expected;
    };

    const std::vector<Case> cases {
        { "program absent", [] (auto& p, auto&) { p.remove (Installer::programPayload); },
          "Installation failed: Failed to extract Velmora" },
        { "instrument absent", [] (auto& p, auto&) { p.set (Installer::instrumentPayload, {}); },
          "Installation failed: Failed to extract Velmora.vst3 bundle" },
        { "effect absent", [] (auto& p, auto&) { p.remove (Installer::effectPayload); },
          "Installation failed: Failed to extract VelmoraFX.vst3 bundle" },
        { "data archive absent", [] (auto& p, auto&) { p.remove (Installer::dataPayload); },
          "Installation failed: Failed to extract VelmoraData.zip" },
        { "data archive escapes its folder",
          [] (auto& p, auto&) { p.set (Installer::dataPayload, makeZip ({ { "..\\..\\evil.txt", "x" } })); },
          "Installation failed: Failed to extract VelmoraData.zip: the archive entry ..\\..\\evil.txt lies outside" },
        { "data archive entry name not UTF-8",
          [] (auto& p, auto&) { p.set (Installer::dataPayload, withRawName (makeZip ({ { "good.txt", "x" }, { "AAAAAA.txt", "x" } }), "AAAAAA", "\xff\xfe\xc3(\xe2\x82")); },
          "Installation failed: Failed to extract VelmoraData.zip: an archive entry name is not valid UTF-8" },
        { "data archive entry name cut short",
          [] (auto& p, auto&) { p.set (Installer::dataPayload, withRawName (makeZip ({ { "ab__", "x" } }), "ab__", "ab\xe2\x82")); },
          "Installation failed: Failed to extract VelmoraData.zip: an archive entry name is not valid UTF-8" },
        { "data archive entry name with a control character",
          [] (auto& p, auto&) { p.set (Installer::dataPayload, withRawName (makeZip ({ { "a_b.txt", "x" } }), "a_b.txt", "a\nb.txt")); },
          "Installation failed: Failed to extract VelmoraData.zip: the archive entry name \"a\"... holds a control character" },
        { "data archive entry name too long",
          [] (auto& p, auto&) { p.set (Installer::dataPayload, makeZip ({ { juce::String::repeatedString ("x", 2000), "x" } })); },
          "Installation failed: Failed to extract VelmoraData.zip: an archive entry name is longer than 1024 bytes" },
        { "instrument bundle entry name not UTF-8",
          [] (auto& p, auto&) { p.set (Installer::instrumentPayload, withRawName (makeZip ({ { "Velmora.vst3/Contents/AAAA", "x" } }), "AAAA", "\xc0\xaf\xc0\xaf")); },
          "Installation failed: Failed to extract Velmora.vst3 bundle" },
        { "a data archive entry cannot be written",
          [] (auto&, const auto& roots) { roots.dataDirectory().getChildFile ("Template/Default.vlmraTemplate").createDirectory();
                                          roots.dataDirectory().getChildFile ("Template/Default.vlmraTemplate/keep").create(); },
          "Installation failed: Failed to extract VelmoraData.zip: could not write" },
        { "program file cannot be replaced",
          [] (auto&, const auto& roots) { roots.defaultInstallFolder().getChildFile ("Velmora").createDirectory();
                                          roots.defaultInstallFolder().getChildFile ("Velmora/keep").create(); },
          "Installation failed: Failed to extract Velmora: could not write" },
        { "manifest folder cannot be written",
          [] (auto&, const auto& roots) { roots.commonData.getChildFile ("Thornquill").replaceWithText ("a file"); },
          "Installation failed: Could not" },
    };

    for (const auto& c : cases)
    {
        auto payload = makeTestPayload();
        TempFolder temp;
        const auto roots = makeRoots (temp.getFile());
        c.arrange (*payload, roots);

        RecordingReporter reporter;
        Installer::InstallWorker worker (*payload, roots, reporter, [] { return false; });
        worker.performInstall (roots.defaultInstallFolder());

        ASSERT_EQ (reporter.failures.size(), 1) << c.label;
        EXPECT_TRUE (reporter.failures[0].startsWith (c.expected)) << c.label << ": " << reporter.failures[0];
        EXPECT_EQ (reporter.installEnds, 0) << c.label;
        EXPECT_FALSE (roots.manifestFile().existsAsFile()) << c.label;
    }
}

TEST (InstallWorker, CopiesAndShortcutsTheProgramCanDoWithoutDoNotFailTheInstall)
{
    // The export finds the templates in the VST3 folder as well, the program finds the images
    // in the data folder, and it runs without a menu entry: the install completes.
    struct Case
    {
        const char* label;
        std::function<juce::File (const Installer::InstallRoots&)> blocked; // a file where a folder goes
        const char* absent;                                                 // what could not be written
    };

    const std::vector<Case> cases {
        { "the templates folder", [] (const auto& r) { return r.defaultInstallFolder().getChildFile ("Templates"); },
          "programs/Velmora/Templates/Velmora.vst3" },
        { "the asset library", [] (const auto& r) { return r.userData.getChildFile ("Velmora/Assets"); },
          "config/Velmora/Assets/knob.png" },
        { "the menu folder", [] (const auto& r) { return r.menuFolder(); }, "applications/Velmora/Velmora.desktop" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        WorkerFixture f;
        ASSERT_TRUE (c.blocked (f.roots).create().wasOk());

        f.worker.performInstall (f.installFolder());

        EXPECT_TRUE (f.reporter.failures.isEmpty()) << f.reporter.failures.joinIntoString ("\n");
        EXPECT_EQ (f.reporter.installEnds, 1);
        EXPECT_FALSE (f.temp.getFile().getChildFile (c.absent).exists());
        EXPECT_TRUE (f.installFolder().getChildFile ("Velmora").existsAsFile());
        EXPECT_TRUE (f.roots.instrumentBundle().getChildFile ("Contents/Resources/Assets/knob.png").existsAsFile());
        EXPECT_TRUE (f.worker.readManifest().has_value());

        // What was written is listed and goes again; the obstacle stays.
        f.worker.performUninstall (true);
        EXPECT_EQ (f.reporter.uninstallEnds, 1) << f.reporter.failures.joinIntoString ("\n");
        EXPECT_FALSE (f.installFolder().getChildFile ("Velmora").exists());
        EXPECT_TRUE (c.blocked (f.roots).existsAsFile());
    }
}

TEST (InstallWorker, ACancelStopsBetweenFilesAndLeavesNoPartFile)
{
    // The stop is asked for while the archive is being extracted.
    auto payload = makeTestPayload();
    TempFolder temp;
    const auto roots = makeRoots (temp.getFile());
    RecordingReporter reporter;
    Installer::InstallWorker worker (*payload, roots, reporter, [&] { return reporter.archive.size() >= 2; });
    worker.performInstall (roots.defaultInstallFolder());

    ASSERT_EQ (reporter.failures.size(), 1);
    EXPECT_EQ (reporter.failures[0], "Installation failed: Operation cancelled");
    EXPECT_EQ (reporter.installEnds, 0);
    EXPECT_FALSE (roots.manifestFile().existsAsFile());

    const auto written = roots.dataDirectory().findChildFiles (juce::File::findFiles, true, "*", juce::File::FollowSymlinks::no);
    EXPECT_EQ (written.size(), 51) << "entries 0 to 50 written, then the stop before entry 51";

    for (const auto& file : written)
        EXPECT_FALSE (file.getFileName().startsWith (".")) << "temporary file left: " << file.getFullPathName();
}

TEST (InstallWorker, FilesWhoseNamesAreAsLongAsTheSystemTakesAreWrittenAndRemoved)
{
    // A data file and an image whose names take 255 bytes: each, and each copy of the image, is
    // written through a temporary file whose name fits beside it, and the uninstall removes
    // them all.
    const auto longTemplate = juce::String::repeatedString ("t", 241) + ".vlmraTemplate";
    const auto longImage = juce::String::repeatedString ("k", 251) + ".png";
    ASSERT_EQ (longTemplate.getNumBytesAsUTF8(), 255u);
    ASSERT_EQ (longImage.getNumBytesAsUTF8(), 255u);

    auto payload = makeTestPayload();
    payload->set (Installer::dataPayload, makeDataArchive ({ { "Template\\" + longTemplate, "<Template version=\"1\"/>" },
                                                             { "Resources\\Assets\\" + longImage, "long image" } }));
    WorkerFixture f (payload);
    f.worker.performInstall (f.installFolder());
    ASSERT_EQ (f.reporter.installEnds, 1) << f.reporter.failures.joinIntoString ("\n");

    const auto data = f.roots.dataDirectory();
    EXPECT_TRUE (data.getChildFile ("Template").getChildFile (longTemplate).existsAsFile());

    for (const auto& assets : { data.getChildFile ("Resources/Assets"), f.installFolder().getChildFile ("Templates/Assets"),
                                f.roots.instrumentBundle().getChildFile ("Contents/Resources/Assets") })
        EXPECT_EQ (assets.getChildFile (longImage).loadFileAsString(), "long image") << assets.getFullPathName();

    f.worker.performUninstall (true);
    ASSERT_EQ (f.reporter.uninstallEnds, 1) << f.reporter.failures.joinIntoString ("\n");
    EXPECT_FALSE (data.exists());
    EXPECT_FALSE (f.installFolder().exists());
}

TEST (InstallWorker, ALocationTheUninstallCouldNotRemoveIsRefusedBeforeAnyWork)
{
    // Each of these would become the install folder itself, which the uninstall then refuses
    // to touch: the installation could never be removed. (The top of the file system is
    // refused the same way; no test tries it, since the suite runs as root.)
    enum class Place { home, homeAboveAMissingFolder, desktop, programsPrefix, aFolderHoldingTheRoots };
    const struct { const char* label; Place place; const char* what; } cases[] = {
        { "the home folder",               Place::home,                   " is your home folder" },
        { "a missing folder's \"..\"",     Place::homeAboveAMissingFolder, " is your home folder" },
        { "the desktop",                   Place::desktop,                " is the desktop" },
        { "the Programs prefix",           Place::programsPrefix,         " is the Programs folder" },
        { "a folder holding the roots",    Place::aFolderHoldingTheRoots, " holds " },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        WorkerFixture f;
        const auto location = c.place == Place::home ? juce::File ("~")
                            : c.place == Place::homeAboveAMissingFolder ? juce::File ("~/not there/..")
                            : c.place == Place::desktop ? f.roots.desktop
                            : c.place == Place::programsPrefix ? f.roots.installPrefix
                            : f.temp.getFile();
        const auto before = location.findChildFiles (juce::File::findFilesAndDirectories, false);

        f.worker.performInstall (location);

        ASSERT_EQ (f.reporter.failures.size(), 1);
        EXPECT_TRUE (f.reporter.failures[0].startsWith ("Installation failed: Velmora needs a folder of its own: "
                                                        + location.getFullPathName() + c.what)) << f.reporter.failures[0];
        EXPECT_TRUE (f.reporter.failures[0].endsWith ("such as " + location.getChildFile ("Velmora").getFullPathName() + "."));
        EXPECT_EQ (f.reporter.installEnds, 0);
        EXPECT_TRUE (f.reporter.progress.empty()) << "refused before any work";
        EXPECT_EQ (location.findChildFiles (juce::File::findFilesAndDirectories, false), before);
        EXPECT_FALSE (f.roots.manifestFile().exists());
    }
}

TEST (InstallWorker, InstallThenUninstallLeavesAFreshPrefixEmpty)
{
    WorkerFixture f;
    const auto prefix = f.temp.getFile().getChildFile ("Fresh Prefix");
    ASSERT_TRUE (prefix.createDirectory().wasOk());

    f.worker.performInstall (prefix.getChildFile ("Velmora"));
    ASSERT_EQ (f.reporter.installEnds, 1) << f.reporter.failures.joinIntoString ("\n");
    EXPECT_GT (prefix.findChildFiles (juce::File::findFiles, true).size(), 0);

    f.worker.performUninstall (true);
    ASSERT_EQ (f.reporter.uninstallEnds, 1) << f.reporter.failures.joinIntoString ("\n");

    for (const auto& folder : { prefix, f.roots.vst3Folder, f.roots.desktop, f.roots.applicationMenu })
        EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0) << folder.getFullPathName();
}

TEST (InstallWorker, ReinstallAndUninstallTouchOnlyTheFilesTheInstallerCarries)
{
    struct Case { const char* label; bool userAddsAPlugin; };

    for (const auto& c : { Case { "the VST3 folder is left empty", false }, Case { "the user keeps a plug-in there", true } })
    {
        SCOPED_TRACE (c.label);
        WorkerFixture f;

        // The VST3 folder does not exist yet: the install creates it (and its parent).
        Velmora::Platform::deleteRecursively (f.roots.vst3Folder);
        auto roots = f.roots;
        roots.vst3Folder = f.temp.getFile().getChildFile ("lib/vst3");
        RecordingReporter reporter;
        Installer::InstallWorker worker (*f.payload, roots, reporter, nullptr);

        worker.performInstall (f.installFolder());
        ASSERT_EQ (reporter.installEnds, 1) << reporter.failures.joinIntoString ("\n");

        // The user's image library beside the program's settings: the installer's images are
        // there, and the user adds a picture and a folder of their own, and one in the data
        // folder's asset source as well.
        const auto library = roots.userData.getChildFile ("Velmora/Assets");
        ASSERT_TRUE (library.getChildFile ("knob.png").existsAsFile());
        ASSERT_TRUE (library.getChildFile ("bg.png").replaceWithText ("the user's background"));
        ASSERT_TRUE (library.getChildFile ("Mine").createDirectory().wasOk());
        ASSERT_TRUE (library.getChildFile ("Mine/photo.png").replaceWithText ("the user's photo"));
        const auto dataAssets = roots.dataDirectory().getChildFile ("Resources/Assets");
        ASSERT_TRUE (dataAssets.getChildFile ("own.png").replaceWithText ("the user's own"));

        if (c.userAddsAPlugin)
        {
            ASSERT_TRUE (roots.vst3Folder.getChildFile ("Other.vst3").createDirectory().wasOk());
        }

        // Reinstalled from a payload that no longer carries knob.png: the user's files stay,
        // knob.png goes from every place the earlier install put it, the rest is replaced.
        auto smaller = makeTestPayload();
        std::vector<std::pair<juce::String, juce::String>> entries { { "Resources\\Assets\\Knobs\\big knob.png", "new big knob" },
                                                                     { "Template\\Default.vlmraTemplate", "<Template version=\"1\"/>" } };
        smaller->set (Installer::dataPayload, makeZip (entries));
        RecordingReporter again;
        Installer::InstallWorker (*smaller, roots, again, nullptr).performInstall (f.installFolder());
        ASSERT_EQ (again.installEnds, 1) << again.failures.joinIntoString ("\n");

        EXPECT_EQ (library.getChildFile ("bg.png").loadFileAsString(), "the user's background");
        EXPECT_EQ (library.getChildFile ("Mine/photo.png").loadFileAsString(), "the user's photo");
        EXPECT_EQ (library.getChildFile ("Knobs/big knob.png").loadFileAsString(), "new big knob");
        EXPECT_EQ (dataAssets.getChildFile ("own.png").loadFileAsString(), "the user's own");

        for (const auto& assets : { library, roots.dataDirectory().getChildFile ("Assets"), dataAssets,
                                    roots.instrumentBundle().getChildFile ("Contents/Resources/Assets"),
                                    f.installFolder().getChildFile ("Templates/Assets") })
        {
            EXPECT_FALSE (assets.getChildFile ("knob.png").exists()) << assets.getFullPathName();
            EXPECT_TRUE (assets == dataAssets || ! assets.getChildFile ("own.png").exists())
                << assets.getFullPathName() << ": the installer copies only the images it carries";
        }

        EXPECT_FALSE (roots.dataDirectory().getChildFile ("VelmoraModule").exists()) << "no longer carried";

        // The uninstall asks for nothing more than the files it wrote and the folders it made,
        // and leaves the asset library with the installer's default images.
        worker.performUninstall (true);
        ASSERT_EQ (reporter.uninstallEnds, 1) << reporter.failures.joinIntoString ("\n");

        EXPECT_EQ (library.getChildFile ("bg.png").loadFileAsString(), "the user's background");
        EXPECT_EQ (library.getChildFile ("Mine/photo.png").loadFileAsString(), "the user's photo");
        EXPECT_EQ (library.getChildFile ("Knobs/big knob.png").loadFileAsString(), "new big knob") << "the default images stay";
        EXPECT_EQ (dataAssets.getChildFile ("own.png").loadFileAsString(), "the user's own");
        EXPECT_FALSE (roots.dataDirectory().getChildFile ("Template").exists());
        EXPECT_FALSE (f.installFolder().exists());
        EXPECT_FALSE (roots.instrumentBundle().exists());
        EXPECT_FALSE (roots.shortcutFiles()[0].exists());
        EXPECT_FALSE (roots.menuFolder().exists());
        EXPECT_EQ (roots.vst3Folder.exists(), c.userAddsAPlugin) << "the VST3 folder the install made goes only when empty";
        EXPECT_EQ (roots.vst3Folder.getParentDirectory().exists(), c.userAddsAPlugin);
        EXPECT_FALSE (roots.manifestFile().exists());
        EXPECT_FALSE (roots.installedFilesList().exists());
    }
}
}
