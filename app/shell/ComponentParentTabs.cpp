// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/ComponentParentTabs.h"

#include "Parameters/Identifiers.h"
#include "Parameters/TreeValues.h"
#include "shell/EmbeddedFonts.h"
#include "shell/EmbeddedImages.h"

#include <vector>

namespace
{
    struct TabbedContainer
    {
        int x, y, w, h;
        int activeTabIndex;
        juce::StringArray tabIds;

        bool holds (int cx, int cy) const noexcept
        {
            return x <= cx && cx < x + w && y <= cy && cy < y + h && ! tabIds.isEmpty();
        }
    };

    int intOf (const juce::ValueTree& node, const juce::Identifier& id) { return TreeValues::getInt (node, id); }

    /** `w` or `h`; an element without one may carry `width` or `height` instead. */
    int sizeOf (const juce::ValueTree& node, const juce::Identifier& shortName, const juce::Identifier& longName)
    {
        return node.hasProperty (shortName) ? intOf (node, shortName) : intOf (node, longName);
    }

    /** The design's own nodes (images, fonts, layers) sit beside the elements. */
    bool isElement (const juce::ValueTree& node)
    {
        return ! (node.hasType (IDs::IMAGES) || node.hasType (IDs::LAYERS) || node.hasType (IDs::LAYERGROUP)
                  || node.hasType (IDs::FONT));
    }

    std::vector<TabbedContainer> collectContainers (const juce::ValueTree& design)
    {
        std::vector<TabbedContainer> containers;

        for (const auto& element : design)
        {
            if (! element.hasType (IDs::TABBEDCONTAINER))
                continue;

            TabbedContainer container { intOf (element, IDs::x), intOf (element, IDs::y), sizeOf (element, IDs::w, IDs::width),
                                        sizeOf (element, IDs::h, IDs::height), intOf (element, IDs::activeTabIndex), {} };

            for (const auto& tab : element.getChildWithName (IDs::TABS))
                container.tabIds.add (tab[IDs::tabId].toString());

            containers.push_back (std::move (container));
        }

        return containers;
    }

    void assignTabs (juce::ValueTree& design)
    {
        const auto containers = collectContainers (design);

        if (containers.empty())
            return;

        juce::String lastTab;

        for (auto element : design)
        {
            if (! isElement (element))
                continue;

            if (element.hasType (IDs::TABBEDCONTAINER) || element.hasType (IDs::PanelContainer))
            {
                lastTab.clear();
                continue;
            }

            auto own = element[IDs::parentTabId].toString();

            if (own.isEmpty())
                own = element[IDs::parentPanelId].toString();

            if (own.isNotEmpty())
            {
                lastTab = own;
                continue;
            }

            const auto cx = intOf (element, IDs::x) + sizeOf (element, IDs::w, IDs::width) / 2;
            const auto cy = intOf (element, IDs::y) + sizeOf (element, IDs::h, IDs::height) / 2;

            for (const auto& container : containers)
            {
                if (! container.holds (cx, cy))
                    continue;

                if (lastTab.isEmpty() || ! container.tabIds.contains (lastTab))
                    lastTab = container.tabIds[juce::jlimit (0, container.tabIds.size() - 1, container.activeTabIndex)];

                element.setProperty (IDs::parentTabId, lastTab, nullptr);
                break;
            }
        }
    }
}

juce::StringArray assignComponentParentTabs (juce::ValueTree& projectRoot)
{
    auto design = projectRoot.getChildWithName (IDs::GUI);

    if (! design.isValid())
        return {};

    assignTabs (design);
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
