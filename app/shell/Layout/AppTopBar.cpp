// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/Layout/AppTopBar.h"

#include "Parameters/ProjectTree.h"

// Shows the title and four buttons on a dark band and passes each click on to a callback that the
// owner sets. The callbacks are looked up at the moment of the click, so they can be set or
// replaced after construction. The bar listens to the theme from constructor to destructor, and a
// theme change repaints it.
AppTopBar::AppTopBar()
{
    versionLabel.setText (juce::String ("Velmora ") + currentVelmoraVersion, juce::dontSendNotification);
    versionLabel.setFont (juce::Font (18.0f, juce::Font::bold));
    AppTheme::get().addListener (this);

    addAndMakeVisible (versionLabel);

    for (auto* button : { &newButton, &openButton, &saveButton, &exportButton })
        addAndMakeVisible (button);

    exportButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0xffffa500));

    // Calling an empty std::function would throw, hence the test. The button handlers capture this
    // lambda by value because they outlive the constructor.
    const auto call = [] (const std::function<void()>& callback)
    {
        if (callback)
            callback();
    };

    newButton.onClick    = [this, call] { call (onNew); };
    openButton.onClick   = [this, call] { call (onOpen); };
    saveButton.onClick   = [this, call] { call (onSave); };
    // The hub always sets onExport (its export settings window); without it the export form
    // opens.
    exportButton.onClick = [this, call] { call (onExport ? onExport : onExportForm); };
}

AppTopBar::~AppTopBar()
{
    AppTheme::get().removeListener (this);
}

void AppTopBar::resized()
{
    auto area = getLocalBounds().reduced (10);
    versionLabel.setBounds (area.removeFromLeft (260));

    // Four buttons of 90 and three gaps of 10 need 390 of the 400 pixels. The title takes its 260
    // first and the buttons fill from the right, so in a narrow window New shrinks first, then
    // Open.
    auto buttons = area.removeFromRight (juce::jmin (area.getWidth(), 400));
    exportButton.setBounds (buttons.removeFromRight (90));
    buttons.removeFromRight (10);
    saveButton.setBounds (buttons.removeFromRight (90));
    buttons.removeFromRight (10);
    openButton.setBounds (buttons.removeFromRight (90));
    buttons.removeFromRight (10);
    newButton.setBounds (buttons.removeFromRight (90));
}

void AppTopBar::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (40, 40, 40));
}
