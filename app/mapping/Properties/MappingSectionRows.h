// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "editors/Rows/PropertyRowRecipe.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/** The rows of the mapping page's property panel, one table per level of the instrument.
    Each builder binds its rows to the given node (or an invalid tree, which gives rows showing
    empty values that ignore edits) with the process-wide undo history, and returns new rows
    in display order; the panel owns them once added. Message thread. */
namespace MappingSectionRows
{
    /** INSTRUMENT: "Plug-In Name" (filtered, 30), "Company Name" (no path separators or control
        characters, 30), "Unique Code" (4). */
    std::vector<PropertyRowRecipe> getPluginSettingsRows();

    /** PRESET: "Preset Name", then the sub-sections "SAMPLER & GLOBAL", "SYNTH OSCILLATOR"
        and "FX" with their rows. */
    std::vector<PropertyRowRecipe> getPresetSettingsRows();

    /** LAYER: name, key range, gain, pan, envelope percentages and pitch shift in semitones. */
    std::vector<PropertyRowRecipe> getLayerSettingsRows();

    /** SAMPLE; the sample-position sliders span 0 to `sampleLength`. */
    std::vector<PropertyRowRecipe> getSampleSettingsRows (double sampleLength);

    /** The titles of the PRESET sub-sections, in order. */
    juce::StringArray getPresetSubsectionTitles();

    juce::Array<juce::PropertyComponent*> createPluginSettingsRows (const juce::ValueTree& instrument);

    /** Sub-section titles become CollapsibleSectionHeaderPropertyComponent rows. */
    juce::Array<juce::PropertyComponent*> createPresetSettingsRows (const juce::ValueTree& preset);
    juce::Array<juce::PropertyComponent*> createLayerSettingsRows (const juce::ValueTree& layer);
    juce::Array<juce::PropertyComponent*> createSampleSettingsRows (const juce::ValueTree& sample);
}
