// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** Gives every element of a design (a GUI tree) that lies on a tabbed container, by the centre
    of its bounds, and has no `parentTabId` or `parentPanelId` yet, a tab of that container: the
    tab of the element before it when that tab belongs to the same container, else the
    container's active tab. Coordinates are read within the design's range, so no project
    file can make the arithmetic overflow. Changes the tree without undo. */
void assignParentTabs (juce::ValueTree& design);
