// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** Prepares a project tree for save and export: every element of the design that lies on a
    tabbed container and has no `parentTabId` or `parentPanelId` yet is given a tab of that
    container (the tab of the element before it when that tab belongs to the same container,
    else the container's active tab); then the fonts and the images the design uses (its
    background and the images of its elements) are embedded in it.

    Changes only the given tree, without undo, so it may run on a copy on a worker thread.
*/
void assignComponentParentTabs (juce::ValueTree& projectRoot);
