// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "export/ExportManager.h"

/** The "Export Velmora Plug-In" window: plug-in type with the plug-in code it gives
    (`PluginCodeNote`: an effect's is its own), target platforms ("MacOS + <here>",
    "MacOS", "<here>", where <here> is the system the program runs on), plug-in and company
    name, and the buttons "Test as Velmora", "Publish Plug-in", "Export to Playground" and
    "Cancel". The combo boxes write the type and platform flags into the manager's options as
    they change; the names are read when a button ends the window. Message thread only; the
    options outlive it.
*/
class ExportManager::SettingsWindow final : public juce::AlertWindow,
                                            private juce::ComboBox::Listener,
                                            private juce::TextEditor::Listener
{
public:
    SettingsWindow (ExportOptions& options, juce::Component* associatedComponent);
    ~SettingsWindow() override;

    juce::ComboBox& getPlatformBox() const noexcept   { return *platformBox; }
    juce::ComboBox& getPluginTypeBox() const noexcept { return *pluginTypeBox; }

    /** The typed names, trimmed of white space. */
    juce::String getPluginName() const;
    juce::String getCompanyName() const;

    /** The line under the plug-in type: the code the plug-in will register under. */
    juce::String getPluginCodeText() const { return pluginCodeNote.getText(); }

    static constexpr juce::uint32 outlineArgb = 0xff00807d;

private:
    void comboBoxChanged (juce::ComboBox* box) override;
    void showPluginCode();

    ExportOptions& options;
    juce::Label pluginCodeNote;
    juce::ComboBox* platformBox = nullptr;
    juce::ComboBox* pluginTypeBox = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsWindow)
};
