// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DSP/BandListEQ.h"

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
    class GraphicEQBand : public StereoFilterBand<GraphicEQBand, GraphicEQBandParameters>
    {
    public:
        static ASPiK::AudioFilterParameters designFor (const GraphicEQBandParameters& parameters) noexcept;

        /** Bands closer to 0 dB than this pass the signal untouched (and cost nothing). */
        static constexpr double minimumGain = 0.01;
    };

    /** An ordered list of graphic bands in series on channels 0 and 1; empty at construction.
        Threads as for `ParametricEQ`: edits from the message thread reach the audio thread
        as a whole new list at its next block. At most `MaxBands` bands.
    */
    class GraphicEQ : public BandListEQ<GraphicEQBandParameters, GraphicEQBand, 32>
    {
    public:
        GraphicEQ() = default;

        /** Audio thread. */
        void processBlock (juce::AudioBuffer<float>& buffer) noexcept;
    };
}
