// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_graphics/juce_graphics.h>

/** Texts and numbers the inspector's rows write: image names, colour texts, note names and the
    frame maths of a loaded image. Pure functions; any thread. */

/** `text` with the same length, every character that may not stand at its place in an XML 1.0
    name replaced by '_': the first must be a name-start character (':', '_', a letter, or a
    code point of the XML name-start ranges), the others may also be '-', '.', a digit, U+00B7,
    U+0300 to U+036F, U+203F or U+2040. "1 kick-drum" gives "__kick-drum". */
juce::String makeValidXmlName (const juce::String& text);

/** True for a non-empty text that makeValidXmlName leaves as it is. */
bool isValidXmlName (const juce::String& text);

/** The name the inspector's image buttons store for a chosen file: the file name without its
    extension, limited to the characters the face's image names use (imageNameForFile), made a
    valid XML name ("my knob.png" gives "my_knob", "1knob.png" gives "_knob"). The name becomes
    the node type of the image's entry under IMAGES when the face is exported. */
juce::String imageNameForChosenFile (const juce::File& file);

/** A colour as the colour rows store it: the ARGB word in lower-case hexadecimal without
    leading zeros ("ff3d7cb9"; transparent black is "0"). */
juce::String colourToText (juce::Colour colour);

/** A MIDI note as the drum pad's note row shows it: name with sharps and octave, middle C (60)
    in octave 3, then the number in brackets ("C3 (60)", "C-2 (0)", "C#1 (37)"). */
juce::String midiNoteText (int noteNumber);

/** What an image of `width` x `height` pixels sets when it is loaded into an element. */
struct ImageLoadResult
{
    int elementWidth = 0, elementHeight = 0;
    bool setsFrames = false;            ///< film strip with a frame size above 0
    int frameSize = 0;                  ///< frame height and frame width of a film strip
    bool setsFrameCount = false;        ///< every film strip writes a frame count
    int frameCount = 1;
};

/** A film strip's frames are squares of the shorter side stacked along the longer one: with
    m = min(w, h) above 0 the element becomes m x m, and the count is max(w, h) / m when that
    divides evenly into 2 frames or more, else 1 (100 x 6400 gives 64 frames of 100 x 100,
    100 x 250 gives 1). Any other image sets the element to its own size. */
ImageLoadResult computeImageLoad (int width, int height, bool filmStrip);
