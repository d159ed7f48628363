// SPDX-License-Identifier: GPL-3.0-or-later
// The Expansions page: cards, selection, Refresh, Open Folder and Delete.
#include "Export/Expansions/ExpansionTestSupport.h"
#include "Utils/FolderListing.h"

#include <gtest/gtest.h>

namespace ExpansionBrowserTests
{
using namespace Velmora::Testing;

TEST (ExpansionBrowser, WithoutPacksShowsNoCardsAndDisablesTheSelectionButtons)
{
    BrowserRig rig;
    auto& page = *rig.browser;

    EXPECT_TRUE (page.getCards().isEmpty());
    EXPECT_EQ (page.getCardsContent().getHeight(), 0);

    for (const auto* text : { "Add Presets", "Open Folder", "Delete" })
        EXPECT_FALSE (page.getButton (text)->isEnabled()) << text;

    for (const auto* text : { "New Expansion", "Refresh" })
        EXPECT_TRUE (page.getButton (text)->isEnabled()) << text;

    // The selection buttons do nothing without a pack.
    page.getButton ("Delete")->setEnabled (true);
    rig.click ("Delete");
    EXPECT_EQ (page.getAlertWindow(), nullptr);
}

TEST (ExpansionBrowser, CardsShowEachPacksTextsAndAClickSelectsOnlyThatPack)
{
    BrowserRig rig;
    rig.addPack ("Alpha Keys", "Ann", "Warm felt piano");
    rig.addPack ("Beta Pads", "", "", 1, true);
    auto& page = *rig.browser;

    ASSERT_EQ (page.getCards().size(), 2);
    EXPECT_EQ (page.getCardsContent().getHeight(), 2 * 94);
    EXPECT_EQ (page.getCards()[1]->getBounds(), juce::Rectangle<int> (0, 94, page.getViewport().getWidth() - 10, 90));

    // With a description four rows, without one three; an empty author leaves "by " bare.
    EXPECT_EQ (page.getCards()[0]->getTextRows(),
               juce::StringArray ({ "Alpha Keys", "by Ann  |  v1.0", "Warm felt piano", "0 presets" }));
    EXPECT_EQ (page.getCards()[1]->getTextRows(),
               juce::StringArray ({ "Beta Pads", "by   |  v1.0", "1 presets  |  Has GUI Skin" }));

    rig.clickCard (1);
    EXPECT_EQ (page.getSelectedIndex(), 1);
    EXPECT_FALSE (page.getCards()[0]->isSelected());
    EXPECT_TRUE (page.getCards()[1]->isSelected());
    EXPECT_EQ (rig.manager.getSelectedIndex(), 1);

    for (const auto* text : { "Add Presets", "Open Folder", "Delete" })
        EXPECT_TRUE (page.getButton (text)->isEnabled()) << text;

    // The owner hears of the pack only after the click has been handled.
    EXPECT_EQ (rig.chosenCalls, 0);
    ASSERT_TRUE (pumpUntil ([&] { return rig.chosenCalls == 1; }));
    EXPECT_EQ (rig.chosen.getFirst(), rig.manager.getExpansion (1));

    rig.click ("Open Folder");
    EXPECT_EQ (rig.openedFolders, juce::Array<juce::File> { rig.root.getChildFile ("Beta_Pads") });

    // A double-click selects and opens the add-presets form for that pack.
    rig.clickCard (0, 2);
    EXPECT_EQ (page.getSelectedIndex(), 0);
    ASSERT_NE (rig.form<AddPresetsDialog>(), nullptr);
    EXPECT_EQ (rig.browser->getDialogWindow()->getName(), "Add Presets to Expansion");
    rig.clickInForm ("Close");
    EXPECT_TRUE (rig.dialogClosed());
    EXPECT_EQ (rig.root.getChildFile ("Alpha_Keys/Presets").getNumberOfChildFiles (juce::File::findFiles), 0);
}

TEST (ExpansionBrowser, ARebuildShowsNoCardSelectedAndTheButtonsActOnThePackNowAtThatPosition)
{
    BrowserRig rig;
    rig.addPack ("One", "", "");
    rig.addPack ("Two", "", "");
    auto& page = *rig.browser;

    const auto expectNoCardSelectedAndButtonsEnabled = [&page]
    {
        for (auto* card : page.getCards())
            EXPECT_FALSE (card->isSelected());

        for (const auto* text : { "Add Presets", "Open Folder", "Delete" })
            EXPECT_TRUE (page.getButton (text)->isEnabled()) << text;
    };

    // A folder sorted in front, then Refresh: the selection stays at its position, which now
    // holds the pack before, and Delete names that pack.
    rig.clickCard (1);
    rig.root.getChildFile ("Aaa").createDirectory();
    rig.root.getChildFile ("Aaa/expansion.xml").replaceWithText ("<EXPANSION expansionName=\"Aaa\"/>");
    rig.click ("Refresh");
    ASSERT_EQ (page.getCards().size(), 3);
    EXPECT_EQ (page.getSelectedIndex(), 1);
    expectNoCardSelectedAndButtonsEnabled();

    rig.click ("Delete");
    EXPECT_EQ (page.getAlertMessage(), "Delete \"One\" and all its files?\nThis cannot be undone.");
    rig.answerAlert ("Cancel");

    // Packs taken off the list leave the position past its end: the buttons then do nothing.
    ASSERT_TRUE (rig.manager.deleteExpansion (2));
    ASSERT_TRUE (rig.manager.deleteExpansion (1));
    ASSERT_EQ (page.getCards().size(), 1);
    EXPECT_EQ (page.getSelectedIndex(), 1);
    expectNoCardSelectedAndButtonsEnabled();

    for (const auto* text : { "Add Presets", "Open Folder", "Delete" })
        rig.click (text);

    EXPECT_EQ (page.getAlertWindow(), nullptr);
    EXPECT_EQ (page.getDialogWindow(), nullptr);
    EXPECT_TRUE (rig.openedFolders.isEmpty());

    // A root that has gone leaves no card behind (the manager drops its packs silently).
    Velmora::Platform::deleteRecursively (rig.root);
    rig.click ("Refresh");
    EXPECT_TRUE (page.getCards().isEmpty());
    EXPECT_EQ (page.getCardsContent().getHeight(), 0);
}

TEST (ExpansionBrowser, DeleteAsksNamingThePackAndRemovesOnlyItsFolder)
{
    BrowserRig rig;
    rig.addPack ("Keep Me", "", "", 1);
    rig.addPack ("Old Drums", "", "", 1);
    const auto outside = rig.rootParent / "Neighbour.txt";
    outside.replaceWithText ("not a pack");
    auto& page = *rig.browser;

    rig.clickCard (1);
    rig.click ("Delete");
    auto* alert = page.getAlertWindow();
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->getName(), "Delete Expansion");
    EXPECT_EQ (page.getAlertMessage(), "Delete \"Old Drums\" and all its files?\nThis cannot be undone.");
    saveScreenshot (*alert, "expansions-delete-confirmation.png");

