// SPDX-License-Identifier: GPL-3.0-or-later
#include "playground/Views/TrackLane.h"

// Paints one track's header and empty timeline, and lays the mute, solo and volume controls over
// the bottom of the header. The static styling method keeps no state and works on whichever pair
// of buttons it is given; the constructor applies it to the lane's own pair. `paint()` and
// `resized()` both measure from `headerWidth`, which keeps the controls inside the painted header.
void Playground::TrackLane::styleMuteSolo (juce::TextButton& mute, juce::TextButton& solo)
{
    for (auto* button : { &mute, &solo })
    {
        button->setClickingTogglesState (true);
        button->setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    }

    mute.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xffffa500));
    solo.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xffffff00));
}

Playground::TrackLane::TrackLane (const juce::String& trackName, juce::Colour trackColour)
    : name (trackName), colour (trackColour)
{
    setName (name);
    styleMuteSolo (muteButton, soloButton);

    volumeSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    volumeSlider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    volumeSlider.setRange (0.0, 1.0, 0.01);
    volumeSlider.setValue (0.8, juce::dontSendNotification);

    addAndMakeVisible (muteButton);
    addAndMakeVisible (soloButton);
    addAndMakeVisible (volumeSlider);
}

void Playground::TrackLane::paint (juce::Graphics& g)
{
    // A lane narrower than the header gets a header of its own width, so the timeline's width
    // below comes to 0 and not to a negative number.
    const auto header = juce::jmin (headerWidth, getWidth());

    g.setColour (juce::Colour (0xff2a2a2a));
    g.fillRect (0, 0, header, getHeight());
    g.setColour (colour);
    g.fillRect (0, 0, juce::jmin (4, header), getHeight());

    g.setColour (juce::Colours::white);
    g.setFont (13.0f);
    g.drawText (name, 10, 0, 124, getHeight(), juce::Justification::centredLeft, true);

    g.setColour (juce::Colour (0xff252525));
    g.fillRect (header, 0, getWidth() - header, getHeight());

    g.setColour (juce::Colour (0xff1a1a1a));
    g.fillRect (0, getHeight() - 1, getWidth(), 1);
}

void Playground::TrackLane::resized()
{
    // From a full header of 140 the margin leaves x 4 to 136. After the 4 pixel gap "M" starts at
    // 8, "S" at 28, and the slider takes the remaining 88 pixels from 48.
    auto header = getLocalBounds().removeFromLeft (headerWidth).reduced (4);
    auto row = header.removeFromBottom (20);
    row.removeFromLeft (4);
    muteButton.setBounds (row.removeFromLeft (20));
    soloButton.setBounds (row.removeFromLeft (20));
    volumeSlider.setBounds (row);
}
