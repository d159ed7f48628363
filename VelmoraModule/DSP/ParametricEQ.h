// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DSP/AspikFilters.h"
#include "DSP/VisualEQSupport.h"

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
    class EQBand
    {
    public:
        EQBand();

        /** Stores the rate, clears both filters and redesigns them. */
        void prepare (double sampleRate) noexcept;

        /** Redesigns only when a field changed. */
        void setParameters (const EQBandParameters& newParameters) noexcept;
        const EQBandParameters& getParameters() const noexcept { return parameters; }

        ASPiK::AudioFilter& getFilter (int channel) noexcept { return filter[channel & 1]; }

        /** The filter settings a band of these parameters uses. */
        static ASPiK::AudioFilterParameters designFor (const EQBandParameters& parameters) noexcept;

    private:
        void updateFilters() noexcept;

        EQBandParameters parameters;
        ASPiK::AudioFilter filter[2];
        double sampleRate = 44100.0;
    };

    /** An ordered list of bands acting in series on channels 0 and 1.

        Band edits (add, remove, set, clear, prepare) come from the message thread (any
        non-audio thread; they are serialised among themselves) and reach the audio thread as
        a whole new list at the start of its next block: `processBlock` never sees a list
        being changed and never waits. At most `MaxBands` bands.
    */
    class ParametricEQ
    {
    public:
        static constexpr int MaxBands = 32;

        ParametricEQ() = default;

        /** Message thread. Every band restarts at the new rate at the next block. */
        void prepare (double sampleRate, int samplesPerBlock);

        /** Message thread. The new band's index, or -1 when `MaxBands` bands exist. */
        int addBand (const EQBandParameters& parameters);

        /** Message thread. Ignored out of range. */
        void removeBand (int index);

        /** Message thread. Ignored out of range; fields are limited to their ranges. */
        void setBandParameters (int index, const EQBandParameters& parameters);

        /** A default record out of range. */
        EQBandParameters getBandParameters (int index) const;

        int getNumBands() const;
        void clearBands();

        double getSampleRate() const noexcept { return sampleRate.load(); }
        int getBlockSize() const noexcept { return blockSize.load(); }

        /** Audio thread. Filters channels 0 and 1 (the ones present) in place. */
        void processBlock (juce::AudioBuffer<float>& buffer) noexcept;

    private:
        std::atomic<double> sampleRate { 44100.0 };
        std::atomic<int> blockSize { 512 };
        BandListControl<EQBandParameters, MaxBands> control;
        BandSlots<EQBand, MaxBands> slots;   ///< audio thread only
    };
}
