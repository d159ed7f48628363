// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace FollowedTree
{
    /** Points `shown` at `next` and moves `listener` from the tree shown before to it. False,
        and nothing changes, when `next` is the tree already shown. */
    bool follow (juce::ValueTree& shown, const juce::ValueTree& next, juce::ValueTree::Listener& listener);
}
