// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "playground/Playground.h"
#include "playground/Views/TrackLane.h"

/** The Playground's arrangement: "+ Track", a ruler of bars, the track lanes stacked below it
    (scrolled when there are more than fit, a new one scrolled into view) and a playhead that
    moves 15 pixels a second while playing (a 30 Hz timer). Audio files dragged over it are
    accepted and only repaint it. */
class Playground::ArrangementView final : public juce::Component,
                                          public juce::FileDragAndDropTarget,
                                          private juce::Timer
{
public:
    static constexpr int toolbarHeight = 36, rulerHeight = 28, laneHeight = 60;
    static constexpr int timelineStart = TrackLane::headerWidth;
    static constexpr int pixelsPerBeat = 40, beatsPerBar = 4;
    static constexpr int timerHz = 30;
    static constexpr double pixelsPerTick = 0.5;

    ArrangementView();
    ~ArrangementView() override;

    /** Appends a lane, visible, and lays the view out again. */
    void addTrack (const juce::String& name, juce::Colour colour);

    const juce::OwnedArray<TrackLane>& getLanes() const noexcept { return lanes; }
    juce::Viewport& getLaneViewport() noexcept { return laneViewport; }
    juce::TextButton& getAddTrackButton() noexcept { return addTrackButton; }

    void setPlaying (bool shouldPlay);
    bool isPlaying() const noexcept { return playing; }
    double getPlayheadPosition() const noexcept { return playheadPosition; }
    void setPlayheadPosition (double pixels);

    /** One tick of the 30 Hz timer (public so a test can drive the clock). */
    void timerCallback() override;

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray&, int, int) override { repaint(); }
    void fileDragMove (const juce::StringArray&, int, int) override  { repaint(); }
    void fileDragExit (const juce::StringArray&) override            { repaint(); }
    void filesDropped (const juce::StringArray&, int, int) override  { repaint(); }

    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;

private:
    void layOutLanes();

    juce::TextButton addTrackButton { "+ Track" };
    juce::Viewport laneViewport;
    juce::Component laneHolder;
    juce::OwnedArray<TrackLane> lanes;
    double playheadPosition = 0.0;
    bool playing = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ArrangementView)
};
