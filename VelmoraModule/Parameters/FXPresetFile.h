// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Utils/RegularFile.h"

#include <juce_data_structures/juce_data_structures.h>

#include <array>
#include <functional>

/** FX chain preset files (".fxpreset"): the effect settings of one preset, shared between
    presets and instruments.

    An XML document (version 1.0, UTF-8) holding one empty element FX_PRESET whose attributes
    are PRESET properties, named as in the tree and written in the fixed order of
    `getProperties`; each value is the property's text form. Readers take only those
    properties and ignore any other attribute or child.

    The effects processor loads a file into its current preset as one undo step; the sampler
    engine loads it into the selected preset without undo and forces its next update. Both use
    `read` and `apply`, which leave the choice of preset, undo and follow-up to them.

    Message thread: files and the tree are touched here.
*/
namespace FXPresetFile
{
    inline constexpr const char* rootTag = "FX_PRESET";
    inline constexpr const char* fileExtension = ".fxpreset";

    inline constexpr int numProperties = 46;

    /** The 46 effect properties of a PRESET, in file order. */
    const std::array<std::reference_wrapper<const juce::Identifier>, numProperties>& getProperties();

    /** Writes the properties the preset holds, in file order, through `SafeXml::writeFile`, so
        a failed write leaves an existing file as it was and a value the reader would not give
        back (not valid UTF-8, a control character) is named and nothing is written. */
    juce::Result write (const juce::ValueTree& presetState, const juce::File& file);

    /** The file's FX_PRESET element as a tree whose properties are text values; an invalid
        tree when the file is missing, unreadable, not XML or has another root element, or
        when a save of it was cut short as it wrote into it and its whole copy counts
        (FileReplacement::findInterruptedSave), unless it is read `asItIs`. */
    juce::ValueTree read (const juce::File& file, Velmora::Platform::Reading reading = Velmora::Platform::Reading::document);

    /** The same for the bytes of such a file. */
    juce::ValueTree parse (const void* data, size_t sizeInBytes);

    /** Sets each of the 46 properties that `fxPreset` holds on the PRESET tree, in file order,
        through `undoManager` (may be null); properties absent from `fxPreset` keep their
        values. Returns how many were set. */
    int apply (const juce::ValueTree& fxPreset, juce::ValueTree& presetState, juce::UndoManager* undoManager);
}
