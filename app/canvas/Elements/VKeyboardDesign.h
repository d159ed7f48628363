// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "canvas/ElementBase/DesignElement.h"

#include <juce_audio_basics/juce_audio_basics.h>

class VKeyboard;

/** The design of a KEYBOARD node: the plug-in's on-screen keyboard (`VKeyboard`) bound to the
    program's keyboard state, with the keyboard's actions menu ("Keyboard Actions:") and the
    undo step "Moving keyboard". In preview and test mode its keys play notes on channel 1.

    The node keeps the key width as a fraction (`keyWidth`; pixels = 5 + 95 x fraction). Every
    bounds write first writes the keyboard's key width back as that fraction, without undo. A
    note range given the wrong way round (`keyRangeStart` above `keyRangeEnd`, as a damaged
    file may hold) is shown turned round, and notes are limited to 0 .. 127. A right press also
    selects the keyboard. Message thread only; owned by the canvas.
*/
class VKeyboardDesign final : public DesignElement
{
public:
    /** What the canvas hears from a keyboard. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void duplicateRequested (int compIndex) = 0;
    };

    /** Builds the keyboard at once (the canvas updates it again once it is placed). */
    VKeyboardDesign (const juce::ValueTree& node, juce::MidiKeyboardState& keyboardState);
    ~VKeyboardDesign() override;

    /** The registry's maker: a keyboard on the canvas's keyboard state with the canvas as its listener. */
    static std::unique_ptr<DesignElement> make (const juce::ValueTree& node, GUIView& canvas);

    void addListener (Listener* listener)    { listeners.add (listener); }
    void removeListener (Listener* listener) { listeners.remove (listener); }

    /** Rebuilds the keyboard from the node and writes its bounds. */
    void update() override;
    void updateKeyboard() { update(); }

    /** Stores the flag; a change rebuilds the keyboard. */
    void setInteractive (bool shouldBeInteractive) override;

    void setKeyboardIndex (int index) { setKindIndex (index); }

    /** The inner keyboard (always present). */
    VKeyboard* getKeyboard() const;

    /** Writes the key width fraction (without undo), then the bounds limited to the canvas. */
    void writeKeyboardBounds (juce::Rectangle<int> bounds);

protected:
    void nodePropertyChanged (const juce::Identifier& property) override;
    void sendDuplicateRequest (int compIndex) override;
    void commitDraggedBounds (juce::Rectangle<int> bounds) override { writeKeyboardBounds (bounds); }

private:
    juce::MidiKeyboardState& keyboardState;
    juce::ListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VKeyboardDesign)
};
