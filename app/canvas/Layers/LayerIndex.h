// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <unordered_map>

/** What the canvas asks of the layers for every element it shows, looked up by layer id
    instead of walking GUI/LAYERS per element: a layer's flat index and its effective state
    (groups folded in), whether a top-level layer of an id is locked, the number of layers and
    the ids in use.

    A cache over the tree: the canvas invalidates it whenever anything below LAYERS changes and
    rebuilds it on the next use. Appending a new top-level layer extends it in place. Message
    thread only.
*/
class LayerIndex
{
public:
    struct Entry
    {
        int flatIndex = 0;
        bool shown = true;
        bool locked = false;
        float alpha = 1.0f;
    };

    bool isValid() const noexcept { return valid; }
    void invalidate() noexcept { valid = false; }

    /** Reads LAYERS (an invalid tree gives an empty index). */
    void rebuild (const juce::ValueTree& layers);

    /** Adds a LAYER just appended at the end of LAYERS; nothing while the index is invalid. */
    void appendTopLevelLayer (const juce::ValueTree& layer);

    /** The first layer (flat order) whose `layerID` is `id`, or null. */
    const Entry* find (const juce::String& id) const;

    /** True when the first top-level LAYER whose `layerID` is `id` is itself locked. */
    bool isTopLevelLayerLocked (const juce::String& id) const;

    int getNumLayers() const noexcept { return numLayers; }

    /** True when a layer or group of the face carries this id. */
    bool isIdInUse (const juce::String& id) const { return idsInUse.count (id) > 0; }

private:
    void addLayer (const juce::ValueTree& layer, bool topLevel);

    bool valid = false;
    int numLayers = 0;
    std::unordered_map<juce::String, Entry> byId;
    std::unordered_map<juce::String, bool> topLevelLocked;
    std::unordered_map<juce::String, int> idsInUse;
};
