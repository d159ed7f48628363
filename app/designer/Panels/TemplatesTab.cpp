// SPDX-License-Identifier: GPL-3.0-or-later
#include "designer/Panels/TemplatesTab.h"

// Fills a scrolling grid with one tile per built-in template and passes tile clicks on to
// onTemplateSelected. The `tiles` array owns the tiles, while `content` is only their parent
// inside the viewport.
TemplatesTab::TemplatesTab()
{
    // `false` keeps the viewport from deleting `content`, which is a member.
    viewport.setViewedComponent (&content, false);
    viewport.setScrollBarsShown (true, false);
    addAndMakeVisible (viewport);

    for (const auto& item : FXTemplateItem::builtIn())
        addTemplate (item);
}

TemplatesTab::~TemplatesTab()
{
    viewport.setViewedComponent (nullptr, false);
}

void TemplatesTab::addTemplate (const FXTemplateItem& item)
{
    templates.push_back (item);
    auto* tile = tiles.add (new TemplateGridItem (item));
    tile->onClick = [this] (const FXTemplateItem& clicked)
    {
        if (onTemplateSelected)
            onTemplateSelected (clicked);
    };
    content.addAndMakeVisible (tile);
}

int TemplatesTab::getNumColumns() const noexcept
{
    // At least one column, since resized divides by this: 300 px gives 2, 100 px gives 1.
    return std::max (1, viewport.getWidth() / 140);
}

void TemplatesTab::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff232328));
}

void TemplatesTab::resized()
{
    // Must come first: the width and the column count below are read from the viewport.
    viewport.setBounds (getLocalBounds());

    const auto width = viewport.getWidth();
    const auto columns = getNumColumns();
    // At 300 px with 2 columns each is 146 wide, so tiles are 142 px wide at x = 4 and x = 150.
    const auto columnWidth = (width - 8) / columns;
    auto x = 4, y = 4, column = 0;

    for (auto* tile : tiles)
    {
        tile->setBounds (x, y, columnWidth - 4, 140);
        x += columnWidth;

        if (++column == columns)
        {
            column = 0;
            x = 4;
            y += 144;
        }
    }

    // With 5 columns the twelve tiles end in a part-filled third row at y = 292, so the content is
    // 440 px high.
    content.setSize (width, y + 148);
}
