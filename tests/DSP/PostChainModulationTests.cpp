// SPDX-License-Identifier: GPL-3.0-or-later
#include "DSP/PostChainModulation.h"
#include "Sampler/SamplerTestSupport.h"
#include "Support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace PostChainModulationTests
{
namespace
{
    using Velmora::Testing::bitIdentical;

    // At 1000 Hz and 1 Hz one cycle is 1000 samples: sample 250 is the positive peak of the
    // sine, sample 750 the negative one.
    constexpr double rate = 1000.0;
    constexpr double twoPi = 6.283185307179586476925286766559;

    // Filled with 1 by default, so after processing each sample reads directly as the gain applied
    // there.
    juce::AudioBuffer<float> constant (int channels, int samples, float value = 1.0f)
    {
        juce::AudioBuffer<float> buffer (channels, samples);

        for (int c = 0; c < channels; ++c)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (c), value, samples);

        return buffer;
    }

    // The fixed seed gives the same noise on each run, with values from -1 up to just below 1.
    juce::AudioBuffer<float> noise (int channels, int samples, juce::int64 seed = 7)
    {
        juce::Random random (seed);
        juce::AudioBuffer<float> buffer (channels, samples);

        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < samples; ++i)
                buffer.setSample (c, i, random.nextFloat() * 2.0f - 1.0f);

        return buffer;
    }

    // Sets only the tremolo's fields. The other effects keep their defaults, and a default
    // EffectParams has to pass the signal untouched, as the pause test checks.
    EffectParams tremolo (float mix, float depth, int waveform, float rateHz = 1.0f)
    {
        EffectParams p;
        p.tremoloMix = mix;
        p.tremoloDepth = depth;
        p.tremoloWaveform = waveform;
        p.tremoloRate = rateHz;
        return p;
    }

    EffectParams autoPan (float mix, float depth, float rateHz = 1.0f)
    {
        EffectParams p;
        p.autoPanMix = mix;
        p.autoPanDepth = depth;
        p.autoPanRate = rateHz;
        return p;
    }

    // Depth and feedback are fractions here; the reference flanger in the test below takes the
    // same settings as percentages, 80 and -40.
    EffectParams flanger (float mix)
    {
        EffectParams p;
        p.flangerMix = mix;
        p.flangerRate = 0.5f;
        p.flangerDepth = 0.8f;
        p.flangerFeedback = -0.4f;
        return p;
    }
}

