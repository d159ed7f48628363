// SPDX-License-Identifier: GPL-3.0-or-later
#include "playground/Views/MixerPanel.h"

Playground::MixerPanel::MixerPanel()
{
    label.setText ("Mixer", juce::dontSendNotification);
    label.setFont (juce::Font (14.0f, juce::Font::bold));
    label.setColour (juce::Label::textColourId, juce::Colours::white);
    addAndMakeVisible (label);

    for (const auto& [name, argb] : { std::pair<const char*, juce::uint32> { "Drums", 0xffff0000 }, { "Bass", 0xff0000ff },
                                      { "Keys", 0xff008000 }, { "Lead", 0xffffa500 } })
        addStrip (name, juce::Colour (argb));

    master = std::make_unique<MixerStrip> ("MASTER", juce::Colour (0xffffffff));
    addAndMakeVisible (*master);
    resized();
}

void Playground::MixerPanel::addStrip (const juce::String& name, juce::Colour colour)
{
    addAndMakeVisible (strips.add (new MixerStrip (name, colour)));
    resized();
}

void Playground::MixerPanel::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff1e1e1e));
    g.setColour (juce::Colour (0xff333333));
    g.drawRect (getLocalBounds(), 1);
}

void Playground::MixerPanel::resized()
{
    auto area = getLocalBounds();
    label.setBounds (area.removeFromTop (28).reduced (8, 4));

    if (master != nullptr)
        master->setBounds (area.removeFromRight (masterWidth).reduced (5, 10));

    area.removeFromLeft (8);

    for (auto* strip : strips)
        strip->setBounds (area.removeFromLeft (stripWidth).reduced (2, 4));
}
