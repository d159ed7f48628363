// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/Forms/FormWindow.h"

namespace FormWindow
{
juce::DialogWindow* launch (std::unique_ptr<juce::Component> content, const juce::String& title)
{
    juce::DialogWindow::LaunchOptions options;
    options.content.setOwned (content.release());
    options.dialogTitle = title;
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = false;
    options.resizable = true;

    // The window takes the form's size plus its title bar and opens in the middle of the screen.
    auto* window = options.launchAsync();

    if (window != nullptr)
        window->centreWithSize (window->getWidth(), window->getHeight());

    return window;
}

void closeHolder (juce::Component& content)
{
    if (auto* window = content.findParentComponentOfClass<juce::DialogWindow>())
        window->closeButtonPressed();
}

void showAlert (const Alert& alert)
{
    juce::AlertWindow::showMessageBoxAsync (alert.icon, alert.title, alert.message);
}

void paintFormBackground (juce::Component& form, juce::Graphics& g)
{
    g.fillAll (form.getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
    g.setColour (juce::Colour (0xff808080));
    g.drawRect (form.getLocalBounds(), 1);
}

void styleTitle (juce::Label& title, const juce::String& text)
{
    title.setText (text, juce::dontSendNotification);
    title.setFont (juce::Font (18.0f, juce::Font::bold));
    title.setJustificationType (juce::Justification::centred);
}
}
