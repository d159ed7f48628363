// SPDX-License-Identifier: GPL-3.0-or-later
// The Expansions page as the running program's hub builds it: the navigation entry and the
// View menu open it, and choosing a pack applies it to the open project.
#include "Export/Expansions/ExpansionTestSupport.h"

#include "export/Expansions/ExpansionBrowserPage.h"
#include "shell/Layout/AppNavigation.h"
#include "shell/Layout/NavButtons.h"

#include "Utils/SafeXml.h"

#include <gtest/gtest.h>

namespace ExpansionsPageHubTests
{
using namespace Velmora::Testing;

namespace
{
    /** A pack on disk with presets named `presetNames`, written as the add-presets form does. */
    void writePack (const juce::File& root, const juce::String& name, const juce::StringArray& presetNames)
    {
        const auto folder = Expansion::createExpansionFolder (root, name, "Thornquill", "1.0", "Made for the hub test");
        ASSERT_TRUE (folder.isDirectory()) << name;

        for (const auto& preset : presetNames)
            ASSERT_TRUE (folder.getChildFile ("Presets/" + preset + ".xml").replaceWithText (createPresetState (preset).toXmlString()));
    }

    juce::StringArray presetNames (const juce::ValueTree& project)
    {
        juce::StringArray names;

        for (const auto& child : project.getChildWithName (IDs::INSTRUMENT))
            if (child.hasType (IDs::PRESET))
                names.add (child[IDs::presetName].toString());

        return names;
    }

    ExpansionBrowser* findPage (juce::Component& parent)
    {
        for (auto* child : parent.getChildren())
        {
            if (auto* page = dynamic_cast<ExpansionBrowser*> (child))
                return page;

            if (auto* page = findPage (*child))
                return page;
        }

        return nullptr;
    }

    const juce::PopupMenu::Item* findItem (const juce::PopupMenu& menu, const juce::String& text)
    {
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
            if (it.getItem().text == text)
                return &it.getItem();

        return nullptr;
    }
}

TEST (ExpansionsPageInHub, TheEntryOpensThePageAndChoosingAPackAppliesItToTheProject)
{
    TempFolder root;
    writePack (root.getFile(), "Analog Leads", { "Saw Lead", "Square Lead" });
    writePack (root.getFile(), "Glass Keys", { "Glass" });

    ShellServices services;
    services.makeExpansionsPage = ExpansionBrowserPage::create;
    ShellRig rig ({}, std::move (services));
    auto& hub = rig.hub();
    hub.getExpansionManager().setExpansionsFolder (root.getFile());
    const auto ownPresets = presetNames (hub.getState());

    // The navigation entry is there to use, and opens the page.
    auto* entry = hub.getNavigation()->getButtonForPage (MainComponent::expansionsPage);
    ASSERT_NE (entry, nullptr);
    EXPECT_TRUE (entry->isEnabled());
    entry->triggerClick();
    pump (20);
    ASSERT_EQ (hub.getCurrentPage(), MainComponent::expansionsPage);

    ExpansionBrowser* page = nullptr;

    for (auto* c = hub.getComponentAt (hub.getWidth() / 2, 200); c != nullptr && page == nullptr; c = c->getParentComponent())
        page = dynamic_cast<ExpansionBrowser*> (c);

    ASSERT_NE (page, nullptr) << "the page shows in the hub";
    EXPECT_TRUE (page->isShowing());
    EXPECT_EQ (page->getHeight(), pageHeight (hub));
    ASSERT_EQ (page->getCards().size(), 2);

    // Choosing a pack (a click on its card) goes through the hub's own selection: the pack's
    // presets replace the project's, and the project records which pack it wears.
    auto* card = page->getCards()[0];
    const auto at = rig.window->getLocalPoint (card, card->getLocalBounds().getCentre()).toFloat();
    auto* peer = rig.window->getPeer();
    ASSERT_NE (peer, nullptr);

    for (const int mods : { (int) juce::ModifierKeys::leftButtonModifier, 0 })
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, juce::ModifierKeys (mods),
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                juce::Time::getMillisecondCounter(), {}, 0);

    EXPECT_TRUE (card->isSelected());
    ASSERT_TRUE (pumpUntil ([&] { return presetNames (hub.getState()).contains ("Saw Lead"); }));
    EXPECT_EQ (presetNames (hub.getState()), juce::StringArray ({ "Saw Lead", "Square Lead" }));
    const auto runtime = hub.getState().getChildWithName (IDs::EXPANSION_RUNTIME);
    ASSERT_TRUE (runtime.isValid());
    EXPECT_EQ (runtime[IDs::expansionName].toString(), "Analog Leads");
    EXPECT_EQ (hub.getExpansionManager().getSelectedIndex(), 0);
    EXPECT_EQ (hub.getEngineHost()->getInstrumentParameters().getNumPresets(), 2);
    pump (50);

    saveScreenshot (*page, "expansions-page.png");
    saveScreenshot (*rig.window, "expansions-page-in-program.png");

    // The other pack replaces it; the project's own presets stay kept for later.
    page->selectExpansion (1);
    ASSERT_TRUE (pumpUntil ([&] { return presetNames (hub.getState()) == juce::StringArray ({ "Glass" }); }));
    juce::StringArray kept;

    for (const auto& child : runtime.getChildWithName (IDs::BASE_INSTRUMENT))
        if (child.hasType (IDs::PRESET))
            kept.add (child[IDs::presetName].toString());

    EXPECT_EQ (kept, ownPresets);

