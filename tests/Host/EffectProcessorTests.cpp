// SPDX-License-Identifier: GPL-3.0-or-later
// The effect template's processor in this process, without the framework's VST3 wrapper around
// it: its own real-time path while the host automates parameters.
#include "PluginTestSupport.h"
#include "Sampler/SamplerTestSupport.h"
#include "Shared/PluginProcessor.h"
#include "DSP/VisualEQBandRecords.h"
#include "Parameters/GUITree.h"
#include "Support/AllocationCounter.h"

#include "Utils/Platform.h"

#include <gtest/gtest.h>

#include <optional>
#include <thread>

namespace EffectProcessorTests
{
using namespace Velmora::Testing;

// The processor is called directly here, so there is no wrapper allocation to allow for and the
// counts must be exactly zero.
TEST (EffectProcessor, ProcessBlockAllocatesNothingWhileParametersMove)
{
    const auto container = Velmora::Platform::getFolder (Velmora::Platform::Folder::userApplicationData)
                               .getChildFile ("Thornquill/Velmora/PluginData.rom");
    auto project = makeTestProject();
    auto preset = project.getChildWithName (IDs::INSTRUMENT).getChildWithName (IDs::PRESET);

    for (const auto& [id, value] : { std::pair<juce::Identifier, juce::var> { IDs::reverbMix, 40.0 }, { IDs::delayMix, 30.0 },
                                     { IDs::chorusMix, 50.0 }, { IDs::driveOnOff, true }, { IDs::compressorMix, 100.0 },
                                     { IDs::flangerMix, 50.0 }, { IDs::visualEQEnabled, true } })
        preset.setProperty (id, value, nullptr);

    // The project has to be complete and on disk before the next line, because the processor reads
    // the container while it is constructed.
    ASSERT_TRUE (writeContainer (container, project));
    VelmorAudioProcessor processor (PluginVariant::effect);
    ASSERT_NE (processor.getEffectsProcessor(), nullptr);
    processor.prepareToPlay (48000.0, 256);
    // The design is in memory by now, and a container left in this shared folder would be picked
    // up by later tests.
    container.deleteFile();

    std::vector<juce::RangedAudioParameter*> moving;
    // These are parameter IDs, not the display names that the hosted tests look up.
    for (const auto* id : { "reverbMix", "delayMix", "filterCutoff", "gain", "Layer 0 Gain" })
        moving.push_back (processor.parameters.getParameter (id));

    const auto input = makeSine (1000.0, 48000.0, 256, 2, 0.5f);
    juce::AudioBuffer<float> block (2, 256);
    juce::MidiBuffer midi;
    std::size_t allocations = 0, frees = 0;

    std::thread audio ([&] {
        for (int i = 0; i < 500; ++i)
        {
            block.makeCopyOf (input, true);
            // The counter starts before the parameters move, so the listeners that
            // setValueNotifyingHost calls on this thread must not allocate either.
            const ScopedAllocationCounter counter;

            // Host automation delivered on the audio thread, as the VST3 wrapper does.
            for (size_t p = 0; p < moving.size(); ++p)
                moving[p]->setValueNotifyingHost ((float) ((i * 3 + (int) p * 17) % 100) / 100.0f);

            processor.processBlock (block, midi);
            allocations += counter.getCount();
            frees += counter.getFreeCount();
        }
    });
    audio.join();

    EXPECT_EQ (allocations, 0u);
    EXPECT_EQ (frees, 0u);
    EXPECT_GT (block.getRMSLevel (0, 0, 256), 0.0f);
}

// Makes the identity read throw while the processor is constructed and expects the constructor to
// log the failure, leave the effects engine unset and still give a processor that passes audio.
TEST (EffectProcessor, AFailureWhileLoadingIsLoggedAndTheInputPassesThrough)
{
    const auto container = Velmora::Platform::getFolder (Velmora::Platform::Folder::userApplicationData)
                               .getChildFile ("Thornquill/Velmora/PluginData.rom");
    // A valid container is in place, so the missing engine below comes from the failed read and
    // not from a missing file.
    ASSERT_TRUE (writeContainer (container, makeTestProject()));
    const auto offset = stepLogSize();

    std::unique_ptr<VelmorAudioProcessor> processor;
    identityReadFails = true;
    // EXPECT lets the test go on after a failure, so the shared flag is still reset and the
    // container still removed for the tests that follow.
    EXPECT_NO_THROW (processor = std::make_unique<VelmorAudioProcessor> (PluginVariant::effect));
    identityReadFails = false;
    container.deleteFile();
    ASSERT_NE (processor, nullptr);

    const auto lines = stepLogSince (offset);
    EXPECT_TRUE (lines.contains ("EXCEPTION: identity record unreadable")) << lines.joinIntoString ("\n");
    EXPECT_EQ (processor->getEffectsProcessor(), nullptr);

    processor->prepareToPlay (48000.0, 256);
    const auto input = makeSine (1000.0, 48000.0, 256, 2, 0.5f);
    auto block = input;
    juce::MidiBuffer midi;
    processor->processBlock (block, midi);

    // ASSERT stops at the first sample that differs instead of reporting up to 512 of them.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ (block.getSample (ch, i), input.getSample (ch, i));
}

TEST (EffectProcessor, RunsAtTheHostTempoOrAt120Bpm)
{
    // A tempo-synchronised delay: its echo lands where the tempo puts it.
    const auto container = Velmora::Platform::getFolder (Velmora::Platform::Folder::userApplicationData)
                               .getChildFile ("Thornquill/Velmora/PluginData.rom");
    auto project = makeTestProject();
    auto preset = project.getChildWithName (IDs::INSTRUMENT).getChildWithName (IDs::PRESET);
    preset.setProperty (IDs::delayMix, 50.0, nullptr);
    preset.setProperty (IDs::delaySync, true, nullptr);
    preset.setProperty (IDs::limiterOnOff, false, nullptr);
    ASSERT_TRUE (writeContainer (container, project));

    // Can leave out the tempo in two ways: by giving no position at all, or by giving a position
    // with no tempo in it.
    struct HostPlayHead final : juce::AudioPlayHead
    {
        std::optional<double> bpm;
        bool hasPosition = true;

        juce::Optional<PositionInfo> getPosition() const override
        {
            if (! hasPosition)
                return {};

            PositionInfo info;

            if (bpm.has_value())
                info.setBpm (*bpm);

            return info;
        }
    };

    // Sends a single-sample impulse through the processor, so the rest of the output shows when
    // the echoes arrive. One beat lasts 24000 samples at 120 bpm and 32000 at 90 bpm, and the
    // 97280 samples rendered leave room for either.
    const auto render = [] (VelmorAudioProcessor& processor)
    {
        processor.prepareToPlay (48000.0, 512);
        juce::AudioBuffer<float> output (2, 512 * 190); // about two seconds, in whole blocks
        output.clear();
        output.setSample (0, 0, 1.0f);
        output.setSample (1, 0, 1.0f);
        juce::MidiBuffer midi;

        for (int start = 0; start < output.getNumSamples(); start += 512)
        {
            juce::AudioBuffer<float> part (output.getArrayOfWritePointers(), 2, start, 512);
            processor.processBlock (part, midi);
        }

        return output;
    };

    // `sameAs120` states whether the output must match the 120 bpm reference. A missing tempo and
    // a tempo of 0 both have to, while 90 must not, which shows that the comparison can tell
    // tempos apart.
    struct Case { const char* label; bool hasPlayHead, hasPosition; std::optional<double> bpm; bool sameAs120; };
    const Case cases[] = {
        { "no play head", false, false, {}, true },
        { "no position", true, false, {}, true },
        { "position without tempo", true, true, {}, true },
        { "tempo 0", true, true, 0.0, true },
        { "tempo 120", true, true, 120.0, true },
        { "tempo 90", true, true, 90.0, false },
    };

    HostPlayHead reference;
    reference.bpm = 120.0;
    VelmorAudioProcessor atReference (PluginVariant::effect);
    atReference.setPlayHead (&reference);
    const auto expected = render (atReference);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // setPlayHead keeps only a pointer, so the play head is declared before the processor and
        // outlives it.
        HostPlayHead playHead;
        playHead.bpm = c.bpm;
        playHead.hasPosition = c.hasPosition;

        // A new processor for each case starts with an empty delay line, so no echo carries over
        // from the case before.
        VelmorAudioProcessor processor (PluginVariant::effect);
        processor.setPlayHead (c.hasPlayHead ? &playHead : nullptr);
        const auto output = render (processor);

        float difference = 0.0f;

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < output.getNumSamples(); ++i)
                difference = juce::jmax (difference, std::abs (output.getSample (ch, i) - expected.getSample (ch, i)));