    rig.answerAlert ("Cancel");
    EXPECT_TRUE (rig.root.getChildFile ("Old_Drums").isDirectory());
    EXPECT_EQ (page.getCards().size(), 2);
    EXPECT_EQ (page.getSelectedIndex(), 1);

    rig.click ("Delete");
    rig.answerAlert ("Delete");
    EXPECT_FALSE (rig.root.getChildFile ("Old_Drums").exists());
    EXPECT_TRUE (rig.root.getChildFile ("Keep_Me/Presets/P0.xml").existsAsFile());
    EXPECT_TRUE (outside.existsAsFile());
    EXPECT_EQ (page.getCards().size(), 1);
    EXPECT_EQ (page.getSelectedIndex(), -1);
    EXPECT_FALSE (page.getCards()[0]->isSelected());
    EXPECT_EQ (page.getAlertWindow(), nullptr);

    // The selection buttons stay enabled, as they were, and act on nothing.
    for (const auto* text : { "Add Presets", "Open Folder", "Delete" })
    {
        EXPECT_TRUE (page.getButton (text)->isEnabled()) << text;
        rig.click (text);
    }

    EXPECT_EQ (page.getAlertWindow(), nullptr);
    EXPECT_EQ (page.getDialogWindow(), nullptr);
    EXPECT_TRUE (rig.openedFolders.isEmpty());
    EXPECT_TRUE (rig.root.getChildFile ("Keep_Me").isDirectory());
}

