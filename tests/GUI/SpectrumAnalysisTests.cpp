// SPDX-License-Identifier: GPL-3.0-or-later
#include "GUI/SpectrumAnalysis.h"

#include "GUI/ControlTestSupport.h"
#include "Support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace SpectrumAnalysisTests
{
namespace
{
    std::vector<float> sine (double frequencyHz, double sampleRate, float amplitude, int numSamples)
    {
        std::vector<float> samples ((size_t) numSamples);

        for (int i = 0; i < numSamples; ++i)
            samples[(size_t) i] = amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * frequencyHz * i / sampleRate);

        return samples;
    }

    /** The point of the analyser whose shown bin is nearest to `bin` (first of equals). */
    int pointForBin (int bin)
    {
        int best = 0;

        for (int i = 0; i < VSpectrumAnalyzer::numPoints; ++i)
            if (std::abs (SpectrumFrameComputer::binForPoint (i) - bin) < std::abs (SpectrumFrameComputer::binForPoint (best) - bin))
                best = i;

        return best;
    }
}

TEST (SpectrumFrameComputer, PointsReadARoughlyLogarithmicChoiceOfBins)
{
    struct Case
    {
        int point, bin;
    };

    const Case cases[] = { { 0, 0 }, { 1, 0 }, { 2, 0 }, { 256, 132 }, { 511, 729 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.point);
        EXPECT_EQ (SpectrumFrameComputer::binForPoint (c.point), c.bin);
    }
}

TEST (AnalyserCapture, HandsOverFullBlocksAndDropsThoseNotTaken)
{
    AnalyserCapture capture;
    std::vector<float> ramp (SpectrumBlockSource::fftSize);

    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = (float) i;

    capture.pushSamples (ramp.data(), (int) ramp.size());
    EXPECT_EQ (capture.getReadyBlock(), nullptr);       // handed over when the next sample arrives

    const float next = -1.0f;
    {
        Velmora::Testing::ScopedAllocationCounter allocations;
        capture.pushSamples (&next, 1);
        EXPECT_EQ (allocations.getCount(), 0u);
    }

    auto* block = capture.getReadyBlock();
    ASSERT_NE (block, nullptr);
    EXPECT_EQ (block[0], 0.0f);
    EXPECT_EQ (block[SpectrumBlockSource::fftSize - 1], (float) (SpectrumBlockSource::fftSize - 1));
    EXPECT_EQ (block[SpectrumBlockSource::fftSize], 0.0f);       // zeros after the capture
    EXPECT_EQ (block[SpectrumBlockSource::blockSize - 1], 0.0f);

    // While the display holds the block, a second capture is dropped and the block kept.
    std::vector<float> other (SpectrumBlockSource::fftSize + 1, 5.0f);
    capture.pushSamples (other.data(), (int) other.size());
    EXPECT_EQ (capture.getReadyBlock()[10], 10.0f);

    capture.releaseBlock();
    EXPECT_EQ (capture.getReadyBlock(), nullptr);
}

TEST (SpectrumFeed, ASineShowsItsLevelAtItsFrequency)
{
    constexpr double sampleRate = 48000.0;
    constexpr int bin = 64;                                              // exactly on a bin
    const auto frequency = bin * sampleRate / SpectrumBlockSource::fftSize;     // 1500 Hz

    struct Case
    {
        const char* label;
        float amplitude;
    };

    const Case cases[] = { { "full scale", 1.0f }, { "-20 dB", 0.1f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        AnalyserCapture capture;
        VSpectrumAnalyzer analyzer;
        analyzer.setSize (511, 200);
        analyzer.setBackgroundColor (juce::Colours::black);
        analyzer.setFrequencyColor (juce::Colours::white);

        SpectrumFeed feed (capture);
        feed.addAnalyzer (analyzer);
        EXPECT_FALSE (feed.poll());

        const auto samples = sine (frequency, sampleRate, c.amplitude, SpectrumBlockSource::fftSize + 1);
        capture.pushSamples (samples.data(), (int) samples.size());
        ASSERT_TRUE (feed.poll());
        EXPECT_EQ (capture.getReadyBlock(), nullptr);       // released for the next capture

        // A sine of amplitude A on a bin shows 20 log10 (A / 2) dB after the Hann window.
        const auto expectedDb = 20.0f * std::log10 (c.amplitude / 2.0f);
        const auto expectedValue = (expectedDb + 100.0f) / 100.0f;
        const auto& points = analyzer.getScopeData();
        const auto peak = (int) (std::max_element (points.begin(), points.end()) - points.begin());

        EXPECT_EQ (SpectrumFrameComputer::binForPoint (peak), bin);
        EXPECT_NEAR (points[(size_t) peak], expectedValue, 0.01f);

        // In the drawing: the highest lit pixel is the peak, at its point's x and level's y.
        const auto image = ControlTest::render (analyzer);
        int topY = image.getHeight(), topX = -1;

        for (int y = 0; y < image.getHeight() && topX < 0; ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getBrightness() > 0.5f)
                {
                    topY = y;
                    topX = x;
                    break;
                }

        EXPECT_NEAR (topX, pointForBin (bin), 2);
        EXPECT_NEAR (topY, 200.0f - expectedValue * 200.0f, 2.0f);
        // Far from the tone the line lies near the bottom.
        EXPECT_LT (points[400], 0.3f);
    }
}

TEST (SpectrumFeed, SilenceLiesOnTheBottomEdge)
{
    AnalyserCapture capture;
    VSpectrumAnalyzer analyzer;
    SpectrumFeed feed (capture);
    feed.addAnalyzer (analyzer);

    const std::vector<float> silence (SpectrumBlockSource::fftSize + 1, 0.0f);
    capture.pushSamples (silence.data(), (int) silence.size());
    ASSERT_TRUE (feed.poll());

    for (auto value : analyzer.getScopeData())
        ASSERT_EQ (value, 0.0f);
}

TEST (VSpectrumAnalyzer, DesignModeDrawsAFlatLineAtHalfHeight)
{
    VSpectrumAnalyzer analyzer (true);
    analyzer.setSize (100, 41);
    analyzer.setBackgroundColor (juce::Colours::black);
    analyzer.setFrequencyColor (juce::Colours::white);
    EXPECT_FALSE (analyzer.isOpaque());

    const auto image = ControlTest::render (analyzer);
    EXPECT_GT (image.getPixelAt (50, 20).getBrightness(), 0.3f);
    EXPECT_EQ (image.getPixelAt (50, 5), juce::Colours::black);
}
}
