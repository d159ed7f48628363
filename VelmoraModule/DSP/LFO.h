// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Parameters/PresetRecords.h"

#include <juce_dsp/juce_dsp.h>

/** Free-running low-frequency oscillator of a voice: the framework's oscillator with a sine, saw
    or square shape evaluated directly from the phase (no lookup table).

    The shape sees the phase shifted to [-pi, pi), read before the phase advances, so the first
    value after `prepareLfo` is shape(-pi): 0 for the sine, -1 for the saw and the square.

    `prepareLfo` allocates (the framework sizes its ramp buffer) and belongs to preparation;
    everything else is allocation-free and meant for the owner's audio thread.
*/
class LFO : public juce::dsp::Oscillator<float>
{
public:
    LFO();

    void prepareLfo (double sampleRate, int samplesPerBlock, int outputChannels);

    /** Frequency in Hz. Applied at once: the framework's ramp would start from its 440 Hz
        default and sweep a fresh LFO through audio rates. */
    void setRate (float rateHz) noexcept;

    /** Another value than the three shapes leaves the current shape in place. */
    void setType (LfoType type) noexcept;

    /** The next value times `gain`. */
    float getOutput (float gain) noexcept { return processSample (0.0f) * gain; }

private:
    static float sine (float x) noexcept;
    static float saw (float x) noexcept;
    static float square (float x) noexcept;
};
