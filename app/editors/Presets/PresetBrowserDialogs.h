// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The preset browser's input dialogs, built but not shown: framework alert windows in the
    program's dialog colours, with a confirming button (result 1, Return key) and "Cancel"
    (result 0, Escape key). Message thread only. */
namespace PresetBrowserDialogs
{
    /** "Edit Preset" with the fields "name", "category", "folder" and "tags". */
    std::unique_ptr<juce::AlertWindow> makeEditPresetDialog (const juce::String& name, const juce::String& category,
                                                             const juce::String& folder, const juce::String& tags);

    /** A dialog with one field "name" holding `defaultName` and the button "Create". */
    std::unique_ptr<juce::AlertWindow> makeNameDialog (const juce::String& title, const juce::String& message,
                                                       const juce::String& label, const juce::String& defaultName);
}
