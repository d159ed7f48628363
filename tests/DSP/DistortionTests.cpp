// SPDX-License-Identifier: GPL-3.0-or-later
#include "DSP/Distortion.h"
#include "DSP/EffectUnitTestSupport.h"

#include <gtest/gtest.h>

namespace DistortionTests
{
using namespace Velmora::Testing;

namespace
{
    /** Amplitude of the unit's answer to a sine, over the last half of a 0.5 s run. */
    double toneResponse (Distortion& distortion, double frequency, double sampleRate, double amplitude)
    {
        const auto length = (int) (0.5 * sampleRate);
        // right is copied from left within the same declaration, so both channels carry the same
        // sine and measuring left alone is enough.
        auto left = makeSineSignal (frequency, sampleRate, length, amplitude), right = left;
        runStereo (distortion, left, right);
        // Starting at the midpoint leaves out the start-up transient: at 48 kHz the run has 24000
        // samples and the first 12000 are skipped.
        return sineAmplitude (left, frequency, sampleRate, (size_t) length / 2);
    }

    // Sets the parameters before prepare, while SettingsAreKeptAsGivenAndStayFinite prepares
    // first, so both orders are exercised.
    std::unique_ptr<Distortion> makeDistortion (double sampleRate, DistortionParameters p)
    {
        auto distortion = std::make_unique<Distortion>();
        distortion->setParameters (p);
        distortion->prepare (stereoSpec (sampleRate));
        return distortion;
    }
}

TEST (Distortion, ToneFilterIsAHighShelfBetweenTheTubeStages)
{
    // For small signals the amplifier is linear, so the ratio of the outputs with and without
    // the tone filter's gain is that high shelf's response.
    constexpr double fs = 48000.0;

    // The points lie far below the 7 kHz corner, on it and above it, with one cut besides the
    // boosts.
    for (auto [frequency, filterGain] : { std::pair { 100.0, 12.0f }, { 7000.0, 12.0f }, { 15000.0, 12.0f }, { 15000.0, -9.0f } })
    {
        SCOPED_TRACE (testing::Message() << frequency << " Hz, " << filterGain << " dB");
        auto flat = makeDistortion (fs, { 0.0f, 0.0f, 7000.0f, 0.0f });
        auto shaped = makeDistortion (fs, { 0.0f, 0.0f, 7000.0f, filterGain });

        // Both units get the same -80 dB sine, so the gain of the tube stages cancels in the
        // ratio.
        const auto ratio = toneResponse (*shaped, frequency, fs, 1e-4) / toneResponse (*flat, frequency, fs, 1e-4);
        EXPECT_NEAR (ratio, std::abs (Analytic::highShelf (frequency, 7000.0, filterGain, fs)), 2e-3);
    }
}

TEST (Distortion, OutputGainIsPlainAndInputGainSaturates)
{
    constexpr double fs = 48000.0;
    // The default parameters are the reference, so the comparison below also relies on them
    // matching the other unit in everything but output gain.
    auto reference = makeDistortion (fs, {});
    auto louder = makeDistortion (fs, { 0.0f, 6.0f, 7000.0f, 0.0f });

    auto a = makeNoise (4800, 0.8f), b = makeNoise (4800, 0.8f, 2);
    auto c = a, d = b;
    runStereo (*reference, a, b);
    runStereo (*louder, c, d);

    // One factor of about 1.995 has to fit each sample of loud noise, which a gain ahead of the
    // saturation would not give.
    for (size_t i = 0; i < a.size(); ++i)
        ASSERT_NEAR (c[i], a[i] * fromDb (6.0), 1e-5) << i;

    const auto clean = toneResponse (*makeDistortion (fs, {}), 220.0, fs, 0.5);
    const auto driven = toneResponse (*makeDistortion (fs, { 24.0f, 0.0f, 7000.0f, 0.0f }), 220.0, fs, 0.5);
    EXPECT_LT (driven / clean, 3.0) << "24 dB (x 15.8) more input mostly saturates";

    // 48 dB is a factor of about 251, so input and output gain together would reach about 63000 in
    // a linear unit. The bound of 1000 holds only if the signal before the output gain stays below
    // about 4.
    auto hot = makeDistortion (fs, { 48.0f, 0.0f, 7000.0f, 48.0f });
    auto left = makeNoise (48000), right = makeNoise (48000, 1.0f, 3);
    runStereo (*hot, left, right);

    for (auto x : left)
        ASSERT_TRUE (std::isfinite (x) && std::abs (x) < 1000.0f);
}

TEST (Distortion, RePreparingAtANewRateRedesignsTheToneFilter)
{
    const DistortionParameters p { 0.0f, 0.0f, 7000.0f, 12.0f };
    auto distortion = makeDistortion (44100.0, p);
    auto flat = makeDistortion (96000.0, { 0.0f, 0.0f, 7000.0f, 0.0f });

    // The second prepare must recompute the coefficients. Those designed for 44.1 kHz would, at 96
    // kHz, put the 7 kHz corner near 15.2 kHz and miss the expected gain at 12 kHz.
    distortion->prepare (stereoSpec (96000.0));
    const auto ratio = toneResponse (*distortion, 12000.0, 96000.0, 1e-4) / toneResponse (*flat, 12000.0, 96000.0, 1e-4);
    EXPECT_NEAR (ratio, std::abs (Analytic::highShelf (12000.0, 7000.0, 12.0, 96000.0)), 2e-3);
}

TEST (Distortion, SettingsAreKeptAsGivenAndStayFinite)
{
    Distortion distortion;
    distortion.prepare (stereoSpec (48000.0));
    // 40 kHz lies above the 24 kHz Nyquist limit. The getter must still return it unchanged, and
    // the processing must cope with it.
    distortion.setParameters ({ 90.0f, -90.0f, 40000.0f, 60.0f });
    const auto p = distortion.getParameters();
    EXPECT_EQ (p.inputGain_dB, 90.0f);
    EXPECT_EQ (p.outputGain_dB, -90.0f);
    EXPECT_EQ (p.filterFrequency, 40000.0f);
    EXPECT_EQ (p.filterGain_dB, 60.0f);

    auto left = makeNoise (4800), right = makeNoise (4800, 1.0f, 5);
    runStereo (distortion, left, right);

    for (auto x : left)
        ASSERT_TRUE (std::isfinite (x));
}
}
