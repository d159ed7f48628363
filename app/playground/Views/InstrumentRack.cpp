// SPDX-License-Identifier: GPL-3.0-or-later
#include "playground/Views/InstrumentRack.h"

Playground::InstrumentRack::InstrumentRack()
{
    label.setText ("Instruments", juce::dontSendNotification);
    label.setFont (juce::Font (14.0f, juce::Font::bold));
    label.setColour (juce::Label::textColourId, juce::Colours::white);
    addAndMakeVisible (label);

    addButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0xfff0a040).darker (0.2f));
    addButton.setColour (juce::TextButton::textColourOffId, juce::Colours::black);
    addButton.setColour (juce::TextButton::textColourOnId, juce::Colours::black);
    addAndMakeVisible (addButton);

    listBox.setColour (juce::ListBox::backgroundColourId, juce::Colour (0xff15191e));
    addAndMakeVisible (listBox);
}

void Playground::InstrumentRack::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (backgroundArgb));
    g.setColour (juce::Colour (borderArgb));
    g.drawRect (getLocalBounds(), 1);
}

void Playground::InstrumentRack::resized()
{
    auto inner = getLocalBounds().reduced (8);
    label.setBounds (inner.removeFromTop (24));
    addButton.setBounds (inner.removeFromTop (28).reduced (0, 2));
    inner.removeFromTop (4);
    listBox.setBounds (inner);
}
