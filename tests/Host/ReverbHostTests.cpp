// SPDX-License-Identifier: GPL-3.0-or-later
// The convolution reverb and the effects' tail as a host meets them: both built templates,
// loaded by the framework's VST3 hosting and rendered offline on the test thread with no
// message loop running, as a host bounces a session.
#include "PluginTestSupport.h"
#include "PluginInfo/PluginInfo.h"
#include "Sampler/SamplerTestSupport.h"
#include "Support/PluginHost.h"
#include "Support/TestEnvironment.h"

#include "EffectsProcessor.h"

#include <gtest/gtest.h>

namespace ReverbHostTests
{
using namespace Velmora::Testing;

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;

    std::vector<std::uint8_t> identityRecord (const juce::String& name)
    {
        VelmoraPluginInfo::Data data;
        data.init (name, "Tester", "Rvb1");
        return data.getBinaryData();
    }

    /** What the export makes of a template for this project, loaded and prepared for an
        offline render. */
    std::unique_ptr<juce::AudioPluginInstance> loadOffline (PluginHost& host, const juce::File& builtModule,
                                                            const juce::File& folder, const juce::String& name,
                                                            const juce::ValueTree& project)
    {
        const auto bundle = copyBundle (builtModule, folder, name, identityRecord (name));
        EXPECT_TRUE (writeContainer (bundle.getChildFile ("Contents/Resources/PluginData.rom"), project));

        juce::String error;
        auto plugin = host.load (bundle, error, sampleRate, blockSize);
        EXPECT_NE (plugin, nullptr) << error;

        if (plugin != nullptr)
        {
            plugin->setNonRealtime (true);
            plugin->prepareToPlay (sampleRate, blockSize);
        }

        return plugin;
    }

    juce::ValueTree projectWith (std::initializer_list<std::pair<juce::Identifier, juce::var>> settings)
    {
        auto project = makeTestProject();
        auto preset = project.getChildWithName (IDs::INSTRUMENT).getChildWithName (IDs::PRESET);

        for (const auto& [id, value] : settings)
            preset.setProperty (id, value, nullptr);

        return project;
    }

    /** Runs `input` through the plug-in block by block; `beforeBlock (index)` runs first. */
    juce::AudioBuffer<float> processThrough (juce::AudioPluginInstance& plugin, const juce::AudioBuffer<float>& input,
                                             const std::function<void (int)>& beforeBlock = {})
    {
        juce::AudioBuffer<float> output (2, input.getNumSamples());
        juce::AudioBuffer<float> block (2, blockSize);

        for (int start = 0, index = 0; start < input.getNumSamples(); start += blockSize, ++index)
        {
            if (beforeBlock)
                beforeBlock (index);

            for (int ch = 0; ch < 2; ++ch)
                block.copyFrom (ch, 0, input, juce::jmin (ch, input.getNumChannels() - 1), start, blockSize);

            juce::MidiBuffer midi;
            plugin.processBlock (block, midi);

            for (int ch = 0; ch < 2; ++ch)
                output.copyFrom (ch, start, block, ch, 0, blockSize);
        }

        return output;
    }
}

// A 4 s bounce of a 220 Hz sine through the fully wet reverb used to come out dry: the response
// was still being built on a background thread when the render had finished.
TEST (ReverbHost, AnOfflineBounceIsWetFromItsFirstBlockAndMatchesTheEngine)
{
    TempFolder folder;
    PluginHost host;
    const auto project = projectWith ({ { IDs::convReverbMix, 100.0 }, { IDs::convReverbIR, (int) church } });
    auto plugin = loadOffline (host, builtEffectModule(), folder.getFile(), "Wet Bounce", project);
    ASSERT_NE (plugin, nullptr);

    const auto input = makeSine (220.0, sampleRate, 8 * blockSize, 2, 0.5f);
    const auto bounced = processThrough (*plugin, input);

    // The effects engine alone, prepared the same way.
    EffectsProcessor engine (project.getChildWithName (IDs::INSTRUMENT).createCopy());
    engine.prepareEffects (sampleRate, blockSize, 2, 2);
    engine.setNonRealtime (true);
    juce::AudioBuffer<float> expected (input);

    for (int start = 0; start < expected.getNumSamples(); start += blockSize)
    {
        juce::AudioBuffer<float> part (expected.getArrayOfWritePointers(), 2, start, blockSize);
        juce::MidiBuffer midi;
        engine.processBlock (part, midi);
    }

    EXPECT_GT (maxDifference (bounced, input, 0, blockSize), 0.05f) << "the first block came out dry";
    EXPECT_LT (maxDifference (bounced, expected, 0, bounced.getNumSamples()), 1.0e-5f);
}

