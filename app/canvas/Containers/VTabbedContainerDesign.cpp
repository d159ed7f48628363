// SPDX-License-Identifier: GPL-3.0-or-later
#include "Parameters/WrapperListenerCalls.h"   // first: the listener list's calls
#include "canvas/Containers/VTabbedContainerDesign.h"
#include "canvas/Canvas/GUIView.h"

#include "designer/Managers/ManagerWindows.h"

#include "Parameters/DesignCoordinates.h"
#include "Parameters/ColourText.h"
#include "Parameters/Identifiers.h"
#include "Parameters/TreeValues.h"
#include "Parameters/VUndoManager.h"

#include <cmath>

namespace
{
    // Builds a live tabbed component from a container node, lets the user select, move and resize
    // it on the canvas, and writes each result back to the node. The node is the source: a rebuild
    // reads tabs, colours and bounds from it, and a change to its opacity or tabs triggers another
    // rebuild. A drag goes from the press, which records the starting state, through one bounds
    // routine that clamps and snaps, and then to the listeners if the position changed. Page
    // changes reach the listeners through a subclass of the JUCE component, muted while pages are
    // being added.
    DesignElement::Traits tabbedTraits()
    {
        return { ElementKind::tabbedContainer, "Tabbed Container Actions:", {}, "Moving tabbed container" };
    }

    /** One page: a plain colour that takes no clicks. */
    class TabContentComponent final : public juce::Component
    {
    public:
        explicit TabContentComponent (juce::Colour c) : colour (c)
        {
            // JUCE skips painting what lies behind an opaque component, so this may be set only
            // when the colour has full alpha; otherwise the area behind a translucent page would
            // not be drawn.
            setOpaque (colour.isOpaque());
            setInterceptsMouseClicks (false, false);
        }

        void paint (juce::Graphics& g) override { g.fillAll (colour); }

    private:
        juce::Colour colour;
    };

    // Ties a menu row to an add id. The row's position gives its menu id, so the table must keep
    // as many rows as there are ids from itemAddFirst to itemAddLast.
    struct AddItem
    {
        const char* text;
        int addId;      // the canvas's "Add Components:" id of the kind
    };

    // The tab menu's own order, and the canvas's add id of each kind.
    const AddItem addItems[] = {
        { "Knob", 1 }, { "Fader", 2 }, { "Button", 3 }, { "Drop-down", 4 }, { "Label", 5 }, { "Meter", 6 },
        { "VU Meter", 9 }, { "Spectrum Analyzer", 10 }, { "Keyboard", 11 }, { "Drum Pad", 12 },
        { "Midi Meter", 13 }, { "Vendor Button", 14 }, { "Static Image", 15 },
    };

    /** The grid line nearest to v, a tie going to the even line. */
    int nearestGridLine (int v, int grid, int offset)
    {
        // Rounds the distance from the offset in whole grid steps. With grid 20 and offset 0, 33
        // gives 1.65 and lands on 40, while 50 gives 2.5 and also lands on 40, the even line. The
        // grid must not be 0; commitBounds passes at least 1.
        return offset + grid * (int) std::nearbyint ((double) (v - offset) / grid);
    }
}

// Turns JUCE's virtual page-change hook into a call on the design. It keeps a plain reference, so
// it must not outlive the design that it was made for.
class VTabbedContainerDesign::NotifyingTabbedComponent final : public juce::TabbedComponent
{
public:
    explicit NotifyingTabbedComponent (VTabbedContainerDesign& d)
        : juce::TabbedComponent (juce::TabbedButtonBar::TabsAtTop), design (d) {}

    void currentTabChanged (int newIndex, const juce::String&) override { design.currentPageChanged (newIndex); }

private:
    VTabbedContainerDesign& design;
};

VTabbedContainerDesign::VTabbedContainerDesign (const juce::ValueTree& tabbedNode)
    : DesignElement (tabbedNode, tabbedTraits())
{
}

VTabbedContainerDesign::~VTabbedContainerDesign() = default;

// Registers the canvas as listener before handing the design over, so that no page change, move or
// menu request made afterwards goes unheard.
std::unique_ptr<DesignElement> VTabbedContainerDesign::make (const juce::ValueTree& node, GUIView& canvas)
{
    auto container = std::make_unique<VTabbedContainerDesign> (node);
    container->addListener (&canvas);
    return container;
}

