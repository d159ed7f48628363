// SPDX-License-Identifier: GPL-3.0-or-later
#include "DSP/SpectrumAnalyzer.h"

#include <algorithm>
#include <cmath>

namespace Velmora::DSP
{
// Turns a stream of samples into smoothed decibel spectra and, on request, a scrolling history of
// them. The pushing thread collects samples, transforms each full frame and publishes the result,
// while readers fetch it under dataMutex. Settings travel the other way: a setter changes them
// under the mutex, raises the generation and publishes a setup, which the pushing thread picks up
// at its next push. Frames and history rows carry the generation they were made with, so readers
// can drop those that belong to earlier settings. Methods ending in Locked expect the caller to
// hold dataMutex.
SpectrumAnalyzer::SpectrumAnalyzer()
    : fifoBuffer ((size_t) MaxFFTSize, 0.0f),
      fftData ((size_t) (2 * MaxFFTSize), 0.0f),
      smoothedMagnitudes ((size_t) MaxBins, minDB)
{
    // Every size gets its transform up front, so a later size change only selects another one and
    // the pushing thread has nothing to allocate.
    for (int order = MinFFTOrder; order <= MaxFFTOrder; ++order)
        transforms[(size_t) (order - MinFFTOrder)] = std::make_unique<juce::dsp::FFT> (order);

    const std::lock_guard<std::mutex> guard (dataMutex);
    publishSetupLocked();
}

SpectrumAnalyzer::~SpectrumAnalyzer() = default;

//==============================================================================
void SpectrumAnalyzer::fillWindow (WindowType type, float* out, int size) noexcept
{
    constexpr double twoPi = juce::MathConstants<double>::twoPi;

    for (int i = 0; i < size; ++i)
    {
        // The window is symmetric, with x running from 0 to 1 inclusive: a Hann window of 5 points
        // is 0, 0.5, 1, 0.5, 0. A single point would divide by zero, hence the check.
        const auto x = size > 1 ? i / double (size - 1) : 0.0;
        double w = 1.0;

        switch (type)
        {
            case WindowType::Hann:           w = 0.5 * (1.0 - std::cos (twoPi * x)); break;
            case WindowType::Hamming:        w = 0.54 - 0.46 * std::cos (twoPi * x); break;
            case WindowType::Blackman:       w = 0.42 - 0.5 * std::cos (twoPi * x) + 0.08 * std::cos (2.0 * twoPi * x); break;
            case WindowType::BlackmanHarris: w = 0.35875 - 0.48829 * std::cos (twoPi * x) + 0.14128 * std::cos (2.0 * twoPi * x)
                                                 - 0.01168 * std::cos (3.0 * twoPi * x); break;
            case WindowType::FlatTop:        w = 0.21557895 - 0.41663158 * std::cos (twoPi * x) + 0.277263158 * std::cos (2.0 * twoPi * x)
                                                 - 0.083578947 * std::cos (3.0 * twoPi * x) + 0.006947368 * std::cos (4.0 * twoPi * x); break;
            case WindowType::Rectangular:    w = 1.0; break;
        }

        out[i] = static_cast<float> (w);
    }
}

//==============================================================================
void SpectrumAnalyzer::publishSetupLocked()
{
    // The write buffer takes one writer at a time, which holding dataMutex ensures. The window is
    // computed here so that the pushing thread does not pay for the cosines.
    auto& setup = setups.getWriteBuffer();
    setup.generation = generation;
    setup.sampleRate = sampleRate;
    setup.fftOrder = fftOrder;
    fillWindow (windowType, setup.window.data(), fftSize);
    setups.publish();
}

void SpectrumAnalyzer::prepare (double newSampleRate)
{
    {
        const std::lock_guard<std::mutex> guard (dataMutex);
        sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;
    }

    // Called after the guard's scope has ended, because reset takes the same non-recursive mutex.
    reset();
}

void SpectrumAnalyzer::reset()
{
    const std::lock_guard<std::mutex> guard (dataMutex);
    // The generation must rise before the setup is published. The pushing thread then restarts its
    // frame, and currentFrameLocked rejects spectra still carrying the old number.
    ++generation;
    publishSetupLocked();
    nextFFTBlockReady.store (false, std::memory_order_release);
}

void SpectrumAnalyzer::setFFTSize (FFTSize size)
{
    // The enum value is the size itself, so 2048 gives order 11, and fftSize is then rebuilt as 1
    // << 11.
    const auto order = juce::jlimit (MinFFTOrder, MaxFFTOrder, juce::roundToInt (std::log2 ((double) size)));
    const std::lock_guard<std::mutex> guard (dataMutex);

    if (order == fftOrder)
        return;

    fftOrder = order;
    fftSize = 1 << order;
    ++generation;
    publishSetupLocked();
    nextFFTBlockReady.store (false, std::memory_order_release);

    // The number of bins per row has changed, so the old rows no longer fit the layout of the
    // history.
    if (spectrogramEnabled.load())
        restartHistoryLocked();
}

int SpectrumAnalyzer::getFFTSize() const
{
    const std::lock_guard<std::mutex> guard (dataMutex);
    return fftSize;
}

void SpectrumAnalyzer::setWindowType (WindowType type)
{
    // A value outside the enum, for instance one cast from a stored integer, falls back to Hann.
    if (static_cast<int> (type) < static_cast<int> (WindowType::Hann) || static_cast<int> (type) > static_cast<int> (WindowType::Rectangular))
        type = WindowType::Hann;

    const std::lock_guard<std::mutex> guard (dataMutex);

    // Choosing the current window again must not raise the generation, as that would blank the
    // display and discard a half-filled frame.
    if (type == windowType)
        return;

    windowType = type;
    ++generation;
    publishSetupLocked();
    nextFFTBlockReady.store (false, std::memory_order_release);
}

WindowType SpectrumAnalyzer::getWindowType() const
{
    const std::lock_guard<std::mutex> guard (dataMutex);
    return windowType;
}

double SpectrumAnalyzer::getSampleRate() const
{
    const std::lock_guard<std::mutex> guard (dataMutex);
    return sampleRate;
}

//==============================================================================
void SpectrumAnalyzer::syncSetup() noexcept
{
    if (! setups.acquireLatest())
        return;

    const auto& setup = setups.getReadBuffer();

    if (setup.generation == analysisGeneration)
        return;

    // From here to the next sync these copies, not the members behind the mutex, describe the
    // frame being filled. That lets the pushing thread work without taking the lock.
    analysisGeneration = setup.generation;
    analysisOrder = setup.fftOrder;
    analysisSize = 1 << analysisOrder;
    // Samples gathered under the old settings are dropped, so no frame mixes two sizes or rates.
    // Smoothing restarts from the floor, and the curve climbs back over the next frames.
    fifoIndex = 0;
    std::fill (fifoBuffer.begin(), fifoBuffer.end(), 0.0f);
    std::fill (fftData.begin(), fftData.end(), 0.0f);
    std::fill (smoothedMagnitudes.begin(), smoothedMagnitudes.end(), minDB);
}

void SpectrumAnalyzer::pushToFifo (float sample) noexcept
{
    fifoBuffer[(size_t) fifoIndex++] = sample;

    // Frames follow one another without overlap: size 2048 at 48000 Hz gives about 23 spectra a
    // second. The analysis runs inside the push that completes the frame.
    if (fifoIndex >= analysisSize)
    {
        performAnalysis();
        fifoIndex = 0;
    }
}

void SpectrumAnalyzer::pushSample (float sample) noexcept
{
    syncSetup();
    pushToFifo (sample);
}

void SpectrumAnalyzer::pushBlock (const float* data, int numSamples) noexcept
{
    const juce::ScopedNoDenormals noDenormals;
    // Synced once per block, so a setup published while the block runs takes effect at the next
    // push.
    syncSetup();

    for (int n = 0; n < numSamples; ++n)
        pushToFifo (data[n]);
}

void SpectrumAnalyzer::pushBuffer (const juce::AudioBuffer<float>& buffer) noexcept
{
    const auto numChannels = buffer.getNumChannels();
    const auto numSamples = buffer.getNumSamples();

    if (numChannels <= 0)
        return;

    const juce::ScopedNoDenormals noDenormals;
    syncSetup();

    if (numChannels == 1)
    {
        const auto* data = buffer.getReadPointer (0);

        for (int n = 0; n < numSamples; ++n)
            pushToFifo (data[n]);

        return;
    }

    // Channels are averaged, which keeps the level of identical channels unchanged; opposite-phase
    // channels cancel.
    const auto scale = 1.0f / (float) numChannels;

    for (int n = 0; n < numSamples; ++n)
    {
        float sum = 0.0f;

        for (int channel = 0; channel < numChannels; ++channel)
            sum += buffer.getSample (channel, n);

        pushToFifo (sum * scale);
    }
}

void SpectrumAnalyzer::performAnalysis() noexcept
{
    // This read buffer stays put until the next acquireLatest in syncSetup, so its window matches
    // analysisSize throughout.
    const auto& setup = setups.getReadBuffer();
    const auto size = analysisSize;
    const auto numBins = size / 2;

    for (int i = 0; i < size; ++i)
        fftData[(size_t) i] = fifoBuffer[(size_t) i] * setup.window[(size_t) i];

    // The transform works in place and needs room for twice the frame size, so the second half is
    // cleared of the previous results.
    std::fill (fftData.begin() + size, fftData.begin() + 2 * size, 0.0f);
    transforms[(size_t) (analysisOrder - MinFFTOrder)]->performFrequencyOnlyForwardTransform (fftData.data(), true);

    auto& frame = frames.getWriteBuffer();
    frame.generation = analysisGeneration;
    frame.numBins = numBins;

    // A spectrogram row is written in the same pass, into a free FIFO row if there is one.
    SpectrogramRow* row = nullptr;
    SpectrogramFifo* rowFifo = nullptr;
    int start1 = 0, size1 = 0, start2 = 0, size2 = 0;

    if (spectrogramEnabled.load (std::memory_order_acquire))
    {
        rowFifo = spectrogramFifo.load (std::memory_order_acquire);

        if (rowFifo != nullptr)
        {
            // When readers have not drained the FIFO, size1 is 0 and row stays null. That history
            // row is lost, but the live spectrum is still published and the pushing thread never
            // waits.
            rowFifo->fifo.prepareToWrite (1, start1, size1, start2, size2);

            if (size1 > 0)
                row = &rowFifo->rows[(size_t) start1];
        }
    }

    // A full-scale sine centred on a bin, unwindowed, has magnitude size / 2, which this brings to
    // 1, or 0 dB.
    const auto scale = 2.0f / (float) size;
    const auto newWeight = 1.0f - smoothingFactor;

    for (int i = 0; i < numBins; ++i)
    {
        const auto m = fftData[(size_t) i] * scale;
        const auto dB = juce::jlimit (minDB, maxDB, m > 0.0f ? 20.0f * std::log10 (m) : minDB);
        auto& smoothed = smoothedMagnitudes[(size_t) i];
        // Smoothing acts on decibels rather than on linear magnitude, and the history row receives
        // the same smoothed value as the live frame.
        smoothed = smoothed * smoothingFactor + dB * newWeight;
        frame.magnitudes[(size_t) i] = smoothed;

        if (row != nullptr)
            row->magnitudes[(size_t) i] = smoothed;
    }

    frames.publish();

    if (row != nullptr)
    {
        row->generation = analysisGeneration;
        row->numBins = numBins;
        row->timeMs = juce::Time::getMillisecondCounterHiRes();
        // The row becomes visible to readers only here, so its tag, bin count and time must be
        // written first.
        rowFifo->fifo.finishedWrite (1);
    }

    // Raised after the publish, so a thread that sees the flag with acquire ordering can already
    // fetch this frame.
    nextFFTBlockReady.store (true, std::memory_order_release);
}

//==============================================================================
void SpectrumAnalyzer::refreshLocked() const
{
    // Every reader comes through here with dataMutex held, which makes the readers together act as
    // the single consumer that the frame exchange and the row FIFO need.
    frames.acquireLatest();

    auto* rowFifo = spectrogramStorage.get();

    if (rowFifo == nullptr)
        return;

    while (rowFifo->fifo.getNumReady() > 0)
    {
        int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
        rowFifo->fifo.prepareToRead (1, start1, size1, start2, size2);

        if (size1 <= 0)
            break;

        const auto& row = rowFifo->rows[(size_t) start1];

        // Rows from earlier settings, or arriving while there is no history, are still consumed
        // below but not copied. Without the bin check a row of another size would be written
        // across its neighbours.
        if (spectrogramFrames > 0 && row.generation == generation && row.numBins == spectrogramBins)
        {
            std::copy (row.magnitudes.begin(), row.magnitudes.begin() + row.numBins,
                       spectrogramHistory.begin() + (std::ptrdiff_t) spectrogramWriteIndex * spectrogramBins);
            spectrogramTimes[(size_t) spectrogramWriteIndex] = row.timeMs;
            spectrogramWriteIndex = (spectrogramWriteIndex + 1) % spectrogramFrames;
        }

        rowFifo->fifo.finishedRead (1);
    }
}

const SpectrumAnalyzer::MagnitudeFrame* SpectrumAnalyzer::currentFrameLocked() const
{
    refreshLocked();
    const auto& frame = frames.getReadBuffer();

    // A frame from before the last restart belongs to other settings: show nothing instead.
    if (frame.generation != generation || frame.numBins != fftSize / 2)
        return nullptr;

    return &frame;
}

int SpectrumAnalyzer::getNumBins() const
{
    const std::lock_guard<std::mutex> guard (dataMutex);
    return fftSize / 2;
}

double SpectrumAnalyzer::getBinFrequency (int bin) const
{
    const std::lock_guard<std::mutex> guard (dataMutex);
    return bin * sampleRate / fftSize;
}

int SpectrumAnalyzer::getFrequencyBin (double frequency) const
{
    const std::lock_guard<std::mutex> guard (dataMutex);
    // 1000 Hz at 48000 Hz and size 2048 gives 42.67, which the cast below cuts to bin 42.
    const auto bin = frequency * fftSize / sampleRate;

    // Non-finite and huge frequencies land outside the bins instead of overflowing the int.
    if (! std::isfinite (bin))
        return -1;

    return static_cast<int> (std::clamp (bin, -1.0, (double) MaxFFTSize));
}

float SpectrumAnalyzer::getMagnitudeDB (int bin) const
{
    const std::lock_guard<std::mutex> guard (dataMutex);

    if (bin < 0 || bin >= fftSize / 2)
        return minDB;

    const auto* frame = currentFrameLocked();
    return frame != nullptr ? frame->magnitudes[(size_t) bin] : minDB;
}

float SpectrumAnalyzer::getMagnitudeAtFrequency (double frequency) const
{
    // Each call takes the mutex for itself, so this method must not hold it.
    return getMagnitudeDB (getFrequencyBin (frequency));
}

float SpectrumAnalyzer::interpolatedLocked (double frequency) const
{
    const auto* frame = currentFrameLocked();
    const auto numBins = fftSize / 2;
    const auto position = frequency * fftSize / sampleRate;

    // The negated test also catches a NaN position, which would otherwise reach the cast to int.
    if (frame == nullptr || ! (position >= 0.0))
        return minDB;

    // Beyond the last bin its value is held. This also keeps lo + 1 inside the valid bins below.
    if (position >= numBins - 1)
        return frame->magnitudes[(size_t) (numBins - 1)];

    // Position 42.67 reads bins 42 and 43 and lies 0.67 of the way from the first to the second,
    // in decibels.
    const auto lo = static_cast<int> (position);
    const auto fraction = static_cast<float> (position - lo);
    const auto a = frame->magnitudes[(size_t) lo];
    const auto b = frame->magnitudes[(size_t) lo + 1];
    return a + (b - a) * fraction;
}

float SpectrumAnalyzer::getInterpolatedMagnitude (double frequency) const
{
    const std::lock_guard<std::mutex> guard (dataMutex);
    return interpolatedLocked (frequency);
}

void SpectrumAnalyzer::getMagnitudes (float* out, int numValues) const
{
    const std::lock_guard<std::mutex> guard (dataMutex);
    const auto* frame = currentFrameLocked();
    const auto numBins = fftSize / 2;

    // Values past the last bin, or all of them when there is no current frame, are filled with the
    // floor, so out is always fully written.
    for (int i = 0; i < numValues; ++i)
        out[i] = (frame != nullptr && i < numBins) ? frame->magnitudes[(size_t) i] : minDB;
}

void SpectrumAnalyzer::getLogMagnitudes (float* out, const float* frequencies, int numValues) const
{
    // One lock spans the whole curve, so size and rate cannot change between two points.
    const std::lock_guard<std::mutex> guard (dataMutex);

    for (int i = 0; i < numValues; ++i)
        out[i] = interpolatedLocked (frequencies[i]);
}

//==============================================================================
void SpectrumAnalyzer::restartHistoryLocked()
{
    spectrogramBins = fftSize / 2;
    // Rows lie end to end, spectrogramBins values each. Unwritten ones read as the floor with time
    // 0.
    spectrogramHistory.assign ((size_t) spectrogramFrames * (size_t) spectrogramBins, minDB);
    spectrogramTimes.assign ((size_t) spectrogramFrames, 0.0);
    spectrogramWriteIndex = 0;
}

void SpectrumAnalyzer::enableSpectrogram (bool enable, int historyFrames)
{
    const std::lock_guard<std::mutex> guard (dataMutex);

    if (! enable)
    {
        // Only the history is freed. The FIFO stays, since the pushing thread may be in the middle
        // of writing a row.
        spectrogramEnabled.store (false, std::memory_order_release);
        spectrogramFrames = 0;
        spectrogramBins = 0;
        // Swapping with an empty vector gives the memory back, which clear would not do.
        std::vector<float>().swap (spectrogramHistory);
        std::vector<double>().swap (spectrogramTimes);
        spectrogramWriteIndex = 0;
        return;
    }

    if (spectrogramStorage == nullptr)
    {
        // Created once and kept for the analyser's life, so the audio thread's pointer to it
        // never dangles.
        spectrogramStorage = std::make_unique<SpectrogramFifo>();
        spectrogramFifo.store (spectrogramStorage.get(), std::memory_order_release);
    }

    // Rows written before this call belong to an older history.
    spectrogramFrames = 0;
    // With the frame count at 0, refreshLocked empties the FIFO without storing anything.
    refreshLocked();

    spectrogramFrames = std::max (1, historyFrames);
    restartHistoryLocked();
    // Set last, so that the pushing thread starts writing rows only once the FIFO and history
    // exist.
    spectrogramEnabled.store (true, std::memory_order_release);
}

int SpectrumAnalyzer::getSpectrogramLength() const
{
    const std::lock_guard<std::mutex> guard (dataMutex);
    return spectrogramEnabled.load() ? spectrogramFrames : 0;
}

std::optional<SpectrogramFrame> SpectrumAnalyzer::getSpectrogramFrame (int relativeIndex) const
{
    const std::lock_guard<std::mutex> guard (dataMutex);

    if (! spectrogramEnabled.load() || spectrogramFrames <= 0)
        return std::nullopt;

    refreshLocked();

    if (relativeIndex < 0 || relativeIndex >= spectrogramFrames)
        return std::nullopt;

    // Index 0 is the newest row, just behind the write position. The extra addition handles
    // negative remainders: with 4 frames, write index 1 and relative index 2, -2 % 4 is -2, and
    // adding 4 gives row 2.
    const auto index = ((spectrogramWriteIndex - 1 - relativeIndex) % spectrogramFrames + spectrogramFrames) % spectrogramFrames;
    const auto first = spectrogramHistory.begin() + (std::ptrdiff_t) index * spectrogramBins;

    SpectrogramFrame frame;
    // The row is copied out, so the caller can keep it after the lock is released and the history
    // moves on.
    frame.magnitudes.assign (first, first + spectrogramBins);
    frame.timeMs = spectrogramTimes[(size_t) index];
    return frame;
}

//==============================================================================
void generateLogFrequencies (float* out, int numValues, float minFrequency, float maxFrequency) noexcept
{
    if (numValues <= 0)
        return;

    // With one value the spacing formula divides by zero.
    if (numValues == 1)
    {
        out[0] = minFrequency;
        return;
    }

    // Both frequencies must be above 0 for the logarithm. Equal steps in the exponent give equal
    // ratios: three values from 20 to 20000 are 20, about 632 and 20000.
    const auto logMin = std::log10 ((double) minFrequency);
    const auto logMax = std::log10 ((double) maxFrequency);

    for (int i = 0; i < numValues; ++i)
        out[i] = static_cast<float> (std::pow (10.0, logMin + i * (logMax - logMin) / (numValues - 1)));
}
}
