// SPDX-License-Identifier: GPL-3.0-or-later
#include "editors/Panels/FollowedTree.h"

bool FollowedTree::follow (juce::ValueTree& shown, const juce::ValueTree& next, juce::ValueTree::Listener& listener)
{
    // ValueTree equality compares the shared node, not the contents, so a copy with equal
    // properties still counts as another tree.
    if (next == shown)
        return false;

    if (shown.isValid())
        shown.removeListener (&listener);

    shown = next;

    if (shown.isValid())
        shown.addListener (&listener);

    return true;
}
