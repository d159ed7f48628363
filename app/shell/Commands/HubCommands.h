// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class MainComponent;
class ProjectFiles;

/** What the hub's commands do, the menus built from them, and the dialogs they open (the
    about box and the Clear GUI question, kept as the one pending alert window).

    Owned by the hub, which stays the command target and forwards to this. Canvas edits that
    remove or replace elements (Cut, Paste, Delete, Select All) act only while the design is
    on screen, so nothing hidden is ever changed. Message thread. */
class HubCommands
{
public:
    explicit HubCommands (MainComponent& hub);
    ~HubCommands();

    /** Performs the command; false only for the three undescribed export ids and unknown ids. */
    bool perform (juce::CommandID id);

    juce::PopupMenu getMenu (const juce::String& name);

    void loadFXTemplate (const juce::String& name);
    void addFXTemplateControls (const juce::String& name);

    void launchAbout();
    void launchClearGUIMessage();
    juce::AlertWindow* getAlertWindow() const noexcept { return alertWindow.get(); }

private:
    juce::PopupMenu createFileMenu();
    juce::PopupMenu createEditMenu();
    juce::PopupMenu createViewMenu();
    juce::PopupMenu createFXTemplatesMenu();
    void addCommands (juce::PopupMenu& menu, std::initializer_list<juce::CommandID> ids);
    void addActionItem (juce::PopupMenu& menu, const juce::String& text, bool enabled, bool ticked, std::function<void()> action);

    void openSampleImport();
    /** Asks for a file to open, starting where the last chooser for `purpose` (a name of
        ChooserFolders) was answered, and hands a chosen one to the project's `action`. */
    void chooseFileFor (const juce::String& title, const char* purpose, const juce::String& patterns,
                        void (ProjectFiles::*action) (const juce::File&));
    void showModal (std::unique_ptr<juce::AlertWindow> window, std::function<void (int)> onResult);

    /** The design is on screen (the GUI Designer, FX Editor or Synth Editor page). */
    bool isDesignShown() const;

    MainComponent& hub;
    std::unique_ptr<juce::AlertWindow> alertWindow;
    int nextActionItemId = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HubCommands)
};
