// SPDX-License-Identifier: GPL-3.0-or-later
#include "GUI/VKeyboard.h"

#include <cmath>

// Adds a flat colour over keys without samples to the framework's piano keyboard. The flags are
// only stored when set and are consulted while drawing: the base class paints a key, then
// shadeIfNotMapped asks isShadedAsNotMapped whether to cover it. The width and range setters bring
// their input into a usable form before handing it to the base class.
VKeyboard::VKeyboard (juce::MidiKeyboardState& state)
    : juce::MidiKeyboardComponent (state, juce::KeyboardComponentBase::horizontalKeyboard)
{
    setMidiChannel (1);
}

VKeyboard::~VKeyboard() = default;

void VKeyboard::setMidiNoteHasSamplesMapped (std::vector<bool> flags)
{
    m_midiNoteHasSamplesMapped = std::move (flags);
    repaint();
}

void VKeyboard::setNotMappedColor (juce::Colour colour)
{
    m_notMappedColor = colour;
    repaint();
}

bool VKeyboard::isShadedAsNotMapped (int midiNoteNumber) const noexcept
{
    // The bounds tests come first because the vector's index operator does no checking. With the
    // flags true, false, true, note 1 is shaded while notes 0, 2 and 3 are not.
    return midiNoteNumber >= 0
        && (size_t) midiNoteNumber < m_midiNoteHasSamplesMapped.size()
        && ! m_midiNoteHasSamplesMapped[(size_t) midiNoteNumber];
}

float VKeyboard::keyWidthForFraction (double fraction) noexcept
{
    // A fraction of 0.5 gives 52.5 px. There is no upper limit here, so 2.0 gives 195 px, while
    // infinity counts as 0 and gives 5 px.
    const auto usable = (std::isfinite (fraction) && fraction > 0.0) ? fraction : 0.0;
    return (float) (usable * 95.0 + 5.0);
}

void VKeyboard::setRelativeKeyWidth (double fraction)
{
    setKeyWidth (keyWidthForFraction (fraction));
}

void VKeyboard::setKeyRange (int firstNote, int lastNote)
{
    // Ordering and limiting work together: 140 and 60 become the range 60 to 127.
    const auto low = juce::jlimit (0, 127, juce::jmin (firstNote, lastNote));
    const auto high = juce::jlimit (0, 127, juce::jmax (firstNote, lastNote));
    setAvailableRange (low, high);
}

void VKeyboard::shadeIfNotMapped (int midiNoteNumber, juce::Graphics& g, juce::Rectangle<float> area) const
{
    if (isShadedAsNotMapped (midiNoteNumber))
    {
        // A default-constructed Colour is fully transparent, so this fill shows nothing until
        // setNotMappedColor has been called.
        g.setColour (m_notMappedColor);
        g.fillRect (area);
    }
}

void VKeyboard::drawWhiteNote (int midiNoteNumber, juce::Graphics& g, juce::Rectangle<float> area,
                               bool isDown, bool isOver, juce::Colour lineColour, juce::Colour textColour)
{
    // The base class must draw first, or its own fill would hide the shade. An opaque shade
    // therefore also hides the key's pressed look.
    juce::MidiKeyboardComponent::drawWhiteNote (midiNoteNumber, g, area, isDown, isOver, lineColour, textColour);
    shadeIfNotMapped (midiNoteNumber, g, area);
}

void VKeyboard::drawBlackNote (int midiNoteNumber, juce::Graphics& g, juce::Rectangle<float> area,
                               bool isDown, bool isOver, juce::Colour noteFillColour)
{
    juce::MidiKeyboardComponent::drawBlackNote (midiNoteNumber, g, area, isDown, isOver, noteFillColour);
    shadeIfNotMapped (midiNoteNumber, g, area);
}
