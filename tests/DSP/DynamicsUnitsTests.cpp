// SPDX-License-Identifier: GPL-3.0-or-later
#include "DSP/EffectUnitTestSupport.h"
#include "DSP/PeakLimiterProcessor.h"
#include "DSP/VCompressorProcessor.h"

#include <gtest/gtest.h>

namespace DynamicsUnitsTests
{
using namespace Velmora::Testing;

namespace
{
    constexpr double fs = 48000.0;

    // A constant level has no crests for a detector to follow, so after settling the last sample
    // shows the static gain.
    Signal constant (float level, size_t length) { return Signal (length, level); }
}

TEST (PeakLimiterProcessor, HoldsTheCeilingAtMinus10dB)
{
    struct Case { double inDb, outDb; };

    // The inputs lie below the ceiling, on it and above it; from -10 dB up the expected output
    // stays at -10 dB.
    for (auto c : { Case { -30, -30 }, { -10, -10 }, { -3, -10 }, { 0, -10 }, { 12, -10 } })
    {
        SCOPED_TRACE (c.inDb);
        PeakLimiterProcessor<float> limiter;
        limiter.prepare (stereoSpec (fs));

        // The right channel has the opposite sign and is 6 dB quieter. With 0 dB on the left, a
        // gain shared by both channels would take the right from -6 to -16 dB, while independent
        // limiting gives -10 dB.
        auto left = constant ((float) fromDb (c.inDb), 24000), right = constant (-(float) fromDb (c.inDb - 6.0), 24000);
        runStereo (limiter, left, right);
        EXPECT_NEAR (toDb (std::abs (left.back())), c.outDb, 1e-3);
        EXPECT_NEAR (toDb (std::abs (right.back())), std::min (c.inDb - 6.0, -10.0), 1e-3) << "channels are independent";
    }

    // A steady tone: the peak detector sags between crests (25 ms release), so the crests
    // pass the ceiling by less than 2 dB.
    PeakLimiterProcessor<double> limiter;
    limiter.prepare (stereoSpec (fs));
    std::vector<double> tone (48000);

    for (size_t n = 0; n < tone.size(); ++n)
        tone[n] = std::sin (2.0 * pi * 1000.0 * (double) n / fs);

    // A single channel is processed although the unit was prepared with the stereo spec.
    double* channels[] = { tone.data() };
    juce::dsp::AudioBlock<double> block (channels, 1, tone.size());
    limiter.process (juce::dsp::ProcessContextReplacing<double> (block));

    double peak = 0.0;

    // The first half second is skipped so that the limiter's onset does not count towards the
    // peak.
    for (size_t n = 24000; n < tone.size(); ++n)
        peak = std::max (peak, std::abs (tone[n]));

    EXPECT_GT (toDb (peak), -10.0);
    EXPECT_LT (toDb (peak), -8.0);
}

TEST (PeakLimiterProcessor, LeavesSignalsBelowTheCeilingBitExact)
{
    // Noise within 0.3 peaks at about -10.5 dB, just under the ceiling of about 0.316. Exact
    // equality requires a gain of exactly 1, with no rounding on the way through.
    PeakLimiterProcessor<float> limiter;
    limiter.prepare (stereoSpec (fs));
    auto left = makeNoise (9600, 0.3f), right = makeNoise (9600, 0.3f, 4);
    const auto inLeft = left, inRight = right;
    runStereo (limiter, left, right);
    EXPECT_EQ (left, inLeft);
    EXPECT_EQ (right, inRight);
}

namespace
{
    /** The soft-knee curve the compressor runs: threshold T, a 10 dB knee, ratio R. */
    double compressedLevel (double in, double T, double R)
    {
        // The knee reaches 5 dB to either side of the threshold, and the three branches meet at
        // its edges without a step.
        constexpr double W = 10.0;

        if (in - T < -W / 2)
            return in;

        // With T = -20 and R = 4, an input of -4 dB is 16 dB over, which leaves 4 dB: the result
        // is -16 dB.
        if (in - T > W / 2)
            return T + (in - T) / R;

        // x is the distance into the knee, from 0 to W. With T = -20 and R = 4, an input of -20 dB
        // gives x = 5 and a result of -20 - 0.75 * 25 / 20 = -20.94 dB.
        const auto x = in - T + W / 2;
        return in + (1.0 / R - 1.0) * x * x / (2.0 * W);
    }

    // Reads the last of 24000 samples, when the detector has settled. The level is positive, so
    // toDb needs no absolute value.
    double settledLevel (VCompressorProcessor<float>& compressor, double inDb)
    {
        auto left = constant ((float) fromDb (inDb), 24000), right = left;
        runStereo (compressor, left, right);
        return toDb (left.back());
    }

