// SPDX-License-Identifier: GPL-3.0-or-later
// The face's layers: its elements are stacked, shown and faded by the layers the designer gave
// them, by the same rule the designer's canvas follows, so the face looks as it was designed.
#include "Shared/VView.h"

#include "GUI/LayerStacking.h"
#include "Parameters/Identifiers.h"
#include "Parameters/TreeValues.h"

#include <algorithm>
#include <map>
#include <set>

namespace
{
    bool isContainerType (const juce::ValueTree& node)
    {
        return node.hasType (IDs::TABBEDCONTAINER) || node.hasType (IDs::PanelContainer);
    }
}

void VView::stackByLayers()
{
    const LayerStacking::Layers layers (guiState.getChildWithName (IDs::LAYERS));

    // A face without layers keeps the order its elements were made in.
    if (! layers.exists())
        return;

    struct Entry
    {
        juce::Component* component;
        LayerStacking::Key key;
    };

    const auto componentOf = [this] (const juce::ValueTree& node) -> juce::Component*
    {
        for (const auto* list : { &placedNodes, &nodeComponents })
            for (const auto& [registered, component] : *list)
                if (registered == node)
                    return component;

        return nullptr;
    };

    std::map<juce::Component*, std::vector<Entry>> byParent;
    std::set<juce::Component*> seen;

    for (int i = 0; i < guiState.getNumChildren(); ++i)
    {
        const auto node = guiState.getChild (i);
        auto* component = componentOf (node);

        if (component == nullptr || ! seen.insert (component).second)
            continue;

        if (const auto* layer = layers.find (TreeValues::getString (node, IDs::layerID)))
        {
            if (! layer->shown)
                component->setVisible (false);

            component->setAlpha (layer->shown ? layer->alpha : 1.0f);
        }

        if (auto* parent = component->getParentComponent())
            byParent[parent].push_back ({ component, LayerStacking::keyOf (node, i + 1, layers, true, isContainerType (node)) });
    }

    for (auto& [parent, entries] : byParent)
    {
        // Unplaced elements keep their order at the back; the placed ones follow by their keys.
        std::vector<Entry> unplaced, placed;

        std::sort (entries.begin(), entries.end(), [parent = parent] (const Entry& a, const Entry& b)
        {
            return parent->getIndexOfChildComponent (a.component) < parent->getIndexOfChildComponent (b.component);
        });

        for (const auto& entry : entries)
            (entry.key.band > 0 ? placed : unplaced).push_back (entry);

        std::stable_sort (placed.begin(), placed.end(), [] (const Entry& a, const Entry& b)
        {
            return LayerStacking::isBehind (a.key, b.key);
        });

        // The elements take the places among the parent's children that elements held; its
        // other children (headers, pop-overs) stay where they are.
        std::vector<juce::Component*> order;

        for (auto* child : parent->getChildren())
            order.push_back (child);

        std::vector<int> slots;

        for (const auto& entry : entries)
            slots.push_back (parent->getIndexOfChildComponent (entry.component));

        unplaced.insert (unplaced.end(), placed.begin(), placed.end());

        for (size_t k = 0; k < slots.size(); ++k)
            order[(size_t) slots[k]] = unplaced[k].component;

        for (auto* child : order)
            child->toFront (false);
    }
}
