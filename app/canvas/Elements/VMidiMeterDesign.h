// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "canvas/ElementBase/DesignElement.h"

#include <juce_audio_basics/juce_audio_basics.h>

class VMidiMeter;

/** The design of a MIDIMETER node: the plug-in's note-activity lamp (`VMidiMeter`) over the
    program's keyboard state, with the lamp's actions menu ("Midi Meter Actions:") and the undo
    step "Moving MIDI meter".

    While designing, the lamp shows the node's `toggleState` (on or off image) so both images
    can be looked at; in preview it lights while a note is held. It follows the preview only,
    and a right press also selects it. Message thread only; owned by the canvas.
*/
class VMidiMeterDesign final : public DesignElement
{
public:
    /** What the canvas hears from a MIDI meter. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void duplicateRequested (int compIndex) = 0;
    };

    VMidiMeterDesign (const juce::ValueTree& node, juce::MidiKeyboardState& keyboardState);
    ~VMidiMeterDesign() override;

    /** The registry's maker: a lamp on the canvas's keyboard state with the canvas as its listener. */
    static std::unique_ptr<DesignElement> make (const juce::ValueTree& node, GUIView& canvas);

    void addListener (Listener* listener)    { listeners.add (listener); }
    void removeListener (Listener* listener) { listeners.remove (listener); }

    /** Rebuilds the lamp from the node and writes its bounds. */
    void update() override;
    void updateMidiMeter() { update(); }

    /** Shows `toggleState` on the lamp (design only), without a rebuild. */
    void updateToggleState();

    /** Stores the flag (the canvas's preview); a change rebuilds the lamp. */
    void setInteractive (bool shouldBeInteractive) override;
    void applyCanvasModes (bool previewMode, bool testMode) override;

    void setMidiMeterIndex (int index) { setKindIndex (index); }

    /** The inner lamp, or null before the first update. */
    VMidiMeter* getLamp() const;

protected:
    void nodePropertyChanged (const juce::Identifier& property) override;
    void sendDuplicateRequest (int compIndex) override;

private:
    juce::MidiKeyboardState& keyboardState;
    juce::ListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VMidiMeterDesign)
};
