// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "shell/MainComponent.h"

/** The menu bar's model: six menus built by the hub from its command table. It watches the
    command manager, so ticks and keys follow the commands. Message thread. */
class MainComponent::MainMenuModel final : public juce::MenuBarModel
{
public:
    MainMenuModel (MainComponent& owner, juce::ApplicationCommandManager& manager);
    ~MainMenuModel() override;

    juce::StringArray getMenuBarNames() override;
    juce::PopupMenu getMenuForIndex (int topLevelMenuIndex, const juce::String& menuName) override;
    void menuItemSelected (int menuItemID, int topLevelMenuIndex) override;

private:
    MainComponent& owner;
    juce::ApplicationCommandManager& commandManager;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainMenuModel)
};
