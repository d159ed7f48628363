// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/AppTestSupport.h"

#include "designer/Modules/DesignerModuleBrowser.h"

#include <gtest/gtest.h>

namespace DesignerModuleBrowserTests
{
namespace
{
    // Casts a tree row to the module type. A row of another type is reported as a failure at this
    // point.
    ModuleTreeItem& item (juce::TreeViewItem* treeItem)
    {
        auto* module = dynamic_cast<ModuleTreeItem*> (treeItem);
        EXPECT_NE (module, nullptr);
        return *module;
    }

    /** The FX editor page's modules, as it adds them. */
    void addPageModules (ModuleBrowser& browser)
    {
        // Each row holds category, display name and identifier. The tests address rows by index,
        // so their order matters, and "CHORUS" and "FILTER" appear under two categories on
        // purpose.
        const char* const modules[][3] = {
            { "Dynamics", "Compressor", "COMP" }, { "Filters", "Ladder Filter", "FILTER" }, { "Modulation FX", "Chorus", "CHORUS" },
            { "Distortion", "Drive & Saturation", "DRIVE" }, { "Filter & EQ", "Filter", "FILTER" }, { "Filter & EQ", "Equalizer", "EQ" },
            { "Filter & EQ", "Visual EQ & Shaping", "VEQ" }, { "Modulation", "Chorus", "CHORUS" }, { "Modulation", "Phaser", "PHASER" },
            { "Time Effects", "Delay", "DELAY" }, { "Time Effects", "Reverb", "REVERB" }, { "Master", "Master Output", "MASTER" },
        };

        for (const auto& m : modules)
            browser.addModule (m[0], m[1], m[2]);
    }
}

TEST (DesignerModuleBrowser, GroupsModulesUnderTheirCategories)
{
    DesignerModuleBrowser browser;
    addPageModules (browser);

    auto& root = browser.getRootItem();
    juce::StringArray categories;

    for (int i = 0; i < root.getNumSubItems(); ++i)
        categories.add (item (root.getSubItem (i)).getDisplayName());

    // Twelve modules make eight categories, in the order in which each was first named; "Filter &
    // EQ" appears once for its three modules.
    EXPECT_EQ (categories, juce::StringArray ({ "Dynamics", "Filters", "Modulation FX", "Distortion", "Filter & EQ",
                                                "Modulation", "Time Effects", "Master" }));

    auto& filterAndEQ = item (root.getSubItem (4));
    // An empty identifier marks a category row.
    EXPECT_TRUE (filterAndEQ.getIdentifier().isEmpty());
    ASSERT_EQ (filterAndEQ.getNumSubItems(), 3);
    EXPECT_EQ (item (filterAndEQ.getSubItem (2)).getIdentifier(), "VEQ");

    // The same identifier under two categories is listed twice.
    EXPECT_EQ (item (root.getSubItem (2)->getSubItem (0)).getIdentifier(), "CHORUS");
    EXPECT_EQ (item (root.getSubItem (5)->getSubItem (0)).getIdentifier(), "CHORUS");

    // The drag carries the display name as "type" and the identifier as "id", so the two must not
    // be swapped.
    const auto drag = item (filterAndEQ.getSubItem (1)).getDragSourceDescription();
    EXPECT_EQ (drag["type"].toString(), "Equalizer");
    EXPECT_EQ (drag["id"].toString(), "EQ");
}

TEST (DesignerModuleBrowser, SelectingARowReportsItsIdentifier)
{
    DesignerModuleBrowser browser;
    addPageModules (browser);

    juce::StringArray reported;
    browser.onModuleSelected = [&] (const juce::String& id) { reported.add (id); };

    auto& root = browser.getRootItem();
    // The second argument deselects the other rows, so there is one selected row at a time.
    root.getSubItem (6)->getSubItem (1)->setSelected (true, true);   // Time Effects / Reverb
    // A category reports its empty identifier, which is the second entry expected below; selecting
    // it again adds no third.
    root.getSubItem (0)->setSelected (true, true);                   // the Dynamics category
    root.getSubItem (0)->setSelected (true, true);                   // already selected: nothing
    EXPECT_EQ (reported, juce::StringArray ({ "REVERB", "" }));
}

TEST (DesignerModuleBrowser, LaysOutTreeAndPanelAndFollowsTheTheme)
{
    DesignerModuleBrowser browser;
    browser.setSize (240, 500);
    EXPECT_EQ (browser.getHeaderLabel().getText(), "Components");
    EXPECT_EQ (browser.getHeaderLabel().getBounds(), juce::Rectangle<int> (0, 0, 240, 30));
    // The header takes 30 of the 500 px and a margin of 4 surrounds the rest, leaving 462. The
    // tree gets a third of that, 154, and the panel the other 308, from 188 down to 496.
    EXPECT_EQ (browser.getTree().getBounds(), juce::Rectangle<int> (4, 34, 232, 154));
    EXPECT_EQ (browser.getPropertyPanel().getBounds(), juce::Rectangle<int> (4, 188, 232, 308));
    EXPECT_EQ (browser.getPropertyPanel().getName(), "Module Controls");

    // 150 - 30 - 8 leaves 112, whose third is 37, so the minimum of 80 applies.
    browser.setSize (240, 150);   // a third would be under 80 px
    EXPECT_EQ (browser.getTree().getHeight(), 80);
    // 90 - 30 - 8 leaves 52, and the tree takes all of it instead of its minimum.
    browser.setSize (240, 90);    // less than 80 px available
    EXPECT_EQ (browser.getTree().getHeight(), 52);

    // The theme is shared by the whole program, so its setting is kept here and put back at the
    // end for the tests that follow.
    auto& theme = AppTheme::get();
    const auto wasDark = theme.isDark();
    theme.setDark (true);
    // No messages are pumped in between: the colours must have changed by the time setDark
    // returns.
    EXPECT_EQ (browser.getTree().findColour (juce::TreeView::backgroundColourId), theme.getDarkPalette().colours[1]);
    theme.setDark (false);
    EXPECT_EQ (browser.getTree().findColour (juce::TreeView::backgroundColourId), theme.getLightPalette().colours[1]);
    EXPECT_EQ (browser.getHeaderLabel().findColour (juce::Label::textColourId), theme.getLightPalette().colours[2]);
    theme.setDark (wasDark);
}
}
