// SPDX-License-Identifier: GPL-3.0-or-later
#include "Parameters/ColourText.h"

namespace ColourText
{
juce::Colour toColour (const juce::String& text)
{
    juce::uint32 argb = 0;
    int digits = 0;

    for (auto c : text)
    {
        const auto digit = juce::CharacterFunctions::getHexDigitValue (c);

        if (digit < 0)
            continue;

        argb = (argb << 4) | (juce::uint32) digit;
        ++digits;
    }

    if (digits == 6)
        argb |= 0xff000000u;

    return juce::Colour (argb);
}

juce::Colour fromValue (const juce::var& value)
{
    if (value.isInt() || value.isInt64())
        return juce::Colour ((juce::uint32) static_cast<juce::int64> (value));

    return toColour (value.toString());
}

juce::Colour getColour (const juce::ValueTree& node, const juce::Identifier& name, const juce::String& fallbackText)
{
    return node.hasProperty (name) ? fromValue (node[name]) : toColour (fallbackText);
}
}
