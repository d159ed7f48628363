// SPDX-License-Identifier: GPL-3.0-or-later
#include "canvas/Canvas/ElementCopies.h"

#include "canvas/ElementBase/ElementKind.h"

#include "Parameters/Identifiers.h"
#include "Parameters/TreeValues.h"

namespace ElementCopies
{
// Deep-copies element nodes and redirects the tab references within a set of copies. renewTabIds
// has to run on the copied containers first, because it fills the map that followRenamedTabs reads
// for the other copies.
juce::String makeFreshId()
{
    return juce::Uuid().toString().toLowerCase();
}

juce::ValueTree copyOf (const juce::ValueTree& element)
{
    return element.createCopy();
}

void renewTabIds (juce::ValueTree copy, RenamedTabs& renamed)
{
    const auto* info = ElementKinds::find (copy.getType());

    if (info == nullptr || info->kind != ElementKind::tabbedContainer)
        return;

    auto tabs = copy.getChildWithName (IDs::TABS);

    for (auto tab : tabs)
    {
        if (! tab.hasType (IDs::TAB))
            continue;

        const auto fresh = makeFreshId();
        const auto old = TreeValues::getString (tab, IDs::tabId);

        // A page without an id still gets one, but no element can refer to it, so there is nothing
        // to record.
        if (old.isNotEmpty())
            renamed[old] = fresh;

        tab.setProperty (IDs::tabId, fresh, nullptr);
    }
}

void followRenamedTabs (juce::ValueTree copy, const RenamedTabs& renamed)
{
    const auto page = TreeValues::getString (copy, IDs::parentTabId);

    if (page.isEmpty())
        return;

    // An id missing from the map belongs to a container that was not copied along; the copy then
    // stays on the original's page.
    if (const auto found = renamed.find (page); found != renamed.end())
        copy.setProperty (IDs::parentTabId, found->second, nullptr);
}
}
