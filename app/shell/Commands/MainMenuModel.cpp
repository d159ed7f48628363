// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/Commands/MainMenuModel.h"

MainComponent::MainMenuModel::MainMenuModel (MainComponent& hub, juce::ApplicationCommandManager& manager)
    : owner (hub), commandManager (manager)
{
    setApplicationCommandManagerToWatch (&commandManager);
}

MainComponent::MainMenuModel::~MainMenuModel()
{
    setApplicationCommandManagerToWatch (nullptr);
}

juce::StringArray MainComponent::MainMenuModel::getMenuBarNames()
{
    return { "File", "Edit", "View", "Track", "Window", "Help" };
}

juce::PopupMenu MainComponent::MainMenuModel::getMenuForIndex (int, const juce::String& menuName)
{
    return owner.getMenuForIndex (menuName);
}

void MainComponent::MainMenuModel::menuItemSelected (int, int)
{
    // Nothing to do: a command item chosen in a menu is already performed by the menu through
    // the command manager, and the other items run their own actions. Invoking the id again
    // here would perform each chosen command twice.
}
