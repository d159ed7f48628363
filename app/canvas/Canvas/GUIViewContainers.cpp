// SPDX-License-Identifier: GPL-3.0-or-later
// Container membership: page members follow their tabbed container, elements are added straight
// into a panel or onto a page, and the "Selection Actions:" menu.
#include "canvas/Canvas/GUIView.h"

#include "Parameters/DesignCoordinates.h"
#include "Parameters/Identifiers.h"
#include "Parameters/TreeValues.h"
#include "Parameters/VUndoManager.h"

#include <algorithm>
#include <functional>

namespace
{
    // Ids shared between createSelectionContextMenu, which hands them out, and
    // handleSelectionMenuResult, which decodes them. The ranges must not overlap: the handler
    // tests the fixed ids first, then 10000 to 19999 for pages, then takes everything from 20000
    // up as a layer. JUCE reports a dismissed menu as 0, so no item may use that value.
    enum SelectionItem
    {
        deleteSelectionItem = 1,
        duplicateSelectionItem = 2,
        saveAsTemplateItem = 3,
        firstTabItem = 10000,
        lastTabItem = 19999,
        firstLayerItem = 20000
    };

    using AddAt = void (GUIView::*) (int, int);

    // The panel menu's kinds 0 .. 11.
    const AddAt panelAdds[] = { &GUIView::addKnob, &GUIView::addFader, &GUIView::addButton, &GUIView::addDropDown,
                                &GUIView::addLabel, &GUIView::addStaticImage, &GUIView::addMeter, &GUIView::addVUMeter,
                                &GUIView::addAnalyzer, &GUIView::addKeyboard, &GUIView::addDrumPad, &GUIView::addMidiMeter };

    // The "Add Components:" ids a page takes (7 and 8 are browsers: no page members).
    AddAt tabAdd (int kind)
    {
        // This numbering is separate from panelAdds: a knob is kind 1 here but index 0 there, so a
        // kind from one menu can't be passed to the other. Unlisted kinds give nullptr, which
        // addComponentToTab takes as "add nothing".
        switch (kind)
        {
            case 1:  return &GUIView::addKnob;
            case 2:  return &GUIView::addFader;
            case 3:  return &GUIView::addButton;
            case 4:  return &GUIView::addDropDown;
            case 5:  return &GUIView::addLabel;
            case 6:  return &GUIView::addMeter;
            case 9:  return &GUIView::addVUMeter;
            case 10: return &GUIView::addAnalyzer;
            case 11: return &GUIView::addKeyboard;
            case 12: return &GUIView::addDrumPad;
            case 13: return &GUIView::addMidiMeter;
            case 14: return &GUIView::addVendorButton;
            case 15: return &GUIView::addStaticImage;
            case 16: return &GUIView::addVisualEQ;
            default: return nullptr;
        }
    }
}

//==============================================================================
GUIView::DragStep::DragStep (GUIView* canvas) : view (canvas)
{
    // A null canvas is accepted and makes the step do nothing, here and in the destructor.
    // Otherwise each live DragStep counts once in moveOperation.dragSteps.
    if (view != nullptr)
        ++view->moveOperation.dragSteps;
}

GUIView::DragStep::~DragStep()
{
    if (view != nullptr)
    {
        // The count drops before endIfDone() is called, so that call sees the state without this
        // step.
        --view->moveOperation.dragSteps;
        view->moveOperation.endIfDone();
    }
}

void GUIView::containerMoved (int compIndex, juce::Point<int> delta, bool ctrlDown)
{
    componentMoved (compIndex, delta, ctrlDown);
}

void GUIView::componentMoved (int compIndex, juce::Point<int> delta, bool)
{
    // compIndex is 1-based, while tree children are 0-based: index 1 is child 0, and an index
    // equal to the child count is still valid.
    if (compIndex < 1 || compIndex > guiTree.getNumChildren())
        return;

    const auto container = guiTree.getChild (compIndex - 1);

    if (! container.hasType (IDs::TABBEDCONTAINER))
        return;

    // Gather the page ids first, so that one pass over the canvas tree can match members of any
    // page, whichever one is showing.
    juce::StringArray tabIds;

    for (const auto& tab : container.getChildWithName (IDs::TABS))
        if (tab.hasType (IDs::TAB))
            tabIds.add (TreeValues::getString (tab, IDs::tabId));

    // The pages' members move with the container (and whatever follows them), each once.
    const ScopedMoveOperation operation (*this);

    // Taking each child by value is cheap and still reaches the real node, since a ValueTree is a
    // reference to shared data.
    for (auto child : guiTree)
    {
        const auto tab = TreeValues::getString (child, IDs::parentTabId);

        // Elements on no page read as an empty id. Without the isNotEmpty test, a page that lacks
        // an id would match them all and drag them along.
        if (tab.isNotEmpty() && tabIds.contains (tab))
            moveFollower (child, delta);
    }
}

