// SPDX-License-Identifier: GPL-3.0-or-later
#include "Parameters/ColourText.h"

#include <cmath>

namespace ColourText
{
juce::Colour toColour (const juce::String& text)
{
    juce::uint32 argb = 0;

    // Each digit shifts the word left by four bits, so from the ninth digit on the oldest falls
    // out: "1ff263238" ends as ff263238.
    for (auto c : text)
        if (const auto digit = juce::CharacterFunctions::getHexDigitValue (c); digit >= 0)
            argb = (argb << 4) | (juce::uint32) digit;

    return juce::Colour (argb);
}

juce::Colour fromValue (const juce::var& value)
{
    // Truncation to 32 bits keeps a negative integer's bit pattern: -1 becomes ffffffff.
    if (value.isInt() || value.isInt64())
        return juce::Colour ((juce::uint32) static_cast<juce::int64> (value));

    return toColour (value.toString());
}

juce::String toText (juce::Colour colour)
{
    // toHexString gives no leading zeros, so 0a00ff00 arrives as "a00ff00" and needs the padding.
    return juce::String::toHexString ((int) colour.getARGB()).paddedLeft ('0', 8);
}

juce::String toShortText (juce::Colour colour)
{
    return juce::String::toHexString ((juce::int64) colour.getARGB());
}

juce::Colour fromArgbNumber (const juce::var& value)
{
    if (value.isInt() || value.isInt64() || value.isBool())
        return juce::Colour ((juce::uint32) static_cast<juce::int64> (value));

    if (value.isDouble())
    {
        // Casting NaN, an infinity or a double beyond the 64-bit range to an integer is undefined,
        // hence the finite check and the clamp.
        const auto number = static_cast<double> (value);
        return std::isfinite (number) ? juce::Colour ((juce::uint32) (juce::int64) juce::jlimit (-1.0e18, 1.0e18, number))
                                      : juce::Colour();
    }

    const auto text = value.toString().trim();

    // Up to 18 digits fit a 64-bit integer whatever they are.
    if (text.isNotEmpty() && text.length() <= 18 && text.containsOnly ("0123456789"))
        return juce::Colour ((juce::uint32) text.getLargeIntValue());

    return toColour (text);
}

juce::Colour getColour (const juce::ValueTree& node, const juce::Identifier& name, const juce::String& fallbackText)
{
    // A property that is present but empty gives transparent black, not the fallback.
    return node.hasProperty (name) ? fromValue (node[name]) : toColour (fallbackText);
}
}
