// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/Commands/MainMenuModel.h"

MainMenuModel::MainMenuModel (MenuBuilder menuForName, juce::ApplicationCommandManager& manager)
    : buildMenu (std::move (menuForName)), commandManager (manager)
{
    setApplicationCommandManagerToWatch (&commandManager);
}

MainMenuModel::~MainMenuModel()
{
    setApplicationCommandManagerToWatch (nullptr);
}

juce::StringArray MainMenuModel::getMenuBarNames()
{
    return { "File", "Edit", "View", "Track", "Window", "Help" };
}

juce::PopupMenu MainMenuModel::getMenuForIndex (int, const juce::String& menuName)
{
    return buildMenu (menuName);
}

void MainMenuModel::menuItemSelected (int, int)
{
    // Nothing to do: a command item chosen in a menu is already performed by the menu through
    // the command manager, and the other items run their own actions. Invoking the id again
    // here would perform each chosen command twice.
}
