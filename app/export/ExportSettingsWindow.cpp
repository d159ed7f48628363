// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/ExportSettingsWindow.h"

#include "export/ExportOptions.h"
#include "export/PluginCodeNote.h"
#include "Utils/Platform.h"

namespace
{
    // Builds the export form and keeps the export options in step with its two combo boxes while
    // it is open. The constructor sets the boxes from the options and listens to them;
    // comboBoxChanged then carries each choice back and renews the code note when the type
    // changes. The names travel differently: the editors start from the options, and the typed
    // text leaves only through the getters. These strings are both the labels and the keys by
    // which the controls are found again, so they must stay distinct.
    const juce::String pluginTypeName ("Plugin Type");
    const juce::String platformName ("Platform");
    const juce::String pluginNameField ("Plugin Name");
    const juce::String companyNameField ("Company Name");

    // Room for two lines of the plug-in code's note.
    constexpr int noteWidth = 440, noteHeight = 40;
}

ExportManager::SettingsWindow::SettingsWindow (ExportOptions& o, juce::Component* associatedComponent)
    : juce::AlertWindow ("Export Velmora Plug-In", {}, juce::MessageBoxIconType::NoIcon, associatedComponent),
      options (o)
{
    addComboBox (pluginTypeName, { "Instrument (Sampler)", "FX Plugin" }, pluginTypeName);
    pluginTypeBox = getComboBoxComponent (pluginTypeName);
    // The change is reported later, from the message loop, so the listener added below still hears
    // of it.
    pluginTypeBox->setSelectedItemIndex (options.pluginType == ExportOptions::fxType ? 1 : 0, juce::sendNotificationAsync);
    pluginTypeBox->addListener (this);

    // The code hosts will know the plug-in by, which the type decides.
    pluginCodeNote.setSize (noteWidth, noteHeight);
    pluginCodeNote.setJustificationType (juce::Justification::topLeft);
    // Keeps the letters at full width, so that a long note runs on to the second line instead of
    // being squeezed.
    pluginCodeNote.setMinimumHorizontalScale (1.0f);
    pluginCodeNote.setColour (juce::Label::textColourId, juce::Colours::white);
    showPluginCode();
    addCustomComponent (&pluginCodeNote);

    // The bundle made here is for the system the program runs on; the web service makes the
    // macOS one.
    const auto here = Velmora::Platform::getPlatformName();
    addComboBox (platformName, { "MacOS + " + here, "MacOS", here }, platformName);
    platformBox = getComboBoxComponent (platformName);

    // With neither platform chosen no item of the box would fit, so both are turned on, in the
    // shared options themselves.
    if (! options.exportMac && ! options.exportWindows)
        options.exportMac = options.exportWindows = true;

    // Index 0 is both, 1 macOS alone, 2 this system alone. comboBoxChanged decodes the same order,
    // so the two must change together.
    const auto platformIndex = options.exportMac && options.exportWindows ? 0 : (options.exportMac ? 1 : 2);
    platformBox->setSelectedItemIndex (platformIndex, juce::sendNotificationAsync);
    platformBox->addListener (this);

    addTextEditor (pluginNameField, options.pluginName, pluginNameField, false);
    addTextEditor (companyNameField, options.companyName, companyNameField, false);
    getTextEditor (pluginNameField)->addListener (this);
    getTextEditor (companyNameField)->addListener (this);

    addButton ("Test as Velmora", quickTestResult);
    addButton ("Publish Plug-in", publishResult);
    addButton ("Export to Playground", playgroundResult);
    addButton ("Cancel", cancelResult, juce::KeyPress (juce::KeyPress::escapeKey));

    setColour (juce::AlertWindow::textColourId, juce::Colours::white);
    setColour (juce::AlertWindow::outlineColourId, juce::Colour (outlineArgb));
}

ExportManager::SettingsWindow::~SettingsWindow()
{
    // The boxes and editors belong to the base window, which is destroyed after this class, so
    // they still exist here.
    platformBox->removeListener (this);
    pluginTypeBox->removeListener (this);
    getTextEditor (pluginNameField)->removeListener (this);
    getTextEditor (companyNameField)->removeListener (this);

    // The note is a member: the window must not keep it once it is gone.
    for (int i = getNumCustomComponents(); --i >= 0;)
        if (getCustomComponent (i) == &pluginCodeNote)
            removeCustomComponent (i);
}

juce::String ExportManager::SettingsWindow::getPluginName() const
{
    return getTextEditorContents (pluginNameField).trim();
}

juce::String ExportManager::SettingsWindow::getCompanyName() const
{
    return getTextEditorContents (companyNameField).trim();
}

void ExportManager::SettingsWindow::comboBoxChanged (juce::ComboBox* box)
{
    const auto index = box->getSelectedItemIndex();

    if (box == platformBox)
    {
        // Index 0 gives true and true, 1 true and false, 2 false and true.
        options.exportMac = index < 2;
        options.exportWindows = index != 1;
    }
    else if (box == pluginTypeBox)
    {
        options.pluginType = index == 1 ? ExportOptions::fxType : ExportOptions::instrumentType;
        showPluginCode();
    }
}

// Reads the type from the options, not from the box, so options.pluginType must be set before the
// call.
void ExportManager::SettingsWindow::showPluginCode()
{
    pluginCodeNote.setText (PluginCodeNote::describe (options.uniqueCode, options.pluginType, "project's unique code"),
                            juce::dontSendNotification);
}
