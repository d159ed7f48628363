// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DSP/AspikFilters.h"
#include "DSP/VisualEQSupport.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace Velmora::DSP
{
    struct DynamicsBandParameters
    {
        bool enabled = true;
        bool solo = false;          ///< kept for the editor; processing ignores it
        bool mute = false;
        double threshold = -20.0;   ///< dB
        double ratio = 4.0;         ///< 1 .. 100
        double attack = 10.0;       ///< ms, 0 or more
        double release = 100.0;     ///< ms, 0 or more
        double knee = 6.0;          ///< dB, 0 or more
        double makeupGain = 0.0;    ///< dB
        bool autoMakeup = false;

        bool operator== (const DynamicsBandParameters& o) const noexcept
        {
            return enabled == o.enabled && solo == o.solo && mute == o.mute && threshold == o.threshold
                && ratio == o.ratio && attack == o.attack && release == o.release && knee == o.knee
                && makeupGain == o.makeupGain && autoMakeup == o.autoMakeup;
        }

        DynamicsBandParameters limited() const noexcept;
    };

    /** The compressor of one band of `MultibandDynamics` (not the one of the ASPiK family):
        a stereo-linked peak envelope in dB with a soft knee. Audio thread. */
    class DynamicsProcessor
    {
    public:
        DynamicsProcessor() = default;

        /** Stores the rate, restarts the envelope at silence and recomputes the coefficients. */
        void prepare (double sampleRate) noexcept;

        void setParameters (const DynamicsBandParameters& newParameters) noexcept;
        const DynamicsBandParameters& getParameters() const noexcept { return parameters; }

        /** One sample pair, in place. */
        void processFrame (double& left, double& right) noexcept;

        /** The static gain (dB, without make-up) at envelope level `envelopeDb`. */
        double gainForEnvelope (double envelopeDb) const noexcept;

        double getCurrentGainReduction() const noexcept { return currentGR; }

    private:
        DynamicsBandParameters parameters;
        double sampleRate = 44100.0;
        double envelope = silenceDb;   ///< dB; starts at silence so a fresh band does not act on quiet input
        double attackCoeff = 1.0, releaseCoeff = 1.0;
        double makeupDb = 0.0;         ///< make-up plus automatic make-up
        double currentGR = 0.0;
    };

    /** A second-order Linkwitz-Riley split of one signal per channel. The high output is
        inverted, so low + high is an all-pass: bands summed back give the input's spectrum
        instead of a notch at the crossover. Audio thread. */
    class LRCrossover
    {
    public:
        struct Outputs { double low, high; };

        LRCrossover();

        void prepare (double sampleRate) noexcept;

        /** Redesigns when the frequency changed. */
        void setCrossoverFrequency (double frequency) noexcept;
        double getCrossoverFrequency() const noexcept { return crossoverFreq; }

        /** Both outputs of the same input on `channel` (0 or 1). */
        Outputs processSample (double x, int channel) noexcept
        {
            return { lpFilter[channel].processAudioSample (x), -hpFilter[channel].processAudioSample (x) };
        }

        /** low + high: the all-pass with the phase of this split, for aligning other bands. */
        double processAllPass (double x, int channel) noexcept
        {
            const auto out = processSample (x, channel);
            return out.low + out.high;
        }

    private:
        void design() noexcept;

        ASPiK::AudioFilter lpFilter[2], hpFilter[2];
        double sampleRate = 44100.0;
        double crossoverFreq = 1000.0;
    };

    /** Up to four bands split by cascaded crossovers, each with its own compressor, summed
        back into channels 0 and 1.

        The lower bands also pass through the all-passes of the crossovers above them, so the
        bands sum to a flat response whatever the crossover frequencies. Band signals are
        split, compressed and summed sample by sample, so no block size is assumed.

        Settings come from the message thread (any non-audio thread) and reach the audio
        thread whole at its next block; the gain reduction per band is readable anywhere.
        A buffer with fewer than two channels passes untouched.
    */
    class MultibandDynamics
    {
    public:
        static constexpr int MaxBands = 4;

        MultibandDynamics();

        /** Message thread. Crossovers and band compressors restart at the next block. */
        void prepare (double sampleRate, int samplesPerBlock);

        /** Message thread. Limited to 1 .. `MaxBands`. */
        void setNumBands (int numBands);
        int getNumBands() const;

        /** Message thread. Crossover `index` (0 .. MaxBands - 2) separates band index from
            band index + 1; limited to 20 .. 20000 Hz. Ignored out of range. */
        void setCrossoverFrequency (int index, double frequency);
        double getCrossoverFrequency (int index) const;

        /** Message thread. Ignored out of range. */
        void setBandParameters (int band, const DynamicsBandParameters& parameters);

        /** A default record out of range. */
        DynamicsBandParameters getBandParameters (int band) const;

        /** Any thread: the gain reduction (dB) of a band at the end of the last block. */
        double getGainReduction (int band) const;

        double getSampleRate() const noexcept { return control.getSampleRate(); }
        int getBlockSize() const noexcept { return control.getBlockSize(); }

        /** Audio thread. */
        void processBlock (juce::AudioBuffer<float>& buffer) noexcept;

    private:
        struct Settings
        {
            double sampleRate = 44100.0;
            uint32_t prepareCount = 0;
            int numBands = 3;
            std::array<double, MaxBands - 1> crossoverFrequencies { 1000.0, 1000.0, 1000.0 };
            std::array<DynamicsBandParameters, MaxBands> bands {};
        };

        void applySettings (const Settings& settings) noexcept;

        PublishedSettings<Settings> control;

        // Audio thread only.
        uint32_t appliedPrepareCount = 0;
        int numBands = 3;
        std::array<LRCrossover, MaxBands - 1> crossovers;
        std::array<std::array<LRCrossover, MaxBands - 1>, MaxBands - 1> alignment;   ///< [band][crossover]
        std::array<DynamicsProcessor, MaxBands> processors;

        std::array<std::atomic<float>, MaxBands> gainReductions {};
    };
}