TEST (ExpansionBrowser, DeleteNeverRemovesTheRootOrAFolderOutsideIt)
{
    // A pack whose folder does not lie inside the root (the root itself, or its parent) is
    // taken off the list, but its folder stays, and the user is told.
    for (const auto* which : { "root", "parent" })
    {
        SCOPED_TRACE (which);
        BrowserRig rig;
        auto* pack = rig.addPack ("Strays", "", "");
        const auto target = juce::String (which) == "root" ? rig.root : rig.rootParent.getFile();
        pack->expansionFolder = target;

        rig.clickCard (0);
        rig.click ("Delete");
        rig.answerAlert ("Delete");

        EXPECT_TRUE (target.isDirectory());
        EXPECT_TRUE (rig.root.getChildFile ("Strays/expansion.xml").existsAsFile());
        auto* report = rig.browser->getAlertWindow();
        ASSERT_NE (report, nullptr);
        EXPECT_EQ (report->getName(), "Delete Expansion");
        EXPECT_TRUE (rig.browser->getAlertMessage().contains ("could not be deleted")) << rig.browser->getAlertMessage();
        rig.answerAlert ("OK");
    }
}

TEST (ExpansionBrowser, ShowsTwoPacksInBothThemes)
{
    BrowserRig rig;
    auto* alpha = rig.addPack ("Velvet Strings", "Thornquill", "Legato ensembles recorded close", 3, true);
    rig.addPack ("Dust Box", "", "", 1);
    juce::Image banner (juce::Image::RGB, 120, 60, true);
    banner.clear (banner.getBounds(), juce::Colours::darkcyan);
    alpha->bannerImage = banner;
    rig.browser->rebuildCards();
    rig.clickCard (0);
    pump (20);

    const auto dark = saveScreenshot (*rig.browser, "expansions-page-dark.png");
    AppTheme::get().setDark (false);
    const auto light = saveScreenshot (*rig.browser, "expansions-page-light.png");
    AppTheme::get().setDark (true);

    // The page background follows the palette.
    EXPECT_EQ (dark.getPixelAt (4, 4), AppTheme::get().getDarkPalette()[ThemeColour::background]);
    EXPECT_EQ (light.getPixelAt (4, 4), AppTheme::get().getLightPalette()[ThemeColour::background]);
}

TEST (ExpansionBrowser, DeletingThePackTheProjectWearsSaysSoAndChoosesNoPackAfterwards)
{
    BrowserRig rig;
    auto* worn = rig.addPack ("Worn", "", "", 1);
    rig.addPack ("Spare", "", "", 1);
    ASSERT_NE (worn, nullptr);
    auto& page = *rig.browser;

    // The project records the pack it wears as the hub's selection leaves it.
    juce::ValueTree record (IDs::EXPANSION_RUNTIME);
    record.setProperty (IDs::expansionUuid, worn->uuid, nullptr);
    record.setProperty (IDs::selectedExpansionIndex, 0, nullptr);
    rig.project.project.appendChild (record, nullptr);

    struct Case { const char* pack; bool worn; };

    for (const auto& c : { Case { "Spare", false }, Case { "Worn", true } })
    {
        SCOPED_TRACE (c.pack);
        const auto index = c.worn ? 0 : 1;
        rig.clickCard (index);
        ASSERT_TRUE (pumpUntil ([&] { return rig.chosenCalls > 0; }));
        rig.chosen.clear();
        rig.chosenCalls = 0;

        rig.click ("Delete");
        const auto message = page.getAlertMessage();
        EXPECT_TRUE (message.startsWith ("Delete \"" + juce::String (c.pack) + "\" and all its files?\nThis cannot be undone."));
        EXPECT_EQ (message.contains ("The open project uses \"" + juce::String (c.pack) + "\""), c.worn) << message;

        if (c.worn)
            saveScreenshot (*page.getAlertWindow(), "expansions-delete-worn-pack.png");

        rig.answerAlert ("Delete");
        pump (20);

        // Only the worn pack's delete tells the hub to take the pack off the project.
        EXPECT_EQ (rig.chosenCalls, c.worn ? 1 : 0);
        EXPECT_TRUE (! c.worn || rig.chosen.getFirst() == nullptr);
    }
}
}
