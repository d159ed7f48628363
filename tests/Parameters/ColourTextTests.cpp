// SPDX-License-Identifier: GPL-3.0-or-later
#include "Parameters/ColourText.h"
#include "Parameters/Identifiers.h"

#include <gtest/gtest.h>

namespace ColourTextTests
{
// Pins down how colours are read from text, numbers and tree properties, and how they are written
// back. Comparisons use the packed ARGB word, so a lost or added alpha shows up as a different
// number. Hexadecimal text goes through toColour, property lookups add a fallback, and
// fromArgbNumber reads digits as decimal where it can.
TEST (ColourText, TextsReadAsARGBWordsSoSixDigitsAreTransparent)
{
    struct Case { const char* text; juce::uint32 argb; };

    const Case cases[] = {
        { "ff263238", 0xff263238 },
        { "FF00FF00", 0xff00ff00 },          // letter case does not matter
        { "ff00ff00", 0xff00ff00 },
        { "80ffffff", 0x80ffffff },          // half-transparent white
        { "66000000", 0x66000000 },
        { "263238", 0x00263238 },            // six digits: no alpha, fully transparent
        { "ffffff", 0x00ffffff },
        { "2a2a2a", 0x002a2a2a },
        { "#263238", 0x00263238 },
        { "#ff2a2a2a", 0xff2a2a2a },         // a number sign is skipped
        { "", 0x00000000 },                  // empty: transparent black
        { "not a colour", 0x000000ac },      // only the hexadecimal digits count: a, c
        { "12ff263238", 0xff263238 },        // more than eight digits keep the last eight
        { "1263238", 0x01263238 },           // other lengths stay plain ARGB words
        { "ff", 0x000000ff },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (ColourText::toColour (juce::String (c.text)).getARGB(), c.argb);
    }
}

TEST (ColourText, PropertiesReadFromTextNumbersOrTheFallback)
{
    juce::ValueTree node (IDs::DROPDOWN);
    node.setProperty (IDs::bgColor, "263238", nullptr);
    // 0xff112233 is too large for a signed 32-bit int, so the property is stored as a 64-bit one.
    node.setProperty (IDs::textColor, (juce::int64) 0xff112233, nullptr);   // a colour kept as its ARGB number
    node.setProperty (IDs::arrowColor, juce::String(), nullptr);

    EXPECT_EQ (ColourText::getColour (node, IDs::bgColor).getARGB(), 0x00263238u);
    EXPECT_EQ (ColourText::getColour (node, IDs::textColor).getARGB(), 0xff112233u);
    EXPECT_EQ (ColourText::getColour (node, IDs::arrowColor, "ffffffff").getARGB(), 0u);   // present but empty
    // The fallback applies only when the property is absent: outlineColor was never set, while the
    // empty arrowColor above ignores its fallback.
    EXPECT_EQ (ColourText::getColour (node, IDs::outlineColor, "ff8e989b").getARGB(), 0xff8e989bu);
    EXPECT_EQ (ColourText::getColour (node, IDs::outlineColor).getARGB(), 0u);
    EXPECT_EQ (ColourText::fromValue (juce::var()).getARGB(), 0u);
}

TEST (ColourText, WrittenTextsKeepAllEightDigitsSoAlphaSurvives)
{
    // Values with leading zeros show that the text is padded: 0x0a00ff00 must become "0a00ff00",
    // as dropping a zero would leave seven digits.
    for (const auto argb : { 0xff263238u, 0x00263238u, 0x0a00ff00u, 0x00000000u, 0x80ffffffu })
    {
        const auto text = ColourText::toText (juce::Colour (argb));
        EXPECT_EQ (text.length(), 8) << text;
        EXPECT_EQ (text, text.toLowerCase());
        EXPECT_EQ (ColourText::toColour (text).getARGB(), argb) << text;
    }
}

TEST (ColourText, ArgbNumbersReadFromNumbersAndFromTheirDecimalText)
{
    // The same digits mean different things here and in toColour: "1193046" is read as decimal,
    // giving 0x123456, not as hexadecimal. Text with hexadecimal letters, or too long for a
    // number, is read as colour text instead. Wider numbers keep their low 32 bits, so 0x1ff2a2a2a
    // loses its leading 1.
    const struct { const char* label; juce::var value; juce::uint32 expected; } cases[] {
        { "int64", (juce::int64) 4280953386, 0xff2a2a2au },
        { "decimal text, as a project file holds it", "4280953386", 0xff2a2a2au },
        { "a transparent colour's small number", "1193046", 0x00123456u },
        { "wider than 32 bits is truncated", (juce::int64) 0x1ff2a2a2a, 0xff2a2a2au },
        { "double", 4280953386.0, 0xff2a2a2au },
        { "colour text", "ff263238", 0xff263238u },
        { "too many digits for a number: the last eight as hex", "12345678901234567890123", 0x67890123u },
        { "void", juce::var(), 0u },
    };

    for (const auto& c : cases)
        EXPECT_EQ (ColourText::fromArgbNumber (c.value).getARGB(), c.expected) << c.label;
}
}
