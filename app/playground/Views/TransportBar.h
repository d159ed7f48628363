// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "playground/Playground.h"

/** The Playground's transport: "Rewind", "Play", "Stop", "Record" and "Loop" buttons, the
    tempo, a time and a position display. Only "Play" and "Stop" act (the page sets them). */
class Playground::TransportBar final : public juce::Component
{
public:
    static constexpr juce::uint32 backgroundArgb = 0xff181d25, lineArgb = 0xff15191e;

    TransportBar();

    void paint (juce::Graphics&) override;
    void resized() override;

    juce::DrawableButton& getRewindButton() noexcept { return *rewindButton; }
    juce::DrawableButton& getPlayButton() noexcept   { return *playButton; }
    juce::DrawableButton& getStopButton() noexcept   { return *stopButton; }
    juce::DrawableButton& getRecordButton() noexcept { return *recordButton; }
    juce::DrawableButton& getLoopButton() noexcept   { return *loopButton; }
    juce::Label& getBpmLabel() noexcept              { return bpmLabel; }
    juce::Slider& getTempoSlider() noexcept          { return tempoSlider; }
    juce::Label& getTimeLabel() noexcept             { return timeLabel; }
    juce::Label& getPositionLabel() noexcept         { return positionLabel; }

private:
    std::unique_ptr<juce::DrawableButton> rewindButton, playButton, stopButton, recordButton, loopButton;
    juce::Label bpmLabel, timeLabel, positionLabel;
    juce::Slider tempoSlider;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TransportBar)
};
