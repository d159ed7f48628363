// SPDX-License-Identifier: GPL-3.0-or-later
#include "Parameters/TreeValues.h"

#include <gtest/gtest.h>

namespace TreeValuesTests
{
// Checks how TreeValues turns stored properties into int, double, float, bool and string. The
// first test feeds the same values in native and text form, as a tree read from XML holds text,
// and expects equal results. The second covers absent, void and out-of-range values, where the
// caller's fallback mostly applies.
TEST (TreeValues, NativeAndTextFormsReadAlike)
{
    // Integers are truncated toward zero, so 0.707 gives 0 and -2.5 gives -2. The bool column is
    // separate because the text "true" is a true switch but has no numeric value.
    struct Case { const char* label; juce::var value; int asInt; double asDouble; bool asBool; };
    const Case cases[] = {
        { "int", juce::var (32), 32, 32.0, true },
        { "int as text", juce::var ("32"), 32, 32.0, true },
        { "double", juce::var (0.707), 0, 0.707, true },
        { "double as text", juce::var ("0.707"), 0, 0.707, true },
        { "whole double as text", juce::var ("4.0"), 4, 4.0, true },
        { "negative as text", juce::var ("-2.5"), -2, -2.5, true },
        { "exponent as text", juce::var ("1e3"), 1000, 1000.0, true },
        { "bool false", juce::var (false), 0, 0.0, false },
        { "bool true", juce::var (true), 1, 1.0, true },
        { "bool written as text", juce::var ("0"), 0, 0.0, false },
        { "true as text", juce::var ("true"), 0, 0.0, true },
        { "False as text", juce::var ("False"), 0, 0.0, false },
        { "switch stored as double", juce::var ("1.0"), 1, 1.0, true },
        { "no number", juce::var ("abc"), 0, 0.0, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // No row expects -7, so a fallback used by mistake shows up. Unreadable text such as "abc"
        // counts as present and gives 0, not the fallback.
        EXPECT_EQ (TreeValues::toInt (c.value, -7), c.asInt);
        EXPECT_DOUBLE_EQ (TreeValues::toDouble (c.value, -7.0), c.asDouble);
        EXPECT_FLOAT_EQ (TreeValues::toFloat (c.value, -7.0f), (float) c.asDouble);
        EXPECT_EQ (TreeValues::toBool (c.value, true), c.asBool);
    }
}

TEST (TreeValues, MissingAndDamagedValuesGiveTheFallback)
{
    juce::ValueTree node ("NODE");
    node.setProperty ("huge", "1e400", nullptr);
    node.setProperty ("bigInt", "1e12", nullptr);
    node.setProperty ("bigFloat", "1e300", nullptr);
    node.setProperty ("name", "Lead", nullptr);

    EXPECT_EQ (TreeValues::getInt (node, "absent", 5), 5);
    EXPECT_DOUBLE_EQ (TreeValues::getDouble (node, "absent", 0.25), 0.25);
    EXPECT_TRUE (TreeValues::getBool (node, "absent", true));
    EXPECT_EQ (TreeValues::getString (node, "absent", "none"), "none");
    EXPECT_EQ (TreeValues::getString (node, "name"), "Lead");

    // Out-of-range numbers from a damaged file must not reach a float or int conversion.
    EXPECT_DOUBLE_EQ (TreeValues::getDouble (node, "huge", 3.0), 3.0);
    EXPECT_EQ (TreeValues::getInt (node, "huge", 3), 3);
    // 1e12 fits a double but not an int, so it is clamped to the largest int, whereas 1e400
    // exceeds even a double and gives the fallback.
    EXPECT_EQ (TreeValues::getInt (node, "bigInt"), std::numeric_limits<int>::max());
    EXPECT_FLOAT_EQ (TreeValues::getFloat (node, "bigFloat", 2.0f), 2.0f);
    EXPECT_EQ (TreeValues::toInt (juce::var(), 9), 9);
}
}
