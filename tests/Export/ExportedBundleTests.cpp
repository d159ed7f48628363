// SPDX-License-Identifier: GPL-3.0-or-later
// The exported plug-in as a user receives it: the zip unpacked by the system's unzip as an
// ordinary user, only the bundle copied to a fresh folder, loaded by a host with a HOME of
// its own. The instrument "Alpha" and the effect "My Reverb" stay in
// build/test-artefacts/exported/ (bundles and zips) for other hosts and validators.
#include "ExportTestSupport.h"
#include "ExportServiceFixture.h"
#include "NormalUser.h"
#include "export/ExportBuildSequence.h"
#include "Support/PluginHost.h"
#include "Utils/FolderListing.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace ExportedBundleTests
{
using namespace Velmora::Testing;

namespace
{
    int modeOf (const juce::File& file)
    {
        struct stat info {};
        return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0 ? (int) (info.st_mode & 07777) : -1;
    }

    /** Runs a command as the current user; true when it exits with 0. */
    bool runHere (const juce::StringArray& command, juce::String& output)
    {
        juce::ChildProcess process;

        if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
            return false;

        output = process.readAllProcessOutput();
        process.waitForProcessToFinish (60000);
        return process.getExitCode() == 0;
    }
}

TEST (ExportedBundle, UnzipsForAnyUserAndLoadsFromAFreshFolderUnderItsOwnNamePresetsAndSamples)
{
    struct Case
    {
        const char* label;
        int pluginType;
        juce::String name, company, code;
        int note;            ///< played by the host, or -1 for an effect
        double peakHz;
    };

    const Case cases[] = {
        { "instrument", 0, "Alpha",     "Beta",       "Abcd", 48, 220.0 },
        { "effect",     1, "My Reverb", "Acme Audio", "MyRv", -1, 0.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        TempFolder folder;
        const ExportProject fixture (folder.getFile(), 48000);
        const auto exportFolder = folder / "Exports";

        ExportManager manager ("tester", {});
        fixture.fillOptions (manager.getOptions(), exportFolder, false, c.pluginType);
        manager.getOptions().pluginName = c.name;
        manager.getOptions().companyName = c.company;
        manager.getOptions().uniqueCode = c.code;

        if (c.pluginType == ExportManager::ExportOptions::fxType)
            manager.getOptions().projectState.getChildWithName (IDs::INSTRUMENT).getChild (0).setProperty (IDs::reverbMix, 60.0, nullptr);

        ExportBuildSequence sequence (manager);
        sequence.startThread();
        ASSERT_TRUE (sequence.waitForThreadToExit (120000 * Velmora::Testing::exportTimeScale()));
        ASSERT_TRUE (sequence.succeeded()) << sequence.getStatusText() << "\n" << manager.getMemoryLog().getBuffer();

        const auto zip = exportFolder.getChildFile (c.name + "_VST3.zip");
        ASSERT_TRUE (zip.existsAsFile());

        // The sources and every copy outside the bundle are out of the user's reach anyway;
        // gone, they cannot serve the plug-in by accident.
        for (const auto& source : fixture.samples)
            ASSERT_TRUE (source.deleteFile());

        // Left for other hosts and validators: the zip, and the bundle as unzip unpacks it. No
        // other test process loads these bundles while they are being replaced.
        {
            const ScopedExportedBundlesLock lock;
            const auto exported = getArtefactsFolder().getChildFile ("exported");
            exported.createDirectory();
            ASSERT_TRUE (zip.copyFileTo (exported.getChildFile (zip.getFileName())));
            Velmora::Platform::deleteRecursively (exported.getChildFile (c.name + ".vst3"));
            juce::String output;
            ASSERT_TRUE (runHere ({ "unzip", "-o", "-q", zip.getFullPathName(), "-d", exported.getFullPathName() }, output)) << output;
        }

        // The system's unzip, run by an ordinary user, gives every entry a usable mode.
        NormalUser user;
        ASSERT_TRUE (user.isReady());
        const auto userZip = user.getFolder().getChildFile (zip.getFileName());
        const auto unpacked = user.getFolder().getChildFile ("unpacked");
        ASSERT_TRUE (zip.copyFileTo (userZip) && user.giveToUser (userZip));

        auto outcome = user.run ({ "unzip", "-q", userZip.getFullPathName(), "-d", unpacked.getFullPathName() }, user.getFolder());
        ASSERT_EQ (outcome.exitCode, 0) << outcome.output;

        const auto bundle = unpacked.getChildFile (c.name + ".vst3");
        const auto module = bundle.getChildFile ("Contents/x86_64-linux/" + c.name + ".so");
        ASSERT_TRUE (module.existsAsFile());
        int checked = 0;

        for (const auto& entry : juce::RangedDirectoryIterator (unpacked, true, "*", juce::File::findFilesAndDirectories))
        {
            const auto file = entry.getFile();
            const auto expected = file.isDirectory() || file == module ? 0755 : 0644;
            EXPECT_EQ (modeOf (file), expected) << file.getRelativePathFrom (unpacked) << " has mode " << juce::String::formatted ("%o", modeOf (file));
            ++checked;
        }

        EXPECT_GE (checked, 7) << "the bundle, its folders, the module and the three resources";
        EXPECT_TRUE (bundle.getChildFile ("Contents/Resources/PluginData.rom").existsAsFile()) << "the bundle carries its data";

        // Only the bundle, copied by the user to a fresh folder, loaded with a fresh HOME: no
        // "_Data" folder beside it, no application data.
        const auto fresh = user.getFolder().getChildFile ("fresh");
        const auto home = user.getFolder().getChildFile ("home");
        ASSERT_EQ (user.run ({ "mkdir", "-p", fresh.getFullPathName(), home.getFullPathName() }, user.getFolder()).exitCode, 0);
        outcome = user.run ({ "cp", "-R", bundle.getFullPathName(), fresh.getFullPathName() }, user.getFolder());
        ASSERT_EQ (outcome.exitCode, 0) << outcome.output;

        juce::StringArray probe { VELMORA_BUNDLE_PROBE_PATH, fresh.getChildFile (c.name + ".vst3").getFullPathName() };

        if (c.note >= 0)
            probe.addArray ({ "--note", juce::String (c.note) });

        outcome = user.run (probe, home);
        ASSERT_EQ (outcome.exitCode, 0) << outcome.output;

        const auto seen = NormalUser::valuesOf (outcome.output);
        EXPECT_EQ (seen["name"], c.name) << outcome.output;
        EXPECT_EQ (seen["vendor"], c.company) << outcome.output;
        EXPECT_EQ (seen["presets"], "Low|High") << outcome.output;
        EXPECT_EQ (seen["version"], "1.0.0") << "the project sets no version of its own";

        // Loading and playing it printed nothing of its own on the host's output or error.
        EXPECT_EQ (linesNotFromTheProbe (outcome.output), juce::StringArray()) << outcome.output;

        if (c.note >= 0)
        {
            EXPECT_GT (seen["rms"].getFloatValue(), 0.02f) << outcome.output;
            EXPECT_NEAR (seen["peakHz"].getDoubleValue(), c.peakHz, 10.0) << outcome.output;
        }
        else
        {
            EXPECT_EQ (seen["category"], "Fx") << outcome.output;
        }
    }
}
}
