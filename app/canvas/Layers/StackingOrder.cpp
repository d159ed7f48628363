// SPDX-License-Identifier: GPL-3.0-or-later
#include "canvas/Layers/StackingOrder.h"

#include <algorithm>
#include <unordered_map>

namespace StackingOrder
{
// Compares band, then layer, then position, so as a sort predicate it yields back-to-front order.
// Equal keys give false both ways round, as a strict ordering needs.
bool isBehind (const Key& a, const Key& b) noexcept
{
    if (a.band != b.band)
        return a.band < b.band;

    // Reversed on purpose, because a higher flat index lies further back: of layers 0 and 2, the
    // element on 2 is behind.
    if (a.flatIndex != b.flatIndex)
        return a.flatIndex > b.flatIndex;

    return a.position < b.position;
}

void apply (juce::Component& parent, const std::vector<juce::Component*>& backToFront)
{
    const auto& children = parent.getChildren();
    const auto count = (int) backToFront.size();

    if (count != children.size())
    {
        jassertfalse;
        return;
    }

    // Looks up where each child sits now; at() below throws for a component that is not a child of
    // parent.
    std::unordered_map<const juce::Component*, int> currentIndex;
    currentIndex.reserve ((size_t) count);

    for (int i = 0; i < children.size(); ++i)
        currentIndex[children.getUnchecked (i)] = i;

    // The longest run of children already in the wanted relative order stays where it is.
    std::vector<int> wanted ((size_t) count);

    for (int i = 0; i < count; ++i)
        wanted[(size_t) i] = currentIndex.at (backToFront[(size_t) i]);

    // Longest increasing subsequence: tailValues holds the smallest end value of a run of each
    // length, tailAt its entry, previous the link back. For wanted { 2, 0, 1 } the tails end as {
    // 0, 1 }, so entries 1 and 2 stay and only entry 0 moves.
    std::vector<int> tailValues, tailAt, previous ((size_t) count, -1);

    for (int i = 0; i < count; ++i)
    {
        const auto value = wanted[(size_t) i];
        const auto slot = (size_t) (std::lower_bound (tailValues.begin(), tailValues.end(), value) - tailValues.begin());

        if (slot > 0)
            previous[(size_t) i] = tailAt[slot - 1];

        if (slot == tailValues.size())
        {
            tailValues.push_back (value);
            tailAt.push_back (i);
        }
        else
        {
            tailValues[slot] = value;
            tailAt[slot] = i;
        }
    }

    std::vector<bool> stays ((size_t) count, false);

    for (auto i = tailAt.empty() ? -1 : tailAt.back(); i >= 0; i = previous[(size_t) i])
        stays[(size_t) i] = true;

    // From the front backwards: each moved child goes right behind its successor, which is in
    // its final place already.
    for (auto i = count - 1; i >= 0; --i)
    {
        if (stays[(size_t) i])
            continue;

        // The front child has no successor to go behind; false keeps toFront from taking the
        // keyboard focus.
        if (i == count - 1)
            backToFront[(size_t) i]->toFront (false);
        else
            backToFront[(size_t) i]->toBehind (backToFront[(size_t) i + 1]);
    }
}
}
