// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <unordered_map>

/** How the elements of a face are stacked and shown by their layers (GUI/LAYERS), the one rule
    for the designer's canvas and the plug-in's face, so both show the same tree alike.

    Layers are numbered in document order of all LAYER nodes (those inside LAYERGROUPs
    included): flat layer 0 lies in front. An element names its layer in `layerID`. A layer is
    shown when it and every group around it are shown; its opacity is its own times that of
    every group around it.

    Elements fall into three bands from back to front: those no layer places (no layer, an
    unknown layer, visual EQs, nodes that are no elements), in the order they have; elements on
    a layer; and elements on a layer that belong to a panel or a tab page (the containers
    themselves do not). Within the last two bands a lower flat index lies in front, and within
    one layer a later element lies above an earlier one.

    Message thread only (it reads value trees).
*/
namespace LayerStacking
{
    struct Key
    {
        int band = 0;          ///< 0 unplaced, 1 on a layer, 2 on a layer and inside a container
        int flatIndex = 0;     ///< the layer's flat index
        int position = 0;      ///< the element's position in the face
    };

    /** True when an element with key `a` lies behind one with key `b`. */
    bool isBehind (const Key& a, const Key& b) noexcept;

    /** What a layer gives the elements on it. */
    struct LayerState
    {
        int flatIndex = 0;
        bool shown = true;
        bool locked = false;
        float alpha = 1.0f;
    };

    /** The effective state of one LAYER node, its groups folded in. */
    LayerState getEffectiveState (const juce::ValueTree& layer, int flatIndex);

    /** The layers of a face by id (the first layer of an id wins). */
    class Layers
    {
    public:
        Layers() = default;
        explicit Layers (const juce::ValueTree& layersTree);

        /** False when the face has no LAYERS node: then nothing is reordered. */
        bool exists() const noexcept { return present; }

        const LayerState* find (const juce::String& layerID) const;

    private:
        bool present = false;
        std::unordered_map<juce::String, LayerState> byId;
    };

    /** The stacking key of a GUI child at 1-based `position`. `isElement` and `isContainer`
        say what the node is (the caller knows its kinds); visual EQs are never placed. */
    Key keyOf (const juce::ValueTree& node, int position, const Layers& layers, bool isElement, bool isContainer);
}
