// SPDX-License-Identifier: GPL-3.0-or-later
#include "canvas/Layers/LayerIndex.h"
#include "canvas/Layers/LayerTree.h"

#include "Parameters/Identifiers.h"
#include "Parameters/TreeValues.h"

// Rebuilds the lookups by walking LAYERS depth first. Flat indices follow that order and groups
// take none, so with A, a group of B and C, then D, the layers get 0, 1, 2, 3, matching
// LayerTree::getLayerAtIndex.
void LayerIndex::rebuild (const juce::ValueTree& layers)
{
    numLayers = 0;
    byId.clear();
    topLevelLocked.clear();
    idsInUse.clear();

    const std::function<void (const juce::ValueTree&)> walk = [&] (const juce::ValueTree& tree)
    {
        for (const auto& child : tree)
        {
            if (child.hasType (IDs::LAYER))
            {
                addLayer (child, tree == layers);
            }
            else if (child.hasType (IDs::LAYERGROUP))
            {
                ++idsInUse[child[IDs::layerGroupID].toString()];
                walk (child);
            }
        }
    };

    if (layers.isValid())
        walk (layers);

    // Also set for an invalid tree, so an empty index counts as built and is not rebuilt on every
    // use.
    valid = true;
}

void LayerIndex::appendTopLevelLayer (const juce::ValueTree& layer)
{
    if (valid)
        addLayer (layer, true);
}

void LayerIndex::addLayer (const juce::ValueTree& layer, bool topLevel)
{
    const auto id = layer[IDs::layerID].toString();
    const auto state = LayerTree::getEffectiveState (layer);
    const Entry entry { numLayers++, state.visible, state.locked, state.opacity };

    ++idsInUse[LayerTree::getLayerID (layer)];

    // A layer without `layerID` still takes a flat index and may hold its `layerUuid` as in use,
    // but it cannot be looked up.
    if (id.isEmpty())
        return;

    byId.emplace (id, entry);   // the first layer of an id wins

    if (topLevel)
        topLevelLocked.emplace (id, TreeValues::getBool (layer, IDs::layerLocked, false));
}

const LayerIndex::Entry* LayerIndex::find (const juce::String& id) const
{
    if (id.isEmpty())
        return nullptr;

    // The pointer leads into the map, so the next rebuild ends its life.
    const auto found = byId.find (id);
    return found != byId.end() ? &found->second : nullptr;
}

bool LayerIndex::isTopLevelLayerLocked (const juce::String& id) const
{
    const auto found = topLevelLocked.find (id);
    return found != topLevelLocked.end() && found->second;
}
