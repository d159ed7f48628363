// SPDX-License-Identifier: GPL-3.0-or-later
#include "DSP/LFO.h"
#include "Support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace LFOTests
{
namespace
{
    // Pulls one value per sample and leaves the phase where it stops, so a second call carries on
    // from there.
    std::vector<float> render (LFO& lfo, int numSamples, float gain = 1.0f)
    {
        std::vector<float> out ((size_t) numSamples);
        for (auto& v : out)
            v = lfo.getOutput (gain);
        return out;
    }

    void prepared (LFO& lfo, double sampleRate, float rateHz, LfoType type)
    {
        // Comes first because it restarts the phase; type and rate then apply from the first
        // sample on.
        lfo.prepareLfo (sampleRate, 512, 2);
        lfo.setType (type);
        lfo.setRate (rateHz);
    }
}

TEST (LFO, ShapesOverOnePeriod)
{
    // 1 kHz and 10 Hz: one period is exactly 100 samples, sample k sits at phase 2*pi*k/100.
    struct Case
    {
        const char* label;
        LfoType type;
        float (*expected) (int k);
    };

    // The sine runs inverted, so sample 25 is -1 and sample 75 is +1. The saw climbs from -1
    // through 0 at sample 50, and the square starts low.
    const Case cases[] = {
        { "sine", lfoSin, [] (int k) { return -std::sin (juce::MathConstants<float>::twoPi * (float) k / 100.0f); } },
        { "saw", lfoSaw, [] (int k) { return 2.0f * (float) k / 100.0f - 1.0f; } },
        { "square", lfoSquare, [] (int k) { return k < 50 ? -1.0f : 1.0f; } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        LFO lfo;
        prepared (lfo, 1000.0, 10.0f, c.type);
        // Two periods, so the wrap and the start of the second cycle are covered too; k % 100
        // folds both onto one expected shape.
        const auto out = render (lfo, 200);

        for (int k = 0; k < 200; ++k)
        {
            if (c.type == lfoSquare && (k % 100 == 50 || k % 100 == 0))
                continue; // float phase accumulation may land either side of the edge

            ASSERT_NEAR (out[(size_t) k], c.expected (k % 100), 2.0e-3f) << "sample " << k;
        }
    }
}

TEST (LFO, FirstValueAfterPrepare)
{
    const std::pair<LfoType, float> cases[] = { { lfoSin, 0.0f }, { lfoSaw, -1.0f }, { lfoSquare, -1.0f } };

    for (auto [type, expected] : cases)
    {
        SCOPED_TRACE ((int) type);
        LFO lfo;
        lfo.setType (type);
        lfo.setRate (5.0f);
        // Moves the phase away from its start, so the values below can only appear if prepareLfo
        // brings it back.
        render (lfo, 37);
        lfo.prepareLfo (48000.0, 256, 2); // restarts the phase
        lfo.setRate (5.0f);
        EXPECT_NEAR (lfo.getOutput (1.0f), expected, 1.0e-6f);
    }
}

TEST (LFO, RatesMeasuredFromTheOutput)
{
    // Count the saw's falling edges (one per period) over ten seconds at 48 kHz.
    for (float rate : { 0.25f, 1.0f, 3.0f, 7.5f, 20.0f })
    {
        SCOPED_TRACE (rate);
        LFO lfo;
        prepared (lfo, 48000.0, rate, lfoSaw);
        const auto out = render (lfo, 480000);

        int wraps = 0;
        // The saw only falls where it wraps, so each drop marks the end of one period.
        for (size_t i = 1; i < out.size(); ++i)
            wraps += out[i] < out[i - 1] ? 1 : 0;

        // One wrap of slack covers the ends of the run: at 20 Hz the 200th wrap is due at sample
        // 480000, just past the buffer, and 0.25 Hz gives 2.5 periods, counted as 2 or 3.
        EXPECT_NEAR (wraps, rate * 10.0f, 1.0f);
    }
}

TEST (LFO, RateAppliesAtOnceWithoutAStartRamp)
{
    LFO lfo;
    prepared (lfo, 1000.0, 1.0f, lfoSaw);
    EXPECT_FLOAT_EQ (lfo.getOutput (1.0f), -1.0f);
    // The saw spans 2 per period, so it rises by 2 x rate / sample rate each sample, here 0.002. A
    // ramped start would give a smaller first step.
    EXPECT_NEAR (lfo.getOutput (1.0f), -1.0f + 2.0f / 1000.0f, 1.0e-5f);

    lfo.setRate (100.0f); // a change keeps the phase and takes the new step at once
    // Both reads come after the change, so their difference is one step at the new rate: 2 x 100 /
    // 1000 = 0.2.
    const auto before = lfo.getOutput (1.0f);
    EXPECT_NEAR (lfo.getOutput (1.0f) - before, 2.0f * 100.0f / 1000.0f, 1.0e-4f);
}

TEST (LFO, GainAndUnknownTypes)
{
    LFO lfo;
    prepared (lfo, 1000.0, 10.0f, lfoSaw);
    lfo.setType ((LfoType) 7); // not a shape: the saw stays
    EXPECT_FLOAT_EQ (lfo.getOutput (0.5f), -0.5f);
    // The second sample of a 10 Hz saw at 1 kHz is -1 + 0.02; the gain of 0.5 scales it to -0.49.
    EXPECT_NEAR (lfo.getOutput (0.5f), 0.5f * (-1.0f + 0.02f), 1.0e-5f);
    EXPECT_EQ (lfo.getOutput (0.0f), 0.0f);
}

TEST (LFO, RunningAndRetuningAllocatesNothing)
{
    LFO lfo;
    prepared (lfo, 48000.0, 3.0f, lfoSin);

    // Starts counting after the preparation, so only retuning and rendering have to be free of
    // allocations.
    Velmora::Testing::ScopedAllocationCounter counter;
    float sum = 0.0f;

    for (int block = 0; block < 100; ++block)
    {
        // Type and rate change on every block, the rate climbing from 0.5 to 10.4 Hz.
        lfo.setType ((LfoType) (block % 3));
        lfo.setRate (0.5f + (float) block * 0.1f);
        for (int i = 0; i < 512; ++i)
            sum += lfo.getOutput (1.0f);
    }

    EXPECT_EQ (counter.getCount(), 0u);
    // Reading the sum keeps the rendering loop from being dropped as unused, and shows that no
    // value was infinite or NaN.
    EXPECT_TRUE (std::isfinite (sum));
}
}
