// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "GUI/KeyboardPolling.h"

#include <juce_audio_utils/juce_audio_utils.h>

/** The on-screen piano keyboard of the sample mapping page.

    Plays notes with the mouse and with the computer keys "awsedftgyhujkolp;" (from note 72
    up, while it has the keyboard focus) into the shared keyboard state on MIDI channel 1,
    and draws the notes of that state as held (whoever switched them on). On top of the
    framework keyboard it draws one highlighted key (the selected sample's root note) and
    tells its listeners which key was right-clicked; a right-click also plays the key.

    The keyboard state is owned by the caller and must outlive the keyboard. Message thread
    only; the state may be changed from any thread. While the keyboard is not on screen it does
    not poll the state.
*/
class MidiKeyboard : public juce::MidiKeyboardComponent
{
public:
    /** Colour of the highlighted key, drawn in place of the key-down colour. */
    static constexpr juce::uint32 highlightColourArgb = 0xff00807d;

    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** The MIDI note under a right-click, or -1 when the click missed the keys. */
        virtual void noteRightClicked (int midiNote) = 0;
    };

    MidiKeyboard (juce::MidiKeyboardState& state, Orientation orientation);

    /** Draws `midiNote` in the highlight colour; -1 removes the highlight. */
    void setHighlightedNote (int midiNote);
    int getHighlightedNote() const noexcept { return highlightedNote; }

    /** Makes the keys of the shown range just fill the keyboard's width (horizontal keyboards). */
    void fitKeysToWidth();

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    void mouseDown (const juce::MouseEvent& event) override;

protected:
    void drawWhiteNote (int midiNoteNumber, juce::Graphics& g, juce::Rectangle<float> area,
                        bool isDown, bool isOver, juce::Colour lineColour, juce::Colour textColour) override;
    void drawBlackNote (int midiNoteNumber, juce::Graphics& g, juce::Rectangle<float> area,
                        bool isDown, bool isOver, juce::Colour noteFillColour) override;

private:
    /** A key's fill: `base` under the pressed overlay, replaced by the highlight, under the
        mouse-over overlay. */
    juce::Colour keyFill (juce::Colour base, int midiNoteNumber, bool isDown, bool isOver) const;

    int highlightedNote = -1;
    juce::ListenerList<Listener> listeners;
    KeyboardPolling polling { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiKeyboard)
};
