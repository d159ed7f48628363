// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** The save step of the FX editor's "Save Preset": the file name the user typed, corrected to
    the preset extension, and the write itself through the shared FX chain preset writer. */
namespace FXChainPresetSave
{
    inline constexpr const char* dialogTitle = "Save FX Chain Preset";
    inline constexpr const char* filePattern = "*.fxpreset";
    inline constexpr const char* initialFileName = "NewPreset.fxpreset";

    /** `chosen` when it already ends in exactly ".fxpreset"; otherwise its extension (none,
        another one, or ".FXPRESET") replaced by ".fxpreset". */
    juce::File withPresetExtension (const juce::File& chosen);

    /** Writes the preset's effect settings to `chosen` (extension corrected) through a
        temporary file, replacing an existing file. Fails, with a message naming the file, when
        the folder or the file cannot be written; an existing file is then left as it was. */
    juce::Result write (const juce::ValueTree& presetState, const juce::File& chosen);
}
