// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

/** The dialog of the tabbed-container element's "Manage Tabs": modal (without blocking),
    titled "Tab Manager", background ff1a1a1a, not resizable, closed by its close button, the
    Escape key or the manager's "Close", and deleted once dismissed. It is sized to its
    TabManager content, so every row, the bottom one with "Add Tab", "Remove Tab" and
    "Close" included, gets its full height. Message thread only. */
class TabManagerWindow final : public juce::DialogWindow
{
public:
    explicit TabManagerWindow (const juce::ValueTree& tabbedContainer);

    /** Opens the dialog on the node, centred on the screen (or on `centreAround`); the
        window deletes itself when dismissed. */
    static TabManagerWindow* launch (const juce::ValueTree& tabbedContainer, juce::Component* centreAround = nullptr);

    void closeButtonPressed() override;
};

/** The dialog of the panel-container element's "Container Manager...": not modal, titled
    "Container Manager", background ff1a1a1a, not resizable, sized to its ContainerManager
    content. Its close button, the Escape key and the manager's "Close" close it, and it deletes
    itself (and the manager) once closed, so opening it again from the menu leaves no hidden
    windows behind. Message thread only. */
class ContainerManagerWindow final : public juce::DialogWindow,
                                     private juce::DeletedAtShutdown   // one still open when the program quits
{
public:
    explicit ContainerManagerWindow (const juce::ValueTree& panelContainer);

    /** Opens a new dialog on the node, centred on the screen (or on `centreAround`). */
    static ContainerManagerWindow* launch (const juce::ValueTree& panelContainer, juce::Component* centreAround = nullptr);

    void closeButtonPressed() override;

private:
    bool escapeKeyPressed() override;
};
