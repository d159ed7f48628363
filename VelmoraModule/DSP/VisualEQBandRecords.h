// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DSP/ParametricEQ.h"

#include <juce_data_structures/juce_data_structures.h>

/** The parametric bands of the visual EQ as the GUI tree keeps them: a VisualEQ element node
    holds a child ParametricEQ with one Band child per band, in band order, each with
    `enabled`, `type`, `frequency`, `gain` and `q`.

    Every VisualEQ element of a face shows the one visual EQ of the effects engine, so the
    records are kept alike on every VisualEQ node of the GUI tree, and a load takes them from
    the first node that has any. Records are written without undo, like the bands themselves.

    Message thread (the tree's thread); the EQ is edited through its own thread-safe calls.
*/
namespace Velmora::DSP::VisualEQBandRecords
{
    /** One record's band; missing or damaged fields take the band defaults, and every field
        is limited to its range. */
    EQBandParameters read (const juce::ValueTree& bandRecord);

    /** Writes the five fields into a Band record. */
    void write (juce::ValueTree bandRecord, const EQBandParameters& band);

    /** Replaces the EQ's bands with the records of the first VisualEQ child of `guiState`
        that has a ParametricEQ child, in one hand-over to the audio thread; without one the
        EQ is emptied, so no band of a previous project stays. Records past the EQ's capacity
        are ignored. Returns the number of bands loaded. */
    int loadFromGui (const juce::ValueTree& guiState, ParametricEQ& eq);

    /** Brings the records in line with the EQ's current bands: on `visualEQNode` and on every
        other VisualEQ node beside it in its parent. A ParametricEQ child is added where it is
        missing, records are added for every band that has none and records past the last
        band are removed. The element calls it after each band it edits or adds, so every band
        the user touched has its record. */
    void store (juce::ValueTree visualEQNode, const ParametricEQ& eq);
}
