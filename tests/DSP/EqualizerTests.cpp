// SPDX-License-Identifier: GPL-3.0-or-later
#include "DSP/EffectUnitTestSupport.h"
#include "DSP/Equalizer.h"

#include <gtest/gtest.h>

namespace EqualizerTests
{
using namespace Velmora::Testing;

namespace
{
    // Runs half a second of the same sine through both channels and returns the left one's linear
    // amplitude, which compares directly with expectedGain or goes through toDb. The equalizer is
    // not reset first, so one used before starts with whatever its filters still hold.
    double measureEq (Equalizer& eq, double frequency, double sampleRate)
    {
        const auto length = (int) (0.5 * sampleRate);
        auto left = makeSineSignal (frequency, sampleRate, length), right = left;
        runStereo (eq, left, right);
        return sineAmplitude (left, frequency, sampleRate, (size_t) length / 2);
    }

    /** The three bands in series, as designed. */
    double expectedGain (const EqualizerParameters& p, double f, double fs)
    {
        // A gain of exactly 0 dB takes the boost branch; only negative gains use the
        // non-constant-Q design.
        const auto mid = p.midGain >= 0.0f ? Analytic::constantQPeak (f, p.midFc, p.midQ, p.midGain, fs)
                                           : Analytic::nonConstantQPeak (f, p.midFc, p.midQ, p.midGain, fs);
        // lowQ and highQ do not enter the expected gain: the shelves are checked against a design
        // set by frequency and gain alone.
        return std::abs (Analytic::lowShelf (f, p.lowFc, p.lowGain, fs) * mid * Analytic::highShelf (f, p.highFc, p.highGain, fs));
    }

