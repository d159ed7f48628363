// SPDX-License-Identifier: GPL-3.0-or-later
#include "playground/Tester/PluginPanel.h"

Playground::PluginPanel::PluginPanel()
{
    titleLabel.setText ("Plugin Tester", juce::dontSendNotification);
    titleLabel.setFont (juce::Font (15.0f, juce::Font::bold));
    titleLabel.setColour (juce::Label::textColourId, juce::Colours::white);

    statusLabel.setText ("No plugin loaded", juce::dontSendNotification);
    statusLabel.setColour (juce::Label::textColourId, juce::Colour (statusArgb));

    infoLabel.setText ("Load a Velmora plugin and test it with\nsampled audio straight from the DAW.", juce::dontSendNotification);
    infoLabel.setColour (juce::Label::textColourId, juce::Colours::white);
    infoLabel.setJustificationType (juce::Justification::topLeft);
    infoLabel.setFont (juce::Font (13.0f)); // its two lines fit the panel's width

    loadButton.setColour (juce::TextButton::buttonColourId, juce::Colour (buttonArgb));
    testButton.setColour (juce::TextButton::buttonColourId, juce::Colour (buttonArgb).darker (0.15f));

    for (auto* button : { &loadButton, &testButton })
    {
        button->setColour (juce::TextButton::textColourOffId, juce::Colours::black);
        button->setColour (juce::TextButton::textColourOnId, juce::Colours::black);
    }

    loopButton.setColour (juce::ToggleButton::textColourId, juce::Colours::white);

    for (auto* child : std::initializer_list<juce::Component*> { &titleLabel, &statusLabel, &infoLabel, &loadButton,
                                                                  &testButton, &loopButton })
        addAndMakeVisible (child);
}

void Playground::PluginPanel::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (backgroundArgb));
    g.setColour (juce::Colour (borderArgb));
    g.drawRect (getLocalBounds(), 1);
}

void Playground::PluginPanel::resized()
{
    auto area = getLocalBounds().reduced (10);
    titleLabel.setBounds (area.removeFromTop (24));
    statusLabel.setBounds (area.removeFromTop (20));
    area.removeFromTop (6);
    loadButton.setBounds (area.removeFromTop (34));
    area.removeFromTop (6);
    testButton.setBounds (area.removeFromTop (34));
    area.removeFromTop (6);
    loopButton.setBounds (area.removeFromTop (24));
    area.removeFromTop (6);
    infoLabel.setBounds (area);
}
