// SPDX-License-Identifier: GPL-3.0-or-later
// The layer operations of the canvas: layers and groups under GUI/LAYERS. Adding a layer or a
// group is an undo step (also as part of adding an element), and so is moving an element to
// another layer; the other layer operations write without undo. Layers and LAYERS itself come
// and go through steps that find them by identity, so the layer panel's own changes meanwhile
// never make a step take the wrong layer.
#include "canvas/Canvas/GUIView.h"
#include "canvas/Canvas/IdentityChildActions.h"
#include "canvas/Layers/LayerTree.h"

#include "Parameters/GUITree.h"
#include "Parameters/Identifiers.h"
#include "Parameters/TreeValues.h"
#include "Parameters/VUndoManager.h"

juce::ValueTree GUIView::getLayersTree() const
{
    return guiTree.getChildWithName (IDs::LAYERS);
}

juce::ValueTree GUIView::getLayerAt (int flatIndex) const
{
    return LayerTree::getLayerAtIndex (getLayersTree(), flatIndex);
}

const LayerIndex& GUIView::layers() const
{
    if (! layerIndex.isValid())
        layerIndex.rebuild (getLayersTree());

    return layerIndex;
}

juce::String GUIView::makeUniqueLayerID (const juce::String& prefix)
{
    // The millisecond counter, as the designs store it. A number this canvas gave out already
    // (two layers made in the same millisecond) or one the face carries (an id from an older
    // session) moves on to the next free one.
    auto& last = lastLayerNumbers[prefix];
    auto number = juce::jmax ((juce::uint32) juce::Time::getMillisecondCounter(), last + 1);

    while (layers().isIdInUse (prefix + juce::String ((int) number)))
        ++number;

    last = number;
    return prefix + juce::String ((int) number);
}

void GUIView::ensureLayers()
{
    // Within the step that needs the layers: undoing it takes LAYERS away again, so undoing an
    // older step (a Clear GUI) that brings the face's old LAYERS back never finds a second one.
    auto* undo = VUndoManager::get();
    juce::ValueTree layersTree (IDs::LAYERS);
    IdentityChildActions::append (guiTree, layersTree, undo);

    if (! guiTree.hasProperty (IDs::activeLayerIndex))
        guiTree.setProperty (IDs::activeLayerIndex, 0, undo);

    if (LayerTree::countLayers (layersTree) == 0)
        addLayer ("Layer 1");

    // Every element there is so far goes onto the first layer.
    const auto firstID = getLayerAt (0)[IDs::layerID].toString();

    if (firstID.isEmpty())
        return;

    for (auto child : guiTree)
        if (isElementNode (child) && child.hasProperty (IDs::compIndex)
            && TreeValues::getString (child, IDs::layerID).isEmpty())
            child.setProperty (IDs::layerID, firstID, undo);
}

void GUIView::addLayer (const juce::String& name)
{
    const VUndoManager::ScopedStep step ("Add Layer");
    addLayerForComponent (name);
}

juce::String GUIView::addLayerForComponent (const juce::String& name)
{
    if (! guiTree.isValid())
        return {};

    if (! getLayersTree().isValid())
        ensureLayers();

    auto layersTree = getLayersTree();
    const auto count = layers().getNumLayers();
    auto layer = createGUILayerState (name, count);
    const auto id = makeUniqueLayerID ("layer_");
    layer.setProperty (IDs::layerID, id, nullptr);

    {
        // A new layer at the end changes nothing the designs show: the layer state stays valid.
        const juce::ScopedValueSetter<bool> fresh (appendingFreshLayer, true);
        IdentityChildActions::append (layersTree, layer, VUndoManager::get());
    }

    layerIndex.appendTopLevelLayer (layer);
    guiTree.setProperty (IDs::activeLayerIndex, count, VUndoManager::get());
    refreshLayersIfNeeded();
    return id;
}

void GUIView::addLayerGroup (const juce::String& name)
{
    if (! guiTree.isValid())
        return;

    const VUndoManager::ScopedStep step ("Add Layer Group");

    if (! getLayersTree().isValid())
        ensureLayers();

    auto group = createGUILayerGroupState (name);
    group.setProperty (IDs::layerGroupID, makeUniqueLayerID ("layerGroup_"), nullptr);
    IdentityChildActions::append (getLayersTree(), group, VUndoManager::get());
    renumberLayers();
}

void GUIView::renumberLayers()
{
    LayerTree::renumberLayers (getLayersTree());
}

void GUIView::removeLayer (int flatIndex)
{
    auto layer = getLayerAt (flatIndex);

    if (! layer.isValid())
        return;

    const auto id = layer[IDs::layerID].toString();
    layer.getParent().removeChild (layer, nullptr);

    if (id.isNotEmpty())
        for (auto child : guiTree)
            if (child[IDs::layerID].toString() == id)
                child.removeProperty (IDs::layerID, nullptr);

    guiTree.setProperty (IDs::activeLayerIndex,
                         juce::jlimit (0, juce::jmax (getNumLayers() - 1, 0), getActiveLayerIndex()), nullptr);
    refreshLayers();
}

