// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/ComponentParentTabs.h"
#include "shell/ParentTabAssignment.h"

#include "Parameters/GUITree.h"
#include "Parameters/Identifiers.h"
#include "shell/EmbeddedFonts.h"
#include "shell/EmbeddedImageNames.h"
#include "shell/EmbeddedImages.h"

// Finds the design node below the project root and prepares it in place; without such a node
// nothing changes. assignComponentParentTabs runs assignTabsAndImageNames first, so the image
// names are settled before the files are embedded under them.
void assignTabsAndImageNames (juce::ValueTree& projectRoot)
{
    auto design = projectRoot.getChildWithName (IDs::GUI);

    if (! design.isValid())
        return;

    assignParentTabs (design);
    EmbeddedImages::makeImageNamesValid (design);
    EmbeddedImages::makeImageNamesDistinct (design);
}

juce::StringArray assignComponentParentTabs (juce::ValueTree& projectRoot)
{
    auto design = projectRoot.getChildWithName (IDs::GUI);

    if (! design.isValid())
        return {};

    assignTabsAndImageNames (projectRoot);
    auto unreadable = EmbeddedFonts::embedFonts (design);

    ensureImagesState (design);
    auto images = design.getChildWithName (IDs::IMAGES);
    // Gets the list that the fonts began, so one result covers both.
    EmbeddedImages::embedDesignImages (design, images, &unreadable);
    return unreadable;
}
