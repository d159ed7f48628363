// SPDX-License-Identifier: GPL-3.0-or-later
// Tag texts as the preset browsers read them.
#include "Parameters/PresetMetadata.h"

#include <gtest/gtest.h>

namespace PresetMetadataTests
{
// Checks how one text becomes a list of tags: it is split at commas, semicolons and bars outside
// quotes, trimmed, rid of empty parts and exact repeats, and then put in lower case.
TEST (PresetMetadata, TagTextsSplitTrimDropRepeatsAsTypedThenFoldCase)
{
    struct Case { const char* label; juce::String text; juce::StringArray expected; };
    // Repeats go before case is folded, so "Bass, bass" gives bass twice. Quote marks stay in the
    // tag, and an unclosed one shields separators to the end.
    const Case cases[] = {
        { "empty",                      "",                       {} },
        { "separators and blanks only", " ,; | ,",                {} },
        { "quotes keep their comma",    "\"Lo,Fi\",Warm",         { "\"lo,fi\"", "warm" } },
        { "repeats are found as typed", "Bass, bass",             { "bass", "bass" } },
        { "exact repeats go",           "Bass;Lead|Bass",         { "bass", "lead" } },
        { "inner blanks stay",          "  Dark Pad ,,",          { "dark pad" } },
        { "an unclosed quote",          "Keys,\"Soft; Warm",      { "keys", "\"soft; warm" } },
        { "blank is no separator",      "Bright Lead",            { "bright lead" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        EXPECT_EQ (parseTagList (c.text), c.expected) << parseTagList (c.text).joinIntoString ("/");
    }
}
}
