// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** Reading the layers of a face: GUI/LAYERS holds LAYER and LAYERGROUP nodes, and groups hold
    layers and further groups to any depth.

    Flat order: the children of LAYERS in order, a LAYER taking the next flat index and a group
    contributing its own contents, walked the same way, in its place. Layers are addressed by
    flat index, groups by `layerGroupID`. Pure functions over the tree; message thread.
*/
namespace LayerTree
{
    /** The LAYER nodes of a LAYERS node or group, in flat order. */
    juce::Array<juce::ValueTree> collectLayers (const juce::ValueTree& layersOrGroup);

    int countLayers (const juce::ValueTree& layersOrGroup);

    /** The LAYER at a flat index; invalid for a negative or too large index. */
    juce::ValueTree getLayerAtIndex (const juce::ValueTree& layers, int flatIndex);

    /** The first LAYER (depth first) whose `layerID` is `id`; invalid for an empty id. */
    juce::ValueTree findLayer (const juce::ValueTree& layers, const juce::String& id);

    /** The first LAYERGROUP (depth first, a group before its contents) whose `layerGroupID` is
        `id`; invalid for an empty id. */
    juce::ValueTree findLayerGroup (const juce::ValueTree& layers, const juce::String& id);

    /** `layerID`, else the `layerUuid` of older designs, else empty. */
    juce::String getLayerID (const juce::ValueTree& layer);

    /** Writes every LAYER's `layerIndex` = its flat index, without undo. */
    void renumberLayers (juce::ValueTree layers);

    struct State
    {
        bool visible = true;
        bool locked = false;
        float opacity = 1.0f;
    };

    /** The layer's own state folded with every group above it: hidden when any is hidden,
        locked when any is locked, opacities multiplied. */
    State getEffectiveState (const juce::ValueTree& layer);
}