// Null while there is no inner control or it is of another type, which is why the callers test the
// result.
juce::TabbedComponent* VTabbedContainerDesign::getTabbedComponent() const
{
    return dynamic_cast<juce::TabbedComponent*> (getInnerControl());
}

// The range test comes before the table access, so any other id, including the 0 of a dismissed
// menu, gives 0. Menu id 7 reads row 6, "VU Meter", and returns 9.
int VTabbedContainerDesign::addIdForMenuItem (int menuItem)
{
    return menuItem >= itemAddFirst && menuItem <= itemAddLast ? addItems[menuItem - itemAddFirst].addId : 0;
}

//==============================================================================
void VTabbedContainerDesign::updateTabbedContainer()
{
    const auto opacity = TreeValues::getFloat (node, IDs::opacity, 0.0f);

    // Each update makes a new component instead of editing the old one, so tabs that were removed,
    // renamed or recoloured need no separate handling.
    auto tabbed = std::make_unique<NotifyingTabbedComponent> (*this);
    tabbed->setTabBarDepth (tabBarDepth);
    tabbed->setOutline (0);

    {
        // The framework selects the first page as it is added: that is no page change.
        const juce::ScopedValueSetter<bool> quiet (rebuilding, true);

        for (const auto& tab : node.getChildWithName (IDs::TABS))
        {
            if (! tab.hasType (IDs::TAB))
                continue;

            const auto tabColour = ColourText::getColour (tab, IDs::tabColor);
            // A tab without a content colour of its own shows its tab colour on the page as well.
            const auto pageColour = tab.hasProperty (IDs::tabContentColor) ? ColourText::getColour (tab, IDs::tabContentColor)
                                                                          : tabColour;
            // The final true hands the page to the tabbed component, which deletes it.
            tabbed->addTab (TreeValues::getString (tab, IDs::tabName), tabColour, new TabContentComponent (pageColour), true);
        }

        // Without any TAB child a placeholder page is added, so there is always a page to select.
        // It has no counterpart in the node.
        if (tabbed->getNumTabs() == 0)
            tabbed->addTab ("Default Tab", juce::Colour (0xff222222), new juce::Component(), true);
    }

    tabbed->setAlpha (juce::jlimit (0.0f, 1.0f, opacity));
    // The plain pointer is taken before the move, which leaves the unique_ptr empty.
    auto* made = tabbed.get();
    setInnerControl (std::move (tabbed));

    // A missing index reads as -1 and, like one past the last tab, leaves the first page selected.
    // The rebuilding flag has been reset by now, so restoring a page other than the first is
    // reported to the listeners.
    if (const auto active = TreeValues::getInt (node, IDs::activeTabIndex, -1);
        juce::isPositiveAndBelow (active, made->getNumTabs()))
        made->setCurrentTabIndex (active);

    const auto x = DesignCoordinates::get (node, IDs::x);
    const auto y = DesignCoordinates::get (node, IDs::y);
    // The older width and height stand in when w or h is absent.
    const auto w = DesignCoordinates::get (node, IDs::w, DesignCoordinates::get (node, IDs::width));
    const auto h = DesignCoordinates::get (node, IDs::h, DesignCoordinates::get (node, IDs::height));

    // Stores the fallback size as w and h, so the next update no longer needs it. Passing no undo
    // manager keeps this conversion out of the user's undo history.
    if (DesignCoordinates::get (node, IDs::w) == 0 && w > 0)
    {
        node.setProperty (IDs::w, w, nullptr);
        node.setProperty (IDs::h, h, nullptr);
    }

    // The stored bounds go through the same clamping and snapping as a drag, so an update can also
    // change the position held in the node.
    commitBounds ({ x, y, w, h }, juce::ModifierKeys::currentModifiers);
    resized();
}

void VTabbedContainerDesign::setInteractive (bool shouldBeInteractive)
{
    // In design mode the container takes every click itself; interactive, its tab bar does.
    DesignElement::setInteractive (shouldBeInteractive);
    updateTabbedContainer();
}

int VTabbedContainerDesign::getCurrentTabIndex() const
{
    const auto* tabbed = getTabbedComponent();
    return tabbed != nullptr ? tabbed->getCurrentTabIndex() : 0;
}

