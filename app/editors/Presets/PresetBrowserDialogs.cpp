// SPDX-License-Identifier: GPL-3.0-or-later
#include "editors/Presets/PresetBrowserDialogs.h"

namespace PresetBrowserDialogs
{
    namespace
    {
        // Common start of both dialogs: title, message, no icon and the two colours. The window is
        // neither shown nor modal here; whoever receives the pointer owns it and has to keep it
        // alive while it is open.
        std::unique_ptr<juce::AlertWindow> makeDialog (const juce::String& title, const juce::String& message)
        {
            auto dialog = std::make_unique<juce::AlertWindow> (title, message, juce::MessageBoxIconType::NoIcon);
            dialog->setColour (juce::AlertWindow::textColourId, juce::Colour (0xffffffff));
            dialog->setColour (juce::AlertWindow::outlineColourId, juce::Colour (0xff00807d));
            return dialog;
        }

        void addButtons (juce::AlertWindow& dialog, const juce::String& confirm)
        {
            // The numbers are what the modal callback receives, so a caller tells confirm (1) from
            // cancel (0) by them alone, whatever text `confirm` holds.
            dialog.addButton (confirm, 1, juce::KeyPress (juce::KeyPress::returnKey));
            dialog.addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
        }
    }

    std::unique_ptr<juce::AlertWindow> makeEditPresetDialog (const juce::String& name, const juce::String& category,
                                                             const juce::String& folder, const juce::String& tags)
    {
        auto dialog = makeDialog ("Edit Preset", "Edit preset metadata");
        // The first argument is the key for reading the text back with getTextEditorContents, and
        // the last is the label on screen. Changing a key breaks its reader, changing a label does
        // not.
        dialog->addTextEditor ("name", name, "Preset Name:");
        dialog->addTextEditor ("category", category, "Category:");
        dialog->addTextEditor ("folder", folder, "Folder:");
        dialog->addTextEditor ("tags", tags, "Tags:");
        addButtons (*dialog, "Save");
        return dialog;
    }

    std::unique_ptr<juce::AlertWindow> makeNameDialog (const juce::String& title, const juce::String& message,
                                                       const juce::String& label, const juce::String& defaultName)
    {
        auto dialog = makeDialog (title, message);
        // Same key "name" as in the edit dialog, prefilled so that confirming at once returns
        // `defaultName`.
        dialog->addTextEditor ("name", defaultName, label);
        addButtons (*dialog, "Create");
        return dialog;
    }
}