    // The View menu leads to the page too.
    hub.setPage (MainComponent::homePage);
    const auto view = hub.getMenuForIndex ("View");
    auto* item = findItem (view, "Open Expansions");
    ASSERT_NE (item, nullptr);
    EXPECT_TRUE (item->isEnabled);
    item->action();
    EXPECT_EQ (hub.getCurrentPage(), MainComponent::expansionsPage);
    EXPECT_TRUE (page->isShowing());
}

TEST (ExpansionsPageInHub, DeletingTheAppliedPackGivesTheProjectItsOwnInstrumentAndDesignForGood)
{
    // As a user would: a pack made from the project's own presets and face, applied, deleted,
    // the project saved, the program started again.
    TempFolder root;
    const auto projectFile = root.getFile().getChildFile ("Projects/Mine.vlmra");
    ASSERT_TRUE (projectFile.getParentDirectory().createDirectory());
    juce::ValueTree ownInstrument, ownGui, savedImages;

    {
        ShellServices services;
        services.makeExpansionsPage = ExpansionBrowserPage::create;
        ShellRig rig ({}, std::move (services));
        auto& hub = rig.hub();
        hub.getExpansionManager().setExpansionsFolder (root.getFile().getChildFile ("Expansions"));

        // The project is saved once, so that the next start opens it.
        hub.getProjectFiles().saveProjectAs();
        ASSERT_TRUE (rig.fileChooser->isPending());
        rig.fileChooser->answer (projectFile);
        ASSERT_TRUE (pumpUntil ([&] { return projectFile.existsAsFile(); }));
        ownInstrument = hub.getState().getChildWithName (IDs::INSTRUMENT).createCopy();
        ownGui = hub.getState().getChildWithName (IDs::GUI).createCopy();
        savedImages = SafeXml::readTree (projectFile).getChildWithName (IDs::GUI).getChildWithName (IDs::IMAGES);

        hub.setPage (MainComponent::expansionsPage);
        pump (20);
        auto* page = findPage (hub);
        ASSERT_NE (page, nullptr);

        // New Expansion, Add Presets (with the face), and a skin of another size.
        auto* pack = hub.getExpansionManager().createExpansion ("My Sounds", "Me", "1.0", "");
        ASSERT_NE (pack, nullptr);
        page->addPresetsToExpansion (pack, { 0 }, true);
        auto skin = SafeXml::readTree (pack->expansionFolder.getChildFile ("GUI/skin.xml"));
        skin.setProperty (IDs::guiW, 777, nullptr);
        ASSERT_TRUE (pack->expansionFolder.getChildFile ("GUI/skin.xml").replaceWithText (skin.toXmlString()));

        // A click on the card applies it; the project is saved wearing it.
        page->selectExpansion (0);
        ASSERT_TRUE (pumpUntil ([&] { return hub.getState().getChildWithName (IDs::EXPANSION_RUNTIME).isValid(); }));
        EXPECT_EQ ((int) hub.getState().getChildWithName (IDs::GUI)[IDs::guiW], 777);
        hub.getProjectFiles().saveProject();
        ASSERT_FALSE (hub.getAppParameters().hasUnsavedChanges());

        // Delete: the question says the project uses the pack.
        page->getButton ("Delete")->triggerClick();
        ASSERT_TRUE (pumpUntil ([&] { return page->getAlertWindow() != nullptr; }));
        EXPECT_TRUE (page->getAlertMessage().contains ("The open project uses \"My Sounds\"")) << page->getAlertMessage();
        auto* alert = page->getAlertWindow();
        alert->triggerButtonClick ("Delete");
        ASSERT_TRUE (pumpUntil ([&] { return page->getAlertWindow() != alert; }));
        EXPECT_EQ (hub.getExpansionManager().getNumExpansions(), 0);

        // The project's own instrument and design are back, no sample points into the deleted
        // pack, and the project is marked unsaved.
        const auto state = hub.getState();
        EXPECT_FALSE (state.getChildWithName (IDs::EXPANSION_RUNTIME).isValid());
        EXPECT_TRUE (state.getChildWithName (IDs::INSTRUMENT).isEquivalentTo (ownInstrument));
        EXPECT_TRUE (state.getChildWithName (IDs::GUI).isEquivalentTo (ownGui));
        EXPECT_FALSE (state.toXmlString().contains (root.getFile().getChildFile ("Expansions").getFullPathName()));
        EXPECT_TRUE (hub.getAppParameters().hasUnsavedChanges());

        hub.getProjectFiles().saveProject();
        EXPECT_FALSE (hub.getAppParameters().hasUnsavedChanges());
    }

    // The next start opens the project as it was before the pack.
    ShellServices services;
    services.makeExpansionsPage = ExpansionBrowserPage::create;
    ShellRig again ({}, std::move (services));
    const auto state = again.hub().getState();
    EXPECT_FALSE (state.getChildWithName (IDs::EXPANSION_RUNTIME).isValid());
    EXPECT_TRUE (state.getChildWithName (IDs::INSTRUMENT).isEquivalentTo (ownInstrument));
    // (Loading puts the face's image list in another place among its children.)
    auto withoutImages = [] (const juce::ValueTree& gui)
    {
        auto copy = gui.createCopy();
        copy.removeChild (copy.getChildWithName (IDs::IMAGES), nullptr);
        return copy;
    };

    const auto gui = state.getChildWithName (IDs::GUI);
    EXPECT_TRUE (withoutImages (gui).isEquivalentTo (withoutImages (ownGui)));
    // The images are those the project's file carried before the pack (a save embeds them in
    // the file it writes).
    ASSERT_TRUE (savedImages.isValid());
    EXPECT_TRUE (gui.getChildWithName (IDs::IMAGES).isEquivalentTo (savedImages));
}
}
