// SPDX-License-Identifier: GPL-3.0-or-later
// Turning layer, group, tab-page and panel state into what the designs show: visibility,
// opacity, click handling and stacking.
#include "canvas/Canvas/GUIView.h"
#include "canvas/Layers/StackingOrder.h"

#include "Parameters/Identifiers.h"
#include "Parameters/TreeValues.h"

#include <algorithm>
#include <unordered_map>

namespace
{
    // Carries what one element should show from the tree to its design. A full refresh works out
    // tab pages first, then panels, then each element, because each stage reads the one before,
    // and finally restacks the canvas children. A refresh of new designs takes a shorter path that
    // relies on the stacking the full one left behind. Both end in `applyShownState` and both take
    // their stacking keys from `stackingKeyOf`, so the two paths agree on the result.
    struct ShownState
    {
        bool shown = true;
        float alpha = 1.0f;
        bool locked = false;
    };

    /** The element's own visibility folded with its layer's (an unknown layer counts as none). */
    ShownState layerStateOf (const juce::ValueTree& element, const LayerIndex& layers)
    {
        ShownState state { TreeValues::getBool (element, IDs::visible, true), 1.0f, false };

        if (const auto* layer = layers.find (TreeValues::getString (element, IDs::layerID)))
        {
            // The index has already folded the groups into these values, so no group is looked at
            // here.
            state.shown = state.shown && layer->shown;
            state.alpha = layer->alpha;
            state.locked = layer->locked;
        }

        return state;
    }

    bool isContainerMember (const juce::ValueTree& element)
    {
        return TreeValues::getString (element, IDs::parentPanelId).isNotEmpty()
            || TreeValues::getString (element, IDs::parentTabId).isNotEmpty();
    }
}

void GUIView::refreshLayers()
{
    refreshAllLayers();
}

// A full refresh covers the new designs too and empties their list, so at most one of the two
// paths is started here.
void GUIView::refreshLayersIfNeeded()
{
    if (layersChanged)
        refreshAllLayers();
    else if (! newDesigns.empty())
        refreshNewDesigns();
}

void GUIView::applyShownState (DesignElement& design, bool shown, float alpha, bool locked)
{
    design.setVisible (shown);
    // The layer's opacity reaches the design only while it shows; a hidden one is set back to 1.
    design.setAlpha (shown ? alpha : 1.0f);

    // A locked layer keeps its elements from the mouse only while the face is being edited.
    const auto clickable = shown && ! (locked && ! previewMode && ! testMode);
    design.setClickable (clickable);
}

// Builds the key from band, flat layer index and position. Elements of no known kind, visual EQs
// and elements without a known layer get the default key, which callers treat as band 0, not
// stacked by layer. `position` is the child index plus one, the same count as `compIndex`, so both
// callers must pass that.
StackingOrder::Key GUIView::stackingKeyOf (const juce::ValueTree& element, int position) const
{
    const auto* info = ElementKinds::find (element.getType());
    const auto* layer = layers().find (TreeValues::getString (element, IDs::layerID));

    if (info == nullptr || info->kind == ElementKind::visualEQ || layer == nullptr)
        return {};

    // Members of a panel or tab page go into band 2, but a container that is itself a member stays
    // in band 1 with the other containers.
    return { isContainerMember (element) && ! info->isContainer ? 2 : 1, layer->flatIndex, position };
}

