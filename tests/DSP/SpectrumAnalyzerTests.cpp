// SPDX-License-Identifier: GPL-3.0-or-later
#include "DSP/SpectrumAnalyzer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace SpectrumAnalyzerTests
{
using namespace Velmora::DSP;

namespace
{
    // Shared by the tone generator and the expected-bin formulas, so a bin is 48000 / size Hz
    // wide: 23.4375 Hz at 2048 points.
    constexpr double sampleRate = 48000.0;

    // Each call starts its sine at phase zero, so a second call appends a new tone instead of
    // continuing the first. The phase comes from the sample index in double, which keeps long
    // pushes at the exact frequency.
    void pushSine (SpectrumAnalyzer& analyser, double frequency, float amplitude, int numSamples)
    {
        std::vector<float> samples ((size_t) numSamples);

        for (int n = 0; n < numSamples; ++n)
            samples[(size_t) n] = amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * frequency * n / sampleRate);

        analyser.pushBlock (samples.data(), numSamples);
    }

    // Sized from the bin count at the time of the call, so it stays right after a change of FFT
    // size.
    std::vector<float> magnitudesOf (const SpectrumAnalyzer& analyser)
    {
        std::vector<float> magnitudes ((size_t) analyser.getNumBins());
        analyser.getMagnitudes (magnitudes.data(), (int) magnitudes.size());
        return magnitudes;
    }

    // On a tie the lowest bin wins, so a spectrum resting wholly at the floor reports bin 0. Check
    // the level as well where that could pass for a result.
    int peakBin (const std::vector<float>& magnitudes)
    {
        return (int) std::distance (magnitudes.begin(), std::max_element (magnitudes.begin(), magnitudes.end()));
    }

    // An upper bound on this value bounds the whole spectrum, which is how the tests state that
    // nothing is left in any bin.
    float loudestBin (const SpectrumAnalyzer& analyser)
    {
        const auto magnitudes = magnitudesOf (analyser);
        return *std::max_element (magnitudes.begin(), magnitudes.end());
    }
}

TEST (SpectrumAnalyzer, PeakBinOfASineSitsAtItsFrequency)
{
    struct Case { FFTSize size; double frequency; };

    for (auto c : { Case { FFTSize::Size512, 5000.0 }, Case { FFTSize::Size1024, 440.0 }, Case { FFTSize::Size2048, 1000.0 },
                    Case { FFTSize::Size4096, 12000.0 }, Case { FFTSize::Size8192, 100.0 } })
    {
        const auto size = static_cast<int> (c.size);
        SCOPED_TRACE (juce::String (size) + " points, " + juce::String (c.frequency) + " Hz");

        SpectrumAnalyzer analyser;
        analyser.prepare (sampleRate);
        analyser.setFFTSize (c.size);
        ASSERT_EQ (analyser.getNumBins(), size / 2);

        // The length grows with the FFT size, so each case gets thirty windows of signal, whatever
        // its size.
        pushSine (analyser, c.frequency, 0.5f, size * 30);
        const auto magnitudes = magnitudesOf (analyser);
        const auto peak = peakBin (magnitudes);

        // A tone seldom falls on a bin: 440 Hz at 1024 points lies at 9.39, so bins 9 and 10 both
        // pass.
        EXPECT_LE (std::abs (peak - c.frequency * size / sampleRate), 1.0);
        EXPECT_GT (magnitudes[(size_t) peak], -20.0f);
        // The closest call is 440 Hz at 1024 points, where the probe at 660 Hz lies in bin 14,
        // under five bins from the tone.
        EXPECT_LT (analyser.getMagnitudeAtFrequency (c.frequency * 1.5), magnitudes[(size_t) peak] - 40.0f);
    }
}

TEST (SpectrumAnalyzer, ReadsA1kHzSineBetweenBins42And43)
{
    SpectrumAnalyzer analyser;
    analyser.prepare (sampleRate);
    pushSine (analyser, 1000.0, 0.5f, 2048 * 30);

    // The lookup truncates: 42.67 gives 42 although 43 is nearer.
    EXPECT_EQ (analyser.getFrequencyBin (1000.0), 42);   // 1000 x 2048 / 48000 = 42.7
    EXPECT_DOUBLE_EQ (analyser.getBinFrequency (42), 984.375);

    const auto at42 = analyser.getMagnitudeDB (42), at43 = analyser.getMagnitudeDB (43);
    // The tone lies between the two bins, so either may hold the maximum.
    EXPECT_TRUE (peakBin (magnitudesOf (analyser)) == 42 || peakBin (magnitudesOf (analyser)) == 43);

    // Only the bounds are checked, not the shape of the interpolation between the two bins.
    const auto between = analyser.getInterpolatedMagnitude (1000.0);
    EXPECT_GE (between, std::min (at42, at43));
    EXPECT_LE (between, std::max (at42, at43));
    // This reading takes the lower bin as it stands, without interpolation, hence the exact
    // comparison.
    EXPECT_EQ (analyser.getMagnitudeAtFrequency (1000.0), at42);

    // With 1024 bins the valid indices are 0 to 1023. An index outside them reads as the floor.
    EXPECT_EQ (analyser.getMagnitudeDB (-1), SpectrumAnalyzer::minDB);
    EXPECT_EQ (analyser.getMagnitudeDB (1024), SpectrumAnalyzer::minDB);
    EXPECT_EQ (analyser.getInterpolatedMagnitude (-10.0), SpectrumAnalyzer::minDB);
    // The two ends differ: a negative frequency gives the floor, while one above half the sample
    // rate is held at the last bin.
    EXPECT_EQ (analyser.getInterpolatedMagnitude (30000.0), analyser.getMagnitudeDB (1023));
}

