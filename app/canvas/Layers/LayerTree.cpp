// SPDX-License-Identifier: GPL-3.0-or-later
#include "canvas/Layers/LayerTree.h"

#include "Parameters/Identifiers.h"
#include "Parameters/TreeValues.h"

namespace LayerTree
{
namespace
{
    // Visits the layers depth first, and this order defines the flat index used by the functions
    // below. Groups are entered but not passed to `visit`. When `visit` returns true the walk
    // ends, and the result is handed up through each level of recursion so that outer groups stop
    // as well.
    template <typename Visit>
    bool walkLayers (const juce::ValueTree& tree, Visit&& visit)
    {
        for (const auto& child : tree)
        {
            if (child.hasType (IDs::LAYER))
            {
                if (visit (child))
                    return true;
            }
            else if (child.hasType (IDs::LAYERGROUP))
            {
                if (walkLayers (child, visit))
                    return true;
            }
        }

        return false;
    }
}

juce::Array<juce::ValueTree> collectLayers (const juce::ValueTree& layersOrGroup)
{
    juce::Array<juce::ValueTree> result;
    walkLayers (layersOrGroup, [&] (const juce::ValueTree& layer) { result.add (layer); return false; });
    return result;
}

int countLayers (const juce::ValueTree& layersOrGroup)
{
    int count = 0;
    walkLayers (layersOrGroup, [&] (const juce::ValueTree&) { ++count; return false; });
    return count;
}

// Counts layers until the wanted one; a negative index or one past the last layer gives an invalid
// tree.
juce::ValueTree getLayerAtIndex (const juce::ValueTree& layers, int flatIndex)
{
    if (flatIndex < 0)
        return {};

    juce::ValueTree found;
    int index = 0;
    walkLayers (layers, [&] (const juce::ValueTree& layer)
    {
        if (index++ != flatIndex)
            return false;

        found = layer;
        return true;
    });

    return found;
}

// Returns the first match in flat order and compares `layerID` only, without the `layerUuid`
// fallback of `getLayerID`.
juce::ValueTree findLayer (const juce::ValueTree& layers, const juce::String& id)
{
    if (id.isEmpty())
        return {};

    juce::ValueTree found;
    walkLayers (layers, [&] (const juce::ValueTree& layer)
    {
        if (layer[IDs::layerID].toString() != id)
            return false;

        found = layer;
        return true;
    });

    return found;
}

// Recurses by itself because `walkLayers` never hands out groups. A group is tested before the
// groups inside it, and those before its next sibling.
juce::ValueTree findLayerGroup (const juce::ValueTree& layers, const juce::String& id)
{
    if (id.isEmpty())
        return {};

    for (const auto& child : layers)
    {
        if (! child.hasType (IDs::LAYERGROUP))
            continue;

        if (child[IDs::layerGroupID].toString() == id)
            return child;

        if (auto inside = findLayerGroup (child, id); inside.isValid())
            return inside;
    }

    return {};
}

juce::String getLayerID (const juce::ValueTree& layer)
{
    // The presence of the property decides, not its content: an empty `layerID` is returned as it
    // is.
    if (layer.hasProperty (IDs::layerID))
        return layer[IDs::layerID].toString();

    return layer[IDs::layerUuid].toString();
}

// Stores each layer's flat index in the layer itself, without undo, so it has to run again after
// layers change order.
void renumberLayers (juce::ValueTree layers)
{
    int index = 0;
    walkLayers (layers, [&] (juce::ValueTree layer)
    {
        layer.setProperty (IDs::layerIndex, index++, nullptr);
        return false;
    });
}

State getEffectiveState (const juce::ValueTree& layer)
{
    State state { TreeValues::getBool (layer, IDs::layerVisible, true),
                  TreeValues::getBool (layer, IDs::layerLocked, false),
                  TreeValues::getFloat (layer, IDs::opacity, 1.0f) };

    // Climbs to the root, passing over parents that are not groups. One hidden or locked group is
    // enough to hide or lock the layer, while opacities multiply: 0.5 in a group of 0.5 gives
    // 0.25.
    for (auto parent = layer.getParent(); parent.isValid(); parent = parent.getParent())
    {
        if (! parent.hasType (IDs::LAYERGROUP))
            continue;

        state.visible = state.visible && TreeValues::getBool (parent, IDs::layerVisible, true);
        state.locked = state.locked || TreeValues::getBool (parent, IDs::layerLocked, false);
        state.opacity *= TreeValues::getFloat (parent, IDs::opacity, 1.0f);
    }

    // Limited only after the product, so a stored 2.0 in a group of 0.5 gives 1.0.
    state.opacity = juce::jlimit (0.0f, 1.0f, state.opacity);
    return state;
}
}
