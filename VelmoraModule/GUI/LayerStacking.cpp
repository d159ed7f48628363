// SPDX-License-Identifier: GPL-3.0-or-later
#include "GUI/LayerStacking.h"

#include "Parameters/Identifiers.h"
#include "Parameters/TreeValues.h"

#include <functional>

namespace LayerStacking
{
// Fields are compared from most to least significant, and two equal keys lie behind each other
// neither way round, as a sort requires. Every unplaced element has the same key {0, 0, 0}, so
// only a stable sort keeps those in their order.
bool isBehind (const Key& a, const Key& b) noexcept
{
    if (a.band != b.band)
        return a.band < b.band;

    // The comparison is reversed because flat layer 0 lies in front: an element on layer 3 is
    // behind one on layer 0.
    if (a.flatIndex != b.flatIndex)
        return a.flatIndex > b.flatIndex;

    return a.position < b.position;
}

LayerState getEffectiveState (const juce::ValueTree& layer, int flatIndex)
{
    LayerState state { flatIndex, TreeValues::getBool (layer, IDs::layerVisible, true),
                       TreeValues::getBool (layer, IDs::layerLocked, false),
                       TreeValues::getFloat (layer, IDs::opacity, 1.0f) };

    // Ancestors that are not groups are stepped over rather than ending the walk, so a group
    // further out still counts.
    for (auto parent = layer.getParent(); parent.isValid(); parent = parent.getParent())
    {
        if (! parent.hasType (IDs::LAYERGROUP))
            continue;

        state.shown = state.shown && TreeValues::getBool (parent, IDs::layerVisible, true);
        state.locked = state.locked || TreeValues::getBool (parent, IDs::layerLocked, false);
        state.alpha *= TreeValues::getFloat (parent, IDs::opacity, 1.0f);
    }

    // Clamped only after all factors are in: an opacity of 2.0 inside a group of 0.5 gives 1.0,
    // where clamping first would give 0.5.
    state.alpha = juce::jlimit (0.0f, 1.0f, state.alpha);
    return state;
}

Layers::Layers (const juce::ValueTree& layersTree) : present (layersTree.isValid())
{
    int flatIndex = 0;

    const std::function<void (const juce::ValueTree&)> walk = [&] (const juce::ValueTree& tree)
    {
        for (const auto& child : tree)
        {
            if (child.hasType (IDs::LAYER))
            {
                // The index advances for a layer without an id too, so the layers after it keep
                // their document-order numbers.
                const auto state = getEffectiveState (child, flatIndex++);

                // emplace leaves an existing entry alone, which is what makes the first layer of a
                // repeated id win.
                if (const auto id = child[IDs::layerID].toString(); id.isNotEmpty())
                    byId.emplace (id, state);
            }
            else if (child.hasType (IDs::LAYERGROUP))
            {
                walk (child);
            }
        }
    };

    if (present)
        walk (layersTree);
}

const LayerState* Layers::find (const juce::String& layerID) const
{
    if (layerID.isEmpty())
        return nullptr;

    // The pointer returned leads into this object's map, so it must not be kept longer than the
    // Layers object.
    const auto found = byId.find (layerID);
    return found != byId.end() ? &found->second : nullptr;
}

Key keyOf (const juce::ValueTree& node, int position, const Layers& layers, bool isElement, bool isContainer)
{
    const auto* layer = layers.find (TreeValues::getString (node, IDs::layerID));

    if (! isElement || node.hasType (IDs::VisualEQ) || layer == nullptr)
        return {};

    const auto member = TreeValues::getString (node, IDs::parentPanelId).isNotEmpty()
                     || TreeValues::getString (node, IDs::parentTabId).isNotEmpty();

    // The condition covers the whole `member && ! isContainer`: a container nested in a tab page
    // stays in band 1, behind the band 2 elements of every layer.
    return { member && ! isContainer ? 2 : 1, layer->flatIndex, position };
}
}
