// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** Prepares a project tree for save and export: every element of the design that lies on a
    tabbed container and has no `parentTabId` or `parentPanelId` yet is given a tab of that
    container (the tab of the element before it when that tab belongs to the same container,
    else the container's active tab); image names are given only the characters every reader
    takes (a saved file would not read back otherwise; see makeImageNamesValid), and where the
    design names one image for different files each file gets a name of its own; then the
    fonts and the images the design uses (its background and the images of its elements) are
    embedded in it, each image embedded anew from its file when the file can be read.

    An image or font the design names whose file cannot be read is left out (what the tree
    already carried for it stays); the result holds one line for each such file, which also
    goes to the log, so the caller can show them. Nothing else stops the preparation.

    Changes only the given tree, without undo, so it may run on a copy on a worker thread.
*/
juce::StringArray assignComponentParentTabs (juce::ValueTree& projectRoot);

/** The part of that preparation that sets the tabs and the image names: it adds no node and
    takes none away (an embedded image renamed to a valid name is replaced at its own place),
    so it may run on the open project without moving any child the undo history remembers by
    its place. Without undo. */
void assignTabsAndImageNames (juce::ValueTree& projectRoot);
