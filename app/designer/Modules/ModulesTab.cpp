// SPDX-License-Identifier: GPL-3.0-or-later
#include "designer/Modules/ModulesTab.h"

#include "designer/Panels/SearchFieldStyle.h"

// Lists the catalogue's module sets in a scrolling column and narrows it as the user types. All
// items are created up front; a search only changes their visibility, then layoutItems stacks the
// visible ones.
ModulesTab::ModulesTab()
{
    SearchFieldStyle::apply (searchEditor, "Search modules...");
    searchEditor.onTextChange = [this] { filterModules(); };
    addAndMakeVisible (searchEditor);

    viewport.setViewedComponent (&content, false);
    viewport.setScrollBarsShown (true, false);
    addAndMakeVisible (viewport);

    for (const auto& set : ModuleSetCatalogue::get())
        addModuleSet (set);
}

ModulesTab::~ModulesTab()
{
    // The viewport does not own content, which is declared after it and so destroyed first; it
    // must be detached before that.
    viewport.setViewedComponent (nullptr, false);
}

void ModulesTab::addModuleSet (const ModuleSetInfo& info)
{
    sets.push_back (info);
    // The array owns the item. Both lists grow together, so sets[i] describes items[i], which
    // filterModules relies on.
    content.addAndMakeVisible (items.add (new ModuleListItem (info)));
}

void ModulesTab::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff232328));
}

void ModulesTab::resized()
{
    auto area = getLocalBounds();
    searchEditor.setBounds (SearchFieldStyle::editorBounds (area));
    area.removeFromTop (28);
    viewport.setBounds (area);
    // Must follow the viewport's bounds, since the items take their width from it.
    layoutItems();
}

void ModulesTab::filterModules()
{
    // Not trimmed, like the components search.
    const auto search = searchEditor.getText().toLowerCase();

    for (int i = 0; i < items.size(); ++i)
    {
        const auto& set = sets[(size_t) i];
        items[i]->setVisible (search.isEmpty() || set.name.toLowerCase().contains (search)
                              || set.category.toLowerCase().contains (search)
                              || set.description.toLowerCase().contains (search));
    }

    // Closes the gaps left by hidden items and resizes the scrolled area.
    layoutItems();
}

void ModulesTab::layoutItems()
{
    auto y = 4;

    for (auto* item : items)
    {
        if (! item->isVisible())
            continue;

        // Items are 56 high with a gap of 4, so visible ones start at 4, 64, 124.
        item->setBounds (4, y, viewport.getWidth() - 12, 56);
        y += 60;
    }

    // At least as tall as the viewport, even when nothing matches.
    content.setSize (viewport.getWidth(), std::max (y, viewport.getHeight()));
}
