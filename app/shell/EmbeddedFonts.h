// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** Embeds the fonts a design uses into it (FONT children, through the font registry, which keeps
    the data a design already carried for a font whose file cannot be read), and reports each
    font the design imported (IMPORTEDFONT) whose file cannot be read and that is not embedded.

    Changes only the given tree, without undo; any thread may run it on its own copy.
*/
namespace EmbeddedFonts
{
    /** Returns one line for each imported font that could not be read and is not embedded;
        each line also goes to the log. */
    juce::StringArray embedFonts (juce::ValueTree& design);
}
