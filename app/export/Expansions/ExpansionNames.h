// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** The names an expansion pack is made of: its folder name, checked before the pack is made,
    and the file names of the presets written into it. */
namespace ExpansionNames
{
    /** Ok when `name` makes a new folder directly inside `root`. Refused, with a message for
        the user: an empty name, one made only of dots, one holding a path separator (/ or \),
        "..", a control character, a leading dot (the folder would be hidden and never listed)
        or a trailing dot (Windows drops it). Other characters that file names cannot hold
        become underscores, as the expansion folder itself does. */
    juce::Result checkPackName (const juce::String& name, const juce::File& root);

    /** `presetName` (or "Preset" when the property is missing) with space / \ : * ? " < > |
        replaced by '_', followed by ".xml"; an empty name gives ".xml". */
    juce::String presetFileName (const juce::ValueTree& preset);
}
