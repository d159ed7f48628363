// SPDX-License-Identifier: GPL-3.0-or-later
#include "Parameters/ValueToText.h"

#include <cmath>

namespace
{
// Gives the rules below their digits, rounded to `decimals` places. A rule picks its unit or
// wording from the unrounded value first, so 0.99996 s is shown as "1000.0 ms".
juce::String fixed (float value, int decimals)
{
    return juce::String (value, decimals);
}
}

juce::String blankValueToText (float, int)
{
    return {};
}

juce::String onOffValueToText (float value, int)
{
    // NaN fails the comparison and reads "Off", as exactly 0.5 does.
    return value > 0.5f ? "On" : "Off";
}

juce::String dBValueToText (float value, int)
{
    return fixed (value, 1) + " dB";
}

juce::String ratioValueToText (float value, int)
{
    return fixed (value, 2) + ":1";
}

juce::String mSecAndSecValueToText (float value, int)
{
    if (value < 1.0f)
        return fixed (value * 1000.0f, 1) + " ms";

    return fixed (value, 1) + " s";
}

juce::String frequencyValueToText (float value, int)
{
    // Exactly 1000 stays "1000.0 Hz"; 1500 becomes "1.5 kHz".
    if (value > 1000.0f)
        return fixed (value * 0.001f, 1) + " kHz";

    return fixed (value, 1) + " Hz";
}

juce::String percentageValueToText (float value, int)
{
    // The value is not scaled: 50 gives "50.0 %", 0.5 gives "0.5 %".
    return fixed (value, 1) + " %";
}

juce::String lfoRateValueToText (float value, int)
{
    return fixed (value, 3) + " Hz";
}

juce::String normalizedValueToText (float value, int)
{
    return fixed (value, 2);
}

juce::String centsValueToText (float value, int)
{
    return fixed (value, 1) + " cents";
}

juce::String degreesValueToText (float value, int)
{
    return fixed (value, 1) + juce::String (juce::CharPointer_UTF8 ("\xc2\xb0"));
}

juce::String panValueToText (float value, int)
{
    // Both comparisons are strict and made before rounding, so 0.04 reads "0.0 R", not "Center".
    if (value < 0.0f)
        return fixed (value, 1) + " L";

    if (value > 0.0f)
        return fixed (value, 1) + " R";

    return "Center";
}

juce::String pitchBendValueToText (float value, int)
{
    // A host may hand over anything; converting a non-finite or huge float to int is undefined.
    const auto whole = std::isfinite (value) ? juce::jlimit (-1.0e9f, 1.0e9f, std::trunc (value)) : 0.0f;
    // -2.7 gives "-2 steps". The limit of 1.0e9 is exact as a float and below the largest int, so
    // the cast is defined.
    return juce::String (static_cast<int> (whole)) + " steps";
}

juce::String milliSecondsValueToText (float value, int)
{
    return fixed (value, 1) + " ms";
}
