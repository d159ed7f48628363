// SPDX-License-Identifier: GPL-3.0-or-later
#include "designer/Properties/PropertyText.h"

#include "Parameters/GUITree.h"
#include "Parameters/XmlNames.h"

#include <juce_audio_basics/juce_audio_basics.h>

juce::String imageNameForChosenFile (const juce::File& file)
{
    return XmlNames::makeValidXmlName (imageNameForFile (file));
}

juce::String midiNoteText (int noteNumber)
{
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

    if (frame > 0)
    {
        const auto longer = juce::jmax (width, height);
        const auto frames = longer / frame;
        const auto remainder = longer % frame;

        result.setsFrames = true;
        result.frameSize = frame;
        result.frameCount = (remainder != 0 || frames < 2) ? 1 : frames;
        result.elementWidth = result.elementHeight = frame;
    }

    return result;
}
