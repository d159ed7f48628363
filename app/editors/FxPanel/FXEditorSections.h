// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Parameters/ParameterTables.h"

#include <juce_data_structures/juce_data_structures.h>

#include <vector>

/** The twelve sections of the FX editor panel as data: their titles, when each starts open,
    their rows, and which section a parameter belongs to. No state. */
namespace FXEditorSections
{
    enum Kind : int
    {
        drive = 0,
        filter,
        chorus,
        phaser,
        delay,
        reverb,
        convolutionReverb,
        equalizer,
        distortion,
        limiter,
        compressor,
        outputGain,
        numKinds
    };

    /** "DRIVE", "FILTER", ..., "OUTPUT GAIN". */
    juce::String getTitle (int kind);

    /** Whether the effect is in use in the preset, so its section starts open: drive and
        limiter switched on, a filter type, a mix above 0, an EQ or distortion gain other than
        0; output gain always. False for an invalid tree; a missing property reads as 0. */
    bool isActive (int kind, const juce::ValueTree& presetState);

    enum class RowKind { slider, choice, toggle };

    /** One row: a PRESET parameter shown as a slider (range from the parameter table),
        a choice (texts from the table, values 0 to n-1) or an on/off toggle. */
    struct Row
    {
        RowKind kind;
        const char* label;
        lIDs parameter;
        const char* suffix;
    };

    const std::vector<Row>& getRows (int kind);

    /** The section a parameter identifier belongs to, by keywords in the identifier (case
        ignored): -1 when none matches or the parameter has no section here (visual EQ,
        flanger, tremolo, auto-pan). */
    int findKindForParameter (const juce::String& parameterID);
}
