// SPDX-License-Identifier: GPL-3.0-or-later
// Names, colour texts, note names and frame maths the inspector's rows write.

#include "designer/Properties/PropertyText.h"

#include "Parameters/ColourText.h"
#include "Parameters/XmlNames.h"

#include <gtest/gtest.h>

namespace PropertyTextTests
{
TEST (InspectorText, XmlNamesReplaceWhatMayNotStandWhereItIs)
{
    const struct { const char* in; const char* out; } cases[] = {
        { "my knob", "my_knob" },
        { "1knob", "_knob" },                    // a digit may not start a name: replaced, not removed
        { "1 kick-drum", "__kick-drum" },
        { "Knob.alt", "Knob.alt" },              // already valid
        { ":ns_x-1.2", ":ns_x-1.2" },
        { "-dash", "_dash" },
        { "a&b<c>", "a_b_c_" },
        { "Gr\xc3\xbcn", "Gr\xc3\xbcn" },        // letters of the name ranges stay
        { "\xc2\xb7" "ab\xc2\xb7", "_ab\xc2\xb7" }, // U+00B7 may follow, not start
        { "", "_" },                             // an empty name still gives a name
    };

    for (const auto& c : cases)
    {
        const auto in = juce::String (juce::CharPointer_UTF8 (c.in));
        const auto out = juce::String (juce::CharPointer_UTF8 (c.out));
        EXPECT_EQ (XmlNames::makeValidXmlName (in), out) << c.in;
        EXPECT_EQ (XmlNames::makeValidXmlName (in).length(), juce::jmax (1, in.length()));
        EXPECT_EQ (XmlNames::isValidXmlName (in), in.isNotEmpty() && in == out) << c.in;
    }

    // A chosen file's image name also keeps to the characters every saved face can hold.
    const struct { const char* file; const char* name; } files[] = {
        { "my knob.png", "my_knob" }, { "1knob.png", "_knob" }, { "1 kick-drum.png", "__kick-drum" },
        { "Knob.alt.png", "Knob.alt" }, { "Gr\xc3\xbcn.jpg", "Gr_n" },
    };

    for (const auto& f : files)
        EXPECT_EQ (imageNameForChosenFile (juce::File ("/images").getChildFile (juce::CharPointer_UTF8 (f.file))), f.name);
}

TEST (InspectorText, ColourAndNoteTexts)
{
    const struct { juce::uint32 argb; const char* text; } colours[] = {
        { 0xff3d7cb9, "ff3d7cb9" }, { 0xff000000, "ff000000" }, { 0x00000000, "0" }, { 0x0000ff00, "ff00" },
        { 0x80ffff00, "80ffff00" },
        { 0x00263238, "263238" },     // six digits read back as the same transparent colour
    };

    for (const auto& c : colours)
        {
            EXPECT_EQ (ColourText::toShortText (juce::Colour (c.argb)), c.text);
            EXPECT_EQ (ColourText::toColour (c.text).getARGB(), c.argb);
        }

    const struct { int note; const char* text; } notes[] = {
        { 60, "C3 (60)" }, { 0, "C-2 (0)" }, { 36, "C1 (36)" }, { 37, "C#1 (37)" }, { 127, "G8 (127)" },
    };

    for (const auto& n : notes)
        EXPECT_EQ (midiNoteText (n.note), n.text);
}

TEST (InspectorText, LoadedImagesSetFramesAndSize)
{
    const struct
    {
        int w, h;
        bool filmStrip;
        bool setsFrames;
        int frameSize, frameCount, elementW, elementH;
    } cases[] = {
        { 100, 6400, true, true, 100, 64, 100, 100 },   // 64 frames stacked vertically
        { 6400, 100, true, true, 100, 64, 100, 100 },   // or side by side
        { 100, 250, true, true, 100, 1, 100, 100 },     // 250 is no multiple of 100
        { 80, 80, true, true, 80, 1, 80, 80 },          // a square is one frame
        { 120, 60, false, false, 0, 1, 120, 60 },       // not a strip: the image's size
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.w) + "x" + juce::String (c.h));
        const auto load = computeImageLoad (c.w, c.h, c.filmStrip);
        EXPECT_EQ (load.setsFrames, c.setsFrames);
        EXPECT_EQ (load.setsFrameCount, c.filmStrip);

        if (c.setsFrames)
        {
            EXPECT_EQ (load.frameSize, c.frameSize);
        }

        EXPECT_EQ (load.frameCount, c.frameCount);
        EXPECT_EQ (load.elementWidth, c.elementW);
        EXPECT_EQ (load.elementHeight, c.elementH);
    }
}
}
