// SPDX-License-Identifier: GPL-3.0-or-later
// The canvas's construction, its element registry and the numbering of the elements.
#include "canvas/Canvas/GUIView.h"
#include "canvas/ElementBase/ElementMakers.h"

#include "shell/Services/FileChooserService.h"

#include "Parameters/DesignCoordinates.h"
#include "Parameters/Identifiers.h"
#include "Parameters/TreeValues.h"

#include <utility>

// Keeps one list of designs per element kind in step with the children of the GUI tree.
// createDesign registers a design and queues its node, while numberFrom, nodesToPlace and
// newDesigns hold the work still owed. A ChangeSet brackets each batch, and when the outermost one
// ends, endChange numbers the nodes, places the queued designs and refreshes the layers, in that
// order. Lookups go from a node to its kind and from there into that kind's list.
GUIView::GUIView (juce::ValueTree state, juce::MidiKeyboardState& keyboard)
    : keyboardState (keyboard),
      stateTree (state),
      guiTree (state.getChildWithName (IDs::GUI)),
      imagesTree (guiTree.getChildWithName (IDs::IMAGES))
{
    // The canvas listens to the whole GUI tree, IMAGES included.
    guiTree.addListener (this);

    buildAddComponentsMenu();

    // Elements are limited to the canvas as they are built: the canvas starts at the face's
    // size, so building it never squeezes a design.
    if (guiTree.isValid())
        setSize (juce::jmax (1, DesignCoordinates::get (guiTree, IDs::guiW, 1000)),
                 juce::jmax (1, DesignCoordinates::get (guiTree, IDs::guiH, 492)));

    buildComponentsFromTree();
    setWantsKeyboardFocus (true);
}

GUIView::~GUIView()
{
    // Trying the face never changes the project, even when the canvas goes in test mode.
    {
        // Runs while the listener and the designs are still in place to follow the values given
        // back. The flag keeps the panels' own toggle-group rule from acting on them.
        const juce::ScopedValueSetter<bool> toggling (togglingPanels, true);
        testModePreset.restore();
    }

    // Detached before the lists are emptied, so no tree callback can look into a half-cleared
    // registry.
    guiTree.removeListener (this);
    newDesigns.clear();

    // Designs go from the LEDs back to the knobs.
    for (auto i = (int) elements.size(); --i >= 0;)
        elements[(size_t) i].clear();
}

FileChooserService& GUIView::getFileChooser()
{
    if (fileChooser != nullptr)
        return *fileChooser;

    // Created on first use and kept, so the returned reference stays valid as long as the canvas.
    if (ownFileChooser == nullptr)
        ownFileChooser = FileChooserService::createNative();

    return *ownFileChooser;
}

//==============================================================================
void GUIView::buildComponentsFromTree()
{
    {
        // The inner scope ends the change set, and with it numbering and placement, before the
        // background is loaded and the layout pass runs.
        ChangeSet changes (*this);

        for (const auto& child : guiTree)
        {
            if (const auto* info = ElementKinds::find (child.getType()))
            {
                if (const auto& maker = ElementMakers::get (info->kind))
                    createDesign (child, maker, getNumElements (info->kind));
            }
        }

        // Whatever the children held before: numbered anew, and every layer state applied.
        positions.clear();
        requestNumberingFrom (0);
        markLayersChanged();
    }

    loadBackgroundImage();
    resized();
}

const juce::OwnedArray<DesignElement>& GUIView::getElements (ElementKind kind) const
{
    return elements[(size_t) toIndex (kind)];
}

DesignElement* GUIView::elementAt (ElementKind kind, int index) const
{
    const auto& list = getElements (kind);
    return juce::isPositiveAndBelow (index, list.size()) ? list.getUnchecked (index) : nullptr;
}

DesignElement* GUIView::getDesignOf (const juce::ValueTree& node) const
{
    const auto* info = ElementKinds::find (node.getType());

    if (info == nullptr)
        return nullptr;

    // The stored index is only a shortcut. It can be out of date or shared with another node, as
    // in a fresh copy, so the design found must hold this very node; otherwise the whole list is
    // searched.
    if (info->addressedByIndex)
        if (auto* design = elementAt (info->kind, TreeValues::getInt (node, info->indexProperty)); design != nullptr
                                                                                                  && design->getNode() == node)
            return design;

    for (auto* design : getElements (info->kind))
        if (design->getNode() == node)
            return design;

    return nullptr;
}

DesignElement* GUIView::findDesignForNode (const juce::ValueTree& node, bool includeContainers) const
{
    const auto* info = ElementKinds::find (node.getType());

    if (info == nullptr || info->kind == ElementKind::visualEQ)
        return nullptr;

    if (info->isContainer)
    {
        if (! includeContainers)
            return nullptr;

        // A panel without an index finds nothing, while a tabbed container without one resolves to
        // the first of its kind. Unlike getDesignOf, this lookup does not compare the nodes.
        const auto fallback = info->kind == ElementKind::panelContainer ? -1 : 0;
        return elementAt (info->kind, TreeValues::getInt (node, info->indexProperty, fallback));
    }

    if (! info->addressedByIndex)
        return getDesignOf (node);

    return elementAt (info->kind, TreeValues::getInt (node, info->indexProperty));
}

DesignElement* GUIView::addDesign (const juce::ValueTree& node)
{
    if (auto* existing = getDesignOf (node))
        return existing;

    if (! guiTree.isValid() || node.getParent() != guiTree)
        return nullptr;

    ChangeSet changes (*this);
    // The design exists right after this call, but its number and place come when the outermost
    // change set ends.
    restoreDesignOf (node);
    return getDesignOf (node);
}

