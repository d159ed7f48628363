// SPDX-License-Identifier: GPL-3.0-or-later
#include "playground/Views/ArrangementView.h"

#include "Utils/DroppedPaths.h"

Playground::ArrangementView::ArrangementView()
{
    addTrackButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff3a3a3a));
    addAndMakeVisible (addTrackButton);

    laneViewport.setViewedComponent (&laneHolder, false);
    laneViewport.setScrollBarsShown (true, false);
    laneViewport.setScrollBarThickness (8);
    addAndMakeVisible (laneViewport);

    for (const auto& [name, argb] : { std::pair<const char*, juce::uint32> { "Drums", 0xffff0000 }, { "Bass", 0xff0000ff },
                                      { "Keys", 0xff008000 }, { "Lead", 0xffffa500 } })
        addTrack (name, juce::Colour (argb));
}

Playground::ArrangementView::~ArrangementView()
{
    stopTimer();
}

void Playground::ArrangementView::addTrack (const juce::String& name, juce::Colour colour)
{
    laneHolder.addAndMakeVisible (lanes.add (new TrackLane (name, colour)));
    resized();
    laneViewport.setViewPosition (0, juce::jmax (0, laneHolder.getHeight() - laneViewport.getHeight()));
}

void Playground::ArrangementView::setPlaying (bool shouldPlay)
{
    playing = shouldPlay;

    // The playhead's timer runs only while it moves.
    if (playing)
        startTimerHz (timerHz);
    else
        stopTimer();
}

void Playground::ArrangementView::setPlayheadPosition (double pixels)
{
    playheadPosition = pixels;
    repaint();
}

void Playground::ArrangementView::timerCallback()
{
    if (! playing)
        return;

    playheadPosition += pixelsPerTick;
    repaint();
}

bool Playground::ArrangementView::isInterestedInFileDrag (const juce::StringArray& files)
{
    // Paths dropped from another program come as they are: only those DroppedPaths takes count
    // (the view takes no file, so it names none it refuses).
    for (const auto& file : Velmora::DroppedPaths::sort (files).taken)
        for (const auto* extension : { ".wav", ".aiff", ".mp3", ".flac", ".ogg" })
            if (file.endsWithIgnoreCase (extension))
                return true;

    return false;
}

void Playground::ArrangementView::paint (juce::Graphics& g)
{
    const auto width = getWidth();
    const auto barWidth = pixelsPerBeat * beatsPerBar;

    g.fillAll (juce::Colour (0xff0e1117));
    g.setColour (juce::Colour (0xff252525));
    g.fillRect (0, 0, width, toolbarHeight);
    g.setColour (juce::Colour (0xff181d25));
    g.fillRect (0, toolbarHeight, width, rulerHeight);

    if (width > timelineStart)
    {
        g.setFont (10.0f);
        int bar = 1;

        for (int x = timelineStart; x < width; x += barWidth, ++bar)
        {
            g.setColour (juce::Colours::white.withAlpha (0.5f));
            g.drawText (juce::String (bar), x + 4, toolbarHeight, 30, rulerHeight, juce::Justification::centredLeft, false);
            g.setColour (juce::Colours::white.withAlpha (0.2f));
            g.fillRect (x, toolbarHeight, 1, rulerHeight);
        }
    }
}

void Playground::ArrangementView::paintOverChildren (juce::Graphics& g)
{
    // The grid and the playhead run across the lanes, which paint opaque backgrounds.
    const auto width = getWidth();
    const auto laneTop = toolbarHeight + rulerHeight;
    const auto barWidth = pixelsPerBeat * beatsPerBar;
    const auto laneAreaHeight = getHeight() - laneTop;

    if (laneAreaHeight > 0)
    {
        g.setColour (juce::Colours::white.withAlpha (0.05f));

        for (int x = timelineStart; x < width; x += pixelsPerBeat)
            g.fillRect (x, laneTop, 1, laneAreaHeight);

        g.setColour (juce::Colours::white.withAlpha (0.12f));

        for (int x = timelineStart; x < width; x += barWidth)
            g.fillRect (x, laneTop, 1, laneAreaHeight);
    }

    const auto playheadX = timelineStart + (int) playheadPosition;

    if (playheadX > timelineStart && playheadX < width)
    {
        g.setColour (juce::Colours::white);
        g.fillRect (playheadX, laneTop, 1, juce::jmax (0, laneAreaHeight));

        juce::Path marker;
        marker.addTriangle ((float) playheadX - 6.0f, (float) laneTop, (float) playheadX + 6.0f, (float) laneTop,
                            (float) playheadX, (float) laneTop + 8.0f);
        g.fillPath (marker);
    }
}

void Playground::ArrangementView::resized()
{
    addTrackButton.setBounds (8, 4, juce::jmax (0, juce::jmin (90, getWidth() - 16)), 28);
    laneViewport.setBounds (0, toolbarHeight + rulerHeight, getWidth(), juce::jmax (0, getHeight() - toolbarHeight - rulerHeight));
    layOutLanes();
}

void Playground::ArrangementView::layOutLanes()
{
    const auto height = lanes.size() * laneHeight;
    const auto scrolls = height > laneViewport.getHeight();
    const auto width = juce::jmax (0, laneViewport.getWidth() - (scrolls ? laneViewport.getScrollBarThickness() : 0));
    laneHolder.setSize (width, height);

    for (int i = 0; i < lanes.size(); ++i)
        lanes[i]->setBounds (0, i * laneHeight, width, laneHeight);
}