void GUIView::addComponentToPanel (const juce::String& panelId, int kind, int x, int y)
{
    // Guards the array lookup below: kinds 0 to 11 pass, while negative or larger ones leave the
    // tree untouched.
    if (! juce::isPositiveAndBelow (kind, (int) std::size (panelAdds)))
        return;

    // The step stays open over both the add and the parentPanelId write, which belong to one user
    // action.
    const VUndoManager::ScopedStep step ("Add to Panel");
    const auto before = guiTree.getNumChildren();
    (this->*panelAdds[kind]) (x, y);

    // The add methods return nothing, so a higher child count is the sign that an element was
    // made. The new element is taken to be the last child; an add method that inserted elsewhere
    // would get the wrong element assigned.
    if (guiTree.getNumChildren() > before)
    {
        guiTree.getChild (guiTree.getNumChildren() - 1).setProperty (IDs::parentPanelId, panelId, VUndoManager::get());
        refreshLayers();
    }
}

void GUIView::addComponentToTab (int compIndex, int tabIndex, int kind)
{
    juce::ValueTree container;

    for (const auto& child : guiTree)
        if (child.hasType (IDs::TABBEDCONTAINER) && TreeValues::getInt (child, IDs::compIndex) == compIndex)
            container = child;

    const auto tabs = container.getChildWithName (IDs::TABS);

    // If no container matched, the tree is invalid and so is its TABS child, so this one test also
    // covers an unknown compIndex.
    if (! tabs.isValid() || ! juce::isPositiveAndBelow (tabIndex, tabs.getNumChildren()))
        return;

    const auto tabId = TreeValues::getString (tabs.getChild (tabIndex), IDs::tabId);
    // The new element lands slightly inside the container: one at (100, 200) gives (120, 250).
    lastMouseDown = { DesignCoordinates::get (container, IDs::x) + 20, DesignCoordinates::get (container, IDs::y) + 50 };

    const auto add = tabAdd (kind);

    if (add == nullptr)
        return;

    const VUndoManager::ScopedStep step ("Add to Tab");
    const auto before = guiTree.getNumChildren();
    (this->*add) (lastMouseDown.x, lastMouseDown.y);

    if (guiTree.getNumChildren() > before)
    {
        guiTree.getChild (guiTree.getNumChildren() - 1).setProperty (IDs::parentTabId, tabId, VUndoManager::get());
        refreshLayers();
    }
}

void GUIView::tabChanged (int, int, const juce::String&)
{
    markLayersChanged();
    refreshLayers();
}

void GUIView::writePanelBounds (juce::ValueTree panel, juce::Rectangle<int> bounds)
{
    auto* undo = VUndoManager::get();
    panel.setProperty (IDs::x, bounds.getX(), undo);
    panel.setProperty (IDs::y, bounds.getY(), undo);
    panel.setProperty (IDs::w, bounds.getWidth(), undo);
    panel.setProperty (IDs::h, bounds.getHeight(), undo);
}

