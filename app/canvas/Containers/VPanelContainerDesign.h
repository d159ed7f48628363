// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "canvas/ElementBase/DesignElement.h"

/** The design of a PanelContainer node: a titled frame that groups elements of the face.

    Membership is by reference: an element belongs to the panel when its `parentPanelId` equals
    the panel's `panelId`; every element stays a direct child of the GUI tree. The panel draws
    itself (no runtime control), collapses and expands on a click in its 28 px header, is moved
    from its body and resized from its right and bottom edges (snapped to the editor grid,
    written without undo), and offers a menu to rename it, open the container manager and add
    elements straight into it. The canvas shows and hides the panel and its members.

    Message thread only; owned by the canvas.
*/
class VPanelContainerDesign final : public DesignElement
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void duplicateRequested (int compIndex) = 0;
        virtual void containerMoved (int compIndex, juce::Point<int> delta, bool ctrlDown) = 0;
        virtual void addComponentToPanel (const juce::String& panelId, int kind, int x, int y) = 0;
    };

    /** Menu ids of the panel's actions menu. */
    enum MenuItem
    {
        itemDuplicate = 1,
        itemRemove = 2,
        itemToggleExpanded = 3,
        itemRename = 4,
        itemManager = 5,
        itemAddBase = 100,          // + kind 0 .. 11 of addComponentToPanel
        itemMoveToLayerBase = 2000  // + flat layer index
    };

    static constexpr int headerHeight = 28;

    /** Takes the node's `panelId`, or a new one, and writes it back without undo. */
    explicit VPanelContainerDesign (const juce::ValueTree& node);
    ~VPanelContainerDesign() override;

    static std::unique_ptr<DesignElement> make (const juce::ValueTree& node, GUIView& canvas);

    void addListener (Listener* listener)    { listeners.add (listener); }
    void removeListener (Listener* listener) { listeners.remove (listener); }

    /** Bounds and state from the node; a node with only the legacy `width` and `height` gets
        `w` and `h` written without undo. */
    void updatePanelContainer();
    void update() override { updatePanelContainer(); }

    void setExpanded (bool shouldBeExpanded);
    bool isExpanded() const noexcept { return expanded; }
    juce::String getPanelId() const { return panelId; }

    void setInteractive (bool shouldBeInteractive) override;

    /** The actions menu as a right click shows it. */
    juce::PopupMenu createPanelMenu() const;
    void handlePanelMenuResult (int id, int compIndex);

    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

protected:
    void nodePropertyChanged (const juce::Identifier& property) override;
    void sendDuplicateRequest (int compIndex) override;

private:
    void updateZone (juce::Point<int> position);
    void commitBounds (juce::Rectangle<int> bounds);
    void showRenameDialog();

    juce::ListenerList<Listener> listeners;
    bool expanded = true;
    bool panelHovered = false;
    juce::String panelId;
    juce::ResizableBorderComponent::Zone panelZone;
    juce::Point<int> mouseDownOffset;
    juce::Rectangle<int> boundsAtMouseDown;
    bool pressInHeader = false;
    std::unique_ptr<juce::AlertWindow> renameDialog;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VPanelContainerDesign)
};
