// SPDX-License-Identifier: GPL-3.0-or-later
#include "designer/Properties/PropertyText.h"

#include "Parameters/GUITree.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace
{
    bool isNameStartChar (juce::juce_wchar c)
    {
        struct Range { juce::juce_wchar first, last; };
        // Both ends of each range count as inside. The gaps matter: 0xD7 and 0xF7, the
        // multiplication and division signs, lie between the first three ranges and are rejected.
        static constexpr Range ranges[] = {
            { 0xC0, 0xD6 }, { 0xD8, 0xF6 }, { 0xF8, 0x2FF }, { 0x370, 0x37D }, { 0x37F, 0x1FFF },
            { 0x200C, 0x200D }, { 0x2070, 0x218F }, { 0x2C00, 0x2FEF }, { 0x3001, 0xD7FF },
            { 0xF900, 0xFDCF }, { 0xFDF0, 0xFFFD }, { 0x10000, 0xEFFFF }
        };

        if (c == ':' || c == '_' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
            return true;

        for (const auto& range : ranges)
            if (c >= range.first && c <= range.last)
                return true;

        return false;
    }

    bool isNameChar (juce::juce_wchar c)
    {
        return isNameStartChar (c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7
            || (c >= 0x300 && c <= 0x36F) || c == 0x203F || c == 0x2040;
    }
}

juce::String makeValidXmlName (const juce::String& text)
{
    juce::String result;
    bool first = true;

    // Replacement is one for one: in "1 kick-drum" the '1' may not come first and the space may
    // stand nowhere, while the '-' is kept. An empty text stays empty, so isValidXmlName has to
    // test for that itself.
    for (const auto c : text)
    {
        const auto allowed = first ? isNameStartChar (c) : isNameChar (c);
        // The cast gives both branches the same character type; otherwise they could be promoted
        // to an integer and appended as a number.
        result << (allowed ? c : (juce::juce_wchar) '_');
        first = false;
    }

    return result;
}

bool isValidXmlName (const juce::String& text)
{
    return text.isNotEmpty() && makeValidXmlName (text) == text;
}

juce::String imageNameForChosenFile (const juce::File& file)
{
    return makeValidXmlName (imageNameForFile (file));
}

juce::String colourToText (juce::Colour colour)
{
    return juce::String::toHexString ((juce::int64) colour.getARGB());
}

juce::String midiNoteText (int noteNumber)
{
    // JUCE returns an empty name for notes outside 0 to 127, so 128 would give " (128)".
    return juce::MidiMessage::getMidiNoteName (noteNumber, true, true, 3) + " (" + juce::String (noteNumber) + ")";
}

ImageLoadResult computeImageLoad (int width, int height, bool filmStrip)
{
    ImageLoadResult result;
    result.elementWidth = width;
    result.elementHeight = height;

    if (! filmStrip)
        return result;

    result.setsFrameCount = true;
    const auto frame = juce::jmin (width, height);

    // A side of 0 would divide by zero below. Such a strip keeps its own size and the default
    // count of 1.
    if (frame > 0)
    {
        const auto longer = juce::jmax (width, height);
        const auto frames = longer / frame;
        const auto remainder = longer % frame;

        result.setsFrames = true;
        result.frameSize = frame;
        // 64 x 200 gives 3 frames with 8 pixels left over, so the count is 1; a square image gives
        // 1 frame. The element still becomes one square frame in both cases.
        result.frameCount = (remainder != 0 || frames < 2) ? 1 : frames;
        result.elementWidth = result.elementHeight = frame;
    }

    return result;
}
