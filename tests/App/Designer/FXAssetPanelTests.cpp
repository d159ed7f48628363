// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/AppTestSupport.h"
#include "App/DesktopMouse.h"
#include "Support/ImageFiles.h"

#include "designer/Panels/FXAssetPanel.h"

#include <gtest/gtest.h>

namespace FXAssetPanelTests
{
// Exercises the asset panel through its public getters and simulated mouse clicks. One test walks
// the tab buttons and checks that the current tab, the hint, the visible page and the active
// button change together. Another resizes a templates tab on its own and checks the column count
// and tile positions. The last clicks tiles inside a whole panel and reads the names from the
// panel's callback. Each test builds its own panel or tab, so no selection carries over.
TEST (FXAssetPanel, TabButtonsShowOneTabAndItsHint)
{
    FXAssetPanel panel;
    DesignerTests::DesktopMouse mouse (panel, 300, 640);

    EXPECT_EQ (panel.getTabButton (0).getBounds(), juce::Rectangle<int> (5, 5, 95, 26));
    EXPECT_EQ (panel.getTabButton (1).getBounds(), juce::Rectangle<int> (102, 5, 95, 26));
    EXPECT_EQ (panel.getTabButton (2).getBounds(), juce::Rectangle<int> (199, 5, 95, 26));
    EXPECT_EQ (panel.getHintLabel().getBounds(), juce::Rectangle<int> (0, 620, 300, 20));
    EXPECT_EQ (panel.getComponentsTab().getBounds(), juce::Rectangle<int> (0, 36, 300, 584));

    struct Expected { int tab; const char* hint; };
    // Paired by index with clicks below, where -1 means no click, so step 0 checks the state a new
    // panel starts in. Step 3 clicks the modules tab while it is already showing, which must leave
    // it open.
    const Expected steps[] = { { 0, "Drag components to canvas" }, { 1, "Click to load template" },
                               { 2, "Drag module sets to canvas" }, { 2, "Drag module sets to canvas" }, { 0, "Drag components to canvas" } };
    const int clicks[] = { -1, 1, 2, 2, 0 };
    const char* const shotNames[] = { "fx-asset-panel-components.png", "fx-asset-panel-templates.png", "fx-asset-panel-modules.png" };

    for (size_t s = 0; s < std::size (steps); ++s)
    {
        if (clicks[s] >= 0)
            mouse.click (panel.getTabButton (clicks[s]));

        const auto& e = steps[s];
        EXPECT_EQ (panel.getCurrentTab(), e.tab) << "step " << s;
        EXPECT_EQ (panel.getHintLabel().getText(), e.hint) << "step " << s;
        EXPECT_EQ (panel.getComponentsTab().isVisible(), e.tab == 0) << "step " << s;
        EXPECT_EQ (panel.getTemplatesTab().isVisible(), e.tab == 1) << "step " << s;
        EXPECT_EQ (panel.getModulesTab().isVisible(), e.tab == 2) << "step " << s;

        for (int b = 0; b < 3; ++b)
            EXPECT_EQ (panel.getTabButton (b).isActive(), b == e.tab) << "step " << s;

        // Steps 0 to 2 are the first showing of each tab, and shotNames has just those three
        // entries.
        if (s < 3)
            Velmora::Testing::saveScreenshot (panel, shotNames[s]);
    }
}

TEST (FXAssetPanel, TemplatesGridFitsColumnsToTheWidth)
{
    TemplatesTab tab;
    ASSERT_EQ (tab.getNumTiles(), 12);

    struct Case { int width, columns, contentHeight; };
    // Twelve tiles in two columns make 6 rows, and 4 + 6 * 144 + 148 = 1016. The widths sit on
    // both sides of each switch, at 280 and at 420.
    const Case cases[] = {
        { 200, 1, 4 + 12 * 144 + 148 },
        { 279, 1, 4 + 12 * 144 + 148 },
        { 280, 2, 1016 },
        { 419, 2, 1016 },
        { 420, 3, 4 + 4 * 144 + 148 },
    };

    for (const auto& c : cases)
    {
        tab.setSize (c.width, 400);
        EXPECT_EQ (tab.getNumColumns(), c.columns) << c.width;
        EXPECT_EQ (tab.getContent().getHeight(), c.contentHeight) << c.width;

        // Integer division drops the remainder. Tile number c.columns is the first of the second
        // row, so it sits at y = 4 + 144 = 148.
        const auto columnWidth = (tab.getViewport().getWidth() - 8) / c.columns;
        EXPECT_EQ (tab.getTile (0).getBounds(), juce::Rectangle<int> (4, 4, columnWidth - 4, 140)) << c.width;
        EXPECT_EQ (tab.getTile (c.columns).getBounds().getTopLeft(), juce::Point<int> (4, 148)) << c.width;
    }
}

TEST (FXAssetPanel, AClickedTemplateIsReportedByName)
{
    FXAssetPanel panel;
    DesignerTests::DesktopMouse mouse (panel, 300, 640);
    mouse.click (panel.getTabButton (1));

    auto& tiles = panel.getTemplatesTab();
    EXPECT_EQ (tiles.getTile (0).getTemplate().name, "Channel Strip");
    EXPECT_EQ (tiles.getTile (10).getTemplate().templateId, "bitcrusher");
    EXPECT_FALSE (tiles.getTile (10).getTemplate().thumbnail.isValid());

    // Without a callback a click does nothing.
    mouse.click (tiles.getTile (2));

    // Still empty after the click above, so the final comparison also shows that the earlier click
    // was not reported late.
    juce::StringArray chosen;
    panel.onTemplateSelected = [&] (const FXTemplateItem& item) { chosen.add (item.name); };
    mouse.click (tiles.getTile (2));
    mouse.click (tiles.getTile (1));
    EXPECT_EQ (chosen, juce::StringArray ({ "Simple Reverb", "Multi-FX" }));
}
}
