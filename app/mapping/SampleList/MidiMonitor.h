// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** One line showing the last incoming MIDI message. The owner sets `text` whenever a message
    arrives (on the message thread); the line is redrawn at most 30 times a second, however
    fast messages come.
*/
class MidiMonitor : public juce::Component,
                    private juce::Timer
{
public:
    MidiMonitor() { startTimerHz (30); }
    ~MidiMonitor() override { stopTimer(); }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
        g.setColour (juce::Colours::white);
        g.setFont (12.0f);
        g.drawText (text, getLocalBounds(), juce::Justification::centredLeft, true);
        shownText = text;
    }

    /** The text drawn by the last paint. */
    const juce::String& getShownText() const noexcept { return shownText; }

    juce::String text;

private:
    void timerCallback() override { repaint(); }

    juce::String shownText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiMonitor)
};
