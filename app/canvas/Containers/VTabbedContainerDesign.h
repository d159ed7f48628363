// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "canvas/ElementBase/DesignElement.h"

/** The design of a TABBEDCONTAINER node: a tabbed component with one page per TAB of the node's
    TABS child, tab bar at the top.

    Membership is by reference: an element sits on a page when its `parentTabId` equals the
    page's `tabId`; the canvas shows it only while that page is current. The container tells
    the canvas which page is current (`getShownTabId`), reports page changes (writing
    `activeTabIndex` without undo) and its own moves, and offers adding elements straight onto
    the current page. In design mode it takes every click (a click on a tab switches the page
    and also selects the container); in preview and test mode the tab bar takes them.

    Message thread only; owned by the canvas.
*/
class VTabbedContainerDesign final : public DesignElement
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void duplicateRequested (int compIndex) = 0;
        virtual void tabChanged (int tabbedContainerIndex, int tabIndex, const juce::String& tabId) = 0;
        virtual void containerMoved (int compIndex, juce::Point<int> delta, bool ctrlDown) = 0;

        /** `kind` is the item id of the canvas's "Add Components:" menu. */
        virtual void addComponentToTab (int compIndex, int tabIndex, int kind) = 0;
    };

    enum MenuItem
    {
        itemAddFirst = 1,           // 1 .. 13: "Add Asset to Current Tab"
        itemAddLast = 13,
        itemManageTabs = 100,
        itemDuplicate = 101,
        itemRemove = 102,
        itemMoveToLayerBase = 1000
    };

    static constexpr int tabBarDepth = 30;

    explicit VTabbedContainerDesign (const juce::ValueTree& node);
    ~VTabbedContainerDesign() override;

    static std::unique_ptr<DesignElement> make (const juce::ValueTree& node, GUIView& canvas);

    void addListener (Listener* listener)    { listeners.add (listener); }
    void removeListener (Listener* listener) { listeners.remove (listener); }

    /** Rebuilds the tabbed component and its pages from the node and shows the stored page. */
    void updateTabbedContainer();
    void update() override { updateTabbedContainer(); }

    void setInteractive (bool shouldBeInteractive) override;

    int getCurrentTabIndex() const;
    juce::String getTabId (int index) const;
    juce::String getShownTabId() const override { return getTabId (getCurrentTabIndex()); }
    void setTabbedContainerIndex (int index);

    juce::TabbedComponent* getTabbedComponent() const;

    /** The menu item's element as the canvas's add id: the tab menu lists the kinds in an
        order of its own. 0 for an id that is no add item. */
    static int addIdForMenuItem (int menuItem);

    juce::PopupMenu createTabbedMenu() const;
    void handleTabbedMenuResult (int id, int compIndex);

    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    /** The inner component's page change (not the automatic one of a rebuild). */
    void currentPageChanged (int newIndex);

protected:
    void sendDuplicateRequest (int compIndex) override;

private:
    class NotifyingTabbedComponent;

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    void updateZone (juce::Point<int> position);
    void commitBounds (juce::Rectangle<int> bounds, const juce::ModifierKeys& mods);

    juce::ListenerList<Listener> listeners;
    bool rebuilding = false;
    bool tabbedHovered = false;
    bool pressStarted = false;
    juce::ResizableBorderComponent::Zone tabbedZone;
    juce::Rectangle<int> boundsAtMouseDown;
    juce::Point<int> mouseDownOffset;
    juce::Point<int> lastSeenPosition;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VTabbedContainerDesign)
};
