// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "GUI/KeyboardPolling.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <vector>

/** The face's on-screen piano keyboard: the framework's horizontal MIDI keyboard playing into a
    keyboard state on MIDI channel 1, with keys that have no mapped samples covered by a
    "not mapped" colour, so the playable keys stand out.

    The mapped flags come from the instrument (one per note number from 0); with no flags at
    all no key is covered. Everything else (layout, playing by mouse or computer keyboard,
    velocity, scrolling) is the framework's; its key polling pauses while it is not on screen.
    The keyboard state must outlive it. Message thread.
*/
class VKeyboard : public juce::MidiKeyboardComponent
{
public:
    explicit VKeyboard (juce::MidiKeyboardState& state);
    ~VKeyboard() override;

    /** One flag per note number from 0; notes past the end are not covered. Repaints. */
    void setMidiNoteHasSamplesMapped (std::vector<bool> flags);
    const std::vector<bool>& getMidiNoteHasSamplesMapped() const noexcept { return m_midiNoteHasSamplesMapped; }

    /** The colour laid over keys without samples. Repaints. */
    void setNotMappedColor (juce::Colour colour);
    juce::Colour getNotMappedColor() const noexcept { return m_notMappedColor; }

    /** Whether the key of this note is covered by the not-mapped colour. */
    bool isShadedAsNotMapped (int midiNoteNumber) const noexcept;

    /** Key width from a 0 to 1 fraction: 5 px at 0, 100 px at 1 (fraction x 95 + 5). A
        negative fraction (or not a number) counts as 0, so keys keep a width. */
    static float keyWidthForFraction (double fraction) noexcept;
    void setRelativeKeyWidth (double fraction);

    /** The lowest and highest keys shown, each limited to 0 to 127; a range given the wrong way
        round is turned round rather than left empty. */
    void setKeyRange (int firstNote, int lastNote);

protected:
    void drawWhiteNote (int midiNoteNumber, juce::Graphics& g, juce::Rectangle<float> area,
                        bool isDown, bool isOver, juce::Colour lineColour, juce::Colour textColour) override;
    void drawBlackNote (int midiNoteNumber, juce::Graphics& g, juce::Rectangle<float> area,
                        bool isDown, bool isOver, juce::Colour noteFillColour) override;

private:
    void shadeIfNotMapped (int midiNoteNumber, juce::Graphics& g, juce::Rectangle<float> area) const;

    std::vector<bool> m_midiNoteHasSamplesMapped;
    juce::Colour m_notMappedColor;
    KeyboardPolling polling { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VKeyboard)
};
