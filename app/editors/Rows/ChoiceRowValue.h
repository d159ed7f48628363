// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** The value a choice row (the framework's ChoicePropertyComponent) is given.

    The framework's row shows the choice whose stored value equals the property, and when the
    property changes to something none of the choices stores (another program's value, a
    number read back from a file as text) it writes an empty value back: merely showing a value
    the row cannot show would erase it. Through this guard the row never writes a void, and a
    stored text or number that equals a choice's number ("0.0" for 0) shows that choice.
    Message thread only. */
namespace ChoiceRowValue
{
    juce::Value guard (const juce::Value& value, const juce::Array<juce::var>& choiceValues);
}
