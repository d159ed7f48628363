// SPDX-License-Identifier: GPL-3.0-or-later
#include "playground/Views/TransportBar.h"

#include "playground/Views/Icons.h"

namespace
{
    void styleLabel (juce::Label& label, const juce::String& text, float height, bool bold, juce::Colour colour,
                     juce::Justification justification)
    {
        label.setText (text, juce::dontSendNotification);
        label.setFont (juce::Font (height, bold ? juce::Font::bold : juce::Font::plain));
        label.setColour (juce::Label::textColourId, colour);
        label.setJustificationType (justification);
    }
}

Playground::TransportBar::TransportBar()
{
    using namespace PlaygroundIcons;

    // Two triangles pointing left: the first has its tip at x 4 and its base at 12, where the tip
    // of the second touches it.
    juce::Path rewind = triangle (12.0f, 6.0f, 12.0f, 18.0f, 4.0f, 12.0f);
    rewind.addTriangle (20.0f, 6.0f, 20.0f, 18.0f, 12.0f, 12.0f);
    juce::Path stop, record, loop;
    stop.addRectangle (5.0f, 5.0f, 14.0f, 14.0f);
    record.addEllipse (4.0f, 4.0f, 16.0f, 16.0f);
    loop.addRoundedRectangle (4.0f, 8.0f, 16.0f, 8.0f, 4.0f);

    // The getters and `resized()` dereference the five button pointers without a test, so each
    // must be set here, before the bar is laid out.
    rewindButton = makeButton ("Rewind", rewind, juce::Colours::white);
    playButton = makeButton ("Play", triangle (6.0f, 4.0f, 6.0f, 20.0f, 20.0f, 12.0f), juce::Colour (0xff90ee90));
    stopButton = makeButton ("Stop", stop, juce::Colours::white);
    recordButton = makeButton ("Record", record, juce::Colour (0xffff0000));
    loopButton = makeButton ("Loop", loop, juce::Colour (0xff00ffff));

    for (auto* button : { rewindButton.get(), playButton.get(), stopButton.get(), recordButton.get(), loopButton.get() })
    {
        button->setTooltip (button->getName());
        addAndMakeVisible (button);
    }

    styleLabel (bpmLabel, "BPM", 14.0f, false, juce::Colour (0xff808080), juce::Justification::centredRight);
    styleLabel (timeLabel, "00:00:00", 18.0f, true, juce::Colour (0xff90ee90), juce::Justification::centred);
    styleLabel (positionLabel, "1.1.1", 16.0f, false, juce::Colours::white, juce::Justification::centred);

    tempoSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    tempoSlider.setTextBoxStyle (juce::Slider::TextBoxLeft, false, 50, 20);
    tempoSlider.setColour (juce::Slider::textBoxTextColourId, juce::Colours::white);
    // The range comes before the value, because a slider fits a new value to the range it has at
    // that moment.
    tempoSlider.setRange (60.0, 200.0, 0.1);
    tempoSlider.setValue (120.0, juce::dontSendNotification);

    // The list's type is spelled out because labels and a slider have different pointer types,
    // from which a plain braced list could not deduce one.
    for (auto* child : std::initializer_list<juce::Component*> { &bpmLabel, &tempoSlider, &timeLabel, &positionLabel })
        addAndMakeVisible (child);
}

void Playground::TransportBar::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (backgroundArgb));
    g.setColour (juce::Colour (lineArgb));
    g.fillRect (0, getHeight() - 1, getWidth(), 1);
}

void Playground::TransportBar::resized()
{
    // Controls are cut from the left in reading order, so moving a line moves a control. The four
    // buttons end at x 136, "Loop" runs from 144 to 176, the "BPM" label from 196 to 226, and the
    // tempo slider ends at 366.
    auto inner = getLocalBounds().reduced (8, 4);

    for (auto* button : { rewindButton.get(), playButton.get(), stopButton.get(), recordButton.get() })
        button->setBounds (inner.removeFromLeft (32).reduced (2));

    inner.removeFromLeft (8);
    loopButton->setBounds (inner.removeFromLeft (32).reduced (2));
    inner.removeFromLeft (20);
    bpmLabel.setBounds (inner.removeFromLeft (30));
    tempoSlider.setBounds (inner.removeFromLeft (140));

    // The displays take up to 200 pixels from the right of what remains, so the full layout needs
    // a width of 574. At 500 only 126 are left: the time keeps its 120 and the position gets 6.
    auto block = inner.removeFromRight (200);
    timeLabel.setBounds (block.removeFromLeft (120));
    positionLabel.setBounds (block);
}
