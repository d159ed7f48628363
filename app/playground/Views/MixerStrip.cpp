// SPDX-License-Identifier: GPL-3.0-or-later
#include "playground/Views/MixerStrip.h"

#include "playground/Views/TrackLane.h"

Playground::MixerStrip::MixerStrip (const juce::String& stripName, juce::Colour stripColour)
    : name (stripName), colour (stripColour)
{
    setName (name);

    volumeFader.setSliderStyle (juce::Slider::LinearVertical);
    volumeFader.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 40, 16);
    volumeFader.setRange (-60.0, 6.0, 0.1);
    volumeFader.setSkewFactorFromMidPoint (-12.0);
    volumeFader.setValue (0.0, juce::dontSendNotification);

    panKnob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    panKnob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    panKnob.setRange (-1.0, 1.0, 0.01);
    panKnob.setValue (0.0, juce::dontSendNotification);

    TrackLane::styleMuteSolo (muteButton, soloButton);

    for (auto* child : std::initializer_list<juce::Component*> { &volumeFader, &panKnob, &muteButton, &soloButton })
        addAndMakeVisible (child);
}

void Playground::MixerStrip::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff252525));
    g.setColour (colour);
    g.fillRect (0, 0, getWidth(), 4);

    g.setColour (juce::Colours::white);
    g.setFont (11.0f);
    g.drawText (name, getLocalBounds().removeFromBottom (20), juce::Justification::centred, true);

    g.setColour (juce::Colour (0xff1a1a1a));
    g.drawRect (getLocalBounds(), 1);
}

void Playground::MixerStrip::resized()
{
    auto inner = getLocalBounds().reduced (4);
    inner.removeFromTop (4);
    inner.removeFromBottom (20);

    panKnob.setBounds (inner.removeFromTop (50).withSizeKeepingCentre (40, 40));

    auto row = inner.removeFromTop (22);
    muteButton.setBounds (row.removeFromLeft (row.getWidth() / 2).reduced (1));
    soloButton.setBounds (row.reduced (1));

    inner.removeFromTop (4);
    volumeFader.setBounds (inner);
}
