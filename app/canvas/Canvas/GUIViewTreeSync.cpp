// SPDX-License-Identifier: GPL-3.0-or-later
// How the canvas follows the GUI tree: designs arrive and leave with their nodes, moves are
// placed at once, panel members and multiple selections follow a moved element, and elements
// on a locked layer spring back.
#include "canvas/Canvas/GUIView.h"

#include "Parameters/DesignCoordinates.h"
#include "Parameters/Identifiers.h"
#include "Parameters/TreeValues.h"
#include "Parameters/VUndoManager.h"

#include <iostream>

namespace
{
    bool isOneOf (const juce::Identifier& property, std::initializer_list<const juce::Identifier*> names)
    {
        for (const auto* name : names)
            if (property == *name)
                return true;

        return false;
    }

    /** While the history replays a step, the positions that followed a move come back from
        the step itself; moving them again would be refused by the history anyway. */
    bool isReplayingHistory()
    {
        auto* undo = VUndoManager::get();
        return undo != nullptr && undo->isPerformingUndoRedo();
    }

    juce::Point<int> positionOf (const juce::ValueTree& node)
    {
        return { DesignCoordinates::get (node, IDs::x), DesignCoordinates::get (node, IDs::y) };
    }

    void moveBy (juce::ValueTree node, juce::Point<int> delta, juce::UndoManager* undo = VUndoManager::get())
    {
        node.setProperty (IDs::x, DesignCoordinates::get (node, IDs::x) + delta.x, undo);
        node.setProperty (IDs::y, DesignCoordinates::get (node, IDs::y) + delta.y, undo);
    }
}

bool GUIView::isElementNode (const juce::ValueTree& tree) const
{
    return tree.getParent() == guiTree && ElementKinds::find (tree.getType()) != nullptr;
}

bool GUIView::isInLayersTree (const juce::ValueTree& tree) const
{
    return tree.hasType (IDs::LAYERS) || tree.hasType (IDs::LAYER) || tree.hasType (IDs::LAYERGROUP);
}

bool GUIView::affectsLayerState (const juce::ValueTree& tree) const
{
    // Layers and groups, and the tab pages that show and hide their members.
    return isInLayersTree (tree) || tree.hasType (IDs::TABS) || tree.hasType (IDs::TAB);
}

void GUIView::markLayersChanged()
{
    layerIndex.invalidate();
    layersChanged = true;
}

//==============================================================================
void GUIView::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child)
{
    if (parent != guiTree)
    {
        // New layers, groups and tab pages change what the designs show.
        if (affectsLayerState (parent) && ! (appendingFreshLayer && parent.hasType (IDs::LAYERS)))
            markLayersChanged();

        return;
    }

    // Numbered before anything else runs, so that every design sees the positions as they are.
    ChangeSet changes (*this);
    renumberFrom (guiTree.indexOf (child));

    const auto* info = ElementKinds::find (child.getType());

    if (info == nullptr)
    {
        if (child.hasType (IDs::LAYERS))
            markLayersChanged();

        return;
    }

    // Whoever added the node (an add operation, a paste, an undo bringing back a removal),
    // it gets its design now.
    restoreDesignOf (child);
    nodesToPlace.push_back (child);

    if (info->kind == ElementKind::panelContainer)
        recordPanelPosition (child);

    if (info->isContainer || TreeValues::getString (child, IDs::parentPanelId).isNotEmpty()
        || TreeValues::getString (child, IDs::parentTabId).isNotEmpty())
        markLayersChanged();
}

void GUIView::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index)
{
    if (parent != guiTree)
    {
        if (affectsLayerState (parent))
            markLayersChanged();

        return;
    }

    ChangeSet changes (*this);

    if (const auto* info = ElementKinds::find (child.getType()))
    {
        removeDesignOf (child, index);

        if (info->isContainer)
            markLayersChanged();
    }
    else if (child.hasType (IDs::LAYERS))
    {
        markLayersChanged();
    }

    renumberFrom (index);
}

