// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DSP/AspikFilters.h"
#include "DSP/VisualEQSupport.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace Velmora::DSP
{
    /** Settings of one graphic band. Setters of the EQ limit them to the ranges below. */
    struct GraphicEQBandParameters
    {
        double frequency = 1000.0;   ///< Hz, 20 .. 20000
        double gain = 0.0;           ///< dB, -24 .. 24; below 0.01 dB either way the band is skipped
        double q = 1.0;              ///< 0.1 .. 10

        bool operator== (const GraphicEQBandParameters& other) const noexcept
        {
            return frequency == other.frequency && gain == other.gain && q == other.q;
        }

        GraphicEQBandParameters limited() const noexcept;
    };

    /** The audio-side object of one graphic band: a peaking filter per channel (constant Q
        when boosting, non-constant Q when cutting). Audio thread (or before audio starts). */
    class GraphicEQBand
    {
    public:
        GraphicEQBand();

        void prepare (double sampleRate) noexcept;
        void setParameters (const GraphicEQBandParameters& newParameters) noexcept;
        const GraphicEQBandParameters& getParameters() const noexcept { return parameters; }

        ASPiK::AudioFilter& getFilter (int channel) noexcept { return filter[channel & 1]; }

        static ASPiK::AudioFilterParameters designFor (const GraphicEQBandParameters& parameters) noexcept;

        /** Bands closer to 0 dB than this pass the signal untouched (and cost nothing). */
        static constexpr double minimumGain = 0.01;

    private:
        GraphicEQBandParameters parameters;
        ASPiK::AudioFilter filter[2];
        double sampleRate = 44100.0;
    };

    /** An ordered list of graphic bands in series on channels 0 and 1; empty at construction.
        Threads as for `ParametricEQ`: edits from the message thread reach the audio thread
        as a whole new list at its next block. At most `MaxBands` bands.
    */
    class GraphicEQ
    {
    public:
        static constexpr int MaxBands = 32;

        GraphicEQ() = default;

        /** Message thread. Every band is redesigned for the new rate at the next block. */
        void prepare (double sampleRate, int samplesPerBlock);

        /** Message thread. The new band's index, or -1 when `MaxBands` bands exist. */
        int addBand (const GraphicEQBandParameters& parameters);
        void removeBand (int index);
        void setBandParameters (int index, const GraphicEQBandParameters& parameters);
        GraphicEQBandParameters getBandParameters (int index) const;
        int getNumBands() const;
        void clearBands();

        double getSampleRate() const noexcept { return sampleRate.load(); }
        int getBlockSize() const noexcept { return blockSize.load(); }

        /** Audio thread. */
        void processBlock (juce::AudioBuffer<float>& buffer) noexcept;

    private:
        std::atomic<double> sampleRate { 44100.0 };
        std::atomic<int> blockSize { 512 };
        BandListControl<GraphicEQBandParameters, MaxBands> control;
        BandSlots<GraphicEQBand, MaxBands> slots;   ///< audio thread only
    };
}
