// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/Mapping/AudioFileFixtures.h"
#include "App/ShellRig.h"

#include <gtest/gtest.h>

using namespace Velmora::Testing;

TEST (MappingPageHub, TheHubsPageImportsThroughItsChooserAndShowsIncomingMidi)
{
    TempFolder folder;
    ShellRig rig;
    auto* page = rig.hub().getMappingEditor();
    ASSERT_NE (page, nullptr);
    auto& instrument = rig.hub().getEngineHost()->getInstrumentParameters();
    auto* layer = instrument.getCurrentPreset()->getLayerParameters (0);
    ASSERT_NE (layer, nullptr);
    const auto before = layer->getNumSamples();

    page->launchSampleFileChooser();
    ASSERT_TRUE (rig.fileChooser->isPending());
    EXPECT_EQ (rig.fileChooser->title, "Choose a Sample to import...");
    EXPECT_EQ (rig.fileChooser->patterns, "*.wav;*.aiff;*.aif");

    const auto file = folder.getFile().getChildFile ("plain").getChildFile ("Piano_D3.wav");
    ASSERT_TRUE (AppTests::writeAudioFile (file, AppTests::AudioFileKind::wav24, 0.0));
    rig.fileChooser->answer (file);
    ASSERT_EQ (layer->getNumSamples(), before + 1);
    EXPECT_EQ (layer->getSampleParameters (before)->getRootNote(), 62);

    auto message = juce::MidiMessage::noteOn (1, 64, 1.0f);
    static_cast<juce::MidiInputCallback&> (rig.hub()).handleIncomingMidiMessage (nullptr, message);
    EXPECT_TRUE (pumpUntil ([&] { return page->getMidiMonitor().text == message.getDescription(); }));

    // A load makes a new page; the old one leaves every preset it listened to.
    rig.hub().reloadSampler();
    pump (20);
    auto* newPage = rig.hub().getMappingEditor();
    ASSERT_NE (newPage, nullptr);
    instrument.addPreset ("Another");
    instrument.selectPreset (instrument.getNumPresets() - 1);
    pump (20);

    for (auto* preset : instrument.getAllPresets())
        preset->addLayer();

    pump (20);
    EXPECT_EQ (newPage->getLayerTabs().getNumTabs(), 2);
}
