// SPDX-License-Identifier: GPL-3.0-or-later
// Exports onto a FAT memory stick (a FAT image through FUSE), whose file system holds no modes:
// giving an item permissions there fails (ENOSYS, or EPERM for an account the stick is not
// given to), and the export goes on with those the stick gives. A stick too small for the
// bundle fails the export with the file and the system's reason. The bundle "Fat Stick" stays
// in build/test-artefacts/exported/ for the validator.
#include "ExportTestSupport.h"
#include "export/ExportBuildSequence.h"
#include "Parameters/DadaduzoReader.h"
#include "Support/AsNobody.h"
#include "Support/FatMount.h"
#include "Support/FolderNames.h"
#include "Support/PluginHost.h"
#include "Utils/FolderListing.h"
#include "Utils/Platform.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace ExportOnFatTests
{
using namespace Velmora::Testing;

namespace
{
    const juce::String pluginName ("Fat Stick");

    bool holdsTheProject (const juce::File& container)
    {
        const auto project = Dadaduzo::Reader (container).getInstrument();
        return project.getChildWithName (IDs::INSTRUMENT).getChildWithName (IDs::PRESET)[IDs::presetName].toString() == "Low";
    }

    /** What the system says when a write finds `folder`'s file system full (a FAT image
        served through FUSE says "Operation not permitted"). */
    juce::String whatAFullStickGives (const juce::File& folder)
    {
        const auto probe = folder.getChildFile ("filling probe");
        const auto fd = ::open (probe.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        std::vector<char> block (1 << 20, 'x');
        auto why = juce::String ("no probe could be made");

        // Until a write takes nothing: one that takes only a part says nothing yet.
        for (int written = 0; fd >= 0 && written < 4096; ++written)
        {
            if (::write (fd, block.data(), block.size()) < 0)
            {
                why = std::strerror (errno);
                break;
            }
        }

        if (fd >= 0)
            ::close (fd);

        ::unlink (probe.getFullPathName().toRawUTF8());
        return why;
    }

    /** The export form's route into `folder`: true when it made the bundle. */
    bool exportPlugin (const ExportProject& fixture, const juce::File& folder, ExportManager& manager, int pluginType = 0)
    {
        fixture.fillOptions (manager.getOptions(), folder.getChildFile ("unused"), false, pluginType);
        manager.getOptions().pluginName = pluginName;
        const bool exported = manager.exportPluginToFolder (folder);
        return exported;
    }

    /** Publish of the bundle and the data into `folder`, on this thread. */
    bool publish (const ExportProject& fixture, const juce::File& folder, ExportManager& manager, juce::String& status)
    {
        fixture.fillOptions (manager.getOptions(), folder, false);
        manager.getOptions().pluginName = pluginName;
        manager.getOptions().exportWindows = true;
        ExportBuildSequence sequence (manager);
        const auto ok = sequence.runSequence();
        status = sequence.getStatusText();
        return ok;
    }
}

TEST (ExportOnFat, ExportPluginAndPublishMakeWholeBundlesOnAFileSystemWithoutModes)
{
    // The stick holds the module three times at once (a bundle, the one replacing it, the
    // published zip): a sanitized build's module is far larger than a release one.
    const auto moduleBytes = templateModuleBytes();
    FatMount stick ("rw+", 160 + 3 * (int) (moduleBytes.getSize() >> 20));

    if (! stick.why.empty())
        GTEST_SKIP() << "no file system without modes can be made here: " << stick.why;

    ASSERT_EQ (whatChangingAModeGives (stick.folder), std::strerror (ENOSYS));
    TempFolder samples;
    const ExportProject fixture (samples.getFile(), 4800);

    {
        SCOPED_TRACE ("Export Plugin, twice: the second bundle replaces the first");
        const auto folder = stick.folder.getChildFile ("VelmoraExports");

        for (int round = 0; round < 2; ++round)
        {
            ExportManager manager ("tester", {});
            ASSERT_TRUE (exportPlugin (fixture, folder, manager)) << manager.getMemoryLog().getBuffer();
        }

        const auto bundle = folder.getChildFile (pluginName + ".vst3");
        EXPECT_EQ (namesIn (folder), juce::StringArray { bundle.getFileName() }) << "nothing else is left on the stick";

        juce::MemoryBlock module;
        EXPECT_TRUE (bundle.getChildFile ("Contents/x86_64-linux/" + pluginName + ".so").loadFileAsData (module) && module == moduleBytes);
        EXPECT_TRUE (holdsTheProject (bundle.getChildFile ("Contents/Resources/PluginData.rom")));

        // A host loads a copy as the stick gave it: a module mapped from the stick itself would
        // stay loaded in this process after the stick is gone, and its pages with it.
        TempFolder copies;
        const auto copy = copies.getFile().getChildFile (bundle.getFileName());
        ASSERT_TRUE (Velmora::Platform::copyFolder (bundle, copy));

        PluginHost host;
        const auto described = host.describe (copy);
        ASSERT_EQ (described.size(), 1);
        EXPECT_EQ (described[0]->name, pluginName);

        // Left for the validator, as the stick gave it.
        const ScopedExportedBundlesLock lock;
        const auto exported = getArtefactsFolder().getChildFile ("exported");
        exported.createDirectory();
        Velmora::Platform::deleteRecursively (exported.getChildFile (bundle.getFileName()));
        EXPECT_TRUE (Velmora::Platform::copyFolder (bundle, exported.getChildFile (bundle.getFileName())));
    }

    {
        SCOPED_TRACE ("Publish");
        const auto folder = stick.folder.getChildFile ("Published");
        ASSERT_TRUE (folder.createDirectory().wasOk());
        ExportManager manager ("tester", {});
        juce::String status;
        ASSERT_TRUE (publish (fixture, folder, manager, status)) << status << "\n" << manager.getMemoryLog().getBuffer();

        const juce::StringArray made { pluginName + "_Data", pluginName + "_VST3.zip" };
        EXPECT_EQ (namesIn (folder), made);
        EXPECT_TRUE (holdsTheProject (folder.getChildFile (pluginName + "_Data/PluginData.rom")));

        juce::ZipFile zip (folder.getChildFile (pluginName + "_VST3.zip"));
        const std::unique_ptr<juce::InputStream> in (zip.createStreamForEntry (zip.getIndexOfFileName (pluginName + ".vst3/Contents/x86_64-linux/" + pluginName + ".so")));
        ASSERT_NE (in, nullptr);
        juce::MemoryBlock module;
        in->readIntoMemoryBlock (module);
        EXPECT_TRUE (module == moduleBytes);
    }

    {
        SCOPED_TRACE ("as an account the stick is not given to, where giving a mode gives EPERM");
        FatMount rootsStick ("rw+,allow_other,default_permissions,umask=0", 96 + 2 * (int) (moduleBytes.getSize() >> 20));
        ASSERT_EQ (rootsStick.why, "");
        const auto folder = rootsStick.folder.getChildFile ("VelmoraExports");

        // An effect: its data holds no samples, which lie in the tests' own folder.
        const auto said = runAsNobody ([&]
        {
            if (const auto gives = whatChangingAModeGives (rootsStick.folder); gives != std::strerror (EPERM))
                return "giving a mode there gives \"" + gives + "\", not EPERM";

            ::setenv ("TMPDIR", "/tmp", 1);
            ExportManager manager ("tester", {});

            if (! exportPlugin (fixture, folder, manager, ExportManager::ExportOptions::fxType))
                return "the export failed: " + manager.getMemoryLog().getBuffer().toStdString();

            return std::string();
        });

        EXPECT_EQ (said, "");
        EXPECT_TRUE (folder.getChildFile (pluginName + ".vst3/Contents/Resources/PluginData.rom").existsAsFile());
        EXPECT_EQ (namesIn (folder), juce::StringArray { pluginName + ".vst3" });
    }
}

// A stick too small for the bundle: the export fails, saying which file could not be written
// and why, and leaves nothing on the stick. The temporary folder on such a stick is not used.
TEST (ExportOnFat, AStickTooSmallForTheBundleFailsNamingTheFileAndTheReason)
{
    FatMount stick ("rw+", 8);

    if (! stick.why.empty())
        GTEST_SKIP() << "no file system without modes can be made here: " << stick.why;

    TempFolder samples;
    const ExportProject fixture (samples.getFile(), 480);
    const auto full = whatAFullStickGives (stick.folder);

    {
        SCOPED_TRACE ("Export Plugin");
        const auto folder = stick.folder.getChildFile ("VelmoraExports");
        ExportManager manager ("tester", {});
        EXPECT_FALSE (exportPlugin (fixture, folder, manager));

        const auto report = manager.getMemoryLog().getBuffer();
        const auto module = folder.getChildFile (pluginName + ".vst3/Contents/x86_64-linux/" + pluginName + ".so");
        EXPECT_TRUE (report.contains ("ERROR: ") && report.contains (module.getFullPathName() + ": " + full)) << full << "\n" << report;
        EXPECT_EQ (namesIn (folder), juce::StringArray()) << "no half bundle and no working folder is left";
    }

    {
        SCOPED_TRACE ("Publish");
        const auto folder = stick.folder.getChildFile ("Published");
        ASSERT_TRUE (folder.createDirectory().wasOk());
        ExportManager manager ("tester", {});
        juce::String status;
        EXPECT_FALSE (publish (fixture, folder, manager, status));

        const auto zip = folder.getChildFile (pluginName + "_VST3.zip");
        EXPECT_TRUE (status.startsWith ("Export failed: ") && status.contains (zip.getFullPathName() + ": " + full)) << status;
        EXPECT_TRUE (manager.getMemoryLog().getBuffer().contains (zip.getFullPathName() + ": " + full)) << manager.getMemoryLog().getBuffer();
        EXPECT_FALSE (zip.exists());
    }

    {
        SCOPED_TRACE ("Publish, with the temporary folder on the stick: the export works where its results go, and makes nothing there");
        TempFolder exports;
        Velmora::Platform::setFolderOverride (Velmora::Platform::Folder::temporary, stick.folder);
        const juce::ScopeGuard back { [] { Velmora::Platform::setFolderOverride (Velmora::Platform::Folder::temporary, {}); } };

        const auto before = namesIn (stick.folder);
        ExportManager manager ("tester", {});
        fixture.fillOptions (manager.getOptions(), exports.getFile(), false);
        manager.getOptions().pluginName = pluginName;
        ExportBuildSequence sequence (manager);
        EXPECT_TRUE (sequence.runSequence()) << sequence.getStatusText() << "\n" << manager.getMemoryLog().getBuffer();
        EXPECT_TRUE (exports.getFile().getChildFile (pluginName + "_VST3.zip").existsAsFile());
        EXPECT_EQ (namesIn (stick.folder), before) << "nothing is made on the stick";
    }
}
}