//==============================================================================
juce::PopupMenu GUIView::createSelectionContextMenu()
{
    juce::PopupMenu menu, tabMenu, layerMenu;
    menu.addSectionHeader ("Selection Actions:");
    // Page ids restart at 10000 with each build, so entries left from an earlier menu could point
    // at the wrong page.
    selectionMenuTabIds.clear();

    // Runs on across containers and is not reset for each: with two pages in the first and three
    // in the second, they get 10000 to 10001 and 10002 to 10004.
    auto nextId = (int) firstTabItem;
    const auto& containers = getElements (ElementKind::tabbedContainer);

    for (int j = 0; j < containers.size(); ++j)
    {
        if (containers[j] == nullptr)
            continue;

        juce::ValueTree container;

        // The default of -1 keeps a container without the index property from being taken for
        // container 0.
        for (const auto& child : guiTree)
            if (child.hasType (IDs::TABBEDCONTAINER) && TreeValues::getInt (child, IDs::tabbedContainerIndex, -1) == j)
            {
                container = child;
                break;
            }

        const auto tabs = container.getChildWithName (IDs::TABS);

        if (! tabs.isValid())
            continue;

        juce::PopupMenu pages;

        for (int l = 0; l < tabs.getNumChildren(); ++l)
        {
            const auto tab = tabs.getChild (l);
            const auto name = TreeValues::getString (tab, IDs::tabName);
            // The id is stored under nextId before addItem advances it, so map key and menu id
            // agree.
            selectionMenuTabIds[nextId] = TreeValues::getString (tab, IDs::tabId);
            pages.addItem (nextId++, name.isNotEmpty() ? name : "Tab " + juce::String (l + 1));
        }

        tabMenu.addSubMenu ("Container " + juce::String (j + 1), pages);
    }

    if (tabMenu.getNumItems() > 0)
        menu.addSubMenu ("Assign to Tab Container", tabMenu);

    // The offset is the layer's index, so layer 2 becomes 20002 and the handler gets 2 back by
    // subtraction.
    for (int i = 0; i < getNumLayers(); ++i)
        layerMenu.addItem (firstLayerItem + i, getLayerName (i));

    if (getNumLayers() > 0)
        menu.addSubMenu ("Move Selection to Layer", layerMenu);

    menu.addSeparator();
    menu.addItem (deleteSelectionItem, "Delete Selection");
    menu.addItem (duplicateSelectionItem, "Duplicate Selection");
    menu.addItem (saveAsTemplateItem, "Save Selection as Template...");
    return menu;
}

void GUIView::showSelectionContextMenu (juce::Point<int>)
{
    if (selection.isEmpty() && TreeValues::getInt (guiTree, IDs::selectedComp) < 1)
        return;

    // The menu returns at once and answers later, when the view may already be deleted; the
    // SafePointer is null by then and the result is dropped.
    createSelectionContextMenu().showMenuAsync (juce::PopupMenu::Options(),
                                                [safe = juce::Component::SafePointer<GUIView> (this)] (int result)
                                                {
                                                    if (safe != nullptr)
                                                        safe->handleSelectionMenuResult (result);
                                                });
}

void GUIView::handleSelectionMenuResult (int itemId)
{
    const auto count = guiTree.getNumChildren();
    // Selected positions are 1-based and may no longer fit the tree, so each is checked before
    // position - 1 is used as a child index.
    const auto inRange = [count] (int position) { return position >= 1 && position <= count; };
    const auto selected = TreeValues::getInt (guiTree, IDs::selectedComp);
    auto* undo = VUndoManager::get();

    // The selection list, or the current element when the list is empty.
    const auto listOrCurrent = [&]
    {
        // Works on a copy, so falling back to the current element doesn't alter the selection
        // itself.
        auto list = selection;

        if (list.isEmpty() && selected > 0)
            list.add (selected);

        return list;
    };

    if (itemId == deleteSelectionItem)
    {
        // Deleting shifts the positions of later children, so the indices are renewed before the
        // layout runs.
        deleteSelectedComponents();
        updateCompIndices();
        resized();
    }
    else if (itemId == duplicateSelectionItem)
    {
        duplicateSelection();
    }
    else if (itemId == saveAsTemplateItem)
    {
        saveSelectionAsTemplate();
    }
    else if (itemId >= firstTabItem && itemId <= lastTabItem)
    {
        // The map holds just the ids given out by the last menu build; any other id in the range
        // changes nothing.
        const auto found = selectionMenuTabIds.find (itemId);

        if (found == selectionMenuTabIds.end())
            return;

        const VUndoManager::ScopedStep step ("Assign to Tab");

        for (const auto position : selection)
            if (inRange (position))
                guiTree.getChild (position - 1).setProperty (IDs::parentTabId, found->second, undo);

        refreshLayers();
    }
    else if (itemId >= firstLayerItem)
    {
        const auto layer = getLayerAt (itemId - firstLayerItem);

        if (! layer.isValid())
            return;

        const VUndoManager::ScopedStep step ("Move Selection to Layer");

        // A layer without an id assigns nothing, so elements keep the layer they had.
        if (const auto layerID = TreeValues::getString (layer, IDs::layerID); layerID.isNotEmpty())
            for (const auto position : listOrCurrent())
                if (inRange (position))
                    guiTree.getChild (position - 1).setProperty (IDs::layerID, layerID, undo);

        refreshLayers();
    }
}
