// SPDX-License-Identifier: GPL-3.0-or-later
// Host automation reaches the sound on the audio path: an exported plug-in, loaded by a host that
// renders as fast as it can with no message loop running (an offline bounce), plays a parameter
// value set before the first block from that block on, and a change made between two blocks from
// the next one.
#include "PluginTestSupport.h"
#include "PluginInfo/PluginInfo.h"
#include "Parameters/LayerLinks.h"
#include "Parameters/ParameterTables.h"
#include "Sampler/SamplerTestSupport.h"
#include "Support/PluginHost.h"
#include "Support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace HostAutomationTests
{
using namespace Velmora::Testing;

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;
    constexpr int numBlocks = 60;       // 0.64 s: the note of the instrument lasts a second
    constexpr int changeBlock = 30;     // the mid-render change comes before this block
    constexpr int settledBlocks = 12;   // after 0.128 s the master gain's 0.09 s ramp is done

    /** A bundle of the built template with its own identity and a container in its resources. */
    juce::File exportPlugin (const juce::File& folder, bool effect)
    {
        const juce::String name = effect ? "Level Effect" : "Level Instrument";
        const auto project = makeSineProject (folder.getChildFile ("sine.wav"));

        VelmoraPluginInfo::Data identity;
        identity.init (name, "Tester", effect ? "Lvfx" : "Lvin");
        const auto bundle = copyBundle (effect ? builtEffectModule() : builtInstrumentModule(), folder, name,
                                        identity.getBinaryData());
        const auto container = bundle.getChildFile ("Contents/Resources/PluginData.rom");

        Dadaduzo::Writer writer;
        juce::String error;

        if (! writer.open (container, 0x5eed4321u, false) || ! writer.addInstrument (project)
            || (! effect && ! writer.addInstrumentSamples (project, error, {})))
            return {};

        return bundle;
    }

    juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin, const juce::String& name)
    {
        for (auto* parameter : plugin.getParameters())
            if (parameter->getName (100) == name)
                return parameter;

        return nullptr;
    }

    /** Renders blocks one by one, as fast as it can, never touching the message loop; the
        effect gets a steady 1 kHz sine as its input, the instrument a note at the start. */
    class Render
    {
    public:
        Render (juce::AudioPluginInstance& p, bool effectInput) : plugin (p), effect (effectInput) {}

        /** RMS of channel 0 of the next block. */
        float nextBlock()
        {
            const auto channels = juce::jmax (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels());
            juce::AudioBuffer<float> block (channels, blockSize);
            block.clear();
            juce::MidiBuffer midi;

            if (effect)
            {
                for (int ch = 0; ch < plugin.getTotalNumInputChannels(); ++ch)
                    for (int i = 0; i < blockSize; ++i)
                        block.setSample (ch, i, 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * 1000.0
                                                                          * (double) (position + i) / sampleRate));
            }
            else if (position == 0)
            {
                midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 127), 0);
            }

            plugin.processBlock (block, midi);
            position += blockSize;
            return block.getRMSLevel (0, 0, blockSize);
        }

    private:
        juce::AudioPluginInstance& plugin;
        bool effect;
        juce::int64 position = 0;
    };

    double toDb (double ratio) { return 20.0 * std::log10 (ratio); }
}

TEST (HostAutomation, ParametersSetWithoutAMessageLoopReachTheSoundFromTheNextBlock)
{
    struct Case
    {
        const char* label;
        bool effect;
        const char* parameter;
        float value;        // in the parameter's units, set before the first block
        juce::NormalisableRange<float> range;
        bool ramps;         // the instrument's gains move over 0.09 s
    };

    const Case cases[] = {
        { "instrument master gain", false, "Gain", -33.6f, lParamRanges[(size_t) lGain], true },
        { "instrument layer gain", false, "Layer 0 Gain", -20.0f, lLayerParamRanges[(size_t) lLayerGain], true },
        { "effect master gain", true, "Gain", -33.6f, lParamRanges[(size_t) lGain], false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        TempFolder folder;
        const auto bundle = exportPlugin (folder.getFile(), c.effect);
        ASSERT_TRUE (bundle.isDirectory());

        PluginHost host;
        juce::String error;
        auto reference = host.load (bundle, error, sampleRate, blockSize);
        ASSERT_NE (reference, nullptr) << error;
        auto automated = host.load (bundle, error, sampleRate, blockSize);
        ASSERT_NE (automated, nullptr) << error;

        auto* parameter = findParameter (*automated, c.parameter);
        ASSERT_NE (parameter, nullptr);
        const auto atZero = c.range.convertTo0to1 (0.0f);
        const auto lowered = c.range.convertTo0to1 (c.value);
        const auto expectedDb = (double) c.range.convertFrom0to1 (lowered);

        // Before the first block; the bounce follows at once.
        parameter->setValue (lowered);

        Render referenceRender (*reference, c.effect), automatedRender (*automated, c.effect);
        std::vector<float> referenceLevels, levels;

        for (int block = 0; block < numBlocks; ++block)
        {
            if (block == changeBlock)
                parameter->setValue (atZero);

            referenceLevels.push_back (referenceRender.nextBlock());
            levels.push_back (automatedRender.nextBlock());
        }

        const auto levelDb = [&] (int block) { return toDb (levels[(size_t) block] / referenceLevels[(size_t) block]); };

        ASSERT_GT (referenceLevels[0], 0.1f);
        EXPECT_NEAR (levelDb (0), expectedDb, 0.1) << "the first block is at the level set before it";
        EXPECT_NEAR (levelDb (changeBlock - 1), expectedDb, 0.1);

        // Back to 0 dB between two blocks: the next block already moves (a ramping gain part of
        // the way), and the level arrives.
        if (c.ramps)
            EXPECT_GT (levelDb (changeBlock), expectedDb + 2.0) << "the change is heard in the next block";
        else
            EXPECT_NEAR (levelDb (changeBlock), 0.0, 0.1) << "the change is heard in the next block";

        EXPECT_NEAR (levelDb (changeBlock + settledBlocks), 0.0, 0.1);
    }
}
}
