// SPDX-License-Identifier: GPL-3.0-or-later
// A project exported by the whole build sequence loads in a host under its new name and plays
// the project's samples from the container its bundle carries.
#include "ExportTestSupport.h"
#include "export/ExportBuildSequence.h"
#include "export/ModuleInfoJson.h"
#include "Host/PluginTestSupport.h"
#include "Parameters/FileUtil.h"
#include "Support/PluginHost.h"
#include "Support/Vst3ModuleProbe.h"

#include <gtest/gtest.h>

using namespace Velmora::Testing;

TEST (ExportEndToEnd, AnExportedInstrumentLoadsUnderItsNameAndPlaysItsSamples)
{
    constexpr double sampleRate = ExportProject::sampleRate;
    constexpr int blockSize = 512;

    TempFolder folder;
    const ExportProject fixture (folder.getFile(), 48000);
    const auto exportFolder = folder / "Exports";

    ExportManager manager;
    fixture.fillOptions (manager.getOptions(), exportFolder, false);

    ExportBuildSequence sequence (manager);
    sequence.startThread();
    ASSERT_TRUE (sequence.waitForThreadToExit (120000));
    ASSERT_TRUE (sequence.succeeded()) << sequence.getStatusText() << "\n" << manager.getMemoryLog().getBuffer();
    EXPECT_EQ (sequence.getStatusText(), "Export complete!");

    const auto zip = exportFolder.getChildFile ("Alpha_VST3.zip");
    ASSERT_TRUE (zip.existsAsFile());
    EXPECT_FALSE (manager.getOptions().bundleZipFile->getFile().exists()) << "the build's temporary zip is removed";

    // Unpacked the way a user installs it, into a folder of its own: only the bundle.
    const auto installed = folder / "Installed";
    const auto bundle = installed.getChildFile ("Alpha.vst3");
    ASSERT_TRUE (juce::ZipFile (zip).uncompressTo (installed).wasOk());
    const auto module = bundle.getChildFile ("Contents/x86_64-linux/Alpha.so");
    ASSERT_TRUE (module.existsAsFile());
    EXPECT_FALSE (module.getSiblingFile ("Alpha_Data").exists());

    // Only the bundle may serve the plug-in: no installed copy, no source samples.
    ASSERT_TRUE (FileUtil::getPluginAppDataDir ("Beta", "Alpha").getChildFile ("PluginData.rom").deleteFile());

    for (const auto& source : fixture.samples)
        ASSERT_TRUE (source.deleteFile());

    PluginHost host;
    const auto described = host.describe (bundle);
    ASSERT_EQ (described.size(), 1);
    EXPECT_EQ (described[0]->name, "Alpha");
    EXPECT_EQ (described[0]->manufacturerName, "Beta");
    EXPECT_TRUE (described[0]->isInstrument);

    VelmoraPluginInfo::Data identity;
    identity.init ("Alpha", "Beta", "Abcd");
    const auto codes = ModuleInfoJson::classIdString (0, 0, (std::uint32_t) identity.getManufacturerID(),
                                                      (std::uint32_t) identity.getPluginID()).substring (16);
    const auto report = probeVst3Module (module);
    ASSERT_TRUE (report.loaded) << report.error;

    for (const auto& c : report.classes)
        EXPECT_TRUE (juce::String::toHexString (c.classId.data(), 16, 0).toUpperCase().endsWith (codes));

    juce::String error;
    auto plugin = host.load (bundle, error, sampleRate, blockSize);
    ASSERT_NE (plugin, nullptr) << error;
    EXPECT_EQ (plugin->getName(), "Alpha");

    // Preset "Low" holds the 220 Hz sample at root 48.
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 48, (juce::uint8) 110), 0);
    const auto output = PluginHost::render (*plugin, 40, midi, blockSize);
    ASSERT_EQ (output.getNumChannels(), 2);
    EXPECT_GT (output.getRMSLevel (0, 0, output.getNumSamples()), 0.02f);
    EXPECT_NEAR (measurePeakFrequency (output.getReadPointer (0), 2048, sampleRate), 220.0, 10.0);

    // The host's saved state comes back into a second instance.
    const auto state = PluginHost::getState (*plugin);
    const auto tree = pluginTreeOf (state);
    ASSERT_TRUE (tree.isValid());

    auto second = host.load (bundle, error, sampleRate, blockSize);
    ASSERT_NE (second, nullptr) << error;
    PluginHost::setState (*second, state);
    EXPECT_TRUE (pluginTreeOf (PluginHost::getState (*second)).isEquivalentTo (tree));
}
