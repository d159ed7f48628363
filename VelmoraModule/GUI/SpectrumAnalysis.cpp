// SPDX-License-Identifier: GPL-3.0-or-later
#include "GUI/SpectrumAnalysis.h"

#include <algorithm>
#include <cmath>

// Collects audio into blocks, turns each block into display points and hands these to the
// analysers. The audio thread fills a private fifo and copies it into the shared buffer only while
// the ready flag is clear; poll() then transforms that buffer in place and clears the flag. The
// flag alone decides which side may touch the shared buffer, so it must change only after the last
// access.
void AnalyserCapture::pushSamples (const float* samples, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        // A full fifo is passed on when the next sample arrives: sample 2049 publishes the first
        // 2048 and then starts the new block.
        if (fifoIndex == fftSize)
        {
            if (! nextFFTBlockReady.load (std::memory_order_acquire))
            {
                // The last transform was done in this buffer, so its second half may hold old
                // results that must be zero again.
                std::fill (fftData.begin(), fftData.end(), 0.0f);
                std::copy (fifo.begin(), fifo.end(), fftData.begin());
                // The release store follows the copy and pairs with the acquire load in
                // getReadyBlock, so a reader that sees the flag also sees the samples.
                nextFFTBlockReady.store (true, std::memory_order_release);
            }

            // Restarts even when the block was dropped, which keeps the write index inside the
            // fifo.
            fifoIndex = 0;
        }

        fifo[(size_t) fifoIndex++] = samples[i];
    }
}

float* AnalyserCapture::getReadyBlock() noexcept
{
    return nextFFTBlockReady.load (std::memory_order_acquire) ? fftData.data() : nullptr;
}

void AnalyserCapture::releaseBlock() noexcept
{
    nextFFTBlockReady.store (false, std::memory_order_release);
}

//==============================================================================
SpectrumFrameComputer::SpectrumFrameComputer() = default;

int SpectrumFrameComputer::binForPoint (int point) noexcept
{
    constexpr auto points = (double) VSpectrumAnalyzer::numPoints;
    // For point 256: 1 - 0.5 = 0.5, whose fifth root is 0.871, so skew is 0.129 and the bin is
    // 0.129 * 1024, cut to 132.
    const auto skew = 1.0 - std::exp (std::log (1.0 - (double) point / points) * 0.2);
    const auto bin = static_cast<int> (skew * SpectrumBlockSource::fftSize * 0.5);
    return juce::jlimit (0, SpectrumBlockSource::fftSize / 2, bin);
}

void SpectrumFrameComputer::computeFrame (float* block, VSpectrumAnalyzer::Points& points) noexcept
{
    window.multiplyWithWindowingTable (block, (size_t) SpectrumBlockSource::fftSize);
    fft.performFrequencyOnlyForwardTransform (block);

    // About 66.2 dB. A magnitude of 1024 is about 60.2 dB, so it shows as -6 dB, or 0.94 on the 0
    // to 1 scale.
    static const auto fullScaleDb = juce::Decibels::gainToDecibels ((float) SpectrumBlockSource::fftSize);

    for (int i = 0; i < VSpectrumAnalyzer::numPoints; ++i)
    {
        const auto magnitude = block[binForPoint (i)];
        const auto db = juce::jlimit (-100.0f, 0.0f,
                                      juce::Decibels::gainToDecibels (magnitude, -100.0f) - fullScaleDb);
        points[(size_t) i] = (db + 100.0f) / 100.0f;
    }
}

//==============================================================================
SpectrumFeed::SpectrumFeed (SpectrumBlockSource& blockSource) : source (blockSource) {}

SpectrumFeed::~SpectrumFeed()
{
    stopTimer();
}

void SpectrumFeed::addAnalyzer (VSpectrumAnalyzer& analyzer)
{
    analyzers.emplace_back (&analyzer);
}

void SpectrumFeed::removeAnalyzer (VSpectrumAnalyzer& analyzer)
{
    // A SafePointer turns null when its component is deleted, so entries of analysers that are
    // gone are swept out here as well.
    analyzers.erase (std::remove_if (analyzers.begin(), analyzers.end(),
                                     [&analyzer] (const auto& p) { return p == &analyzer || p == nullptr; }),
                     analyzers.end());
}

void SpectrumFeed::start()
{
    // Integer division makes this 16 ms.
    startTimer (1000 / 60);
}

void SpectrumFeed::stop()
{
    stopTimer();
}

bool SpectrumFeed::poll()
{
    auto* block = source.getReadyBlock();

    if (block == nullptr)
        return false;

    computer.computeFrame (block, frame);
    // The points are in `frame` by now, so the producer can have its buffer back before the
    // analysers are served.
    source.releaseBlock();

    for (auto& analyzer : analyzers)
    {
        if (analyzer != nullptr)
        {
            analyzer->setScopeData (frame);
            analyzer->repaint();
        }
    }

    return true;
}