    // Takes mix ahead of knee so that most callers can leave knee and make-up at their defaults;
    // the returned fields are in the struct's own order, with attack and release fixed.
    CompressorParameters compressor (float threshold, float ratio, float mix, float knee = 0.6f, float makeup = 0.0f)
    {
        return { threshold, ratio, knee, 0.1f, 10.0f, makeup, mix };
    }
}

TEST (VCompressorProcessor, StaticCurveAtFullMix)
{
    for (auto ratio : { 1.0f, 2.0f, 4.0f, 10.0f, 20.0f })
    {
        // Around the -20 dB threshold the knee spans -25 to -15 dB: -40 lies below it, -22, -20
        // and -16 inside it, -4 and 0 above it.
        for (auto inDb : { -40.0, -22.0, -20.0, -16.0, -4.0, 0.0 })
        {
            SCOPED_TRACE (testing::Message() << "ratio " << ratio << ", " << inDb << " dB in");
            VCompressorProcessor<float> unit;
            unit.setParams (compressor (-20.0f, ratio, 100.0f));
            unit.prepare (stereoSpec (fs));
            EXPECT_NEAR (settledLevel (unit, inDb), compressedLevel (inDb, -20.0, ratio), 1e-3);
        }
    }
}

TEST (VCompressorProcessor, MixBlendsDryAndCompressedAndMakeUpIsAGain)
{
    // The fully compressed run is the reference for every mix below, and input itself stays
    // untouched because runStereo overwrites its arguments.
    auto input = makeNoise (9600);
    auto wet = input, wetRight = input;
    VCompressorProcessor<float> full;
    full.prepare (stereoSpec (fs));
    full.setParams (compressor (-30.0f, 8.0f, 100.0f));
    runStereo (full, wet, wetRight);

    for (auto mix : { 50.0f, 25.0f, 0.0f })
    {
        SCOPED_TRACE (mix);
        VCompressorProcessor<float> unit;
        unit.prepare (stereoSpec (fs));
        unit.setParams (compressor (-30.0f, 8.0f, mix));
        auto left = input, right = input;
        runStereo (unit, left, right);

        // A mix of 25 expects 0.75 of the input plus 0.25 of the wet signal. This holds per sample
        // only if the detector works the same at any mix.
        const auto f = mix / 100.0f;

        for (size_t i = 0; i < left.size(); ++i)
            ASSERT_NEAR (left[i], input[i] * (1 - f) + wet[i] * f, 1e-6) << i;
    }

    VCompressorProcessor<float> boosted;
    boosted.prepare (stereoSpec (fs));
    boosted.setParams (compressor (-30.0f, 8.0f, 100.0f, 0.6f, 6.0f));
    auto left = input, right = input;
    runStereo (boosted, left, right);

    for (size_t i = 0; i < left.size(); ++i)
        ASSERT_NEAR (left[i], wet[i] * fromDb (6.0), 1e-5) << i;
}

TEST (VCompressorProcessor, KneeSettingLeavesTheOutputUnchanged)
{
    // Each run builds a new unit and draws noise from the same seeds, so the knee setting is the
    // one difference between the two outputs.
    const auto run = [] (float knee)
    {
        VCompressorProcessor<float> unit;
        unit.prepare (stereoSpec (fs));
        unit.setParams (compressor (-25.0f, 4.0f, 100.0f, knee));
        auto left = makeNoise (9600), right = makeNoise (9600, 1.0f, 6);
        runStereo (unit, left, right);
        return left;
    };

    EXPECT_EQ (run (0.0f), run (10.0f));
}

TEST (VCompressorProcessor, SettingsAreKeptAsGivenAndResetClearsTheDetector)
{
    VCompressorProcessor<float> unit;
    unit.prepare (stereoSpec (fs));
    unit.setParams ({ 12.0f, 0.5f, 40.0f, -3.0f, 1.0f, 60.0f, 250.0f });
    const auto& p = unit.getParams();
    EXPECT_EQ (p.threshold, 12.0f);
    EXPECT_EQ (p.ratio, 0.5f);
    EXPECT_EQ (p.knee, 40.0f);
    EXPECT_EQ (p.attack, -3.0f);
    EXPECT_EQ (p.release, 1.0f);
    EXPECT_EQ (p.makeup, 60.0f);
    EXPECT_EQ (p.mix, 250.0f);

    // A ratio below 1 and a negative attack still give a finite, bounded output.
    auto oddLeft = constant (1.0f, 4800), oddRight = oddLeft;
    // The input is 1.0, so the bound also says that neither the ratio of 0.5 nor the mix of 250
    // lifts the output above it, beyond rounding.
    unit.setParams ({ -20.0f, 0.5f, 0.6f, -3.0f, 50.0f, 0.0f, 250.0f });
    runStereo (unit, oddLeft, oddRight);
    for (const auto x : oddLeft)
        ASSERT_TRUE (std::isfinite (x) && std::abs (x) <= 1.0f + 1.0e-6f);

    // A long release keeps gain reduction after a loud passage until reset.
    unit.setParams ({ -30.0f, 10.0f, 0.6f, 0.1f, 5000.0f, 0.0f, 100.0f });
    // At threshold -30 and ratio 10, a 0 dB input settles at -27 dB, which leaves 27 dB of gain
    // reduction in the detector.
    auto loud = constant (1.0f, 4800), loudRight = loud;
    runStereo (unit, loud, loudRight);

    // A single sample gives the release almost no time to act. At -60 dB it lies below the knee,
    // so any reduction comes from the loud passage; the limit of 0.0005 asks for at least 6 dB.
    auto quiet = constant (0.001f, 1), quietRight = quiet;
    runStereo (unit, quiet, quietRight);
    EXPECT_LT (quiet[0], 0.0005f);

    unit.reset();
    // The previous run overwrote quiet in place, so it is filled again before the comparison.
    quiet = constant (0.001f, 1);
    quietRight = quiet;
    runStereo (unit, quiet, quietRight);
    EXPECT_FLOAT_EQ (quiet[0], 0.001f);
}
}
