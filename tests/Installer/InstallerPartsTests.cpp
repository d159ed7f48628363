// SPDX-License-Identifier: GPL-3.0-or-later
#include "Installer/InstallerTestSupport.h"
#include "Worker/DesktopShortcut.h"
#include "Worker/FileCopier.h"
#include "Worker/PrivateTempFolder.h"

#include <sys/stat.h>

using namespace Velmora::Testing;
namespace Installer = Velmora::Installer;

TEST (InstallerParts, BundleResourcesBecomeBundlesInEitherForm)
{
    struct Case
    {
        const char* label;
        juce::MemoryBlock resource;
        const char* expectedFile;
        const char* expectedContent;
    };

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
        ASSERT_TRUE (bundle.getChildFile ("stale.txt").create().wasOk());

        ASSERT_TRUE (f.worker.extractBundleResource (Installer::instrumentPayload, bundle)) << c.label << f.worker.getLastError();
        EXPECT_EQ (bundle.getChildFile (c.expectedFile).loadFileAsString(), c.expectedContent) << c.label;
        EXPECT_FALSE (bundle.getChildFile ("stale.txt").exists()) << c.label << ": the old bundle is replaced";
        EXPECT_EQ (f.roots.temporary.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0) << c.label;
    }
}

TEST (InstallerParts, CopyingAFolderOntoItselfDeletesNothing)
{
    TempFolder temp;
    const auto assets = temp / "Assets";
    ASSERT_TRUE (assets.getChildFile ("a/b.png").create().wasOk());

    Installer::FileCopier copier (nullptr);
    EXPECT_TRUE (copier.copyRecursively (assets, assets));
    EXPECT_TRUE (assets.getChildFile ("a/b.png").existsAsFile());

    EXPECT_FALSE (copier.copyRecursively (assets, assets.getChildFile ("a/inside")));
    EXPECT_TRUE (assets.getChildFile ("a/b.png").existsAsFile());
}

TEST (InstallerParts, TheDataFoldersOwnAssetsSurviveTheAssetCopy)
{
    // An archive with Assets at its top (no Resources\Assets): the source of the asset copies
    // is the data folder's own Assets, which is also one of their targets.
    auto payload = makeTestPayload();
    payload->set (Installer::dataPayload, makeZip ({ { "Assets\\knob.png", "knob" }, { "Template\\t.xml", "<t/>" } }));
    WorkerFixture f (payload);
    f.worker.performInstall (f.installFolder());

    ASSERT_EQ (f.reporter.installEnds, 1) << f.reporter.failures.joinIntoString ("\n");
    EXPECT_EQ (f.roots.dataDirectory().getChildFile ("Assets/knob.png").loadFileAsString(), "knob");
    EXPECT_TRUE (f.roots.instrumentBundle().getChildFile ("Contents/Resources/Assets/knob.png").existsAsFile());
}

TEST (InstallerParts, ManifestsReadBackByTheirRules)
{
    WorkerFixture f;
    const auto file = f.worker.getManifestFile();
    const auto defaults = f.roots.shortcutFiles();

    struct Case { const char* label; const char* json; bool present; int numShortcuts; };
    const std::vector<Case> cases {
        { "not an object", "[1, 2]", false, 0 },
        { "not JSON", "installDir=/x", false, 0 },
        { "empty shortcuts", "{\"installDir\": \"/opt/V\", \"shortcuts\": []}", true, 2 },
        { "no shortcuts", "{\"installDir\": \"/opt/V\"}", true, 2 },
        { "one shortcut", "{\"shortcuts\": [\"/d/x.desktop\"]}", true, 1 },
    };

    for (const auto& c : cases)
    {
        ASSERT_TRUE (file.replaceWithText (c.json));
        const auto manifest = f.worker.readManifest();
        ASSERT_EQ (manifest.has_value(), c.present) << c.label;

        if (manifest.has_value())
        {
            EXPECT_EQ (manifest->shortcuts.size(), c.numShortcuts) << c.label;
            EXPECT_EQ (manifest->vst3Bundle, juce::File()) << c.label << ": a missing member is an empty path";

            if (c.numShortcuts == 2)
            {
                EXPECT_EQ (manifest->shortcuts, defaults) << c.label;
            }
        }
    }

    file.deleteFile();
    EXPECT_FALSE (f.worker.readManifest().has_value());
}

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
    EXPECT_TRUE (entry.contains ("\nType=Application\n"));
    EXPECT_TRUE (entry.contains ("\nName=Velmora\n"));
}

TEST (InstallerParts, TemporaryExtractionFoldersArePrivateAndFresh)
{
    TempFolder temp;
    Installer::PrivateTempFolder first (temp.getFile()), second (temp.getFile());
    ASSERT_TRUE (first.isValid() && second.isValid());
    EXPECT_NE (first.getFile(), second.getFile());

    struct stat info {};
    ASSERT_EQ (::stat (first.getFile().getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_mode & 0777, 0700u);

    const auto folder = first.getFile();
    {
        Installer::PrivateTempFolder scoped (temp.getFile());
        ASSERT_TRUE (scoped.getFile().getChildFile ("x").create().wasOk());
        EXPECT_TRUE (scoped.getFile().isDirectory());
    }
    EXPECT_EQ (temp.getFile().getNumberOfChildFiles (juce::File::findDirectories), 2);
}
