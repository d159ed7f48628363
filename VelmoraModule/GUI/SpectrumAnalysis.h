// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "GUI/VSpectrumAnalyzer.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <vector>

/** The spectrum analysers' audio side and display side.

    Audio capture -> SpectrumBlockSource -> SpectrumFeed -> every VSpectrumAnalyzer of a face.
    The source hands one block at a time from the audio thread to the message thread without a
    lock: the producer fills the block only while it is not marked ready and then marks it;
    the consumer reads (and transforms in place) only while it is marked, then releases it.
*/
class SpectrumBlockSource
{
public:
    static constexpr int fftOrder = 11;
    static constexpr int fftSize = 1 << fftOrder;   // 2048 captured samples per block
    static constexpr int blockSize = 2 * fftSize;   // room for the in-place transform

    virtual ~SpectrumBlockSource() = default;

    /** Message thread. The waiting block (`blockSize` floats: the captured samples, then
        zeros), which the caller may change until releaseBlock; null when none is waiting. */
    virtual float* getReadyBlock() noexcept = 0;

    /** Message thread. Gives the block back to the producer. */
    virtual void releaseBlock() noexcept = 0;
};

/** A ready-made source: captures one channel on the audio thread in blocks of 2048 samples. A
    block that fills while the previous one has not been taken is dropped. No allocation, no
    lock. */
class AnalyserCapture : public SpectrumBlockSource
{
public:
    AnalyserCapture() = default;

    /** Audio thread (one producer). */
    void pushSamples (const float* samples, int numSamples) noexcept;

    float* getReadyBlock() noexcept override;
    void releaseBlock() noexcept override;

private:
    std::array<float, fftSize> fifo {};
    std::array<float, blockSize> fftData {};
    int fifoIndex = 0;
    std::atomic<bool> nextFFTBlockReady { false };

    JUCE_DECLARE_NON_COPYABLE (AnalyserCapture)
};

/** Turns one captured block into the 512 display points: Hann window (normalised), 2048-point
    magnitude spectrum, a roughly logarithmic choice of bins, and dB mapped from -100..0 onto
    0..1 relative to the full-scale magnitude 2048 (a full-scale sine on a bin shows about
    -6 dB). Message thread; allocates nothing per frame. */
class SpectrumFrameComputer
{
public:
    SpectrumFrameComputer();

    /** Transforms `block` (blockSize floats) in place and writes the points. */
    void computeFrame (float* block, VSpectrumAnalyzer::Points& points) noexcept;

    /** The spectrum bin shown at a point: points 0 to 2 read bin 0, 256 reads 132, 511 reads 729. */
    static int binForPoint (int point) noexcept;

private:
    juce::dsp::FFT fft { SpectrumBlockSource::fftOrder };
    juce::dsp::WindowingFunction<float> window { (size_t) SpectrumBlockSource::fftSize,
                                                 juce::dsp::WindowingFunction<float>::hann, true };
};

/** Feeds analysers from a source: each poll that finds a block computes one frame, gives it to
    every analyser, releases the block and repaints them. start() polls at 60 Hz; an owner with
    its own timer may call poll() instead. The source and the analysers must outlive it (or be
    removed first). Message thread only. */
class SpectrumFeed : private juce::Timer
{
public:
    explicit SpectrumFeed (SpectrumBlockSource& source);
    ~SpectrumFeed() override;

    void addAnalyzer (VSpectrumAnalyzer& analyzer);
    void removeAnalyzer (VSpectrumAnalyzer& analyzer);

    void start();
    void stop();

    /** True when a frame was shown. */
    bool poll();

    const VSpectrumAnalyzer::Points& getLastFrame() const noexcept { return frame; }

private:
    void timerCallback() override { poll(); }

    SpectrumBlockSource& source;
    SpectrumFrameComputer computer;
    VSpectrumAnalyzer::Points frame {};
    std::vector<juce::Component::SafePointer<VSpectrumAnalyzer>> analyzers;

    JUCE_DECLARE_NON_COPYABLE (SpectrumFeed)
};
