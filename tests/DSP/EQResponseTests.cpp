// SPDX-License-Identifier: GPL-3.0-or-later
#include "DSP/EQResponse.h"
#include "DSP/VisualEQTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace EQResponseTests
{
using namespace Velmora::DSP;

namespace
{
    EQBandParameters band (EQBandType type, double frequency, double gain, double q = 1.0, bool enabled = true)
    {
        EQBandParameters p;
        p.type = type;
        p.frequency = frequency;
        p.gain = gain;
        p.q = q;
        p.enabled = enabled;
        return p;
    }
}

TEST (EQResponse, ReadsTheLevelOfBandsInSeries)
{
    struct Case
    {
        const char* label;
        std::vector<EQBandParameters> bands;
        double frequency, expectedDb, toleranceDb;
    };

    // A tolerance of 0 demands the exact value, as for an empty list, a disabled band or the
    // floor. Shelves and the distant bell get a wider one because they only approach their final
    // level. -3.0103 dB is 20 log10 of 0.7071, the gain of a second-order pass filter at its
    // corner when q has that value.
    const Case cases[] = {
        { "+6 dB bell at its own frequency", { band (EQBandType::Bell, 1000.0, 6.0) }, 1000.0, 6.0, 1.0e-6 },
        { "-6 dB bell at its own frequency", { band (EQBandType::Bell, 1000.0, -6.0) }, 1000.0, -6.0, 1.0e-6 },
        { "bell far from its frequency", { band (EQBandType::Bell, 1000.0, 6.0) }, 20.0, 0.0, 0.01 },
        { "no bands", {}, 1000.0, 0.0, 0.0 },
        { "disabled band", { band (EQBandType::Bell, 1000.0, 12.0, 1.0, false) }, 1000.0, 0.0, 0.0 },
        { "two bells add", { band (EQBandType::Bell, 1000.0, 6.0), band (EQBandType::Bell, 1000.0, 6.0) }, 1000.0, 12.0, 1.0e-6 },
        { "low shelf below its corner", { band (EQBandType::LowShelf, 1000.0, 6.0, 0.707) }, 20.0, 6.0, 0.05 },
        { "tilt acts as a low shelf", { band (EQBandType::Tilt, 1000.0, -6.0, 0.707) }, 20.0, -6.0, 0.05 },
        { "high shelf above its corner", { band (EQBandType::HighShelf, 500.0, -12.0, 0.707) }, 15000.0, -12.0, 0.1 },
        { "low-pass at its corner", { band (EQBandType::LowPass, 1000.0, 0.0, 0.7071067811865476) }, 1000.0, -3.0103, 0.001 },
        { "high-pass at its corner", { band (EQBandType::HighPass, 1000.0, 0.0, 0.7071067811865476) }, 1000.0, -3.0103, 0.001 },
        { "band-pass peaks at 0 dB", { band (EQBandType::BandPass, 2000.0, 0.0, 2.0) }, 2000.0, 0.0, 1.0e-6 },
        { "all-zero response floors at -200 dB", { band (EQBandType::Notch, 1000.0, 0.0) }, 1000.0, -200.0, 0.0 },
    };

    // For the case without bands data() may be null, and the count of 0 goes with it.
    for (const auto& c : cases)
        EXPECT_NEAR (EQResponse::magnitudeDb (c.bands.data(), (int) c.bands.size(), 44100.0, c.frequency), c.expectedDb, c.toleranceDb)
            << c.label;
}

TEST (EQResponse, EvaluatesAQBelowATenthAsATenth)
{
    // Reads at 1500 Hz, beside the bell's centre: at 1000 Hz the gain is 9 dB whatever the q, and
    // a difference in q would not show.
    const auto at = [] (double q) { return EQResponse::bandResponse (band (EQBandType::Bell, 1000.0, 9.0, q), 48000.0, 1500.0); };

    EXPECT_EQ (at (0.05), at (0.1));
    EXPECT_EQ (at (0.0), at (0.1));
    // Shows that q does matter at this frequency, so the two equalities above come from the limit
    // and not from an insensitive reading.
    EXPECT_GT (std::abs (at (0.2) - at (0.1)), 1.0e-3);
}

TEST (ParametricEQ, ResponseUsesTheListAndTheRateItRunsAt)
{
    ParametricEQ eq;
    // Without bands the response is flat, and it can be read before prepare.
    EXPECT_DOUBLE_EQ (eq.getMagnitudeAtFrequency (1000.0), 0.0);

    eq.prepare (48000.0, 256);
    const EQBandParameters bands[] = { band (EQBandType::Bell, 12000.0, 9.0, 2.0), band (EQBandType::HighPass, 80.0, 0.0) };
    eq.setBands (bands, 2);

    // The points are an octave below the high-pass corner, between the two bands, on the bell's
    // centre, and near the top, where the sample rate shapes the response most.
    const float frequencies[] = { 40.0f, 1000.0f, 12000.0f, 16000.0f };
    float magnitudes[4] = {};
    eq.getFrequencyResponse (magnitudes, frequencies, 4);

    for (int i = 0; i < 4; ++i)
    {
        const auto expected = EQResponse::magnitudeDb (bands, 2, 48000.0, frequencies[i]);
        // The array holds floats, hence the tolerance; the single-frequency getter returns a
        // double and must agree almost to the last bit.
        EXPECT_NEAR (magnitudes[i], expected, 1.0e-4) << frequencies[i] << " Hz";
        EXPECT_DOUBLE_EQ (eq.getMagnitudeAtFrequency (frequencies[i]), expected) << frequencies[i] << " Hz";
    }

    // At another rate the same bands read differently near the top.
    EXPECT_GT (std::abs (EQResponse::magnitudeDb (bands, 2, 44100.0, 16000.0) - magnitudes[3]), 0.05);
}

TEST (ParametricEQ, SetBandsReplacesTheWholeListInOneHandOver)
{
    ParametricEQ eq;
    eq.prepare (Velmora::Testing::eqSampleRate, Velmora::Testing::eqBlockSize);
    // This band must be gone after setBands; measuring its cut first proves that it was in effect.
    eq.addBand (band (EQBandType::Bell, 1000.0, -12.0));

    // Captures eq by reference, so the three measurements run the same unit as its list changes.
    const auto process = [&eq] (juce::AudioBuffer<float>& block) { eq.processBlock (block); };
    EXPECT_NEAR (Velmora::Testing::measureBlockGainDb (process, 1000.0), -12.0, 0.5);

    // Damaged and out-of-range fields come back limited; more than the capacity is cut.
    std::vector<EQBandParameters> list (ParametricEQ::MaxBands + 5, band (EQBandType::Bell, 1000.0, 0.0));
    // The gain of 40 dB is expected back as 24 and the q of 0.01 as 0.1.
    list[0] = band (EQBandType::Bell, 1000.0, 40.0, 0.01);
    // A frequency that is not a number cannot be limited by comparison alone; it is expected back
    // as 1000 Hz.
    list[1] = band (EQBandType::LowShelf, std::nan (""), 3.0);
    eq.setBands (list.data(), (int) list.size());

    const auto snapshot = eq.getSnapshot();
    // Stops the test on a wrong count, before the reads of individual bands below.
    ASSERT_EQ (snapshot.numBands, ParametricEQ::MaxBands);
    EXPECT_EQ (eq.getNumBands(), ParametricEQ::MaxBands);
    EXPECT_DOUBLE_EQ (snapshot.sampleRate, Velmora::Testing::eqSampleRate);
    EXPECT_DOUBLE_EQ (snapshot.bands[0].gain, 24.0);
    EXPECT_DOUBLE_EQ (snapshot.bands[0].q, 0.1);
    EXPECT_DOUBLE_EQ (snapshot.bands[1].frequency, 1000.0);

    // The audio side runs the new list: the cut is gone and the first band boosts.
    EXPECT_GT (Velmora::Testing::measureBlockGainDb (process, 1000.0), 20.0);

    // A null pointer with a count of 0 empties the list, and the audio must then pass at unity
    // gain.
    eq.setBands (nullptr, 0);
    EXPECT_EQ (eq.getSnapshot().numBands, 0);
    EXPECT_NEAR (Velmora::Testing::measureBlockGainDb (process, 1000.0), 0.0, 0.01);
}
}