// Gives an empty id when there is no TABS child or the index is out of range, as with the
// placeholder page.
juce::String VTabbedContainerDesign::getTabId (int index) const
{
    const auto tabs = node.getChildWithName (IDs::TABS);

    if (! tabs.isValid() || ! juce::isPositiveAndBelow (index, tabs.getNumChildren()))
        return {};

    return TreeValues::getString (tabs.getChild (index), IDs::tabId);
}

void VTabbedContainerDesign::setTabbedContainerIndex (int index)
{
    node.setProperty (IDs::tabbedContainerIndex, index, nullptr);
}

// Stores the page before calling the listeners, so that one reading the node already finds the new
// index. A negative index means that no page is selected and is ignored. Writing activeTabIndex
// does not cause a rebuild, because valueTreePropertyChanged does not react to it.
void VTabbedContainerDesign::currentPageChanged (int newIndex)
{
    if (rebuilding || newIndex < 0)
        return;

    node.setProperty (IDs::activeTabIndex, newIndex, nullptr);
    const auto containerIndex = TreeValues::getInt (node, IDs::tabbedContainerIndex);
    const auto tabId = getTabId (newIndex);
    listeners.call ([&] (Listener& l) { l.tabChanged (containerIndex, newIndex, tabId); });
}

//==============================================================================
void VTabbedContainerDesign::paint (juce::Graphics& g)
{
    if (tabbedHovered)
    {
        g.setColour (juce::Colour (0xff0000ff));
        g.drawRoundedRectangle (getLocalBounds().toFloat(), 5.0f, 2.0f);
    }
}

// Expects a position in this component's own coordinates. The zone kept here later decides whether
// a drag moves or resizes, and which edges commitBounds snaps.
void VTabbedContainerDesign::updateZone (juce::Point<int> position)
{
    tabbedZone = juce::ResizableBorderComponent::Zone::fromPositionOnBorder (getLocalBounds(),
                                                                              juce::BorderSize<int> (resizeBorder), position);
    setMouseCursor (tabbedZone.getMouseCursor());
}

void VTabbedContainerDesign::mouseMove (const juce::MouseEvent& event)
{
    updateZone (event.getEventRelativeTo (this).getPosition());
}

void VTabbedContainerDesign::mouseEnter (const juce::MouseEvent& event)
{
    tabbedHovered = true;
    repaint();
    updateZone (event.getEventRelativeTo (this).getPosition());
}

void VTabbedContainerDesign::mouseExit (const juce::MouseEvent&)
{
    tabbedHovered = false;
    repaint();
}

void VTabbedContainerDesign::mouseDown (const juce::MouseEvent& event)
{
    if (isInteractive())
        return;

    const auto local = event.getEventRelativeTo (this);
    const auto compIndex = getCompIndex();
    auto* canvas = findCanvas();
    // Cleared first and set only at the end of a left press, so dragging after a right click moves
    // nothing.
    pressStarted = false;

    if (event.mods.isRightButtonDown())
    {
        // A right click on one of several selected elements opens the menu for the whole
        // selection; otherwise the container's own menu opens.
        if (canvas != nullptr && canvas->getNumSelected() > 1 && canvas->isComponentSelected (compIndex))
        {
            canvas->showSelectionContextMenu (event.getScreenPosition());
            return;
        }

        // The menu returns at once and answers later, when the container may already be deleted;
        // the SafePointer then turns null and the answer is dropped.
        createTabbedMenu().showMenuAsync (juce::PopupMenu::Options(),
                                          [safe = juce::Component::SafePointer<VTabbedContainerDesign> (this), compIndex] (int id)
                                          {
                                              if (safe != nullptr)
                                                  safe->handleTabbedMenuResult (id, compIndex);
                                          });
    }
    else
    {
        if (auto* tabbed = getTabbedComponent(); tabbed != nullptr && local.y < tabBarDepth)
        {
            auto& bar = tabbed->getTabbedButtonBar();

            // Button bounds are relative to the tab bar, so they are shifted by the bar's position
            // before being compared with the pointer. Selecting the tab here leads to
            // currentPageChanged.
            for (int i = 0; i < bar.getNumTabs(); ++i)
                if (auto* button = bar.getTabButton (i);
                    button != nullptr && button->getBounds().translated (bar.getX(), bar.getY()).contains (local.getPosition()))
                    tabbed->setCurrentTabIndex (i);
        }

        // Opens a new undo transaction at the press. The drag steps write into it without opening
        // another, so a whole drag is undone at once.
        VUndoManager::newTransaction ("Moving tabbed container");

        if (canvas != nullptr)
            canvas->selectComponent (compIndex, event.mods.isCtrlDown());
        else
            guiTree.setProperty (IDs::selectedComp, compIndex, VUndoManager::get());

        setWantsKeyboardFocus (true);
        grabKeyboardFocus();
        pressStarted = true;
    }

    // Fixes the zone for the coming drag, as mouseDrag does not update it. The bounds, pointer
    // offset and node position stored next are the references that mouseDrag measures against.
    updateZone (local.getPosition());
    boundsAtMouseDown = getBounds();
    mouseDownOffset = local.getPosition();
    lastSeenPosition = { DesignCoordinates::get (node, IDs::x), DesignCoordinates::get (node, IDs::y) };
}