    // Prepares first and sets the parameters afterwards. Callers that write *makeEq (...) inside a
    // call may do so because the temporary pointer lives until the full expression ends.
    std::unique_ptr<Equalizer> makeEq (const EqualizerParameters& p, double sampleRate)
    {
        auto eq = std::make_unique<Equalizer>();
        eq->prepare (stereoSpec (sampleRate));
        eq->setParameters (p);
        return eq;
    }
}

TEST (Equalizer, GainsAtTheBandFrequencies)
{
    constexpr double fs = 48000.0;
    struct Case { const char* label; EqualizerParameters p; double f, gainDb; };
    // Each parameter list reads frequency, gain in dB and Q, for the low, mid and high band in
    // turn. With the shelves at 0 dB, the mid gain must come out unchanged at the mid frequency.
    const Case cases[] = {
        { "mid boost at its centre", { 125, 0, 0.707f, 1000, 6, 0.707f, 8000, 0, 0.707f }, 1000, 6.0 },
        { "mid cut at its centre", { 125, 0, 0.707f, 1000, -6, 0.707f, 8000, 0, 0.707f }, 1000, -6.0 },
        { "narrow mid boost", { 125, 0, 0.707f, 2500, 12, 4.0f, 8000, 0, 0.707f }, 2500, 12.0 },
        { "all flat", {}, 3000, 0.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        EXPECT_NEAR (toDb (measureEq (*makeEq (c.p, fs), c.f, fs)), c.gainDb, 0.01);
    }
}

TEST (Equalizer, ResponseIsTheThreeBandsInSeries)
{
    constexpr double fs = 48000.0;
    // The first two rows raise one shelf alone; the last two move all three bands, once with a mid
    // boost and once with a mid cut, so both mid designs are multiplied with active shelves.
    const EqualizerParameters settings[] = {
        { 125, 6, 0.707f, 1000, 0, 0.707f, 8000, 0, 0.707f },
        { 125, 0, 0.707f, 1000, 0, 0.707f, 8000, 6, 0.707f },
        { 200, -9, 0.707f, 1500, 4, 2.0f, 6000, 3, 0.707f },
        { 80, 12, 0.707f, 800, -12, 0.707f, 10000, -6, 0.707f },
    };

    for (const auto& p : settings)
    {
        for (auto f : { 30.0, 150.0, 1000.0, 3000.0, 12000.0 })
        {
            SCOPED_TRACE (testing::Message() << "low " << p.lowGain << " mid " << p.midGain << " high " << p.highGain << " at " << f);
            // The tolerance is relative, 0.1 % of the expected gain: at a gain of 0.25 the error
            // may be 0.00025, so cuts are held as tightly as boosts.
            EXPECT_NEAR (measureEq (*makeEq (p, fs), f, fs), expectedGain (p, f, fs), 1e-3 * expectedGain (p, f, fs));
        }
    }
}

TEST (Equalizer, CutSwitchesTheMidBandToTheNonConstantQDesign)
{
    constexpr double fs = 48000.0;
    const EqualizerParameters cut { 125, 0, 0.707f, 1000, -12, 0.707f, 8000, 0, 0.707f };
    // Measured an octave above the centre, because at 1000 Hz both designs give the same -12 dB
    // and could not be told apart.
    const auto measured = measureEq (*makeEq (cut, fs), 2000.0, fs);

    EXPECT_NEAR (measured, std::abs (Analytic::nonConstantQPeak (2000.0, 1000.0, 0.707, -12.0, fs)), 1e-3);
    // The two designs must lie more than 0.5 dB apart here, otherwise the expectation above would
    // prove nothing about which one is running.
    EXPECT_GT (std::abs (toDb (measured) - toDb (std::abs (Analytic::constantQPeak (2000.0, 1000.0, 0.707, -12.0, fs)))), 0.5);
}

TEST (Equalizer, RePreparingAtANewRateKeepsTheBandFrequencies)
{
    const EqualizerParameters p { 125, 0, 0.707f, 1000, 9, 2.0f, 8000, 0, 0.707f };
    auto eq = makeEq (p, 44100.0);
    // The parameters are not set again, so prepare has to redo the design from the stored ones.
    // Coefficients left from 44.1 kHz would put the 1000 Hz peak near 1000 x 96000 / 44100 = 2177
    // Hz.
    eq->prepare (stereoSpec (96000.0));

    for (auto f : { 1000.0, 1500.0 })
        EXPECT_NEAR (measureEq (*eq, f, 96000.0), expectedGain (p, f, 96000.0), 1e-3) << f;
}

TEST (Equalizer, SettingsAreKeptAsGivenAndStayStable)
{
    Equalizer eq;
    eq.prepare (stereoSpec (32000.0));
    eq.setParameters ({ 5, 12, 0, 1000, -60, 50, 30000, 12, 0.707f });
    const auto p = eq.getParameters();

    // Exact comparison: the values must come back neither clamped nor rounded, even a Q of 0 or a
    // frequency above Nyquist.
    EXPECT_EQ (p.lowFc, 5.0f);
    EXPECT_EQ (p.lowGain, 12.0f);
    EXPECT_EQ (p.lowQ, 0.0f);
    EXPECT_EQ (p.midGain, -60.0f);
    EXPECT_EQ (p.midQ, 50.0f);
    EXPECT_EQ (p.highFc, 30000.0f);

    // A cut of 60 dB cuts 60 dB.
    {
        Equalizer cut;
        cut.prepare (stereoSpec (48000.0));
        cut.setParameters ({ 125, 0, 0.707f, 1000, -60, 0.707f, 8000, 0, 0.707f });
        // -60 dB is an amplitude of 0.001, where a tiny absolute error already shifts the reading,
        // hence the wider tolerance in dB.
        EXPECT_NEAR (toDb (measureEq (cut, 1000.0, 48000.0)), -60.0, 0.5);
    }

    // 30 kHz lies above Nyquist at 32 kHz: the band is designed just below it and stays stable.
    auto left = makeNoise (32000), right = makeNoise (32000, 1.0f, 5);
    runStereo (eq, left, right);

    // A 12 dB shelf raises a level about fourfold, so 100 is far above a normal peak, while an
    // unstable filter would grow past it or stop being finite.
    for (auto x : left)
        ASSERT_TRUE (std::isfinite (x) && std::abs (x) < 100.0f);
}
}
