// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** Typed reads of tree properties. A property may hold an int, a double, a bool or text: a
    tree read back from XML holds text ("32", "0.707", "0") until it is set again. Every reader
    of the project tree converts through these, so both forms give the same value.

    Numbers in text are read as decimal numbers; text that is no number reads as 0, like the
    framework's own conversion. A non-finite number (a damaged file) gives the fallback.
    Message thread, like the tree itself.
*/
namespace TreeValues
{
    /** The value truncated toward zero and limited to the int range; bools read 1 or 0. */
    int toInt (const juce::var& value, int fallback = 0);

    double toDouble (const juce::var& value, double fallback = 0.0);

    float toFloat (const juce::var& value, float fallback = 0.0f);

    /** "true"/"false" in any case, else a number that is not 0. */
    bool toBool (const juce::var& value, bool fallback = false);

    /** The property's value, or the fallback when the node lacks it. */
    int getInt (const juce::ValueTree& tree, const juce::Identifier& name, int fallback = 0);
    double getDouble (const juce::ValueTree& tree, const juce::Identifier& name, double fallback = 0.0);
    float getFloat (const juce::ValueTree& tree, const juce::Identifier& name, float fallback = 0.0f);
    bool getBool (const juce::ValueTree& tree, const juce::Identifier& name, bool fallback = false);
    juce::String getString (const juce::ValueTree& tree, const juce::Identifier& name, const juce::String& fallback = {});
}
