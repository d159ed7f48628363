// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DSP/TripleBuffer.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace Velmora::DSP
{
    /** Stored values: never renumber. */
    enum class WindowType : int { Hann = 0, Hamming = 1, Blackman = 2, BlackmanHarris = 3, FlatTop = 4, Rectangular = 5 };

    /** The analysis sizes an analyser supports. */
    enum class FFTSize : int { Size512 = 512, Size1024 = 1024, Size2048 = 2048, Size4096 = 4096, Size8192 = 8192 };

    /** One row of the spectrogram: smoothed magnitudes in dB and the time it was analysed
        (high-resolution millisecond counter). */
    struct SpectrogramFrame
    {
        std::vector<float> magnitudes;
        double timeMs = 0.0;
    };

    /** A windowed FFT analyser with exponentially smoothed magnitudes in dB and an optional
        spectrogram history.

        Threads: the audio thread only pushes samples (`pushSample`, `pushBlock`,
        `pushBuffer`); it never allocates, never locks and never waits. Each finished analysis
        is written straight into a free copy of a triple buffer and published with one atomic
        exchange; spectrogram rows go through a fixed single-producer FIFO. Everything else
        (settings, `prepare`, `reset`, every reader) runs on other threads, serialised among
        themselves by `dataMutex`, which the audio thread never takes.

        A change of rate, size or window, and `reset`, restart the analysis: until the first
        analysis under the new settings, readers see every bin at `minDB`.
    */
    class SpectrumAnalyzer
    {
    public:
        static constexpr int MinFFTOrder = 9;
        static constexpr int MaxFFTOrder = 13;
        static constexpr int MaxFFTSize = 1 << MaxFFTOrder;
        static constexpr float minDB = -100.0f;
        static constexpr float maxDB = 6.0f;
        static constexpr float smoothingFactor = 0.7f;   ///< weight of the previous magnitude

        SpectrumAnalyzer();
        ~SpectrumAnalyzer();

        SpectrumAnalyzer (const SpectrumAnalyzer&) = delete;
        SpectrumAnalyzer& operator= (const SpectrumAnalyzer&) = delete;

        //==============================================================================
        // Settings (any thread but the audio thread).

        /** Stores the rate and resets. */
        void prepare (double sampleRate);

        /** Restarts the analysis: empty FIFO, every magnitude at `minDB`, ready flag cleared. */
        void reset();

        void setFFTSize (FFTSize size);
        int getFFTSize() const;
        void setWindowType (WindowType type);
        WindowType getWindowType() const;
        double getSampleRate() const;

        //==============================================================================
        // Audio thread.

        void pushSample (float sample) noexcept;
        void pushBlock (const float* data, int numSamples) noexcept;

        /** One channel is pushed as it is; several are averaged per sample. */
        void pushBuffer (const juce::AudioBuffer<float>& buffer) noexcept;

        //==============================================================================
        // Readers (any thread but the audio thread).

        /** True once an analysis finished since the last `fetchNextBlock`. Any thread. */
        bool isNextBlockReady() const noexcept { return nextFFTBlockReady.load (std::memory_order_acquire); }

        /** Clears the ready flag. */
        void fetchNextBlock() noexcept { nextFFTBlockReady.store (false, std::memory_order_release); }

        int getNumBins() const;
        double getBinFrequency (int bin) const;
        int getFrequencyBin (double frequency) const;

        /** The smoothed magnitude of a bin, `minDB` outside 0 .. bins - 1. */
        float getMagnitudeDB (int bin) const;
        float getMagnitudeAtFrequency (double frequency) const;

        /** Linear interpolation between the two bins around `frequency`. */
        float getInterpolatedMagnitude (double frequency) const;

        /** The first `numValues` magnitudes (`minDB` past the last bin), from one analysis. */
        void getMagnitudes (float* out, int numValues) const;

        /** Interpolated magnitudes at the given frequencies, from one analysis. */
        void getLogMagnitudes (float* out, const float* frequencies, int numValues) const;

        /** Switching on (re)starts a history of `historyFrames` rows at `minDB`; switching off
            empties it. */
        void enableSpectrogram (bool enable, int historyFrames = 256);
        bool isSpectrogramEnabled() const noexcept { return spectrogramEnabled.load(); }

        /** The number of rows of the history (0 while the spectrogram is off). */
        int getSpectrogramLength() const;

        /** Row `relativeIndex` of the history (0: newest); none when the spectrogram is off or
            the index is outside the history. */
        std::optional<SpectrogramFrame> getSpectrogramFrame (int relativeIndex) const;

        /** The window of type `type` over `size` points, x = i / (size - 1). */
        static void fillWindow (WindowType type, float* out, int size) noexcept;

    private:
        static constexpr int MaxBins = MaxFFTSize / 2;

        struct AnalysisSetup
        {
            uint32_t generation = 0;
            double sampleRate = 44100.0;
            int fftOrder = 11;
            std::array<float, MaxFFTSize> window {};
        };

        struct MagnitudeFrame
        {
            uint32_t generation = 0;
            int numBins = 0;
            std::array<float, MaxBins> magnitudes {};
        };

        struct SpectrogramRow
        {
            uint32_t generation = 0;
            int numBins = 0;
            double timeMs = 0.0;
            std::array<float, MaxBins> magnitudes {};
        };

        /** Rows on their way from the audio thread to the history. A reader that polls at
            least every 15 analyses misses none; when it falls further behind, the newest rows
            are dropped until it catches up. */
        struct SpectrogramFifo
        {
            static constexpr int numRows = 16;
            juce::AbstractFifo fifo { numRows };
            std::array<SpectrogramRow, numRows> rows {};
        };

        // Audio thread.
        void syncSetup() noexcept;
        void pushToFifo (float sample) noexcept;
        void performAnalysis() noexcept;

        // Readers and settings, with dataMutex held.
        void publishSetupLocked();
        void restartHistoryLocked();
        void refreshLocked() const;
        const MagnitudeFrame* currentFrameLocked() const;
        float interpolatedLocked (double frequency) const;

        // Settings side (dataMutex).
        mutable std::mutex dataMutex;
        double sampleRate = 44100.0;
        int fftOrder = 11;
        int fftSize = 2048;
        WindowType windowType = WindowType::Hann;
        uint32_t generation = 1;
        std::unique_ptr<SpectrogramFifo> spectrogramStorage;
        mutable std::vector<float> spectrogramHistory;    ///< rows x bins
        mutable std::vector<double> spectrogramTimes;
        int spectrogramFrames = 0;
        int spectrogramBins = 0;
        mutable int spectrogramWriteIndex = 0;

        // Hand-offs.
        TripleBuffer<AnalysisSetup> setups;               ///< settings -> audio
        mutable TripleBuffer<MagnitudeFrame> frames;      ///< audio -> readers
        std::atomic<SpectrogramFifo*> spectrogramFifo { nullptr };
        std::atomic<bool> spectrogramEnabled { false };
        std::atomic<bool> nextFFTBlockReady { false };

        // Audio thread.
        std::array<std::unique_ptr<juce::dsp::FFT>, MaxFFTOrder - MinFFTOrder + 1> transforms;
        std::vector<float> fifoBuffer;           ///< MaxFFTSize
        std::vector<float> fftData;              ///< 2 x MaxFFTSize
        std::vector<float> smoothedMagnitudes;   ///< MaxBins, dB
        int fifoIndex = 0;
        int analysisOrder = 11;
        int analysisSize = 2048;
        uint32_t analysisGeneration = 0;
    };

    /** Fills `out` with `numValues` log-spaced frequencies from `minFrequency` to
        `maxFrequency` for displays (one value: `minFrequency`). */
    void generateLogFrequencies (float* out, int numValues, float minFrequency = 20.0f, float maxFrequency = 20000.0f) noexcept;
}