void VTabbedContainerDesign::mouseDrag (const juce::MouseEvent& event)
{
    if (isInteractive() || ! pressStarted)
        return;

    const auto local = event.getEventRelativeTo (this);

    if (tabbedZone.getZoneFlags() != 0)
    {
        // Resizing starts from the bounds at the press and the total offset, so snapping in one
        // step does not add up over the following ones. It returns before the report, so members
        // are not told of a move when the left or top edge is dragged.
        commitBounds (tabbedZone.resizeRectangleBy (boundsAtMouseDown, local.getOffsetFromDragStart()), local.mods);
        return;
    }

    // The move and the report of it are one move for the canvas: a page member that is also
    // selected follows once.
    const GUIView::DragStep step (findCanvas());
    // Adds the distance between the pointer and the grabbed point to the current bounds. With grid
    // 20, offset 0 and x at 100, a pointer 8 px further gives 108, which snaps back to 100; at 12
    // px it gives 112 and the container jumps to 120.
    commitBounds (getBounds() + (local.getPosition() - mouseDownOffset), local.mods);

    const juce::Point<int> now { DesignCoordinates::get (node, IDs::x), DesignCoordinates::get (node, IDs::y) };

    // Compares positions read back from the node, so the listeners get the clamped and snapped
    // distance, and nothing while the container stays on its grid line. In a jump from 100 to 120
    // the delta is 20.
    if (now != lastSeenPosition)
    {
        const auto delta = now - lastSeenPosition;
        const auto compIndex = getCompIndex();
        const auto ctrl = local.mods.isCtrlDown();
        lastSeenPosition = now;
        listeners.call ([&] (Listener& l) { l.containerMoved (compIndex, delta, ctrl); });
    }
}

// Writes the node only and does not set the component's bounds itself.
void VTabbedContainerDesign::commitBounds (juce::Rectangle<int> r, const juce::ModifierKeys& mods)
{
    auto x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();

    // Size is limited before position, because the largest allowed x and y depend on it. In a
    // parent 800 wide, a container 200 wide asked to go to x 700 ends at 600.
    if (auto* parent = getParentComponent())
    {
        const auto pw = parent->getWidth(), ph = parent->getHeight();
        w = juce::jmin (w, pw);
        h = juce::jmin (h, ph);
        x = juce::jlimit (0, juce::jmax (0, pw - w), x);
        y = juce::jlimit (0, juce::jmax (0, ph - h), y);
    }

    // Holding Alt turns snapping off for this call.
    if (TreeValues::getBool (guiTree, IDs::editorSnapToGrid) && ! mods.isAltDown())
    {
        const auto gw = juce::jmax (1, DesignCoordinates::get (guiTree, IDs::editorGridW, 20));
        const auto gh = juce::jmax (1, DesignCoordinates::get (guiTree, IDs::editorGridH, 20));
        const auto ox = DesignCoordinates::get (guiTree, IDs::editorGridOffsetX);
        const auto oy = DesignCoordinates::get (guiTree, IDs::editorGridOffsetY);
        // The zone tells which edge is being dragged. If neither or both edges of an axis are, its
        // position snaps and its size stays.
        const auto left = tabbedZone.isDraggingLeftEdge(), right = tabbedZone.isDraggingRightEdge();
        const auto top = tabbedZone.isDraggingTopEdge(), bottom = tabbedZone.isDraggingBottomEdge();

        // The right edge stays in place while the left one snaps: x 33 and width 100 end at 133,
        // so x becomes 40 and the width 93. A width of at least 1 remains even if the line lies
        // beyond the right edge.
        if (left && ! right)
        {
            const auto oldRight = x + w;
            x = nearestGridLine (x, gw, ox);
            w = juce::jmax (1, oldRight - x);
        }
        else if (right && ! left)
            w = juce::jmax (1, nearestGridLine (x + w, gw, ox) - x);
        else
            x = TreeValues::getBool (guiTree, IDs::editorSnapToRight) ? nearestGridLine (x + w, gw, ox) - w
                                                                      : nearestGridLine (x, gw, ox);

        // The same rules for the vertical axis, with the bottom edge held while the top one snaps.
        if (top && ! bottom)
        {
            const auto oldBottom = y + h;
            y = nearestGridLine (y, gh, oy);
            h = juce::jmax (1, oldBottom - y);
        }
        else if (bottom && ! top)
            h = juce::jmax (1, nearestGridLine (y + h, gh, oy) - y);
        else
            y = TreeValues::getBool (guiTree, IDs::editorSnapToBottom) ? nearestGridLine (y + h, gh, oy) - h
                                                                       : nearestGridLine (y, gh, oy);
    }

    auto* undo = VUndoManager::get();
    node.setProperty (IDs::x, x, undo);
    node.setProperty (IDs::y, y, undo);
    node.setProperty (IDs::w, w, undo);
    node.setProperty (IDs::h, h, undo);
}

