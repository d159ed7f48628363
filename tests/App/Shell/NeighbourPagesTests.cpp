// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/ShellRig.h"

#include "shell/Settings/SettingsPanel.h"

#include "Parameters/Identifiers.h"
#include "Parameters/ProjectTree.h"

#include <gtest/gtest.h>

namespace NeighbourPagesTests
{
using namespace Velmora::Testing;

namespace
{
    // Stands in for the designer page and records what the hub hands it. The component is a
    // member, so pointers to it are valid only as long as the hub keeps the page.
    struct FakeDesigner final : GuiDesignerPage
    {
        juce::Component component;
        juce::ValueTree gui;
        // Keeps every preset in the order given, so a test can check both how often the hub called
        // and which preset came last.
        std::vector<PresetParameters*> presetsGiven;

        juce::Component& getComponent() override { return component; }
        Canvas* getCanvas() override { return nullptr; }
        juce::ValueTree getGuiTree() override { return gui; }
        void setCurrentPreset (PresetParameters* preset) override { presetsGiven.push_back (preset); }
        juce::ApplicationCommandTarget* getCommandTarget() override { return nullptr; }
        void setPreviewAndTestMode (bool) override {}
    };

    // Remembers the last engine host it was given; null means the hub has not handed one over.
    struct FakePlayground final : PlaygroundPage
    {
        juce::Component component;
        AudioModuleManager* engineHost = nullptr;

        juce::Component& getComponent() override { return component; }
        void setEngineHost (AudioModuleManager* host) override { engineHost = host; }
    };

    struct FakeExpansions final : ExpansionsPage
    {
        juce::Component component;
        juce::Component& getComponent() override { return component; }
    };

    // Opens no window. The test counts only how often the service is made.
    struct FakeExport final : ExportService
    {
        void showSettingsWindow (ExportHost&, const juce::ValueTree&, const juce::Image&) override {}
    };
}

TEST (ShellNeighbours, TheHubBuildsEachNeighbourPageOnceAndShowsItAsItsPage)
{
    // The factories below fill these in by reference, so they are declared before the rig and
    // outlive it. The page pointers do not own anything: the hub receives each unique_ptr, and the
    // pages go when it does.
    FakeDesigner* designer = nullptr;
    FakePlayground* playground = nullptr;
    FakeExpansions* expansions = nullptr;
    int exportsMade = 0;
    ExpansionManager* managerGiven = nullptr;

    ShellServices services;
    services.makeGuiDesigner = [&] (juce::ValueTree state, InstrumentParameters&, juce::MidiKeyboardState&)
    {
        auto page = std::make_unique<FakeDesigner>();
        // A ValueTree is a handle to shared data, so the fake holds the project's own GUI node and
        // not a copy.
        page->gui = state.getChildWithName (IDs::GUI);
        designer = page.get();
        return page;
    };
    services.makePlayground = [&] { auto page = std::make_unique<FakePlayground>(); playground = page.get(); return page; };
    services.makeExpansionsPage = [&] (ExpansionManager& manager, InstrumentParameters&)
    {
        managerGiven = &manager;
        auto page = std::make_unique<FakeExpansions>();
        expansions = page.get();
        return page;
    };
    services.makeExportService = [&] { ++exportsMade; return std::make_unique<FakeExport>(); };

    // Building the rig runs the page factories, which is why the pointers can be checked straight
    // after it with no page selected yet.
    ShellRig rig ({}, std::move (services));
    auto& hub = rig.hub();

    ASSERT_NE (designer, nullptr);
    // Exactly one call during construction: the designer starts with the current preset and is not
    // given it twice.
    ASSERT_EQ (designer->presetsGiven.size(), 1u);
    EXPECT_EQ (designer->presetsGiven.back(), hub.getEngineHost()->getInstrumentParameters().getCurrentPreset());
    ASSERT_NE (playground, nullptr);
    EXPECT_EQ (playground->engineHost, hub.getEngineHost());
    EXPECT_EQ (managerGiven, &hub.getExpansionManager());

    // Each page is shown alone, above the keyboard.
    const std::pair<int, juce::Component*> pages[] = { { MainComponent::guiDesignerPage, &designer->component },
                                                       { MainComponent::playgroundPage, &playground->component },
                                                       { MainComponent::settingsPage, hub.getSettingsPanel() } };

    // For each of the three pages all three components are checked, nine checks in all, so a page
    // left visible under the next one is caught.
    for (const auto& [number, component] : pages)
    {
        hub.setPage (number);

        for (const auto& [other, otherComponent] : pages)
            EXPECT_EQ (otherComponent->isVisible(), other == number) << "page " << number << " / " << other;

        // Below the menu, top and navigation bars (and, on the designer's page, its title and
        // the alignment toolbar).
        const auto title = number == MainComponent::guiDesignerPage ? 30 + 36 : 0;
        EXPECT_EQ (component->getHeight(), pageHeight (hub) - title) << "page " << number;
    }

    hub.setPage (MainComponent::expansionsPage);
    // isShowing() also needs every parent to be visible, so this proves that the page sits inside
    // the hub's window and not just that its own flag is set.
    EXPECT_TRUE (expansions->component.isShowing());

    // The export manager is made on the first export only.
    EXPECT_EQ (exportsMade, 0);
    // The first call makes the service and the two calls on the next line must return that same
    // object, which leaves the count at 1.
    EXPECT_NE (hub.getExportService(), nullptr);
    EXPECT_EQ (hub.getExportService(), hub.getExportService());
    EXPECT_EQ (exportsMade, 1);

    // A preset selection and a structural change reach the designer.
    auto& instrument = hub.getEngineHost()->getInstrumentParameters();
    // The new preset follows the one the project starts with, so it has index 1. The pumps let the
    // hub's queued reactions reach the designer before its list is read.
    instrument.addPreset ("Second");
    pump (50);
    instrument.selectPreset (1);
    pump (50);
    // Only the last entry is compared; how many calls the two changes cause is left open.
    EXPECT_EQ (designer->presetsGiven.back(), instrument.getCurrentPreset());
    EXPECT_EQ (designer->presetsGiven.back()->getPresetName(), "Second");
}

TEST (ShellNeighbours, WithoutNeighboursTheirPagesAreLeftOut)
{
    ShellRig rig;
    auto& hub = rig.hub();
    EXPECT_EQ (hub.getGuiDesigner(), nullptr);
    EXPECT_EQ (hub.getExportService(), nullptr);

    // A page without a component can still become the current one. The page number changes and the
    // hub's own panels stay hidden.
    hub.setPage (MainComponent::playgroundPage);
    EXPECT_EQ (hub.getCurrentPage(), MainComponent::playgroundPage);
    EXPECT_FALSE (hub.getSettingsPanel()->isVisible());
}
}