TEST (SpectrumAnalyzer, WindowsScaleABinCentredSineByTheirCoherentGain)
{
    struct Case { WindowType type; double coherentGain; };

    // Sum of the window's terms' constants: the DC value of each window.
    const Case cases[] = {
        { WindowType::Hann, 0.5 },
        { WindowType::Hamming, 0.54 },
        { WindowType::Blackman, 0.42 },
        { WindowType::BlackmanHarris, 0.35875 },
        { WindowType::FlatTop, 0.21557895 },
        { WindowType::Rectangular, 1.0 },
    };

    constexpr int bin = 64;
    // 64 x 48000 / 2048 = 1500 Hz, exactly 64 cycles per window, so the peak bin shows the
    // window's gain without any loss from lying off centre.
    const auto frequency = bin * sampleRate / 2048.0;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (static_cast<int> (c.type));
        SpectrumAnalyzer analyser;
        analyser.prepare (sampleRate);
        analyser.setWindowType (c.type);
        pushSine (analyser, frequency, 1.0f, 2048 * 40);

        // With a sine of amplitude 1 the reading is the window's gain itself: 0.5 for Hann gives
        // -6.02 dB, 0.2156 for the flat top -13.33 dB.
        EXPECT_NEAR (analyser.getMagnitudeDB (bin), 20.0 * std::log10 (c.coherentGain), 0.05);
        EXPECT_EQ (peakBin (magnitudesOf (analyser)), bin);
    }
}

TEST (SpectrumAnalyzer, SilenceSettlesEveryBinTowardsTheFloor)
{
    SpectrumAnalyzer analyser;
    analyser.prepare (sampleRate);
    pushSine (analyser, 3000.0, 0.9f, 2048 * 10);
    // Without a raised spectrum first, the silence check below would also pass on an analyser that
    // never ran.
    ASSERT_GT (loudestBin (analyser), -20.0f);

    std::vector<float> silence (2048 * 60, 0.0f);
    analyser.pushBlock (silence.data(), (int) silence.size());
    // The bound sits at -99 dB instead of demanding the exact floor, so bins that are still
    // approaching it pass.
    EXPECT_LT (loudestBin (analyser), -99.0f);
}

TEST (SpectrumAnalyzer, AveragesTheChannelsOfABuffer)
{
    struct Case { const char* label; int numChannels; float rightSign; bool expectTone; };

    for (auto c : { Case { "mono", 1, 0.0f, true }, Case { "stereo in phase", 2, 1.0f, true },
                    Case { "stereo in opposite phase", 2, -1.0f, false } })
    {
        SCOPED_TRACE (c.label);
        SpectrumAnalyzer analyser;
        analyser.prepare (sampleRate);

        juce::AudioBuffer<float> buffer (c.numChannels, 512);

        for (int block = 0; block < 120; ++block)
        {
            for (int i = 0; i < 512; ++i)
            {
                // The sample index runs on across blocks, so the tone has no phase jump at a
                // buffer border.
                const auto x = 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 1500.0 * (block * 512 + i) / sampleRate);
                buffer.setSample (0, i, x);

                if (c.numChannels > 1)
                    buffer.setSample (1, i, c.rightSign * x);
            }

            analyser.pushBuffer (buffer);
        }

        // In opposite phase x and -x cancel to exactly zero, so even the loudest bin must equal
        // the floor.
        if (c.expectTone)
            EXPECT_GT (analyser.getMagnitudeAtFrequency (1500.0), -20.0f);
        else
            EXPECT_EQ (loudestBin (analyser), SpectrumAnalyzer::minDB);
    }
}

TEST (SpectrumAnalyzer, SignalsEachFinishedAnalysis)
{
    SpectrumAnalyzer analyser;
    analyser.prepare (sampleRate);

    // One sample short of the default window of 2048, so no analysis may have run.
    pushSine (analyser, 1000.0, 0.5f, 2047);
    EXPECT_FALSE (analyser.isNextBlockReady());
    EXPECT_EQ (loudestBin (analyser), SpectrumAnalyzer::minDB) << "nothing analysed yet";

    // The 2048th sample completes the window. Its value does not matter, only that it arrives.
    analyser.pushSample (0.0f);
    EXPECT_TRUE (analyser.isNextBlockReady());
    // Fetching consumes the flag, which then stays clear until another window is complete.
    analyser.fetchNextBlock();
    EXPECT_FALSE (analyser.isNextBlockReady());
}