void GUIView::removeLayerGroup (const juce::String& groupID)
{
    auto group = LayerTree::findLayerGroup (getLayersTree(), groupID);
    auto parent = group.getParent();

    if (! group.isValid() || ! parent.isValid())
        return;

    const auto position = parent.indexOf (group);

    for (int i = 0; group.getNumChildren() > 0; ++i)
    {
        auto child = group.getChild (0);
        group.removeChild (0, nullptr);
        parent.addChild (child, position + i, nullptr);
    }

    parent.removeChild (group, nullptr);
    renumberLayers();
    refreshLayers();
}

void GUIView::moveLayer (int flatIndex, int position)
{
    auto layer = getLayerAt (flatIndex);
    auto layersTree = getLayersTree();

    // Only top-level layers move here; a layer in a group stays.
    if (! layer.isValid() || layer.getParent() != layersTree)
        return;

    layersTree.removeChild (layer, nullptr);
    layersTree.addChild (layer, juce::jlimit (0, layersTree.getNumChildren(), position), nullptr);
    renumberLayers();
    refreshLayers();
}

void GUIView::moveLayerToGroup (int flatIndex, const juce::String& groupID)
{
    auto layer = getLayerAt (flatIndex);
    auto target = groupID.isEmpty() ? getLayersTree() : LayerTree::findLayerGroup (getLayersTree(), groupID);

    if (! layer.isValid() || ! target.isValid() || target == layer.getParent())
        return;

    layer.getParent().removeChild (layer, nullptr);
    target.appendChild (layer, nullptr);
    renumberLayers();
    refreshLayers();
}

void GUIView::renameLayer (int flatIndex, const juce::String& name)
{
    if (auto layer = getLayerAt (flatIndex); layer.isValid())
        layer.setProperty (IDs::layerName, name, nullptr);
}

void GUIView::setLayerVisible (int flatIndex, bool visible)
{
    if (auto layer = getLayerAt (flatIndex); layer.isValid())
        layer.setProperty (IDs::layerVisible, visible, nullptr);

    refreshLayers();
}

void GUIView::setLayerLocked (int flatIndex, bool locked)
{
    if (auto layer = getLayerAt (flatIndex); layer.isValid())
        layer.setProperty (IDs::layerLocked, locked, nullptr);

    refreshLayers();
}

void GUIView::setLayerOpacity (int flatIndex, float opacity)
{
    if (auto layer = getLayerAt (flatIndex); layer.isValid())
        layer.setProperty (IDs::opacity, (double) juce::jlimit (0.0f, 1.0f, opacity), nullptr);

    refreshLayers();
}

void GUIView::setLayerGroupVisible (const juce::String& groupID, bool visible)
{
    if (auto group = LayerTree::findLayerGroup (getLayersTree(), groupID); group.isValid())
        group.setProperty (IDs::layerVisible, visible, nullptr);

    refreshLayers();
}

void GUIView::setLayerGroupLocked (const juce::String& groupID, bool locked)
{
    if (auto group = LayerTree::findLayerGroup (getLayersTree(), groupID); group.isValid())
        group.setProperty (IDs::layerLocked, locked, nullptr);

    refreshLayers();
}

void GUIView::setLayerGroupOpacity (const juce::String& groupID, float opacity)
{
    if (auto group = LayerTree::findLayerGroup (getLayersTree(), groupID); group.isValid())
        group.setProperty (IDs::opacity, (double) juce::jlimit (0.0f, 1.0f, opacity), nullptr);

    refreshLayers();
}

void GUIView::setLayerGroupExpanded (const juce::String& groupID, bool expanded)
{
    if (auto group = LayerTree::findLayerGroup (getLayersTree(), groupID); group.isValid())
        group.setProperty (IDs::layerGroupExpanded, expanded, nullptr);
}

int GUIView::getNumLayers() const
{
    return guiTree.isValid() ? layers().getNumLayers() : 0;
}

juce::String GUIView::getLayerName (int flatIndex) const
{
    return getLayerAt (flatIndex)[IDs::layerName].toString();
}

juce::String GUIView::getLayerID (int flatIndex) const
{
    return LayerTree::getLayerID (getLayerAt (flatIndex));
}

int GUIView::getActiveLayerIndex() const
{
    return TreeValues::getInt (guiTree, IDs::activeLayerIndex, 0);
}

void GUIView::setActiveLayerIndex (int flatIndex)
{
    if (guiTree.isValid())
        guiTree.setProperty (IDs::activeLayerIndex, juce::jlimit (0, juce::jmax (getNumLayers() - 1, 0), flatIndex), nullptr);
}

void GUIView::setComponentLayer (int compIndex, int flatIndex)
{
    if (compIndex < 1 || compIndex > guiTree.getNumChildren())
        return;

    const auto id = getLayerAt (flatIndex)[IDs::layerID].toString();

    if (id.isEmpty())
        return;

    const VUndoManager::ScopedStep step ("Move to Layer");
    guiTree.getChild (compIndex - 1).setProperty (IDs::layerID, id, VUndoManager::get());
    refreshLayers();
}
