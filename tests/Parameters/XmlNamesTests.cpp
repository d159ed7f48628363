// SPDX-License-Identifier: GPL-3.0-or-later
#include "Parameters/XmlNames.h"

#include <gtest/gtest.h>

namespace XmlNamesTests
{
TEST (XmlNames, NamesAreMadeValidCharacterByCharacter)
{
    struct Case { const char* text; bool valid; const char* made; };

    const Case cases[] = {
        { "default_knob", true, "default_knob" },
        { "Knob.alt", true, "Knob.alt" },
        { "Knob 1", false, "Knob_1" },
        { "01knob", false, "_1knob" },
        { "1 kick-drum", false, "__kick-drum" },
        { "-dash", false, "_dash" },
        { "a&b<c>", false, "a_b_c_" },
        { "", false, "_" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (XmlNames::isValidXmlName (c.text), c.valid);
        EXPECT_EQ (XmlNames::makeValidXmlName (c.text), juce::String (c.made));
        EXPECT_TRUE (XmlNames::isValidXmlName (XmlNames::makeValidXmlName (c.text)));
    }

    // Letters beyond ASCII stay; the replacement keeps the length in characters.
    const auto umlaut = juce::String (juce::CharPointer_UTF8 ("Gr\xc3\xbcn Knob"));
    EXPECT_EQ (XmlNames::makeValidXmlName (umlaut), juce::String (juce::CharPointer_UTF8 ("Gr\xc3\xbcn_Knob")));

    // Every name it makes is one the framework reads back as an element.
    for (const auto& c : cases)
    {
        const auto xml = juce::parseXML ("<" + XmlNames::makeValidXmlName (c.text) + "/>");
        EXPECT_NE (xml, nullptr) << c.text;
    }
}
}
