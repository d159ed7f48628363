// SPDX-License-Identifier: GPL-3.0-or-later
#include "Parameters/ColourText.h"
#include "Parameters/Identifiers.h"

#include <gtest/gtest.h>

TEST (ColourText, TextsReadAsARGBWordsAndSixDigitsAsOpaque)
{
    struct Case { const char* text; juce::uint32 argb; };

    const Case cases[] = {
        { "ff263238", 0xff263238 },
        { "FF00FF00", 0xff00ff00 },          // letter case does not matter
        { "ff00ff00", 0xff00ff00 },
        { "80ffffff", 0x80ffffff },          // half-transparent white
        { "66000000", 0x66000000 },
        { "263238", 0xff263238 },            // six digits: opaque, not transparent
        { "ffffff", 0xffffffff },
        { "#263238", 0xff263238 },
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
    node.setProperty (IDs::textColor, (juce::int64) 0xff112233, nullptr);   // a colour kept as its ARGB number
    node.setProperty (IDs::arrowColor, juce::String(), nullptr);

    EXPECT_EQ (ColourText::getColour (node, IDs::bgColor).getARGB(), 0xff263238u);
    EXPECT_EQ (ColourText::getColour (node, IDs::textColor).getARGB(), 0xff112233u);
    EXPECT_EQ (ColourText::getColour (node, IDs::arrowColor, "ffffffff").getARGB(), 0u);   // present but empty
    EXPECT_EQ (ColourText::getColour (node, IDs::outlineColor, "ff8e989b").getARGB(), 0xff8e989bu);
    EXPECT_EQ (ColourText::getColour (node, IDs::outlineColor).getARGB(), 0u);
    EXPECT_EQ (ColourText::fromValue (juce::var()).getARGB(), 0u);
}
