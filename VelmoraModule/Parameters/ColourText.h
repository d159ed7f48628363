// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_graphics/juce_graphics.h>

/** Colour properties of face element nodes ("ff263238", alpha first) as colours.

    The digits are read left to right into a 32-bit ARGB word; characters that are not
    hexadecimal digits are skipped (so "#ff263238" reads like "ff263238") and a text of more
    than eight digits keeps its last eight. An empty text is transparent black, and a text of
    six digits ("263238", "ffffff", as a few defaults of the default face are stored) has no
    alpha digits: it is a fully transparent colour.

    Pure functions; any thread.
*/
namespace ColourText
{
    juce::Colour toColour (const juce::String& text);

    /** A property value as stored: text, or a number once a tree has been edited in memory
        (an integer is taken as the ARGB word itself). A void value is transparent black. */
    juce::Colour fromValue (const juce::var& value);

    /** The node's colour property, or the colour of `fallbackText` when the node lacks it. */
    juce::Colour getColour (const juce::ValueTree& node, const juce::Identifier& name,
                            const juce::String& fallbackText = {});

    /** The colour as stored: eight lower-case hexadecimal digits, alpha first ("0a00ff00"). */
    juce::String toText (juce::Colour colour);

    /** The colour as the inspector's colour rows store it: lower-case hexadecimal without leading
        zeros ("ff3d7cb9", transparent black "0", a transparent "263238"). */
    juce::String toShortText (juce::Colour colour);

    /** A colour stored as a number holding the ARGB word (the panel container's `bgColor`,
        `headerColor` and `borderColor`), truncated to 32 bits. A project read back from XML
        holds such a number as decimal text ("4280953386"), which is read as that number; any
        other text is read as a colour text. A void value is transparent black. */
    juce::Colour fromArgbNumber (const juce::var& value);
}
