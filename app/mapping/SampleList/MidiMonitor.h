// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** One line showing the last incoming MIDI message. The owner sets the text whenever a message
    arrives (on the message thread); the line is redrawn at most 30 times a second, however
    fast messages come, and not at all while no new message arrives.
*/
class MidiMonitor : public juce::Component,
                    private juce::Timer
{
public:
    MidiMonitor() = default;
    ~MidiMonitor() override { stopTimer(); }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
        g.setColour (juce::Colours::white);
        g.setFont (12.0f);
        g.drawText (text, getLocalBounds(), juce::Justification::centredLeft, true);
        shownText = text;
    }

    /** The line to show from the next frame on. */
    void setText (const juce::String& newText)
    {
        if (newText == text)
            return;

        text = newText;

        if (! isTimerRunning())
            startTimerHz (30);
    }

    const juce::String& getText() const noexcept { return text; }

    /** The text drawn by the last paint. */
    const juce::String& getShownText() const noexcept { return shownText; }

private:
    void timerCallback() override
    {
        stopTimer();
        repaint();
    }

    juce::String text, shownText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiMonitor)
};
