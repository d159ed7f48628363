// SPDX-License-Identifier: GPL-3.0-or-later
// The engines skip their effect work on silence only once nothing is left to come out: a
// delay's echo after a silent gap and a reverb's tail still sound, and the work stops after.
#include "DSP/SilenceGate.h"
#include "EffectsProcessor.h"
#include "Parameters/Identifiers.h"
#include "Parameters/ProjectTree.h"
#include "Sampler/EngineRig.h"

#include <gtest/gtest.h>

namespace SilenceGateTests
{
using namespace Velmora::Testing;

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;

    juce::AudioBuffer<float> filled (float value, int channels = 2)
    {
        juce::AudioBuffer<float> buffer (channels, blockSize);

        for (int c = 0; c < channels; ++c)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (c), value, blockSize);

        return buffer;
    }

    /** Peak level of the window [from, from + length) of channel 0, in seconds. */
    float peakBetween (const juce::AudioBuffer<float>& out, double fromSeconds, double lengthSeconds)
    {
        const auto start = (int) (fromSeconds * sampleRate);
        const auto length = juce::jmin ((int) (lengthSeconds * sampleRate), out.getNumSamples() - start);
        return out.getMagnitude (0, start, length);
    }
}

TEST (SilenceGate, SleepsOnlyAfterItsSectionHasBeenSilentForItsLongestGapAndAMargin)
{
    struct Case { const char* label; double gapSeconds; };
    const Case cases[] = { { "no delay", 0.0 }, { "a delay of 1.2 s", 1.2 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        SilenceGate gate;
        gate.prepare (sampleRate);

        // A prepared section holds nothing: silence is skipped from the start.
        const auto silence = filled (0.0f);
        EXPECT_FALSE (gate.shouldProcess (silence, 2, c.gapSeconds));
        EXPECT_TRUE (gate.isAsleep());

        // Sound wakes it; so does sound on the second channel only, or below any level a
        // meter shows but above the threshold.
        auto sound = filled (0.0f);
        sound.setSample (1, 100, 2.0e-6f);
        ASSERT_TRUE (gate.shouldProcess (sound, 2, c.gapSeconds));
        EXPECT_FALSE (gate.isAsleep());
        gate.processed (sound, 2);

        // Silence in and out: it keeps running for the gap and the margin, then sleeps.
        const auto hold = (int) ((c.gapSeconds + SilenceGate::marginSeconds) * sampleRate);
        int processedBlocks = 0;

        while (gate.shouldProcess (silence, 2, c.gapSeconds) && processedBlocks < 1000)
        {
            gate.processed (silence, 2);
            ++processedBlocks;
        }

        EXPECT_EQ (processedBlocks, (hold + blockSize - 1) / blockSize);

        // Output that still sounds (a tail) keeps it awake, however long the input is silent.
        gate.reset();
        ASSERT_TRUE (gate.shouldProcess (sound, 2, c.gapSeconds));
        gate.processed (sound, 2);

        for (int i = 0; i < 400; ++i)
        {
            ASSERT_TRUE (gate.shouldProcess (silence, 2, c.gapSeconds));
            gate.processed (filled (1.0e-3f), 2);
        }

        // Below the threshold counts as silence; a reset section holds nothing.
        EXPECT_TRUE (SilenceGate::isSilent (filled (9.0e-7f), 2));
        EXPECT_FALSE (SilenceGate::isSilent (filled (-2.0e-6f), 2));
        gate.reset();
        EXPECT_FALSE (gate.shouldProcess (filled (9.0e-7f), 2, c.gapSeconds));
    }
}

TEST (SilenceGate, TheEffectsEngineLetsEchoesAfterASilentGapOutAndThenRests)
{
    auto instrument = createInstrumentState();
    instrument.removeAllChildren (nullptr);
    auto preset = createPresetState ("P0");
    preset.setProperty (IDs::limiterOnOff, false, nullptr);
    preset.setProperty (IDs::delayMix, 50.0, nullptr);
    preset.setProperty (IDs::delayTimeMSec, 1500.0, nullptr);
    preset.setProperty (IDs::delayFeedbackPct, 20.0, nullptr);
    preset.appendChild (createLayerState (0, "Default Layer"), nullptr);
    instrument.appendChild (preset, nullptr);

    EffectsProcessor fx (instrument);
    fx.prepareEffects (sampleRate, blockSize, 2, 2);

    // A short burst, then digital silence.
    const auto seconds = 20.0;
    juce::AudioBuffer<float> out (2, (int) (seconds * sampleRate));
    out.clear();
    juce::Random random (5);
    int firstRestingBlock = -1;

    for (int start = 0; start + blockSize <= out.getNumSamples(); start += blockSize)
    {
        auto block = filled (0.0f);

        if (start == 0)
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 256; ++i)
                    block.setSample (c, i, random.nextFloat() - 0.5f);

        juce::MidiBuffer midi;
        fx.processBlock (block, midi);

        for (int c = 0; c < 2; ++c)
            out.copyFrom (c, start, block, c, 0, blockSize);

        if (fx.isEffectSectionAsleep() && firstRestingBlock < 0)
            firstRestingBlock = start;

        if (! fx.isEffectSectionAsleep())
            firstRestingBlock = -1;
    }

    // Between the echoes the output is silent for more than a second, yet every echo comes
    // out at its time (1.5 s apart, 20 % feedback), until the last above the threshold.
    for (const auto echo : { 1.5, 3.0, 4.5, 6.0 })
    {
        SCOPED_TRACE (echo);
        EXPECT_LT (peakBetween (out, echo - 1.3, 1.0), SilenceGate::silenceThreshold) << "silent before the echo";
        EXPECT_GT (peakBetween (out, echo - 0.1, 0.3), 1.0e-3f) << "the echo sounds";
    }

    int lastSound = 0;

    for (int i = 0; i < out.getNumSamples(); ++i)
        if (std::abs (out.getSample (0, i)) > SilenceGate::silenceThreshold || std::abs (out.getSample (1, i)) > SilenceGate::silenceThreshold)
            lastSound = i;

    // Once the echoes have faded the work stops, the longest gap and the margin later.
    ASSERT_GE (firstRestingBlock, 0) << "the effect work stops";
    const auto hold = (1.5 * 1.03 + SilenceGate::marginSeconds) * sampleRate;
    EXPECT_GT (firstRestingBlock, lastSound + hold - 2 * blockSize);
    EXPECT_LT (firstRestingBlock, lastSound + hold + 2 * blockSize);
}