//==============================================================================
juce::PopupMenu VTabbedContainerDesign::createTabbedMenu() const
{
    juce::PopupMenu menu, add;
    menu.addSectionHeader ("Tabbed Container Actions:");

    // Ids follow the table's order, which addIdForMenuItem relies on to find the row again.
    for (int i = 0; i < (int) std::size (addItems); ++i)
        add.addItem (itemAddFirst + i, addItems[i].text);

    menu.addSubMenu ("Add Asset to Current Tab", add);
    menu.addItem (itemManageTabs, "Manage Tabs");
    menu.addItem (itemDuplicate, "Duplicate Tabbed Container");
    menu.addItem (itemRemove, "Remove Tabbed Container");

    // The layer submenu needs the canvas for its names and is left out when the container is not
    // on one.
    if (auto* canvas = findCanvas())
    {
        juce::PopupMenu layers;

        for (int i = 0; i < canvas->getNumLayers(); ++i)
            layers.addItem (itemMoveToLayerBase + i, canvas->getLayerName (i));

        menu.addSubMenu ("Move to Layer", layers);
    }

    return menu;
}

void VTabbedContainerDesign::handleTabbedMenuResult (int id, int compIndex)
{
    if (const auto addId = addIdForMenuItem (id); addId > 0)
    {
        // Read when the item is chosen, so the element goes to the page that is current then, not
        // the one shown when the menu opened.
        const auto tab = getCurrentTabIndex();
        listeners.call ([&] (Listener& l) { l.addComponentToTab (compIndex, tab, addId); });
    }
    else if (id == itemManageTabs)
    {
        TabManagerWindow::launch (node, findCanvas());
    }
    else if (id == itemDuplicate)
    {
        sendDuplicateRequest (compIndex);
    }
    else if (id == itemRemove)
    {
        // One undo step. The canvas deletes this design as the node leaves: touch nothing after.
        const VUndoManager::ScopedStep step ("Remove Tabbed Container");
        // These local handles keep the trees reachable during the removal, when the members may be
        // destroyed along with the design.
        auto gui = guiTree;
        auto removed = node;
        gui.removeChild (removed, VUndoManager::get());
    }
    else if (id >= itemMoveToLayerBase)
    {
        if (auto* canvas = findCanvas())
            canvas->setComponentLayer (compIndex, id - itemMoveToLayerBase);
    }
}

//==============================================================================
void VTabbedContainerDesign::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // Bounds are left out on purpose of the rebuild conditions: updateTabbedContainer writes them
    // itself, and each drag step would otherwise replace the component under the pointer. The
    // isAChildOf test keeps out the tabs of other containers.
    if ((tree == node && property == IDs::opacity)
        || ((tree.hasType (IDs::TABS) || tree.hasType (IDs::TAB)) && tree.isAChildOf (node)))
        updateTabbedContainer();
}

void VTabbedContainerDesign::sendDuplicateRequest (int compIndex)
{
    listeners.call ([compIndex] (Listener& l) { l.duplicateRequested (compIndex); });
}