//==============================================================================
void GUIView::refreshAllLayers()
{
    // Both are reset before the early return, so even an invalid tree leaves no refresh pending.
    layersChanged = false;
    newDesigns.clear();

    if (! guiTree.isValid())
        return;

    const auto& index = layers();

    // Tab pages are hidden unless a tabbed container shows them.
    std::unordered_map<juce::String, bool> tabShown;

    for (const auto& child : guiTree)
        if (child.hasType (IDs::TABBEDCONTAINER))
            for (const auto& tab : child.getChildWithName (IDs::TABS))
                if (const auto id = TreeValues::getString (tab, IDs::tabId); id.isNotEmpty())
                    tabShown[id] = false;

    for (auto* container : getElements (ElementKind::tabbedContainer))
        if (const auto id = container->getShownTabId(); id.isNotEmpty())
            tabShown[id] = true;

    const auto isTabShown = [&tabShown] (const juce::String& id)
    {
        // A page id that is not in the map counts as hidden, so an element pointing to a missing
        // page does not show.
        const auto found = tabShown.find (id);
        return found != tabShown.end() && found->second;
    };

    // A panel shows when its page shows and it is visible itself.
    std::unordered_map<juce::String, bool> panelShown;

    // Runs as a pass of its own because a member may come before its panel among the children.
    for (const auto& child : guiTree)
    {
        if (! child.hasType (IDs::PanelContainer))
            continue;

        const auto tab = TreeValues::getString (child, IDs::parentTabId);
        const auto shown = (tab.isEmpty() || isTabShown (tab)) && TreeValues::getBool (child, IDs::visible, true);

        if (const auto id = TreeValues::getString (child, IDs::panelId); id.isNotEmpty())
            panelShown[id] = shown;
    }

    std::unordered_map<juce::Component*, StackingOrder::Key> keys;

    for (int i = 0; i < guiTree.getNumChildren(); ++i)
    {
        const auto child = guiTree.getChild (i);
        const auto* info = ElementKinds::find (child.getType());

        if (info == nullptr)
            continue;

        auto state = layerStateOf (child, index);

        if (const auto tab = TreeValues::getString (child, IDs::parentTabId); tab.isNotEmpty())
            state.shown = state.shown && isTabShown (tab);

        if (info->kind == ElementKind::panelContainer)
        {
            state.shown = state.shown && TreeValues::getBool (child, IDs::visible, true);
        }
        else if (const auto panel = TreeValues::getString (child, IDs::parentPanelId); panel.isNotEmpty())
        {
            // Unlike a missing page, an unknown panel id leaves the element's state as it is.
            if (const auto found = panelShown.find (panel); found != panelShown.end())
                state.shown = state.shown && found->second;
        }

        auto* design = getDesignOf (child);

        if (design == nullptr)
            continue;

        applyShownState (*design, state.shown, state.alpha, state.locked);

        // Of two elements drawn by one design, the one stacked last decides.
        if (const auto key = stackingKeyOf (child, i + 1); key.band > 0)
            if (const auto found = keys.find (design); found == keys.end() || StackingOrder::isBehind (found->second, key))
                keys[design] = key;
    }

    // Without LAYERS, visibility and click handling are still applied above, but the stacking
    // stays untouched.
    if (! getLayersTree().isValid())
        return;

    std::vector<juce::Component*> order, placed;

    // Children without a key keep their present order and come first, at the back; the keyed ones
    // follow, sorted. `stackNewDesign` depends on this split.
    for (auto* child : getChildren())
        (keys.count (child) > 0 ? placed : order).push_back (child);

    std::stable_sort (placed.begin(), placed.end(), [&keys] (juce::Component* a, juce::Component* b)
    {
        return StackingOrder::isBehind (keys.at (a), keys.at (b));
    });

    order.insert (order.end(), placed.begin(), placed.end());
    StackingOrder::apply (*this, order);
}

//==============================================================================
void GUIView::refreshNewDesigns()
{
    // The list is taken out before the work starts, so `newDesigns` is already empty and can be
    // filled again without disturbing this loop.
    const auto pending = std::exchange (newDesigns, {});
    std::vector<DesignElement*> designs;

    for (const auto& design : pending)
    {
        // A design may have been deleted since it was queued, or its node taken out of the face;
        // neither is refreshed.
        if (design == nullptr || design->getNode().getParent() != guiTree)
            continue;

        // A container or a member changes what other elements show: everything is refreshed.
        const auto& node = design->getNode();

        // This loop only gathers designs, so switching to the full refresh here leaves nothing
        // half applied.
        if (ElementKinds::get (design->getKind()).isContainer || isContainerMember (node))
        {
            refreshAllLayers();
            return;
        }

        designs.push_back (design.getComponent());
    }

    for (auto* design : designs)
    {
        // Pages and panels need no check here, since members and containers have already gone to
        // the full refresh.
        const auto state = layerStateOf (design->getNode(), layers());
        applyShownState (*design, state.shown, state.alpha, state.locked);

        if (getLayersTree().isValid())
            stackNewDesign (*design);
    }
}

void GUIView::stackNewDesign (DesignElement& design)
{
    // The other children are in stacking order already: the new design goes in front of every
    // child it lies above and behind the first one it does not.
    const auto key = stackingKeyOf (design.getNode(), TreeValues::getInt (design.getNode(), IDs::compIndex));
    const auto& children = getChildren();
    const auto own = children.indexOf (&design);
    const auto count = children.size() - (own >= 0 ? 1 : 0);

    // Numbers the children as if the new design were not among them. With children A, B, N, C and
    // N new, `own` is 2 and index 2 gives C.
    const auto childAt = [&] (int i) { return children.getUnchecked (own >= 0 && i >= own ? i + 1 : i); };

    const auto liesBelowNew = [&] (juce::Component* child)
    {
        const auto* other = dynamic_cast<DesignElement*> (child);
        const auto otherKey = other != nullptr ? stackingKeyOf (other->getNode(), TreeValues::getInt (other->getNode(), IDs::compIndex))
                                               : StackingOrder::Key {};

        // A design without a key goes in front of the other unkeyed children and behind all the
        // keyed ones.
        if (key.band == 0)
            return otherKey.band == 0;

        return otherKey.band == 0 || StackingOrder::isBehind (otherKey, key);
    };

    // Binary search for the first child not below the new design; it needs all children below it
    // to come first. With five others and three of them below, the middles are 2, 4 and 3, and
    // `low` ends at 3.
    int low = 0, high = count;

    while (low < high)
    {
        const auto middle = (low + high) / 2;

        if (liesBelowNew (childAt (middle)))
            low = middle + 1;
        else
            high = middle;
    }

    // When every other child lies below, there is none to go behind; `false` keeps the keyboard
    // focus where it is.
    if (low < count)
        design.toBehind (childAt (low));
    else
        design.toFront (false);
}