        EXPECT_EQ (difference < 1.0e-6f, c.sameAs120) << "largest difference " << difference;
    }

    // Each processor above loads the container in its constructor, so the file can go only after
    // the last one is made.
    container.deleteFile();
}

// Stores two bands in a visual EQ element of the GUI tree and expects the effect's own EQ to start
// with them, which ties what the designer draws to what is heard.
TEST (EffectProcessor, TakesTheVisualEQBandsFromTheDesign)
{
    const auto container = Velmora::Platform::getFolder (Velmora::Platform::Folder::userApplicationData)
                               .getChildFile ("Thornquill/Velmora/PluginData.rom");
    auto project = makeTestProject();
    auto gui = project.getChildWithName (IDs::GUI);
    auto element = createVisualEQState (0, gui.getNumChildren() + 1, 10, 10, 1000, 492);
    gui.appendChild (element, nullptr);

    Velmora::DSP::ParametricEQ designed;
    Velmora::DSP::EQBandParameters cut;
    cut.frequency = 2500.0;
    cut.gain = -9.5;
    cut.q = 3.0;
    designed.addBand (cut);
    designed.addBand ({ true, Velmora::DSP::EQBandType::LowShelf, 120.0, 4.0, 0.7 });
    // The element already belongs to the GUI tree, and ValueTree copies share their data, so
    // storing into `element` changes `project` too. It has to happen before the container is
    // written.
    Velmora::DSP::VisualEQBandRecords::store (element, designed);

    ASSERT_TRUE (writeContainer (container, project));
    VelmorAudioProcessor processor (PluginVariant::effect);
    container.deleteFile();
    ASSERT_NE (processor.getEffectsProcessor(), nullptr);

    const auto loaded = processor.getEffectsProcessor()->getVisualEQProcessor().getParametricEQ().getSnapshot();
    // The count is asserted first because the checks below read both bands by index, in the order
    // in which they were added.
    ASSERT_EQ (loaded.numBands, 2);
    // Compares the whole band, so the fields that `cut` leaves at their defaults have to survive
    // the trip through the container as well.
    EXPECT_EQ (loaded.bands[0], cut);
    EXPECT_EQ (loaded.bands[1].type, Velmora::DSP::EQBandType::LowShelf);
    EXPECT_DOUBLE_EQ (loaded.bands[1].frequency, 120.0);
}
}
