// SPDX-License-Identifier: GPL-3.0-or-later
// A project exported by the whole build sequence loads in a host under its new name and plays
// the project's samples from the container its bundle carries.
#include "ExportTestSupport.h"
#include "ExportServiceFixture.h"
#include "export/ExportBuildSequence.h"
#include "export/ModuleInfoJson.h"
#include "Host/PluginTestSupport.h"
#include "Parameters/FileUtil.h"
#include "Support/PluginHost.h"
#include "Support/Vst3ModuleProbe.h"
#include "Support/ImageFiles.h"
#include "Support/ShippedAssets.h"
#include "shell/Startup/DefaultGuiTemplate.h"
#include "Utils/FolderListing.h"

#include <gtest/gtest.h>

namespace ExportEndToEndTests
{
using namespace Velmora::Testing;

// The export runs on its own thread, its zip is unpacked, and each other place the samples could
// come from is removed before a host loads the bundle. Sound at the right pitch therefore shows
// that the bundle carries its samples.
TEST (ExportEndToEnd, AnExportedInstrumentLoadsUnderItsNameAndPlaysItsSamples)
{
    constexpr double sampleRate = ExportProject::sampleRate;
    constexpr int blockSize = 512;

    // Declared first, so it is destroyed last, after the manager, the host and both plug-in
    // instances that work with files below it.
    TempFolder folder;
    const ExportProject fixture (folder.getFile(), 48000);
    const auto exportFolder = folder / "Exports";

    ExportManager manager;
    fixture.fillOptions (manager.getOptions(), exportFolder, false);

    ExportBuildSequence sequence (manager);
    sequence.startThread();
    // The limit is 120000 ms times the build's scale. A timeout returns false and ends the test
    // here, before the status and log are read.
    ASSERT_TRUE (sequence.waitForThreadToExit (120000 * Velmora::Testing::exportTimeScale()));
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
    // With no data folder beside the module, the samples have to come from within the bundle
    // itself.
    EXPECT_FALSE (module.getSiblingFile ("Alpha_Data").exists());

    // Only the bundle may serve the plug-in: no installed copy, no source samples.
    ASSERT_TRUE (FileUtil::getPluginAppDataDir ("Beta", "Alpha").getChildFile ("PluginData.rom").deleteFile());

    // The sources can go only now, since the export above had to read them.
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
    // The class ID is four 32-bit words of eight hex digits each. Dropping the first 16 digits
    // leaves the manufacturer and plug-in codes, the part compared below.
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
    // Playing the root note itself keeps the sample at its recorded pitch, so 220 Hz is expected
    // unchanged.
    midi.addEvent (juce::MidiMessage::noteOn (1, 48, (juce::uint8) 110), 0);
    const auto output = PluginHost::render (*plugin, 40, midi, blockSize);
    ASSERT_EQ (output.getNumChannels(), 2);
    // Rules out silence first, as a peak frequency means nothing without a signal.
    EXPECT_GT (output.getRMSLevel (0, 0, output.getNumSamples()), 0.02f);
    // The range of 210 to 230 Hz is narrower than a semitone either way (about 207.7 and 233.1
    // Hz), so a root note off by one fails.
    EXPECT_NEAR (measurePeakFrequency (output.getReadPointer (0), 2048, sampleRate), 220.0, 10.0);

    // The host's saved state comes back into a second instance.
    const auto state = PluginHost::getState (*plugin);
    const auto tree = pluginTreeOf (state);
    // Two invalid trees count as equivalent, so without this check the comparison at the end could
    // pass on nothing.
    ASSERT_TRUE (tree.isValid());

    auto second = host.load (bundle, error, sampleRate, blockSize);
    ASSERT_NE (second, nullptr) << error;
    PluginHost::setState (*second, state);
    EXPECT_TRUE (pluginTreeOf (PluginHost::getState (*second)).isEquivalentTo (tree));
}

TEST (ExportEndToEnd, TheDefaultFaceOfAFreshInstallIsExportedWithItsImages)
{
    // The editor has to be drawn to be checked, so this skips before the slow export begins.
    if (! hasDisplay())
        GTEST_SKIP() << "no X display (run the suite under xvfb-run)";

    // A fresh install: the shipped images where the installer puts them, and the face every
    // new start shows (the default template), over the start-up project.
    installShippedAssets();
    auto project = createGreenDefaultAppState();
    auto gui = project.getChildWithName (IDs::GUI);
    // The old face must go first: a lookup by name returns the first match, which would hide the
    // appended template.
    project.removeChild (gui, nullptr);
    project.appendChild (DefaultGuiTemplate::create(), nullptr);

    TempFolder folder;
    const auto exportFolder = folder / "Exports";
    ExportManager manager;
    auto& options = manager.getOptions();
    options.projectState = project;
    options.exportFolder = exportFolder;
    options.pluginName = "Faced";
    options.companyName = "Beta";
    options.uniqueCode = "Fcd1";
    options.quickExport = false;
    options.exportMac = false;
    options.pluginType = 0;

    ExportBuildSequence sequence (manager);
    sequence.startThread();
    ASSERT_TRUE (sequence.waitForThreadToExit (120000 * Velmora::Testing::exportTimeScale()));
    const auto report = manager.getMemoryLog().getBuffer();
    ASSERT_TRUE (sequence.succeeded()) << sequence.getStatusText() << "\n" << report;
    // Checked apart from success, so a run that completes but logs something as left out still
    // fails.
    EXPECT_FALSE (report.contains ("Left out")) << report;

    const auto exported = getArtefactsFolder().getChildFile ("exported");
    const auto bundle = exported.getChildFile ("Faced.vst3");
    // Unzipping replaces files but does not remove others, so a bundle from an earlier run could
    // leave stale files in this one.
    Velmora::Platform::deleteRecursively (bundle);
    ASSERT_TRUE (juce::ZipFile (exportFolder.getChildFile ("Faced_VST3.zip")).uncompressTo (exported).wasOk());
    const auto module = bundle.getChildFile ("Contents/x86_64-linux/Faced.so");
    Velmora::Platform::deleteRecursively (module.getSiblingFile ("Faced_Data"));
    ASSERT_TRUE (exportFolder.getChildFile ("Faced_Data").copyDirectoryTo (module.getSiblingFile ("Faced_Data")));

    PluginHost host;
    juce::String error;
    auto plugin = host.load (bundle, error, 48000.0, 512);
    ASSERT_NE (plugin, nullptr) << error;

    // Declared after the plug-in, so the editor is gone before the processor it belongs to.
    EditorWindow window (*plugin);
    ASSERT_NE (window.getEditor(), nullptr);
    const auto image = window.snapshot();
    ASSERT_TRUE (image.isValid());
    // Saved before the pixel checks, so the picture is there to look at when one fails.
    saveImage (image, "exported-default-face.png");

    // The four knobs show the shipped knob (its dark plate), not the grey disc a knob without
    // an image draws; the fader shows its cap with the orange line, not the grey body.
    const auto scale = (float) image.getWidth() / 800.0f;
    const auto at = [&] (float x, float y) { return image.getPixelAt (juce::roundToInt (x * scale), juce::roundToInt (y * scale)); };
    const juce::Colour fallbackGrey (0xff555555);

    for (int n = 0; n < 4; ++n)
    {
        SCOPED_TRACE ("knob " + juce::String (n + 1));
        const auto centre = at (100.0f + 150.0f * (float) n + 27.0f, 120.0f + 27.0f);
        EXPECT_NE (centre, fallbackGrey);
        // The fallback grey has a brightness of 85/255, about 0.33, so this limit also rejects
        // shades close to it that the exact comparison lets through.
        EXPECT_LT (centre.getBrightness(), 0.3f) << centre.toDisplayString (true);
    }

    int orange = 0;

    for (int y = 100; y < 256; ++y)
        for (int x = 700; x < 728; ++x)
            if (const auto c = at ((float) x, (float) y); c.getRed() > 200 && c.getGreen() > 100 && c.getGreen() < 190 && c.getBlue() < 80)
                ++orange;

    // Asks for more than a few stray pixels without depending on the exact size of the line.
    EXPECT_GT (orange, 10) << "the fader's cap is not shown";
}
}