void GUIView::createDesign (const juce::ValueTree& node, const ElementMaker& maker, int listIndex)
{
    // Dereferenced unchecked: callers must pass a node whose kind is known, as both do.
    const auto& info = *ElementKinds::find (node.getType());
    auto design = maker (node, *this);

    if (design == nullptr)
        return;

    // The list takes ownership here; the component hierarchy only refers to the design.
    auto* made = elements[(size_t) toIndex (info.kind)].insert (listIndex, design.release());
    made->setName (info.componentName (node));
    addAndMakeVisible (made);
    made->initialiseOnCanvas();
    made->applyCanvasModes (previewMode, testMode);

    nodesToPlace.push_back (node);
    newDesigns.emplace_back (made);
}

void GUIView::restoreDesignOf (const juce::ValueTree& node)
{
    const auto* info = ElementKinds::find (node.getType());

    if (info == nullptr || getDesignOf (node) != nullptr)
        return;

    const auto& maker = ElementMakers::get (info->kind);

    if (! maker)
        return;

    auto& list = elements[(size_t) toIndex (info->kind)];
    auto listIndex = list.size();

    // A node that comes back in the middle of the face (an undone removal) takes its place
    // among its kind by the order of the face (numbered already when a node arrives).
    if (guiTree.getChild (guiTree.getNumChildren() - 1) != node)
    {
        // Counts the designs of this kind that stand earlier on the face. For a node at child
        // index 2, position is 3; siblings with compIndex 1, 2 and 5 give list index 2, between
        // the second and the third.
        const auto position = guiTree.indexOf (node) + 1;
        listIndex = 0;

        for (auto* design : list)
            if (TreeValues::getInt (design->getNode(), IDs::compIndex) < position)
                ++listIndex;
    }

    createDesign (node, maker, listIndex);

    // An insertion before the end shifts the designs behind it, and a node may arrive with an
    // index that does not match its place. Either case breaks the rule that list place equals
    // stored index.
    if (info->addressedByIndex
        && (listIndex != list.size() - 1 || TreeValues::getInt (node, info->indexProperty, -1) != listIndex))
        renumberKind (info->kind);
}

void GUIView::renumberKind (ElementKind kind)
{
    const auto& list = getElements (kind);

    // Writes just the indices that differ. The default of -1 makes a missing index count as
    // different, even at place 0.
    for (int i = 0; i < list.size(); ++i)
        if (TreeValues::getInt (list[i]->getNode(), ElementKinds::get (kind).indexProperty, -1) != i)
            list[i]->setKindIndex (i);
}

//==============================================================================
void GUIView::updateCompIndices()
{
    if (! guiTree.isValid())
        return;

    positions.clear();
    renumberFrom (0);
}

void GUIView::renumberFrom (int from)
{
    if (! guiTree.isValid())
        return;

    // Marks the writes below as the canvas's own for the tree callbacks.
    const juce::ScopedValueSetter<bool> ownWrites (numbering, true);
    guiTree.setProperty (IDs::selectedComp, 0, nullptr);

    const auto count = guiTree.getNumChildren();
    positions.resize ((size_t) count);

    // Earlier children keep their numbers and recorded positions: with from = 2 and five children,
    // only the last three are written, as 3, 4 and 5.
    for (int i = juce::jmax (0, from); i < count; ++i)
    {
        auto child = guiTree.getChild (i);
        child.setProperty (IDs::compIndex, i + 1, nullptr);
        positions[(size_t) i] = { DesignCoordinates::get (child, IDs::x), DesignCoordinates::get (child, IDs::y) };
    }
}

void GUIView::beginChange()
{
    ++changeDepth;
}

void GUIView::requestNumberingFrom (int index)
{
    // The lowest request wins, since numbering runs from there to the end: 7, 3 and 5 leave 3.
    numberFrom = numberFrom < 0 ? index : juce::jmin (numberFrom, index);
}

void GUIView::endChange()
{
    if (--changeDepth > 0)
        return;

    if (numberFrom >= 0)
    {
        // The request is taken out before the work starts, so a change set opened by a callback
        // meanwhile does not repeat it. The queue of nodes below is emptied first for the same
        // reason.
        const auto from = std::exchange (numberFrom, -1);
        renumberFrom (from);
    }

    const auto toPlace = std::exchange (nodesToPlace, {});

    for (const auto& node : toPlace)
        placeDesignOf (node);

    refreshLayersIfNeeded();
    snapshotDirty = true;
    repaint();
}

//==============================================================================
void GUIView::clearAllComponents()
{
    // Holds back placement and layer refresh until the tree is empty and the selection cleared.
    ChangeSet changes (*this);

    for (auto& list : elements)
        if (&list != &elements[(size_t) toIndex (ElementKind::visualEQ)])
            list.clear();

    // Visual EQs leave with their nodes.
    guiTree.removeAllChildren (nullptr);

    guiTree.setProperty (IDs::selectedComp, 0, nullptr);
    selection.clear();
    guiTree.setProperty (IDs::selectedComp, 0, nullptr);

    repaint();
    updateCompIndices();
    resized();
    repaint();
}

//==============================================================================
void GUIView::duplicateRequested (int compIndex)
{
    // Turns a 1-based position into a child index, 3 into 2; position 0 stands for no element and
    // is ignored.
    if (compIndex > 0)
        duplicateComponent (compIndex - 1);
}