void GUIView::valueTreeChildOrderChanged (juce::ValueTree& parent, int oldIndex, int newIndex)
{
    if (parent != guiTree)
    {
        if (affectsLayerState (parent))
            markLayersChanged();

        return;
    }

    // Positions changed: numbering and stacking follow.
    ChangeSet changes (*this);
    renumberFrom (juce::jmin (oldIndex, newIndex));
    markLayersChanged();
}

void GUIView::removeDesignOf (const juce::ValueTree& removed, int)
{
    const auto* info = ElementKinds::find (removed.getType());
    auto* design = getDesignOf (removed);

    if (design != nullptr)
    {
        auto& list = elements[(size_t) toIndex (info->kind)];
        list.removeObject (design);
    }

    removeUnusedImages (removed);

    if (info->addressedByIndex)
        renumberKind (info->kind);
}

void GUIView::removeUnusedImages (const juce::ValueTree& removed)
{
    const auto* info = ElementKinds::find (removed.getType());
    auto images = guiTree.getChildWithName (IDs::IMAGES);

    if (info == nullptr || ! images.isValid())
        return;

    for (const auto& pool : ElementKinds::imagePools())
    {
        if (std::find (pool.kinds.begin(), pool.kinds.end(), info->kind) == pool.kinds.end())
            continue;

        const auto name = TreeValues::getString (removed, pool.nameProperty);

        if (name.isEmpty())
            continue;

        bool inUse = false;

        for (const auto kind : pool.kinds)
            for (auto* design : getElements (kind))
                inUse = inUse || TreeValues::getString (design->getNode(), pool.nameProperty) == name;

        if (! inUse)
            if (auto image = images.getChildWithName (name); image.isValid())
                images.removeChild (image, nullptr);
    }
}

//==============================================================================
void GUIView::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (numbering && property == IDs::compIndex)
        return;

    if (tree.hasType (IDs::IMAGES))
    {
        if (property == IDs::bgImage)
        {
            loadBackgroundImage();
            resized();
            snapshotDirty = true;
            repaint();
        }

        return;
    }

    const auto isGui = tree == guiTree;

    if (isGui && isOneOf (property, { &IDs::editorShowGrid, &IDs::editorDarkGrid, &IDs::editorGridW, &IDs::editorGridH,
                                      &IDs::editorGridOffsetX, &IDs::editorGridOffsetY }))
    {
        repaint();
        return;
    }

    if (isGui && isOneOf (property, { &IDs::hueSaturationOn, &IDs::hue, &IDs::saturation, &IDs::lightness }))
    {
        snapshotDirty = true;
        repaint();
        return;
    }

    if (affectsLayerState (tree)
        || (isElementNode (tree) && isOneOf (property, { &IDs::layerID, &IDs::visible, &IDs::parentPanelId, &IDs::panelId })))
        markLayersChanged();

    if (tree.hasType (IDs::PanelContainer) && (property == IDs::x || property == IDs::y))
    {
        followPanelMove (tree);
        return;
    }

    if (property == IDs::x || property == IDs::y)
    {
        followElementMove (tree);
        return;
    }

    if (property == IDs::guiW || property == IDs::guiH)
        return;

    if (property == IDs::selectedComp)
    {
        const auto selected = TreeValues::getInt (tree, IDs::selectedComp);

        if (onComponentSelected && selected >= 1 && selected <= guiTree.getNumChildren())
            onComponentSelected (TreeValues::getString (guiTree.getChild (selected - 1), IDs::linkID), selected);

        return;
    }

    if (property == IDs::bgColor)
    {
        repaint();
        return;
    }

    if (property == IDs::bgImagePath
        || (! isGui && isOneOf (property, { &IDs::hueSaturationOn, &IDs::hue, &IDs::saturation, &IDs::lightness })))
    {
        placeDesignOf (tree);
        loadBackgroundImage();
        snapshotDirty = true;
        repaint();
        return;
    }

    if (property == IDs::bgImageOnOff)
    {
        loadBackgroundImage();
        repaint();
        return;
    }

    if (property == IDs::parentTabId || property == IDs::expanded)
    {
        markLayersChanged();
        refreshLayers();
        return;
    }

    if (property == IDs::componentValue)
    {
        reportComponentValue (tree);
        return;
    }

    // Anything else may change how an element is placed or drawn: only the element whose node
    // (or a node inside it) changed is placed again.
    auto element = tree;

    while (element.isValid() && element.getParent() != guiTree)
        element = element.getParent();

    placeDesignOf (element);
    snapshotDirty = true;
    repaint();
}

