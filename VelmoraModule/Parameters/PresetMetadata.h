// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** How preset browsers read the metadata a PRESET carries (category, folder, tags) and the
    user's category and folder lists on the INSTRUMENT. Shared by the plug-in's browser and
    the desktop program's, so both list a preset under the same category.

    Pure functions over the tree; message thread (the tree is only touched there).
*/
namespace PresetMetadata
{
    /** The category a preset without one is listed under. */
    inline const juce::String factoryCategory { "FACTORY" };
    /** The category of presets made or edited by the user when none is given. */
    inline const juce::String userCategory { "USER" };
    /** The folder of presets without one. */
    inline const juce::String defaultFolder { "General" };
    /** The pseudo-category that gathers every preset; never stored. */
    inline const juce::String allCategory { "ALL" };

    /** `presetCategory`, or "FACTORY" when absent or empty. */
    juce::String getListedCategory (const juce::ValueTree& preset);

    /** `presetFolder`, or "General" when absent or empty. */
    juce::String getListedFolder (const juce::ValueTree& preset);

    /** A "|"-joined user list: split (double quotes group), trimmed, quoted items unquoted,
        empty items and exact duplicates dropped, first occurrence kept. */
    juce::StringArray parseUserList (const juce::String& text);

    /** An item as a user list stores it: as it is, or, when it holds "|" or a double quote,
        in double quotes with each inner quote doubled ("Big | Pads" is stored "\"Big | Pads\""),
        so the list reads back with the same items. */
    juce::String quoteUserListItem (const juce::String& item);

    /** The item a stored token stands for: a token in double quotes loses them and its
        doubled quotes become single ones; any other token stays as it is. */
    juce::String unquoteUserListItem (const juce::String& token);

    /** The INSTRUMENT's user list under `property` (`userPresetCategories` or `userPresetFolders`). */
    juce::StringArray getUserList (const juce::ValueTree& instrument, const juce::Identifier& property);

    /** Appends `value` (trimmed) to that user list without undo, unless it is empty, "ALL" or
        already listed. */
    void addToUserList (juce::ValueTree instrument, const juce::Identifier& property, const juce::String& value);

    /** `base` ("Item" when empty) when `existing` lacks it, else the first of "base 2",
        "base 3", ... that it lacks. */
    juce::String makeUniqueName (juce::String base, const juce::StringArray& existing);
}

/** Tags of a preset's tag text: tokens split at "," ";" "|" (double quotes group and stay in
    the tag), trimmed, empty ones and exact repeats dropped, then lower-cased, in order of first
    appearance (so "Bass" and "bass" give "bass" twice). */
juce::StringArray parseTagList (const juce::String& text);
