// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/** The order in which the canvas stacks its designs by layer, and how it gets there.

    Designs fall into three bands from back to front: designs that no layer places (no layer,
    an unknown layer, visual EQs, any other child) in the order they have; designs on a layer;
    and designs on a layer that are members of a panel or tab page (containers themselves are
    not). Within the last two bands flat layer 0 lies in front, and within a layer a later
    element lies above an earlier one.

    Message thread only.
*/
namespace StackingOrder
{
    struct Key
    {
        int band = 0;          ///< 0 unplaced, 1 on a layer, 2 on a layer and inside a container
        int flatIndex = 0;     ///< the layer's flat index
        int position = 0;      ///< the element's position in the face
    };

    /** True when an element with key `a` lies behind one with key `b` (both in a placed band). */
    bool isBehind (const Key& a, const Key& b) noexcept;

    /** Reorders the children of `parent` into `backToFront` (which holds every child exactly
        once), moving only the children that are out of place. */
    void apply (juce::Component& parent, const std::vector<juce::Component*>& backToFront);
}