TEST (PostChainModulation, TremoloGainFollowsItsShapeDepthAndMix)
{
    struct Case { const char* label; float mix, depth; int waveform, sample; float gain; };
    // The gain is 1 - mix x depth x shape, with the shape between 0 and 1. The sine gives (sin +
    // 1) / 2, so half at its start and silence at its positive peak. The square is 1 and then 0,
    // and the ramp climbs from 0, so the level falls through the cycle and jumps back to full.
    const Case cases[] = {
        { "sine at its start", 1.0f, 1.0f, 0, 0, 0.5f },
        { "sine at its positive peak", 1.0f, 1.0f, 0, 250, 0.0f },
        { "sine at its negative peak", 1.0f, 1.0f, 0, 750, 1.0f },
        { "half depth at the peak", 1.0f, 0.5f, 0, 250, 0.5f },
        { "half mix at the peak", 0.5f, 1.0f, 0, 250, 0.5f },
        { "square in its upper half", 1.0f, 1.0f, 1, 0, 0.0f },
        { "square in its lower half", 1.0f, 1.0f, 1, 750, 1.0f },
        { "ramp starts at full level", 1.0f, 1.0f, 2, 0, 1.0f },
        { "ramp halfway", 1.0f, 1.0f, 2, 500, 0.5f },
        { "ramp just before it wraps", 1.0f, 1.0f, 2, 999, 0.001f },
        { "ramp after the wrap", 1.0f, 1.0f, 2, 1001, 0.999f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        PostChainModulation modulation;
        modulation.prepare (rate);
        // 1200 samples run past the end of the first cycle, which the case at sample 1001 needs.
        auto buffer = constant (2, 1200);
        modulation.process (buffer, tremolo (c.mix, c.depth, c.waveform));

        EXPECT_NEAR (buffer.getSample (0, c.sample), c.gain, 1.0e-5);
        // Exact equality: the tremolo must give both sides the same gain.
        EXPECT_EQ (buffer.getSample (0, c.sample), buffer.getSample (1, c.sample));
    }
}

TEST (PostChainModulation, AutoPanMovesLevelBetweenTheSides)
{
    struct Case { const char* label; float mix, depth; int sample; float left, right; };
    // Only one side is lowered at a time: the left by mix x depth x sin / 2 while the sine is
    // positive, the right likewise while it is negative. Half depth at the positive peak gives 1 -
    // 0.5 / 2 = 0.75 on the left.
    const Case cases[] = {
        { "centre at the start", 1.0f, 1.0f, 0, 1.0f, 1.0f },
        { "positive peak halves the left", 1.0f, 1.0f, 250, 0.5f, 1.0f },
        { "negative peak halves the right", 1.0f, 1.0f, 750, 1.0f, 0.5f },
        { "half depth", 1.0f, 0.5f, 250, 0.75f, 1.0f },
        { "half mix", 0.5f, 1.0f, 750, 1.0f, 0.75f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        PostChainModulation modulation;
        modulation.prepare (rate);
        auto buffer = constant (2, 1000);
        modulation.process (buffer, autoPan (c.mix, c.depth));

        EXPECT_NEAR (buffer.getSample (0, c.sample), c.left, 1.0e-5);
        EXPECT_NEAR (buffer.getSample (1, c.sample), c.right, 1.0e-5);
    }
}

TEST (PostChainModulation, FlangerMixBlendsTowardsTheFlangedSignal)
{
    // The reference: the same flanger, run alone over the same frames.
    const auto input = noise (2, 2048);
    auto reference = input;
    {
        ASPiK::ModulatedDelay alone;
        // Reset to the same rate that the modulation is prepared with below; a different one would
        // change the delays and the sweep.
        alone.reset (48000.0);
        alone.setParameters ({ ASPiK::modDelayAlgorithm::kFlanger, 0.5, 80.0, -40.0 });

        for (int i = 0; i < input.getNumSamples(); ++i)
        {
            // Left and right go in as one stereo frame, because the flanger processes both in a
            // single call.
            const float in[2] { input.getSample (0, i), input.getSample (1, i) };
            float out[2] {};
            alone.processAudioFrame (in, out, 2, 2);
            reference.setSample (0, i, out[0]);
            reference.setSample (1, i, out[1]);
        }
    }

    for (const auto mix : { 0.0f, 0.25f, 1.0f })
    {
        SCOPED_TRACE (mix);
        PostChainModulation modulation;
        modulation.prepare (48000.0);
        auto buffer = input;
        modulation.process (buffer, flanger (mix));

        // At a mix of 0 the buffer has to come back bit for bit, not merely within the tolerance
        // used for the other mixes.
        if (mix == 0.0f)
        {
            EXPECT_TRUE (bitIdentical (buffer, input));
            continue;
        }

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < input.getNumSamples(); ++i)
            {
                const auto dry = input.getSample (c, i);
                // A linear blend: with dry 0.8, flanged 0.4 and mix 0.25 the result is 0.7. It
                // holds from sample 0, so the mix must apply at once.
                ASSERT_NEAR (buffer.getSample (c, i), dry + (reference.getSample (c, i) - dry) * mix, 1.0e-5) << c << " " << i;
            }
    }
}

TEST (PostChainModulation, PhasesPauseWhileTheirMixIsZeroAndResumeWhereTheyStopped)
{
    PostChainModulation modulation;
    modulation.prepare (rate);

    // The ramp is used because its gain falls evenly with the phase, so the level shows directly
    // where the cycle stands.
    auto on = tremolo (1.0f, 1.0f, 2);
    on.autoPanMix = 1.0f;
    on.autoPanDepth = 1.0f;
    on.autoPanRate = 1.0f;

    auto first = constant (2, 100);
    modulation.process (first, on);
    // 100 of the 1000 samples in a cycle, so a tenth of a turn, about 0.628.
    EXPECT_NEAR (modulation.getTremoloPhase(), 100 * twoPi / rate, 1.0e-9);
    EXPECT_NEAR (modulation.getAutoPanPhase(), 100 * twoPi / rate, 1.0e-9);

    // Paused: the signal passes and neither phase moves.
    auto paused = constant (2, 300);
    const auto before = paused;
    // Default parameters have both mixes at 0. If the phases kept running, they would stand at
    // sample 400 afterwards.
    modulation.process (paused, EffectParams {});
    EXPECT_TRUE (bitIdentical (paused, before));
    EXPECT_NEAR (modulation.getTremoloPhase(), 100 * twoPi / rate, 1.0e-9);
    EXPECT_NEAR (modulation.getAutoPanPhase(), 100 * twoPi / rate, 1.0e-9);

    // Resumed: both continue from sample 100 of their cycles (the right side is at full
    // level in the first half of the pan cycle, so it shows the tremolo alone).
    auto resumed = constant (2, 1);
    modulation.process (resumed, on);
    // 0.9 at sample 100; phases that had run on through the pause would give 0.6.
    const auto tremoloGain = 1.0 - 100.0 / 1000.0;
    EXPECT_NEAR (resumed.getSample (1, 0), tremoloGain, 1.0e-5);
    // The left side also carries the pan: sin 0.628 is about 0.588, so the pan gain is 0.706 and
    // the product with the tremolo about 0.635.
    EXPECT_NEAR (resumed.getSample (0, 0), tremoloGain * (2.0 - std::sin (100 * twoPi / rate)) / 2.0, 1.0e-5);
}

TEST (PostChainModulation, RatesAreLimitedAndPhasesStayInOneCycle)
{
    struct Case { float rateHz; double expectedHz; };
    // Rates are held between 0.01 and 20 Hz, so zero and negative ones still creep forward instead
    // of stopping or running backwards.
    const Case cases[] = { { 100.0f, 20.0 }, { 0.0f, 0.01 }, { -3.0f, 0.01 }, { 5.0f, 5.0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.rateHz);
        PostChainModulation modulation;
        modulation.prepare (rate);
        auto buffer = constant (2, 10);
        modulation.process (buffer, tremolo (1.0f, 1.0f, 0, c.rateHz));
        // The phase reveals the rate really used: 100 Hz limited to 20 Hz moves 10 x 20 / 1000 =
        // 0.2 of a cycle, about 1.257.
        EXPECT_NEAR (modulation.getTremoloPhase(), std::fmod (10 * twoPi * c.expectedHz / rate, twoPi), 1.0e-9);
    }

    PostChainModulation fast;
    fast.prepare (rate);
    // At 20 Hz a cycle is 50 samples, so the phase wraps about 100 times here.
    auto buffer = constant (2, 5000);
    fast.process (buffer, tremolo (1.0f, 1.0f, 2, 20.0f));
    EXPECT_GE (fast.getTremoloPhase(), 0.0);
    EXPECT_LT (fast.getTremoloPhase(), twoPi);
}

TEST (PostChainModulation, AMonoBufferGetsTremoloAndFlangerButNoAutoPan)
{
    // All three effects are switched on, so the mono run has to leave out the pan by itself,
    // although its mix is 1.
    auto everything = flanger (0.7f);
    everything.tremoloMix = 1.0f;
    everything.tremoloDepth = 0.5f;
    everything.tremoloRate = 3.0f;
    everything.autoPanMix = 1.0f;
    everything.autoPanDepth = 1.0f;

    const auto stereoInput = noise (2, 1024);
    juce::AudioBuffer<float> mono (1, 1024);
    mono.copyFrom (0, 0, stereoInput, 0, 0, 1024);

    // Stereo run with both sides equal and auto-pan off: what the mono channel must get.
    juce::AudioBuffer<float> twin (2, 1024);
    twin.copyFrom (0, 0, mono, 0, 0, 1024);
    twin.copyFrom (1, 0, mono, 0, 0, 1024);
    auto withoutPan = everything;
    withoutPan.autoPanMix = 0.0f;

    // Two separate objects, because phases and flanger delay lines carry over between calls and a
    // shared one would start its second run elsewhere.
    PostChainModulation monoModulation, stereoModulation;
    monoModulation.prepare (48000.0);
    stereoModulation.prepare (48000.0);
    monoModulation.process (mono, everything);
    stereoModulation.process (twin, withoutPan);

    // Exact equality: a mono channel has to take the same path as one side of a stereo buffer with
    // identical sides.
    for (int i = 0; i < 1024; ++i)
        ASSERT_EQ (mono.getSample (0, i), twin.getSample (0, i)) << i;

    // The pan phase must not move either, while the tremolo phase shows that the mono buffer
    // really was processed.
    EXPECT_EQ (monoModulation.getAutoPanPhase(), 0.0);
    EXPECT_GT (monoModulation.getTremoloPhase(), 0.0);
}

TEST (PostChainModulation, NothingHappensBeforePrepareOrToAnEmptyBuffer)
{
    PostChainModulation unprepared;
    auto buffer = noise (2, 64);
    const auto before = buffer;
    // Without a sample rate there is no phase step, so process has to leave the buffer as it is.
    unprepared.process (buffer, tremolo (1.0f, 1.0f, 0));
    EXPECT_TRUE (bitIdentical (buffer, before));

    PostChainModulation prepared;
    prepared.prepare (rate);
    juce::AudioBuffer<float> empty (2, 0);
    prepared.process (empty, tremolo (1.0f, 1.0f, 0));
    // No samples, no movement: an empty buffer must not advance the phase.
    EXPECT_EQ (prepared.getTremoloPhase(), 0.0);
}

TEST (PostChainModulation, ProcessingNeitherAllocatesNorFrees)
{
    PostChainModulation modulation;
    modulation.prepare (48000.0);
    auto buffer = noise (2, 512);
    auto everything = flanger (0.5f);
    everything.tremoloMix = 1.0f;
    everything.tremoloDepth = 0.7f;
    everything.autoPanMix = 1.0f;
    everything.autoPanDepth = 0.7f;

    // Created once the buffer and parameters exist, so their own allocations are not counted.
    Velmora::Testing::ScopedAllocationCounter counter;

    for (int block = 0; block < 200; ++block)
    {
        // Waveform and flanger rate change on every block, the rate from 0 to 39, so switching
        // shapes and retuning the flanger fall under the count as well.
        everything.tremoloWaveform = block % 3;
        everything.flangerRate = (float) (block % 40);
        modulation.process (buffer, everything);
    }

    EXPECT_EQ (counter.getCount(), 0u);
    EXPECT_EQ (counter.getFreeCount(), 0u);
}
}