void GUIView::followPanelMove (juce::ValueTree& panel)
{
    const auto id = TreeValues::getString (panel, IDs::panelId);

    if (id.isNotEmpty() && ! movingElements)
    {
        const auto now = positionOf (panel);
        const auto recorded = panelPositions.find (id);
        const auto before = recorded != panelPositions.end() ? recorded->second : now;
        panelPositions[id] = now;

        if (now != before && ! isReplayingHistory())
        {
            // The members' moves go where the panel's own move went: into the step in progress,
            // or nowhere when the panel moved without undo (its drags), so that undoing some
            // other step never pulls the members off their panel.
            const juce::ScopedValueSetter<bool> moving (movingElements, true);
            auto* undo = panelMoveWithoutUndo ? nullptr : VUndoManager::get();

            for (auto child : guiTree)
                if (child != panel && TreeValues::getString (child, IDs::parentPanelId) == id)
                    moveBy (child, now - before, undo);
        }
    }

    placeDesignOf (panel);
    snapshotDirty = true;
    repaint();
}

void GUIView::followElementMove (juce::ValueTree& element)
{
    const auto childIndex = guiTree.indexOf (element);
    const auto position = childIndex >= 0 ? childIndex + 1 : TreeValues::getInt (element, IDs::compIndex);
    const auto hasCachedPosition = position > 0 && position <= (int) positions.size();

    // An element on a locked layer goes back where it was, without undo and without a repaint.
    if (! previewMode && ! testMode && guiTree.isValid() && hasCachedPosition)
    {
        const auto layer = TreeValues::getString (element, IDs::layerID);

        if (layer.isNotEmpty() && layers().isTopLevelLayerLocked (layer))
        {
            const auto back = positions[(size_t) position - 1];
            const juce::ScopedValueSetter<bool> moving (movingElements, true);
            element.setProperty (IDs::x, back.x, nullptr);
            element.setProperty (IDs::y, back.y, nullptr);
            return;
        }
    }

    applyNodeBounds (element);
    snapshotDirty = true;

    if (position <= 0)
    {
        repaint();
        return;
    }

    const auto now = positionOf (element);
    const auto before = hasCachedPosition ? positions[(size_t) position - 1] : now;

    if (hasCachedPosition)
        positions[(size_t) position - 1] = now;

    if (movingElements || ! selection.contains (position) || selection.size() < 2 || now == before
        || isReplayingHistory())
    {
        repaint();
        return;
    }

    // The rest of the selection follows, in the same undo step.
    const juce::ScopedValueSetter<bool> moving (movingElements, true);
    const auto delta = now - before;
    const auto others = selection;

    for (const auto other : others)
    {
        if (other < 1 || other > guiTree.getNumChildren() || other == position)
            continue;

        auto follower = guiTree.getChild (other - 1);
        moveBy (follower, delta);

        if (follower.hasType (IDs::TABBEDCONTAINER))
            componentMoved (other, delta, false);
    }

    repaint();
}

void GUIView::reportComponentValue (const juce::ValueTree& element)
{
    if (TreeValues::getBool (element, IDs::suppressComponentValueCallback))
        return;

    std::cout << "GUIView: componentValue changed on " << element.getType().toString() << std::endl;

    const auto link = TreeValues::getString (element, IDs::linkID);
    const auto value = TreeValues::getFloat (element, IDs::componentValue);

    if (element.hasType (IDs::KNOB) && onKnobValueChanged)
    {
        if (link.isEmpty() || link == "No Link")
        {
            std::cout << "GUIView: knob has no link, value not sent" << std::endl;
            return;
        }

        std::cout << "GUIView: knob value " << value << " sent to " << link << std::endl;
        onKnobValueChanged (link, value);
    }
    else if (element.hasType (IDs::FADER) && onFaderValueChanged)
    {
        if (link.isNotEmpty() && link != "No Link")
            onFaderValueChanged (link, value);
    }
}
