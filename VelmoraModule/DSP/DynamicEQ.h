// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DSP/BandListEQ.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace Velmora::DSP
{
    /** Stored values: never renumber. */
    enum class DynamicEQMode : int { Compress = 0, Expand = 1, Gate = 2 };

    struct DynamicEQBandParameters
    {
        bool enabled = true;
        double frequency = 1000.0;   ///< Hz, 20 .. 20000
        double q = 1.0;              ///< 0.1 .. 10
        double threshold = -20.0;    ///< dB
        double ratio = 4.0;          ///< 1 .. 100
        double attack = 10.0;        ///< ms, 0 or more (0 follows at once)
        double release = 100.0;      ///< ms, 0 or more
        double maxGain = 12.0;       ///< dB, 0 .. 48: the most the band boosts or cuts
        DynamicEQMode mode = DynamicEQMode::Compress;

        bool operator== (const DynamicEQBandParameters& o) const noexcept
        {
            return enabled == o.enabled && frequency == o.frequency && q == o.q && threshold == o.threshold
                && ratio == o.ratio && attack == o.attack && release == o.release && maxGain == o.maxGain
                && mode == o.mode;
        }

        DynamicEQBandParameters limited() const noexcept;
    };

    /** The audio-side object of one dynamic band: a band-pass detector per channel, a peak
        envelope in dB, and a peaking filter per channel whose gain follows the envelope.
        Audio thread (or before audio starts). */
    class DynamicEQBand
    {
    public:
        DynamicEQBand();

        /** Clears the four filters and the envelope and redesigns the detectors. */
        void prepare (double sampleRate) noexcept;

        /** Recomputes the time constants and detectors when a field changed. */
        void setParameters (const DynamicEQBandParameters& newParameters) noexcept;
        const DynamicEQBandParameters& getParameters() const noexcept { return parameters; }

        /** Runs the band over two channels of `numSamples`. */
        void process (float* left, float* right, int numSamples) noexcept;

        /** The gain the band applied last, dB (negative: cut). */
        double getCurrentGainReduction() const noexcept { return currentGainReduction; }

        /** The gain (dB) the band applies at envelope level `envelopeDb`. */
        double gainForEnvelope (double envelopeDb) const noexcept;

    private:
        void updateCoefficients() noexcept;

        DynamicEQBandParameters parameters;
        ASPiK::AudioFilter detectFilter[2], processFilter[2];
        double sampleRate = 44100.0;
        double envelope = silenceDb;   ///< dB; starts at silence so a fresh band does not act on quiet input
        double attackCoeff = 1.0, releaseCoeff = 1.0;
        double currentGainReduction = 0.0;
    };

    /** An ordered list of dynamic bands, each over the whole block, on channels 0 and 1 (a
        buffer with fewer than two channels passes untouched). Threads as for `ParametricEQ`;
        the gain of each band is readable from any thread. At most `MaxBands` bands.
    */
    class DynamicEQ : public BandListEQ<DynamicEQBandParameters, DynamicEQBand, 16>
    {
    public:
        DynamicEQ() = default;

        /** Any thread: the gain (dB) the band at `index` applied at the end of the last block;
            0 out of range. */
        double getGainReduction (int index) const;

        /** Audio thread. */
        void processBlock (juce::AudioBuffer<float>& buffer) noexcept;

    private:
        std::array<std::atomic<float>, (size_t) MaxBands> gainReductions {};   ///< per slot, for displays
    };
}
