// SPDX-License-Identifier: GPL-3.0-or-later
#include "designer/Components/ComponentsTab.h"

#include "designer/Panels/SearchFieldStyle.h"

// Shows the catalogue as a searchable list inside a scrolling viewport. The constructor creates
// all headers and entries once, in catalogue order; after that nothing is added or removed, and
// updateLayout only shows, hides and places them. It runs when the search text changes, when a
// header is toggled and when the tab is resized. Entries, their infos and their header indices sit
// in parallel arrays, so the three must grow together.
ComponentsTab::ComponentsTab()
{
    SearchFieldStyle::apply (searchEditor, "Search components...");
    searchEditor.onTextChange = [this] { updateLayout(); };
    addAndMakeVisible (searchEditor);

    // The false means the viewport does not own content, which is a plain member of this class.
    viewport.setViewedComponent (&content, false);
    viewport.setScrollBarsShown (true, false);
    addAndMakeVisible (viewport);

    for (const auto& category : ComponentCatalogue::get())
    {
        addCategory (category.name, category.colour);

        for (const auto& entry : category.entries)
            addComponent (entry);
    }
}

ComponentsTab::~ComponentsTab()
{
    // content is declared after viewport and is therefore destroyed before it, so it is detached
    // first.
    viewport.setViewedComponent (nullptr, false);
}

void ComponentsTab::addCategory (const juce::String& name, juce::Colour colour)
{
    auto* header = headers.add (new CollapsibleCategoryHeader (name, colour));
    header->onToggle = [this] (bool) { updateLayout(); };
    content.addAndMakeVisible (header);
}

void ComponentsTab::addComponent (const ComponentInfo& info)
{
    infos.push_back (info);
    // The entry belongs to the header added last, so addCategory has to run before the entries of
    // that category are added.
    itemHeaders.add (headers.size() - 1);
    content.addAndMakeVisible (items.add (new DraggableComponentItem (info)));
}

void ComponentsTab::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff232328));
}

void ComponentsTab::resized()
{
    auto area = getLocalBounds();
    searchEditor.setBounds (SearchFieldStyle::editorBounds (area));
    area.removeFromTop (28);
    viewport.setBounds (area);
    updateLayout();
}

void ComponentsTab::updateLayout()
{
    // Not trimmed: a trailing space only matches texts that hold one.
    const auto search = searchEditor.getText().toLowerCase();
    // An empty search matches everything. Otherwise the lower-cased text may occur anywhere in the
    // name, the category or the parameter id; the description is not searched.
    const auto matches = [&search] (const ComponentInfo& info)
    {
        return search.isEmpty() || info.name.toLowerCase().contains (search)
            || info.category.toLowerCase().contains (search) || info.parameterId.toLowerCase().contains (search);
    };

    const auto width = viewport.getWidth() - 12;
    auto y = 4;

    for (int h = 0; h < headers.size(); ++h)
    {
        auto* header = headers[h];
        auto anyMatch = false;

        // Matches are looked for before placing anything, because a header without a matching
        // entry is hidden and takes up no height.
        for (int i = 0; i < items.size(); ++i)
            anyMatch = anyMatch || (itemHeaders[i] == h && matches (infos[(size_t) i]));

        header->setVisible (anyMatch);

        if (anyMatch)
        {
            // A header is 26 high and advances y by 28, an entry is 44 high and advances it by 46.
            // From y = 4, the first entry therefore sits at 32 and the second at 78.
            header->setBounds (4, y, width, 26);
            y += 28;
        }

        // A search shows the matching entries of a collapsed header too.
        const auto showEntries = header->isExpanded() || search.isNotEmpty();

        for (int i = 0; i < items.size(); ++i)
        {
            if (itemHeaders[i] != h)
                continue;

            const auto visible = showEntries && matches (infos[(size_t) i]);
            items[i]->setVisible (visible);

            if (visible)
            {
                items[i]->setBounds (4, y, width, 44);
                y += 46;
            }
        }
    }

    // At least as tall as the viewport, so a short list still fills it.
    content.setSize (viewport.getWidth(), std::max (y + 8, viewport.getHeight()));
}
