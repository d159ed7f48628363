// SPDX-License-Identifier: GPL-3.0-or-later
// The Expansions page as the running program's hub builds it: the navigation entry and the
// View menu open it, and choosing a pack applies it to the open project.
#include "Export/Expansions/ExpansionTestSupport.h"

#include "export/Expansions/ExpansionBrowserPage.h"
#include "shell/Layout/AppNavigation.h"
#include "shell/Layout/NavButtons.h"

#include <gtest/gtest.h>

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