TEST (SpectrumAnalyzer, RestartsOnResetAndOnNewSettings)
{
    SpectrumAnalyzer analyser;
    analyser.prepare (sampleRate);
    pushSine (analyser, 1000.0, 0.5f, 2048 * 20);
    ASSERT_GT (loudestBin (analyser), -20.0f);

    analyser.reset();
    EXPECT_FALSE (analyser.isNextBlockReady());
    EXPECT_EQ (loudestBin (analyser), SpectrumAnalyzer::minDB);

    pushSine (analyser, 1000.0, 0.5f, 2048 * 20);
    ASSERT_GT (loudestBin (analyser), -20.0f);

    analyser.setFFTSize (FFTSize::Size4096);
    EXPECT_EQ (analyser.getFFTSize(), 4096);
    EXPECT_EQ (analyser.getNumBins(), 2048);
    EXPECT_EQ (loudestBin (analyser), SpectrumAnalyzer::minDB) << "the old analysis belongs to the old size";

    pushSine (analyser, 1000.0, 0.5f, 4096 * 20);
    EXPECT_LE (std::abs (peakBin (magnitudesOf (analyser)) - 1000.0 * 4096 / sampleRate), 1.0);

    // A new rate drops the analysis but keeps the 4096 points, so bin 1 now lies at 10.77 Hz.
    analyser.prepare (44100.0);
    EXPECT_EQ (analyser.getSampleRate(), 44100.0);
    EXPECT_EQ (loudestBin (analyser), SpectrumAnalyzer::minDB);
    EXPECT_DOUBLE_EQ (analyser.getBinFrequency (1), 44100.0 / 4096.0);
}

TEST (SpectrumAnalyzer, SpectrogramKeepsTheNewestRowFirst)
{
    SpectrumAnalyzer analyser;
    analyser.prepare (sampleRate);
    EXPECT_FALSE (analyser.getSpectrogramFrame (0).has_value()) << "off by default";

    analyser.enableSpectrogram (true, 8);
    // Rows 0 to 7 exist as soon as the history is enabled, filled with the floor. An empty
    // optional means a row outside the history, not one still unwritten.
    ASSERT_TRUE (analyser.getSpectrogramFrame (7).has_value());
    EXPECT_FALSE (analyser.getSpectrogramFrame (8).has_value());
    EXPECT_FALSE (analyser.getSpectrogramFrame (-1).has_value());

    const auto empty = *analyser.getSpectrogramFrame (0);
    ASSERT_EQ ((int) empty.magnitudes.size(), analyser.getNumBins());
    EXPECT_EQ (*std::max_element (empty.magnitudes.begin(), empty.magnitudes.end()), SpectrumAnalyzer::minDB);

    // Three windows of each tone make six rows: 0 to 2 hold 6000 Hz, 3 to 5 hold 1000 Hz, and 6
    // and 7 remain unwritten.
    pushSine (analyser, 1000.0, 0.5f, 2048 * 3);
    pushSine (analyser, 6000.0, 0.5f, 2048 * 3);

    const auto newest = *analyser.getSpectrogramFrame (0);
    const auto olderTone = *analyser.getSpectrogramFrame (3);
    EXPECT_LE (std::abs (peakBin (newest.magnitudes) - 6000.0 * 2048 / sampleRate), 1.0);
    EXPECT_LE (std::abs (peakBin (olderTone.magnitudes) - 1000.0 * 2048 / sampleRate), 1.0);
    // Equal time stamps pass, as rows made in quick succession need not differ.
    EXPECT_GE (newest.timeMs, olderTone.timeMs);
    EXPECT_GT (newest.timeMs, 0.0);

    const auto unwritten = *analyser.getSpectrogramFrame (6);
    EXPECT_EQ (*std::max_element (unwritten.magnitudes.begin(), unwritten.magnitudes.end()), SpectrumAnalyzer::minDB);

    analyser.enableSpectrogram (false);
    EXPECT_FALSE (analyser.getSpectrogramFrame (0).has_value());
}

TEST (SpectrumAnalyzer, GeneratesLogSpacedDisplayFrequencies)
{
    struct Case { int numValues; float minHz, maxHz; std::vector<float> expected; };

    // Neighbours share a constant ratio: three values over a span of 1000 put the middle at 20 x
    // sqrt (1000) = 632.456. A single value has no step to derive and yields the minimum.
    for (const auto& c : { Case { 3, 20.0f, 20000.0f, { 20.0f, 632.456f, 20000.0f } },
                           Case { 4, 10.0f, 10000.0f, { 10.0f, 100.0f, 1000.0f, 10000.0f } },
                           Case { 1, 20.0f, 20000.0f, { 20.0f } } })
    {
        SCOPED_TRACE (c.numValues);
        std::vector<float> out ((size_t) c.numValues);
        generateLogFrequencies (out.data(), c.numValues, c.minHz, c.maxHz);

        for (size_t i = 0; i < out.size(); ++i)
            EXPECT_NEAR (out[i], c.expected[i], c.expected[i] * 1.0e-4f);
    }
}
}
