// SPDX-License-Identifier: GPL-3.0-or-later
// An exported instrument plays: the built template, loaded by a host, renders what the engine
// renders offline from the same data container.
#include "PluginTestSupport.h"
#include "Parameters/DadaduzoReader.h"
#include "PluginInfo/PluginInfo.h"
#include "Sampler/SamplerProcessor.h"
#include "Sampler/SamplerTestSupport.h"
#include "Support/PluginHost.h"
#include "Support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace PluginRenderTests
{
using namespace Velmora::Testing;

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;
    // 40 blocks of 512 give 20480 frames, enough for the 18432 that the measurement reads; fewer
    // than 36 blocks would be too short.
    constexpr int numBlocks = 40; // the pitch measurement reads 2048 + 16384 samples

    // Plays the container through a SamplerProcessor directly, with no plug-in or host around it.
    // Rate, block size and MIDI match the hosted render, so the two can be compared sample by
    // sample. The reader is declared before the engine that is given its address, and so is
    // destroyed after it.
    juce::AudioBuffer<float> renderOffline (const juce::File& container, const juce::MidiBuffer& firstBlockMidi)
    {
        Dadaduzo::Reader reader (container);
        const auto project = reader.getInstrument();
        SamplerProcessor engine (project.getChildWithName (IDs::INSTRUMENT), &reader);
        engine.prepareSampler (sampleRate, blockSize, 0, 2);

        juce::AudioBuffer<float> output (2, numBlocks * blockSize);
        juce::AudioBuffer<float> block (2, blockSize);

        for (int i = 0; i < numBlocks; ++i)
        {
            // The block is reused, so without this the engine would be handed its previous output.
            block.clear();
            juce::MidiBuffer midi;

            if (i == 0)
                midi = firstBlockMidi;

            engine.processBlock (block, midi);

            for (int ch = 0; ch < 2; ++ch)
                output.copyFrom (ch, i * blockSize, block, ch, 0, blockSize);
        }

        return output;
    }
}

TEST (PluginRender, ANoteSoundsAsTheEngineRendersItOffline)
{
    TempFolder folder;
    const auto sampleFile = folder / "sine.wav";
    const auto project = makeSineProject (sampleFile);

    VelmoraPluginInfo::Data identity;
    identity.init ("Sine Player", "Tester", "Sine");
    const auto bundle = copyBundle (builtInstrumentModule(), folder.getFile(), "Sine Player", identity.getBinaryData());
    const auto container = bundle.getChildFile ("Contents/Resources/PluginData.rom");

    {
        // The inner scope destroys the writer before the plug-in and the offline reader open the
        // same container.
        Dadaduzo::Writer writer;
        juce::String error;
        ASSERT_TRUE (writer.open (container, 0x5eed1234u, false));
        ASSERT_TRUE (writer.addInstrument (project));
        ASSERT_TRUE (writer.addInstrumentSamples (project, error, {})) << error;
    }

    // The plug-in must play from the container, not from the designer's file.
    ASSERT_TRUE (sampleFile.deleteFile());

    // The note is never released. An octave up reads the 48000-frame sample at double speed, so
    // 20480 output frames use 40960 of it and the sine lasts the whole render.
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 72, (juce::uint8) 127), 0);

    PluginHost host;
    juce::String error;
    auto plugin = host.load (bundle, error, sampleRate, blockSize);
    ASSERT_NE (plugin, nullptr) << error;

    const auto hosted = PluginHost::render (*plugin, numBlocks, midi, blockSize);
    const auto offline = renderOffline (container, midi);

    ASSERT_EQ (hosted.getNumChannels(), 2);
    const auto level = hosted.getRMSLevel (0, 0, hosted.getNumSamples());
    // Two silent renders would also match each other, so the level is checked before the
    // comparison.
    EXPECT_GT (level, 0.05f);

    // Root 60 played at 72: one octave up.
    EXPECT_NEAR (measurePeakFrequency (hosted.getReadPointer (0), 2048, sampleRate), 2000.0, 10.0);

    // Frames are compared at equal positions, so a delay on either side would count as a
    // difference, not just a change in level.
    float largestDifference = 0.0f;

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < hosted.getNumSamples(); ++i)
            largestDifference = std::max (largestDifference, std::abs (hosted.getSample (ch, i) - offline.getSample (ch, i)));

    EXPECT_LT (largestDifference, 1.0e-5f);
}
}
