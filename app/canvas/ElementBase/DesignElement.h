// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "canvas/ElementBase/ElementKind.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class GUIView;

/** What every design element has in common: the design-time view of one element node of the
    face, drawn with the plug-in's own runtime control so the canvas looks like the finished
    face, and the mouse handling by which the designer selects, moves, resizes and edits it.

    The node is the only model. The element writes every user change into the node (moves and
    resizes under the kind's undo step, opened at the press) and never moves itself: the canvas
    places it from the node. It listens to its node for the properties its kind draws.

    A kind derives from this class, builds its inner control in `update` and adds its own
    listener interface, menu items and placeholder. In preview and test mode (`setInteractive`)
    the inner control takes the mouse and behaves as in the plug-in.

    Owned by the canvas (`GUIView`), which it finds as its nearest ancestor of that class; it
    lives as long as its node is a child of the face's GUI tree. Message thread only.
*/
class DesignElement : public juce::Component,
                      private juce::ValueTree::Listener
{
public:
    /** What a kind fixes for the common behaviour. */
    struct Traits
    {
        ElementKind kind;

        /** The section header of the actions menu ("Knob Actions:"). */
        juce::String menuHeader;

        /** The actions menu's items in the order shown: the ids are `actionDuplicate` and the
            others below, the texts the kind's ("Duplicate Knob"). */
        std::vector<std::pair<int, juce::String>> menuItems;

        /** The undo step a left press opens ("Moving knob"); empty for kinds that open none. */
        juce::String moveStepName;

        /** Draw with the framework's plain look-and-feel instead of the program's (knobs). */
        bool plainLookAndFeel = false;

        /** A right press, after opening the menu, also selects the element and opens its move
            step, as a left press does. */
        bool rightPressAlsoSelects = false;

        /** Presses and drags that reach the element select and move it also while it is
            interactive (its inner control covers it then and takes the clicks itself). */
        bool pressWhileInteractive = false;
    };

    /** Menu ids shared by the kinds; 1000 plus a layer's flat index moves the element there. */
    enum Action
    {
        actionDuplicate = 1,
        actionRemove = 2,
        actionDisconnect = 3,
        actionReplaceAsset = 4,
        actionMoveToLayerBase = 1000
    };

    /** The node must already be a child of the GUI tree. */
    DesignElement (const juce::ValueTree& node, Traits traits);
    ~DesignElement() override;

    ElementKind getKind() const noexcept { return traits.kind; }
    const juce::ValueTree& getNode() const noexcept { return node; }

    /** The node's `compIndex`: its 1-based position in the face. */
    int getCompIndex() const;

    /** Writes the node's per-kind index, without undo (the canvas renumbers after removals). */
    void setKindIndex (int index);

    /** Rebuilds the inner control from the node and applies the node's bounds. */
    virtual void update() = 0;

    /** Steps the canvas runs after adding the design as its child (default: `update`). */
    virtual void initialiseOnCanvas() { update(); }

    /** Called by the canvas after it has placed a design of a kind that updates itself from
        its new bounds (LEDs). */
    virtual void placedByCanvas() {}

    /** The `tabId` of the page a tabbed container shows (empty for every other kind). */
    virtual juce::String getShownTabId() const { return {}; }

    /** Preview and test mode: the inner control takes (true) or ignores (false) the mouse. */
    virtual void setInteractive (bool shouldBeInteractive);
    bool isInteractive() const noexcept { return interactive; }

    /** The canvas's two modes reach the element: by default it is interactive in either.
        Kinds that follow only the preview (meters), keep a test flag of their own (drop-downs,
        analysers) or ignore both (LEDs) override it. */
    virtual void applyCanvasModes (bool previewMode, bool testMode) { setInteractive (previewMode || testMode); }

    /** Whether the layer state lets the element take the mouse (the canvas's layer refresh);
        by default the element and its children take it or not alike. */
    virtual void setClickable (bool clickable) { setInterceptsMouseClicks (clickable, clickable); }

    /** True when `linkID` is neither empty nor "No Link". */
    bool isLinked() const;

    /** Clamps `bounds` to the canvas and writes `x`, `y`, `w`, `h` through the undo history
        (joining the open step). A canvas without area does not clamp. */
    void writeBoundsToNode (juce::Rectangle<int> bounds);

    /** Recomputes the resize zone under the pointer and the mouse cursor that shows it. */
    void updateResizeZone (const juce::MouseEvent& event);
    juce::ResizableBorderComponent::Zone getResizeZone() const noexcept { return zone; }

    bool isHovered() const noexcept { return hovered; }
    juce::Component* getInnerControl() const noexcept { return innerControl.get(); }

    /** The canvas this design sits on, or null. */
    GUIView* findCanvas() const;

    /** The actions menu as a right click shows it: the kind's items, then (on a canvas) a
        "Move to Layer" submenu of the canvas's layers of this moment. */
    juce::PopupMenu createActionsMenu() const;

    /** Carries out a chosen menu item for the element numbered `compIndex`. */
    void handleMenuResult (int result, int compIndex);

    /** The text the kind's actions menu gives an item ("Remove Knob"), or `fallback`. */
    juce::String menuTextOf (int action, const juce::String& fallback) const;

    //==============================================================================
    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

protected:
    /** How far in from each edge a press resizes the element instead of moving it. */
    static constexpr int resizeBorder = 5;

    /** Replaces the inner control (the old one is deleted) and shows it. */
    void setInnerControl (std::unique_ptr<juce::Component> control);

    /** Applies the interactive state to the inner control. */
    void applyInteractiveState();

    /** Whether the inner control takes the mouse now (default: while interactive). */
    virtual bool innerControlTakesMouse() const { return interactive; }

    /** The left-press steps: open the kind's move step, select the element (Ctrl toggles; a
        design without a canvas writes `selectedComp` with undo), note the zone, bounds and
        pointer at the press. */
    void beginPress (const juce::MouseEvent& event, int compIndex);

    /** The node's bounds, `w` and `h` falling back to the legacy `width` and `height`; a node
        whose `w` reads 0 gets the found size written without undo (older designs). */
    juce::Rectangle<int> readBoundsMigratingLegacySize();

    /** A property of the node changed (position and size are applied by the canvas). */
    virtual void nodePropertyChanged (const juce::Identifier&) {}

    /** Tells the kind's listeners that the user asked for a duplicate. */
    virtual void sendDuplicateRequest (int compIndex) = 0;

    /** Tells the kind's listeners that a drag moved the element by `delta`. */
    virtual void sendMoved (int compIndex, juce::Point<int> delta, bool commandDown);

    /** "Replace Image/Asset" of kinds with images. */
    virtual void replaceAsset() {}

    /** Asks the canvas's file chooser for an image file ("Select replacement asset...") and
        hands a chosen file that holds a picture to `apply`, unless the element is gone by then;
        a file that is no picture is refused with a warning naming it. */
    void chooseReplacementAsset (std::function<void (const juce::File&)> apply);

    /** When `name` is an image other elements may share (set, and not the kind's shipped
        default), points every use of it on the canvas at `file`, tells the user and returns true;
        otherwise returns false and the element takes an image of its own. */
    bool replaceSharedAsset (const juce::String& name, const juce::String& defaultName, const juce::File& file);

    /** Tells the user the new image now shows on `target` ("this image", "both button states"). */
    static void announceAssetApplied (const juce::String& target);

    /** Drawn when there is no inner control. */
    virtual void paintPlaceholder (juce::Graphics&) {}

    /** Writes the bounds a drag produced (kinds that snap override it). */
    virtual void commitDraggedBounds (juce::Rectangle<int> bounds) { writeBoundsToNode (bounds); }

    juce::ValueTree node;
    juce::ValueTree guiTree;

private:
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void showActionsMenu (int compIndex);

    Traits traits;
    bool interactive = false;
    bool hovered = false;
    bool pressStartedGesture = false;
    juce::Point<int> pressPosition;
    juce::Rectangle<int> boundsAtPress;
    juce::ResizableBorderComponent::Zone zone;
    std::unique_ptr<juce::Component> innerControl;
    std::unique_ptr<juce::LookAndFeel> lookAndFeel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DesignElement)
};
