// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The menu bar's model: six menus, each built by the hub from its command table when it opens.
    It watches the command manager, so ticks and keys follow the commands. Message thread. */
class MainMenuModel final : public juce::MenuBarModel
{
public:
    /** Builds the menu of a bar entry from its name ("File", "Edit", ...). */
    using MenuBuilder = std::function<juce::PopupMenu (const juce::String& menuName)>;

    MainMenuModel (MenuBuilder menuForName, juce::ApplicationCommandManager& manager);
    ~MainMenuModel() override;

    juce::StringArray getMenuBarNames() override;
    juce::PopupMenu getMenuForIndex (int topLevelMenuIndex, const juce::String& menuName) override;
    void menuItemSelected (int menuItemID, int topLevelMenuIndex) override;

private:
    MenuBuilder buildMenu;
    juce::ApplicationCommandManager& commandManager;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainMenuModel)
};
