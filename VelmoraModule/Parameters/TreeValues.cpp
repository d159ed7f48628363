// SPDX-License-Identifier: GPL-3.0-or-later
#include "Parameters/TreeValues.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace TreeValues
{
int toInt (const juce::var& value, int fallback)
{
    if (value.isInt() || value.isBool())
        return static_cast<int> (value);

    if (value.isVoid() || value.isUndefined())
        return fallback;

    // Through double, so "4.0" and "1e3" read as numbers; converting an out-of-range double
    // to int would be undefined, so the value is limited first.
    const auto number = toDouble (value, std::numeric_limits<double>::quiet_NaN());

    if (! std::isfinite (number))
        return fallback;

    return static_cast<int> (juce::jlimit ((double) std::numeric_limits<int>::min(),
                                           (double) std::numeric_limits<int>::max(),
                                           std::trunc (number)));
}

namespace
{
    /** The number at the start of the text, as the framework's conversion reads it (leading
        space and a "+" allowed, 0 for text that is no number), without its conversion's
        integer overflow on long digit runs. Infinite when the number does not fit a double. */
    double parseNumber (const juce::String& text)
    {
        const auto* start = text.toRawUTF8();
        const auto* end = start + text.getNumBytesAsUTF8();

        while (start < end && juce::CharacterFunctions::isWhitespace ((juce::juce_wchar) (unsigned char) *start))
            ++start;

        if (start < end && *start == '+')
            ++start;

        double number = 0.0;
        const auto [next, error] = std::from_chars (start, end, number, std::chars_format::general);

        // Too small for a double reads as 0, too large as infinite.
        if (error == std::errc::result_out_of_range)
        {
            const auto* exponent = std::find_if (start, end, [] (char c) { return c == 'e' || c == 'E'; });
            const bool tiny = exponent + 1 < end && exponent[1] == '-';
            return tiny ? 0.0 : std::numeric_limits<double>::infinity();
        }

        return next == start ? 0.0 : number;
    }
}

double toDouble (const juce::var& value, double fallback)
{
    if (value.isVoid() || value.isUndefined())
        return fallback;

    const auto number = value.isString() ? parseNumber (value.toString()) : static_cast<double> (value);
    return std::isfinite (number) ? number : fallback;
}

float toFloat (const juce::var& value, float fallback)
{
    const auto number = toDouble (value, fallback);

    if (std::abs (number) > (double) std::numeric_limits<float>::max())
        return fallback;

    return static_cast<float> (number);
}

bool toBool (const juce::var& value, bool fallback)
{
    if (value.isBool())
        return static_cast<bool> (value);

    if (value.isString())
    {
        const auto text = value.toString().trim();

        if (text.equalsIgnoreCase ("true"))
            return true;

        if (text.equalsIgnoreCase ("false"))
            return false;
    }

    const auto number = toDouble (value, std::numeric_limits<double>::quiet_NaN());
    return std::isnan (number) ? fallback : number != 0.0;
}

int getInt (const juce::ValueTree& tree, const juce::Identifier& name, int fallback)
{
    return tree.hasProperty (name) ? toInt (tree[name], fallback) : fallback;
}

double getDouble (const juce::ValueTree& tree, const juce::Identifier& name, double fallback)
{
    return tree.hasProperty (name) ? toDouble (tree[name], fallback) : fallback;
}

float getFloat (const juce::ValueTree& tree, const juce::Identifier& name, float fallback)
{
    return tree.hasProperty (name) ? toFloat (tree[name], fallback) : fallback;
}

bool getBool (const juce::ValueTree& tree, const juce::Identifier& name, bool fallback)
{
    return tree.hasProperty (name) ? toBool (tree[name], fallback) : fallback;
}

juce::String getString (const juce::ValueTree& tree, const juce::Identifier& name, const juce::String& fallback)
{
    return tree.hasProperty (name) ? tree[name].toString() : fallback;
}
}