TEST (SilenceGate, TheSamplerLetsTheReverbTailRingAfterTheVoicesEndAndThenRests)
{
    EngineRig rig;
    rig.useNeutralPreset();
    rig.getPreset().setProperty (IDs::reverbMix, 60.0, nullptr);
    rig.addSample ("sine.wav", makeSine (440.0, sampleRate, 48000), sampleRate, 60);
    auto& engine = rig.start();

    rig.render (blockSize, {});
    EXPECT_TRUE (engine.isEffectSectionAsleep()) << "a prepared engine holds nothing";

    // A short note: its voice ends 10 ms after the release, the reverb rings on.
    const auto out = rig.render ((int) (8.0 * sampleRate), { { 0, 60, 1.0f }, { 4800, 60, 0.0f } });
    EXPECT_GT (peakBetween (out, 0.3, 0.2), 1.0e-3f) << "the tail rings after the voice has ended";
    EXPECT_LT (peakBetween (out, 7.5, 0.5), SilenceGate::silenceThreshold);
    EXPECT_TRUE (engine.isEffectSectionAsleep()) << "the tail has faded: the effect work stops";

    // The next note wakes the effects at once.
    const auto again = rig.render (blockSize * 4, { { 0, 60, 1.0f } });
    EXPECT_FALSE (engine.isEffectSectionAsleep());
    EXPECT_GT (again.getMagnitude (0, 0, again.getNumSamples()), 0.05f);
}
}
