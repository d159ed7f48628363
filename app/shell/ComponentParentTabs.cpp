// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/ComponentParentTabs.h"
#include "shell/ParentTabAssignment.h"

#include "Parameters/Identifiers.h"
#include "shell/EmbeddedFonts.h"
#include "shell/EmbeddedImages.h"

juce::StringArray assignComponentParentTabs (juce::ValueTree& projectRoot)
{
    auto design = projectRoot.getChildWithName (IDs::GUI);

    if (! design.isValid())
        return {};

    assignParentTabs (design);
    EmbeddedImages::makeImageNamesValid (design);
    auto unreadable = EmbeddedFonts::embedFonts (design);

    auto images = design.getChildWithName (IDs::IMAGES);

    if (! images.isValid())
    {
        images = juce::ValueTree (IDs::IMAGES);
        design.appendChild (images, nullptr);
    }

    const auto backgroundName = design[IDs::bgImageName].toString();

    if (backgroundName.isNotEmpty() && ! images.getChildWithName (backgroundName).isValid())
        EmbeddedImages::saveBase64BackgroundImage (images, design[IDs::bgImagePath].toString(), backgroundName, images,
                                                   &unreadable);

    EmbeddedImages::embedReferencedImages (design, images, &unreadable);
    return unreadable;
}
