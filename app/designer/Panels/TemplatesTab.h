// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "designer/Panels/TemplateGridItem.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The "Templates" tab of the FX asset panel: a scrolling grid of FX template tiles, as many
    140-px columns as fit. A click on a tile reports its template. Message thread. */
class TemplatesTab final : public juce::Component
{
public:
    TemplatesTab();
    ~TemplatesTab() override;

    std::function<void (const FXTemplateItem&)> onTemplateSelected;

    juce::Viewport& getViewport() noexcept { return viewport; }
    juce::Component& getContent() noexcept { return content; }
    int getNumTiles() const noexcept { return tiles.size(); }
    TemplateGridItem& getTile (int index) const { return *tiles[index]; }

    /** The number of columns the grid has at its current width. */
    int getNumColumns() const noexcept;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void addTemplate (const FXTemplateItem& item);

    juce::Viewport viewport;
    juce::Component content;
    std::vector<FXTemplateItem> templates;
    juce::OwnedArray<TemplateGridItem> tiles;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TemplatesTab)
};
