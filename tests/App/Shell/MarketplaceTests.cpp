// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/ShellRig.h"
#include "Support/ImageFiles.h"

#include "shell/Marketplace/Marketplace.h"

#include <gtest/gtest.h>

namespace MarketplaceTests
{
using namespace Velmora::Testing;

TEST (Marketplace, TheGridFillsColumnsByWidth)
{
    Marketplace::ProductGrid grid;
    ASSERT_EQ (grid.cards.size(), 12);
    EXPECT_EQ (grid.cards[0]->name, "Moonvale");
    EXPECT_EQ (grid.cards[6]->price, "FREE");
    EXPECT_EQ (grid.cards[11]->vendor, "Grandscale");

    // At width 1000, four 220-pixel cards with 16-pixel gaps and margins take 16 + 4 * 236 = 960
    // pixels; a fifth would need 1196. The height of 100 is only a starting value, because the
    // grid raises its own height to hold its rows.
    grid.setSize (1000, 100);
    EXPECT_EQ (grid.getNumColumns(), 4);
    // Twelve cards in four columns make three rows, so the height is at least 16 + 3 * 296 = 904.
    EXPECT_GE (grid.getHeight(), 904);

    const int xs[] = { 16, 252, 488, 724 };

    // Cards fill row by row: card 5 is in column 1 of row 1, at x 252 and y 16 + 296 = 312.
    for (int k = 0; k < 12; ++k)
        EXPECT_EQ (grid.cards[k]->getBounds(), juce::Rectangle<int> (xs[k % 4], 16 + (k / 4) * 296, 220, 280)) << k;

    // One card with both margins needs 16 + 220 + 16 = 252 pixels. One pixel less must still give
    // one column, never zero, since the layout places every card by its column.
    grid.setSize (251, grid.getHeight());
    EXPECT_EQ (grid.getNumColumns(), 1);

    for (int k = 0; k < 12; ++k)
        EXPECT_EQ (grid.cards[k]->getPosition(), juce::Point<int> (16, 16 + k * 296)) << k;

    EXPECT_GE (grid.getHeight(), 12 * 296 + 16);
}

TEST (Marketplace, ThePageIsLaidOutAndItsControlsChangeOnlyTheirLook)
{
    ScopedDisplayLock lock;
    Marketplace page;
    page.setSize (1220, 700);

    // The four areas tile the page without gaps: 200 + 1020 = 1220 across, and 56 + 140 + 504 =
    // 700 down beside the sidebar.
    EXPECT_EQ (page.searchBar.getBounds(), juce::Rectangle<int> (0, 0, 1220, 56));
    EXPECT_EQ (page.categorySidebar.getBounds(), juce::Rectangle<int> (0, 56, 200, 644));
    EXPECT_EQ (page.featuredBanner.getBounds(), juce::Rectangle<int> (200, 56, 1020, 140));
    EXPECT_EQ (page.gridViewport.getBounds(), juce::Rectangle<int> (200, 196, 1020, 504));
    EXPECT_EQ (page.productGrid.getWidth(), 1000);
    EXPECT_EQ (page.productGrid.getNumColumns(), 4);
    EXPECT_EQ (page.searchBar.sortChoice.getSelectedId(), 1);
    EXPECT_EQ (page.searchBar.sortChoice.getNumItems(), 5);
    EXPECT_EQ (page.searchBar.sortChoice.getBounds().getWidth(), 150);

    // The rating of 4.5: four filled stars, one empty, "4.5".
    EXPECT_EQ (page.productGrid.cards[0]->getRatingText(),
               juce::String (juce::CharPointer_UTF8 ("\xe2\x98\x85\xe2\x98\x85\xe2\x98\x85\xe2\x98\x85\xe2\x98\x86 4.5")));

    // "Instruments" takes the highlight from "All Products"; nothing else changes.
    auto& categories = page.categorySidebar.buttons;
    ASSERT_EQ (categories.size(), 9);
    EXPECT_TRUE (categories[0]->getToggleState());
    // triggerClick() and the combo box's change notification arrive through the message loop, so
    // the results are read only after the pump below.
    categories[1]->triggerClick();
    page.searchBar.searchField.setText ("strings", true);
    page.searchBar.sortChoice.setSelectedId (3);
    page.searchBar.filtersButton.triggerClick();
    page.featuredBanner.exploreButton.triggerClick();
    page.productGrid.cards[2]->getButton.triggerClick();
    page.productGrid.cards[2]->previewButton.triggerClick();
    pump (20);
    EXPECT_FALSE (categories[0]->getToggleState());
    EXPECT_TRUE (categories[1]->getToggleState());
    EXPECT_EQ (page.productGrid.cards.size(), 12);
    EXPECT_EQ (page.productGrid.cards[0]->name, "Moonvale");
    EXPECT_EQ (page.productGrid.cards[0]->getPosition(), juce::Point<int> (16, 16));

    // A card highlights under the mouse.
    auto& card = *page.productGrid.cards[1];
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    const juce::MouseEvent event (source, {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &card, &card, now, {}, now, 0, false);
    // The handlers are called directly with a hand-built event, so the result does not depend on
    // where the real mouse pointer is.
    card.mouseEnter (event);
    EXPECT_TRUE (card.hovered);
    card.mouseExit (event);
    EXPECT_FALSE (card.hovered);

    // The two buttons share the card's 220 pixels as 12 + 96 + 4 + 96 + 12, and end 12 pixels
    // above its bottom edge at 280.
    EXPECT_EQ (card.getButton.getBounds(), juce::Rectangle<int> (12, 240, 96, 28));
    EXPECT_EQ (card.previewButton.getBounds(), juce::Rectangle<int> (112, 240, 96, 28));

    saveScreenshot (page, "marketplace-page.png");
}
}
