// SPDX-License-Identifier: GPL-3.0-or-later
#include "playground/Views/HeaderBar.h"

#include "playground/Views/Icons.h"

Playground::HeaderBar::HeaderBar()
{
    titleLabel.setText ("Velmora Playground", juce::dontSendNotification);
    titleLabel.setFont (juce::Font (18.0f, juce::Font::bold));
    titleLabel.setColour (juce::Label::textColourId, juce::Colours::white);
    titleLabel.setJustificationType (juce::Justification::centredLeft);
    addAndMakeVisible (titleLabel);

    juce::Path roundedBar, triangle, square;
    roundedBar.addRoundedRectangle (2.0f, 6.0f, 20.0f, 12.0f, 6.0f);
    triangle = PlaygroundIcons::triangle (4.0f, 6.0f, 18.0f, 6.0f, 11.0f, 18.0f);
    square.addRectangle (4.0f, 4.0f, 16.0f, 16.0f);

    for (const auto& path : { roundedBar, triangle, square })
    {
        auto* button = toolbarButtons.add (PlaygroundIcons::makeButton ("toolbar", path, juce::Colour (iconArgb)).release());
        button->setColour (juce::DrawableButton::backgroundColourId, juce::Colour (backgroundArgb));
        button->setColour (juce::DrawableButton::backgroundOnColourId, juce::Colour (0xfff0a040).withAlpha (0.25f));
        addAndMakeVisible (button);
    }
}

void Playground::HeaderBar::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (backgroundArgb));
    g.setColour (juce::Colour (lineArgb));
    g.drawLine (0.0f, (float) getHeight() - 1.0f, (float) getWidth(), (float) getHeight() - 1.0f, 1.0f);
}

void Playground::HeaderBar::resized()
{
    auto inner = getLocalBounds().reduced (16, 4);
    titleLabel.setBounds (inner.withWidth (juce::jmin (300, inner.getWidth())));

    // The first button sits rightmost.
    for (auto* button : toolbarButtons)
        button->setBounds (inner.removeFromRight (40).reduced (4));
}
