// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** The GUI template every start-up project begins with, "Default.vlmraTemplate" in the
    templates folder: made once, at the first start, and read at every start after that, so
    editing the file changes the face each new start shows. Message thread.
*/
namespace DefaultGuiTemplate
{
    inline constexpr const char* fileName = "Default.vlmraTemplate";

    /** GUI "Default", 800 by 600 with the designer grid, and 14 elements: a title label, a
        MIDI meter, four knobs with their labels, an output fader, a VU meter, a keyboard and
        a preset drop-down. */
    juce::ValueTree create();

    /** Writes the template into `templatesFolder` unless the file already exists (through a
        temporary file). Returns false when it had to be written and could not be. */
    bool writeIfMissing (const juce::File& templatesFolder);

    /** Replaces the GUI child of `projectState` by a copy of the template file's GUI tree.
        Leaves the state alone (returning false) when the file is missing, is not a GUI tree,
        or the state has no GUI child. */
    bool loadInto (juce::ValueTree& projectState, const juce::File& templatesFolder);
}
