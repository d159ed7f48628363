// SPDX-License-Identifier: GPL-3.0-or-later
#include "mapping/Keyboard/MidiKeyboard.h"

MidiKeyboard::MidiKeyboard (juce::MidiKeyboardState& state, Orientation orientation)
    : juce::MidiKeyboardComponent (state, orientation)
{
}

void MidiKeyboard::setHighlightedNote (int midiNote)
{
    highlightedNote = midiNote;
    // keyFill reads the highlight only while drawing, so the change shows only after a repaint.
    repaint();
}

void MidiKeyboard::fitKeysToWidth()
{
    int whiteKeys = 0;

    // Black keys lie over the white ones and add no width, so only white keys are counted. Notes
    // 60 to 71 hold 7 of them; a 700 pixel keyboard then gets keys 100 pixels wide.
    for (int note = getRangeStart(); note <= getRangeEnd(); ++note)
        if (! juce::MidiMessage::isMidiNoteBlack (note))
            ++whiteKeys;

    // Skipped before the component has a width or when the range holds no white key, which avoids
    // a zero key width and a division by zero.
    if (whiteKeys > 0 && getWidth() > 0)
        setKeyWidth ((float) getWidth() / (float) whiteKeys);
}

void MidiKeyboard::addListener (Listener* listener)
{
    if (listener != nullptr)
        listeners.add (listener);
}

void MidiKeyboard::removeListener (Listener* listener)
{
    listeners.remove (listener);
}

void MidiKeyboard::mouseDown (const juce::MouseEvent& event)
{
    if (event.mods.isRightButtonDown())
    {
        // Listeners are told before the framework handles the click, so they hear of the key
        // before its note starts.
        const auto note = getNoteAndVelocityAtPosition (event.position).note;
        listeners.call ([note] (Listener& listener) { listener.noteRightClicked (note); });
    }

    // The framework then holds and plays the key under the mouse, whichever button it was.
    juce::MidiKeyboardComponent::mouseDown (event);
}

juce::Colour MidiKeyboard::keyFill (juce::Colour base, int midiNoteNumber, bool isDown, bool isOver) const
{
    auto fill = base;

    if (isDown)
        fill = fill.overlaidWith (findColour (keyDownOverlayColourId));

    // Replaces the colour built so far, so a highlighted key looks the same held or at rest. The
    // mouse-over overlay comes later and still shows on it.
    if (midiNoteNumber == highlightedNote)
        fill = juce::Colour (highlightColourArgb);

    if (isOver)
        fill = fill.overlaidWith (findColour (mouseOverKeyOverlayColourId));

    return fill;
}

void MidiKeyboard::drawWhiteNote (int midiNoteNumber, juce::Graphics& g, juce::Rectangle<float> area,
                                  bool isDown, bool isOver, juce::Colour lineColour, juce::Colour textColour)
{
    // Let the framework draw the label and lines over a transparent key, then put the fill
    // underneath: only the fill differs from the framework's drawing.
    g.setColour (keyFill (juce::Colours::transparentWhite, midiNoteNumber, isDown, isOver));
    g.fillRect (area);

    // Down and over are passed as false because keyFill has already applied both; passing them on
    // would tint the key twice.
    juce::MidiKeyboardComponent::drawWhiteNote (midiNoteNumber, g, area, false, false, lineColour, textColour);
}

void MidiKeyboard::drawBlackNote (int midiNoteNumber, juce::Graphics& g, juce::Rectangle<float> area,
                                  bool isDown, bool isOver, juce::Colour noteFillColour)
{
    const auto fill = keyFill (noteFillColour, midiNoteNumber, isDown, isOver);
    g.setColour (fill);
    g.fillRect (area);

    // A held key gets an outline in its resting colour and no bright strip.
    if (isDown)
    {
        g.setColour (noteFillColour);
        g.drawRect (area);
        return;
    }

    // The brighter top strip of a key at rest.
    g.setColour (fill.brighter());
    // The strip is inset by an eighth on both sides and covers seven eighths of the length: a 16
    // by 80 key gets a strip of 12 by 70.
    const auto sideIndent = area.getWidth() / 8.0f;
    const auto stripLength = 7.0f / 8.0f;

    switch (getOrientation())
    {
        case horizontalKeyboard:          g.fillRect (area.reduced (sideIndent, 0).removeFromTop (area.getHeight() * stripLength)); break;
        // On vertical keyboards the key lies on its side, so the inset comes from the height and
        // the length from the width.
        case verticalKeyboardFacingLeft:  g.fillRect (area.reduced (0, area.getHeight() / 8.0f).removeFromRight (area.getWidth() * stripLength)); break;
        case verticalKeyboardFacingRight: g.fillRect (area.reduced (0, area.getHeight() / 8.0f).removeFromLeft (area.getWidth() * stripLength)); break;
        default: break;
    }
}
