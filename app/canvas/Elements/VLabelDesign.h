// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "canvas/ElementBase/DesignElement.h"

class VLabel;

/** The design of a LABEL node: a line of text drawn by the plug-in's label (`VLabel`) in the
    font library's typeface (`labelTypeface`, "Roboto-Regular" when empty) at `fontHeight` (24
    when absent, 0 or below), with the label's actions menu ("Label Actions:") and the undo step
    "Move label".

    A double click edits the text ("Edit Label", an undoable write). Its bounds snap to the
    editor grid whenever they are written (drags and updates) and are not kept inside the
    canvas; a drag keeps the size only when it starts away from the 5 px border. In preview and test mode a click on a label with a `panelId` flips its
    `toggleState` (without undo) and tells the canvas (`toggleClicked`), which shows or hides
    the panel. Message thread only; owned by the canvas.
*/
class VLabelDesign final : public DesignElement
{
public:
    /** What the canvas hears from a label. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void duplicateRequested (int compIndex) = 0;
        virtual void toggleClicked (int compIndex, bool newState) = 0;
    };

    explicit VLabelDesign (const juce::ValueTree& node);
    ~VLabelDesign() override;

    /** The registry's maker: a label with the canvas as its listener. */
    static std::unique_ptr<DesignElement> make (const juce::ValueTree& node, GUIView& canvas);

    void addListener (Listener* listener)    { listeners.add (listener); }
    void removeListener (Listener* listener) { listeners.remove (listener); }

    /** Rebuilds the label (text, colour, font) and writes its snapped bounds. */
    void update() override;
    void updateLabel() { update(); }

    void setLabelIndex (int index) { setKindIndex (index); }

    /** The inner label (always present after the first update). */
    VLabel* getLabel() const;

    /** The font a node asks for. */
    static juce::Font fontFor (const juce::ValueTree& node);

    /** The "Edit Label" window while it is open, else null. */
    juce::AlertWindow* getEditWindow() const noexcept { return editWindow.get(); }

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;

protected:
    void nodePropertyChanged (const juce::Identifier& property) override;
    void sendDuplicateRequest (int compIndex) override;
    void commitDraggedBounds (juce::Rectangle<int> bounds) override;

    /** The label never takes the mouse itself: presses reach the element in every mode. */
    bool innerControlTakesMouse() const override { return false; }

private:
    void writeSnappedBounds (juce::Rectangle<int> bounds, bool keepSize);
    void editFinished (int result);

    juce::ListenerList<Listener> listeners;
    std::unique_ptr<juce::AlertWindow> editWindow;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VLabelDesign)
};
