// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "canvas/ElementBase/DesignElement.h"

#include <juce_audio_basics/juce_audio_basics.h>

class VDrumPad;

/** The design of a DRUMPAD node: the plug-in's drum pad (`VDrumPad`) over the program's
    on-screen keyboard state, with the pad's actions menu ("Drum Pad Actions:") and the undo
    step "Moving drum pad".

    Unlike most kinds a pad snaps to the editor grid whenever its bounds are written (drags and
    updates; Alt held keeps it off the grid; a drag keeps the size only when it starts away
    from the 5 px border) and is not kept inside the canvas. A right press
    also selects it. The pad is always built in designer mode: it shows `toggleState`, and in
    preview and test mode a press plays its note into the keyboard state and shows it pressed
    until the release. Message thread only; owned by the canvas.
*/
class VDrumPadDesign final : public DesignElement
{
public:
    /** What the canvas hears from a drum pad. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void duplicateRequested (int compIndex) = 0;
    };

    VDrumPadDesign (const juce::ValueTree& node, juce::MidiKeyboardState& keyboardState);
    ~VDrumPadDesign() override;

    /** The registry's maker: a pad on the canvas's keyboard state with the canvas as its listener. */
    static std::unique_ptr<DesignElement> make (const juce::ValueTree& node, GUIView& canvas);

    void addListener (Listener* listener)    { listeners.add (listener); }
    void removeListener (Listener* listener) { listeners.remove (listener); }

    /** Rebuilds the pad from the node and writes its snapped bounds. */
    void update() override;
    void updateDrumPad() { update(); }

    /** Stores the flag; a change rebuilds the pad. */
    void setInteractive (bool shouldBeInteractive) override;

    void setDrumIndex (int index) { setKindIndex (index); }
    juce::String getDrumImageName() const;

    /** The inner pad (always present after the first update). */
    VDrumPad* getDrumPad() const;

    /** Snaps `bounds` to the editor grid (a move keeps the size) and writes `x`, `y`, `w`, `h`
        through the undo history, without limiting them to the canvas. */
    void writeSnappedBounds (juce::Rectangle<int> bounds, bool keepSize);

protected:
    void nodePropertyChanged (const juce::Identifier& property) override;
    void sendDuplicateRequest (int compIndex) override;
    void paintPlaceholder (juce::Graphics& g) override;
    void commitDraggedBounds (juce::Rectangle<int> bounds) override;

public:
    void paint (juce::Graphics& g) override;

private:
    void showToggleState();

    juce::MidiKeyboardState& keyboardState;
    juce::ListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VDrumPadDesign)
};
