// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/ShellRig.h"
#include "Support/ImageFiles.h"

#include "shell/Settings/SettingsPanel.h"

#include <gtest/gtest.h>

namespace SettingsPanelTests
{
using namespace Velmora::Testing;

TEST (SettingsPanel, EightTabsWithTheDeviceSelectorFirstEvenWithoutADevice)
{
    // The device manager is never initialised, so no audio device is open while the panel is built
    // and its selector arrives.
    juce::AudioDeviceManager noDevice;
    SettingsPanel panel (noDevice);
    panel.setSize (900, 600);
    panel.setVisible (true);

    const juce::StringArray expected { "AUDIO/MIDI", "UI", SettingsPanel::serviceTabTitle, "Playground", "Sample Editor",
                                       "GUI Designer", "FX Editor", "Synth Editor" };
    EXPECT_EQ (panel.getTabs().getTabNames(), expected);
    EXPECT_EQ (panel.getTabs().getCurrentTabIndex(), 0);

    // The selector arrives a moment after construction, in the first tab.
    EXPECT_EQ (panel.getDeviceSelector(), nullptr);
    // An ASSERT, because the lines below dereference the selector; a timeout has to end the test
    // here instead of crashing it.
    ASSERT_TRUE (pumpUntil ([&] { return panel.getDeviceSelector() != nullptr; }));
    EXPECT_EQ (panel.getDeviceSelector()->getParentComponent(), panel.getTabs().getTabContentComponent (0));
    // The selector sets its own height from its rows.
    const auto expectedBounds = panel.getTabs().getTabContentComponent (0)->getLocalBounds().reduced (10);
    // The selector sits 10 pixels inside the tab's content, so it starts at (10, 10) and is 20
    // pixels narrower than the content. Its height is left unchecked on purpose.
    EXPECT_EQ (panel.getDeviceSelector()->getPosition(), expectedBounds.getPosition());
    EXPECT_EQ (panel.getDeviceSelector()->getWidth(), expectedBounds.getWidth());
}

TEST (SettingsPanel, AdvancedModeShowsTheSampleEditorToggles)
{
    juce::AudioDeviceManager noDevice;
    SettingsPanel panel (noDevice);
    panel.setSize (900, 600);
    // Tabs count from 0, so 4 is "Sample Editor" in the list of the first test.
    panel.getTabs().setCurrentTabIndex (4);

    for (auto* toggle : panel.getSampleEditorToggles())
        EXPECT_FALSE (toggle->isVisible());

    panel.getAdvancedModeToggle().triggerClick();
    pump (20);
    EXPECT_TRUE (panel.isAdvancedMode());

    // The toggles form one column: 35 pixels high with a gap of 10, so each starts 45 below the
    // one before, at 20, 65, 110 and so on.
    int top = 20;

    for (auto* toggle : panel.getSampleEditorToggles())
    {
        EXPECT_TRUE (toggle->isVisible());
        EXPECT_EQ (toggle->getY(), top) << toggle->getButtonText();
        EXPECT_EQ (toggle->getHeight(), 35);
        top += 45;
    }
}

TEST (SettingsPanel, HubShowsItAsPageEightOnItsDeviceManager)
{
    ShellRig rig;
    auto* panel = rig.hub().getSettingsPanel();
    ASSERT_NE (panel, nullptr);
    // The hub builds the panel before its page is first shown, hidden until setPage asks for it.
    EXPECT_FALSE (panel->isVisible());

    rig.hub().setPage (MainComponent::settingsPage);
    EXPECT_TRUE (panel->isVisible());
    ASSERT_TRUE (pumpUntil ([&] { return panel->getDeviceSelector() != nullptr; }));
    pump (300);

    saveScreenshot (rig.hub(), "settings-page.png");

    // Hidden, the page keeps no selector (its level meter would poll for nobody); shown again,
    // it has one at once.
    rig.hub().setPage (MainComponent::homePage);
    // No messages are pumped between the page changes and these checks, so the selector has to go
    // and come back inside setPage itself, unlike the first showing above, which is waited for.
    EXPECT_EQ (panel->getDeviceSelector(), nullptr);
    rig.hub().setPage (MainComponent::settingsPage);
    EXPECT_NE (panel->getDeviceSelector(), nullptr);
}
}