// An instrument bounced with the reverb at mix 1 used to come out exactly as at mix 0.
TEST (ReverbHost, AnInstrumentBouncedWithTheReverbSoundsUnlikeOneWithout)
{
    TempFolder folder;
    PluginHost host;
    juce::MidiBuffer note;
    note.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);

    std::vector<juce::AudioBuffer<float>> bounces;

    for (const auto mix : { 0.0, 100.0 })
    {
        auto project = makeSineProject (folder / ("sine" + juce::String ((int) mix) + ".wav"), sampleRate);
        project.getChildWithName (IDs::INSTRUMENT).getChildWithName (IDs::PRESET).setProperty (IDs::convReverbMix, mix, nullptr);

        const auto name = "Bounce " + juce::String ((int) mix);
        const auto bundle = copyBundle (builtInstrumentModule(), folder.getFile(), name, identityRecord (name));
        juce::String error;
        {
            Dadaduzo::Writer writer;
            ASSERT_TRUE (writer.open (bundle.getChildFile ("Contents/Resources/PluginData.rom"), 0x5eed1234u, false));
            ASSERT_TRUE (writer.addInstrument (project));
            ASSERT_TRUE (writer.addInstrumentSamples (project, error, {})) << error;
        }

        auto plugin = host.load (bundle, error, sampleRate, blockSize);
        ASSERT_NE (plugin, nullptr) << error;
        plugin->setNonRealtime (true);
        plugin->prepareToPlay (sampleRate, blockSize);
        bounces.push_back (PluginHost::render (*plugin, 4, note, blockSize));
    }

    EXPECT_GT (bounces[0].getRMSLevel (0, 0, blockSize), 0.05f);
    EXPECT_GT (maxDifference (bounces[0], bounces[1], 0, blockSize), 0.05f);
}

// An automated change of the response during a bounce used to be heard seconds late; now the
// block after the change plays the new response. After its 50 ms cross-fade, an impulse sounds
// exactly as through a bounce that had the new response from the start.
TEST (ReverbHost, AResponseChangedDuringAnOfflineBouncePlaysFromTheNextBlock)
{
    TempFolder folder;
    PluginHost host;
    const auto changed = loadOffline (host, builtEffectModule(), folder.getFile(), "Changed",
                                      projectWith ({ { IDs::convReverbMix, 100.0 }, { IDs::convReverbIR, (int) plate } }));
    const auto fromStart = loadOffline (host, builtEffectModule(), folder.getFile(), "From Start",
                                        projectWith ({ { IDs::convReverbMix, 100.0 }, { IDs::convReverbIR, (int) gallery } }));
    ASSERT_NE (changed, nullptr);
    ASSERT_NE (fromStart, nullptr);

    auto* ir = parameterNamed (*changed, "Convolution Reverb IR");
    ASSERT_NE (ir, nullptr);

    // Silence, then from block 3 on an impulse every 4 blocks.
    juce::AudioBuffer<float> input (2, 40 * blockSize);
    input.clear();

    for (int b = 3; b < 40; b += 4)
        for (int ch = 0; ch < 2; ++ch)
            input.setSample (ch, b * blockSize, 0.5f);

    const auto a = processThrough (*changed, input, [ir] (int block)
    {
        if (block == 2)
            ir->setValue (ir->getValueForText ("Gallery"));
    });
    const auto b = processThrough (*fromStart, input);

    // The first impulse wakes the effects in block 3 and meets the cross-fade there; once it
    // has ended, within block 7, both play the gallery alone, over all they were given.
    const auto crossfadeEnd = 3 * blockSize + (int) (0.05 * sampleRate);
    ASSERT_LT (crossfadeEnd, 8 * blockSize);
    EXPECT_GT (b.getRMSLevel (0, 8 * blockSize, 8 * blockSize), 1.0e-4f);
    EXPECT_LT (maxDifference (a, b, 8 * blockSize, a.getNumSamples()), 1.0e-5f);
}

// Hosts stop processing, or end a render, when the reported tail has passed.
TEST (ReverbHost, TheEffectReportsTheTailItsSettingsRing)
{
    struct Case
    {
        const char* label;
        std::initializer_list<std::pair<juce::Identifier, juce::var>> settings;
        double low, high;
    };

    const Case cases[] {
        { "no delay or reverb", {}, 0.0, 0.0 },
        { "church response", { { IDs::convReverbMix, 50.0 }, { IDs::convReverbIR, (int) church } }, 3.9, 4.0 },
        // 500 ms echoes at 50 %: ten repeats to -60 dB, so eleven delay times.
        { "delay at 50 %", { { IDs::delayMix, 40.0 }, { IDs::delayTimeMSec, 500.0 }, { IDs::delayFeedbackPct, 50.0 } }, 5.49, 5.51 },
        { "delay then room response",
          { { IDs::delayMix, 40.0 }, { IDs::delayTimeMSec, 500.0 }, { IDs::delayFeedbackPct, 50.0 },
            { IDs::convReverbMix, 50.0 }, { IDs::convReverbIR, (int) room } },
          5.5 + 1.55, 5.5 + 1.57 },
        { "algorithmic reverb", { { IDs::reverbMix, 30.0 }, { IDs::reverbSize, 100.0 } }, 9.0, 13.0 },
    };

    TempFolder folder;
    PluginHost host;
    int index = 0;

    for (const auto& c : cases)
    {
        auto plugin = loadOffline (host, builtEffectModule(), folder.getFile(), "Tail " + juce::String (index++),
                                   projectWith (c.settings));
        ASSERT_NE (plugin, nullptr) << c.label;

        const auto tail = plugin->getTailLengthSeconds();
        EXPECT_GE (tail, c.low) << c.label;
        EXPECT_LE (tail, c.high) << c.label;
    }
}
}
