// SPDX-License-Identifier: GPL-3.0-or-later
#include "Synth/WavetableOscillator.h"
#include "Support/AllocationCounter.h"
#include "SynthTestRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace WavetableOscillatorTests
{
namespace
{
    // Takes one sample per step and leaves the oscillator where it stopped, so a second call
    // continues the same signal with its phase and smoothing.
    std::vector<float> render (WavetableOscillator& osc, int numSamples)
    {
        std::vector<float> out ((size_t) numSamples);
        for (auto& v : out)
            v = osc.getNextSample();
        return out;
    }
}

TEST (WavetableOscillator, PitchOfEveryWaveformMeasuredFromTheOutput)
{
    constexpr double rate = 48000.0;

    for (int waveform = 0; waveform < 4; ++waveform)
    {
        for (float hz : { 55.0f, 440.0f, 1234.5f, 4000.0f })
        {
            SCOPED_TRACE (testing::Message() << "waveform " << waveform << " at " << hz << " Hz");
            WavetableOscillator osc;
            osc.prepare (rate);
            osc.setWaveform (waveform);
            osc.setFrequency (hz);

            const auto out = render (osc, (int) rate);
            EXPECT_NEAR (Velmora::Testing::measureFrequency (out.data(), 0, (int) out.size(), rate), hz, hz * 1.0e-3);

            float peak = 0.0f;
            for (auto v : out)
                peak = std::max (peak, std::abs (v));
            // The oscillator runs at half of full scale. The upper bound catches overshoot from
            // the table or the smoothing, the lower one a waveform that comes out too quiet.
            EXPECT_LE (peak, 0.5f + 1.0e-6f);
            EXPECT_GT (peak, 0.4f);
        }
    }
}

TEST (WavetableOscillator, UnknownWaveformIsSilent)
{
    WavetableOscillator osc;
    osc.prepare (44100.0);
    osc.setFrequency (440.0f);
    // Runs the oscillator first so that the smoother holds a real signal when the waveform
    // changes.
    render (osc, 100);

    // Only 0 to 3 are waveforms. The output must fade to silence instead of keeping the previous
    // table, and 50 samples are allowed for that.
    osc.setWaveform (7);
    const auto out = render (osc, 200);
    for (size_t i = 50; i < out.size(); ++i)
        ASSERT_NEAR (out[i], 0.0f, 1.0e-9f) << "sample " << i; // only the smoother's tail before
}

TEST (WavetableOscillator, ARateChangeTakesEffectAtTheNextFrequency)
{
    WavetableOscillator osc;
    osc.prepare (44100.0);
    osc.setFrequency (440.0f);
    // Called after the frequency on purpose: the step worked out for 44.1 kHz stays in force, so
    // at 96 kHz the tone is heard at 440 * 96000 / 44100, about 958 Hz.
    osc.prepare (96000.0);

    // The step per sample stays as it was until a frequency is set.
    const auto out = render (osc, 96000);
    EXPECT_NEAR (Velmora::Testing::measureFrequency (out.data(), 0, (int) out.size(), 96000.0), 440.0 * 96000.0 / 44100.0, 1.0);

    osc.setFrequency (440.0f);
    osc.prepare (0.0); // ignored
    const auto again = render (osc, 96000);
    EXPECT_NEAR (Velmora::Testing::measureFrequency (again.data(), 0, (int) again.size(), 96000.0), 440.0, 0.5);
}

TEST (WavetableOscillator, ExtremeFrequenciesStayInsideTheTable)
{
    // 44100 Hz is one whole cycle per sample and 3.5 times that is several, so taking off one
    // table length would not bring the position back. The negative, huge, infinite and NaN values
    // must not reach the table index either.
    const float cases[] = { -440.0f, 44100.0f, 3.5f * 44100.0f, 1.0e30f,
                            std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN() };

    for (auto hz : cases)
    {
        SCOPED_TRACE (hz);
        for (int waveform = 0; waveform < 4; ++waveform)
        {
            WavetableOscillator osc;
            osc.prepare (44100.0);
            osc.setWaveform (waveform);
            osc.setFrequency (hz);

            for (auto v : render (osc, 5000))
            {
                ASSERT_TRUE (std::isfinite (v));
                ASSERT_LE (std::abs (v), 0.5f + 1.0e-6f);
            }
        }
    }
}

TEST (WavetableOscillator, AudioThreadCallsAllocateNothing)
{
    WavetableOscillator osc;
    // The first prepare runs before the counter exists, so only the repeated calls in the loop are
    // held to the rule.
    osc.prepare (48000.0);

    Velmora::Testing::ScopedAllocationCounter counter;
    float sum = 0.0f;

    for (int block = 0; block < 200; ++block)
    {
        // The remainder also gives 4, which is no waveform, so the silent path is covered by the
        // count as well.
        osc.setWaveform (block % 5);
        osc.setFrequency (100.0f + (float) block);
        osc.prepare (block % 2 == 0 ? 48000.0 : 44100.0);
        for (int i = 0; i < 256; ++i)
            sum += osc.getNextSample();
    }

    // Switching between two rates in the loop must not allocate either, so changing the rate while
    // running is included in this zero.
    EXPECT_EQ (counter.getCount(), 0u);
    EXPECT_TRUE (std::isfinite (sum));
}
}
