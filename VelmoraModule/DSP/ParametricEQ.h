// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DSP/BandListEQ.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace Velmora::DSP
{
    /** Stored values: never renumber. */
    enum class EQBandType : int
    {
        Bell = 0, LowShelf = 1, HighShelf = 2, LowPass = 3, HighPass = 4, Notch = 5, BandPass = 6, Tilt = 7
    };

    /** One band of the parametric EQ. Setters of the EQ limit the fields to the ranges below. */
    struct EQBandParameters
    {
        bool enabled = true;
        EQBandType type = EQBandType::Bell;
        double frequency = 1000.0;   ///< Hz, 20 .. 20000
        double gain = 0.0;           ///< dB, -24 .. 24 (bell and shelves)
        double q = 1.0;              ///< 0.1 .. 10

        bool operator== (const EQBandParameters& other) const noexcept
        {
            return enabled == other.enabled && type == other.type && frequency == other.frequency
                && gain == other.gain && q == other.q;
        }

        bool operator!= (const EQBandParameters& other) const noexcept { return ! operator== (other); }

        /** The record with every field inside its range (a non-finite field takes its default). */
        EQBandParameters limited() const noexcept;
    };

    /** The audio-side object of one parametric band: one filter per channel. Audio thread
        (or before audio starts). */
    class EQBand : public StereoFilterBand<EQBand, EQBandParameters>
    {
    public:
        /** The filter settings a band of these parameters uses. */
        static ASPiK::AudioFilterParameters designFor (const EQBandParameters& parameters) noexcept;
    };

    /** An ordered list of bands acting in series on channels 0 and 1.

        Band edits (add, remove, set, clear, prepare) come from the message thread (any
        non-audio thread; they are serialised among themselves) and reach the audio thread as
        a whole new list at the start of its next block: `processBlock` never sees a list
        being changed and never waits. At most `MaxBands` bands.
    */
    class ParametricEQ : public BandListEQ<EQBandParameters, EQBand, 32>
    {
    public:
        ParametricEQ() = default;

        /** Audio thread. Filters channels 0 and 1 (the ones present) in place; disabled bands
            are skipped. */
        void processBlock (juce::AudioBuffer<float>& buffer) noexcept;

        /** Any thread but the audio thread. The level in dB of the whole list at a frequency,
            from the bands' settings (see EQResponse): 0 dB without bands, never below -200. */
        double getMagnitudeAtFrequency (double frequencyHz) const;

        /** The same for `count` frequencies into `magnitudes`, all from one reading of the list. */
        void getFrequencyResponse (float* magnitudes, const float* frequencies, int count) const;
    };
}
