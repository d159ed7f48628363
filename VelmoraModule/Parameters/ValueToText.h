// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

/** The display-text rules of the parameter tables. Each takes a value and a maximum length,
    which every rule ignores, so each fits a host parameter's value-to-text slot. A number with
    n decimals is the framework's fixed-point text with exactly n digits after the point.
    Pure functions; they allocate (String), so they are not for the audio thread. */

/** Always the empty text. */
juce::String blankValueToText (float value, int maximumLength);

/** "On" above 0.5, else "Off". */
juce::String onOffValueToText (float value, int maximumLength);

/** 1 decimal and " dB". */
juce::String dBValueToText (float value, int maximumLength);

/** 2 decimals and ":1". */
juce::String ratioValueToText (float value, int maximumLength);

/** A time in seconds: below 1 as milliseconds with 1 decimal and " ms", else 1 decimal and " s". */
juce::String mSecAndSecValueToText (float value, int maximumLength);

/** Above 1000 as kHz with 1 decimal and " kHz", else 1 decimal and " Hz". */
juce::String frequencyValueToText (float value, int maximumLength);

/** 1 decimal and " %". */
juce::String percentageValueToText (float value, int maximumLength);

/** 3 decimals and " Hz". */
juce::String lfoRateValueToText (float value, int maximumLength);

/** 2 decimals, no unit. */
juce::String normalizedValueToText (float value, int maximumLength);

/** 1 decimal and " cents". */
juce::String centsValueToText (float value, int maximumLength);

/** 1 decimal and a degree sign. */
juce::String degreesValueToText (float value, int maximumLength);

/** 1 decimal and " L" below 0, " R" above 0, "Center" at exactly 0. */
juce::String panValueToText (float value, int maximumLength);

/** The value truncated toward zero and " steps" (pitch-bend range). */
juce::String pitchBendValueToText (float value, int maximumLength);

/** A time already in milliseconds: 1 decimal and " ms". */
juce::String milliSecondsValueToText (float value, int maximumLength);
