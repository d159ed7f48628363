// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_utils/juce_audio_utils.h>

/** Horizontal extent of each MIDI note on the zone map, taken from a keyboard's key layout so
    that neighbouring notes never overlap: a black note spans its key; C and F run from their
    key's start to the next note's start; D, E, G, A and B start where the black key to their
    left ends. Positions are the keyboard's own pixels (before any zoom of the grid).
*/
namespace KeyColumns
{
    /** The column of `midiNote` (0 to 127) in the keyboard's pixels. */
    juce::Range<float> columnOf (const juce::KeyboardComponentBase& keyboard, int midiNote);
}
