// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Parameters/ParameterTables.h"

#include <juce_data_structures/juce_data_structures.h>

#include <vector>

/** The eight sections of the synth editor panel as data: titles, which start open, their
    PRESET rows, and which section a parameter belongs to. The two hybrid rows of CORE drive
    the engine host, not the tree, and are added by the panel. No state. */
namespace SynthEditorSections
{
    enum Kind : int
    {
        core = 0,
        oscillator,
        envelope,
        lfo,
        arpeggiator,
        filter,
        effects,
        output,
        numKinds
    };

    /** "CORE", "OSCILLATOR", ..., "OUTPUT". */
    juce::String getTitle (int kind);

    /** CORE and OSCILLATOR start open, the others closed. */
    bool startsOpen (int kind);

    enum class RowKind
    {
        powerToggle, // PowerTogglePropertyComponent
        choice,      // the framework's choice row over the parameter's texts
        slider,      // ThumbSliderPropertyComponent over the parameter's range
        envelope     // BlockSliderPropertyComponent over the parameter's range, no suffix
    };

    /** How a choice row stores its i-th text. */
    enum class ChoiceValues { index, indexPlusOne };

    struct Row
    {
        RowKind kind;
        const char* label;
        const juce::Identifier& property;
        lIDs parameter;            // ranges and choice texts; unused by power toggles
        const char* suffix;
        ChoiceValues values = ChoiceValues::index;
    };

    const std::vector<Row>& getRows (int kind);

    /** The section holding `parameterID` by keywords of its name, case ignored (so "arpMode"
        is CORE, as it contains "mode"); -1 when none matches. */
    int findKindForParameter (const juce::String& parameterID);
}
