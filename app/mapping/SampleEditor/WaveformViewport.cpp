// SPDX-License-Identifier: GPL-3.0-or-later
#include "mapping/SampleEditor/AdvancedSampleEditor.h"

#include "Parameters/SampleParameters.h"

#include <cmath>

using Waveform = AdvancedSampleEditor::WaveformViewport;

// Draws the editor's waveform, loop region, markers and time grid, and turns the mouse into marker
// drags, panning, scrolling and zooming. Drawing and hit tests share fractionToX and xToFraction,
// so what is seen is what is grabbed. Zoom and scroll both end in setViewOffset, which limits the
// offset and repaints. mouseDown chooses a drag or a pan, mouseDrag carries it out and mouseUp
// clears it; the loop positions and marker drag flags belong to the editor.
Waveform::WaveformViewport (AdvancedSampleEditor& owner) : editor (&owner) {}

int Waveform::fractionToX (double fraction) const
{
    // With a zoomed width of 2000 and an offset of 500, fraction 0.4 lands at x = 300. Positions
    // scrolled out of view come out negative or beyond the width.
    return (int) (fraction * zoomedWidth()) - viewOffset;
}

double Waveform::xToFraction (int x) const
{
    const double span = zoomedWidth();
    // A width of zero gives 0 instead of a division by zero.
    return span > 0.0 ? (x + viewOffset) / span : 0.0;
}

void Waveform::setViewOffset (int offset)
{
    // The farthest scroll puts the sample's end at the right edge; a waveform that fits the view
    // cannot scroll.
    const auto widest = juce::jmax (0, (int) zoomedWidth() - getWidth());
    viewOffset = juce::jlimit (0, widest, offset);
    repaint();
}

void Waveform::setZoom (float factor, int anchorX)
{
    // Taken before the zoom changes, since it depends on the old width. If the zoomed width goes
    // from 1000 to 2000 with the mouse at 400 and no offset, fraction 0.4 moves to 800, so an
    // offset of 400 puts it back under the mouse.
    const auto anchored = xToFraction (anchorX);
    zoomFactor = juce::jlimit (minZoom, maxZoom, factor);
    setViewOffset ((int) (anchored * zoomedWidth()) - anchorX);
}

juce::Array<double> Waveform::gridSeconds (double durationSeconds, double pixelsPerSecond, double firstSecond,
                                           double lastSecond)
{
    juce::Array<double> seconds;

    // Written as negated tests so that NaN is turned away too.
    if (! (durationSeconds > 0.0) || ! (pixelsPerSecond > 0.0) || ! std::isfinite (durationSeconds)
        || ! std::isfinite (pixelsPerSecond))
        return seconds;

    // 1, 2, 5, 10, 20, 50, ... seconds: the first step that leaves room between the lines.
    double step = 1.0;

    // The factors 2, 2.5, 2 repeat, giving 1, 2, 5, 10, 20, 50. The finite test ends the loop if
    // the scale is too small for any step to fit.
    for (int i = 0; step * pixelsPerSecond < minGridSpacing && std::isfinite (step); ++i)
        step *= (i % 3 == 1) ? 2.5 : 2.0;

    // First multiple of the step at or after the left edge: with a step of 5, a view starting at
    // 7.3 s gets its first line at 10 s.
    const auto from = juce::jmax (0.0, std::ceil (firstSecond / step) * step);
    const auto to = juce::jmin (durationSeconds, lastSecond);

    for (auto t = from; t < to; t += step)
        seconds.add (t);

    return seconds;
}

//==============================================================================
void Waveform::paint (juce::Graphics& g)
{
    auto& e = *editor;
    const auto area = getLocalBounds();
    g.fillAll (e.getFillColour());

    // The waveform, zoomed and scrolled exactly as the markers are: only the part on screen.
    if (e.thumbnail.getNumChannels() > 0 && zoomedWidth() > 0.0)
    {
        const auto total = e.thumbnail.getTotalLength();
        // Where the sample ends on screen. Drawing stops there, so a waveform narrower than the
        // view is not stretched across it.
        const auto right = juce::jmin (getWidth(), (int) zoomedWidth() - viewOffset);

        if (right > 0 && total > 0.0)
        {
            const auto startTime = xToFraction (0) * total;
            const auto endTime = xToFraction (right) * total;
            g.setColour (e.waveformColour);
            e.thumbnail.drawChannels (g, area.withWidth (right), startTime, endTime, 1.0f);
        }
    }

    const int n = e.numSamples();

    if (n > 0)
    {
        const int startX = fractionToX (e.loopStartSlider.getValue());
        const int endX = fractionToX (e.loopEndSlider.getValue());

        // The region needs a start left of the end, but the markers are drawn either way, so they
        // can still be found and dragged.
        if (startX < endX)
        {
            g.setColour (e.regionColour.withAlpha (0.15f));
            g.fillRect (startX, 0, endX - startX, getHeight());
        }

        paintMarkers (g, startX, endX);

        // Length in seconds; dividing a grid time by it gives the fraction that fractionToX
        // expects.
        const double duration = n / e.sampleRate;
        const double pixelsPerSecond = zoomedWidth() / duration;
        g.setColour (e.waveformColour.withAlpha (0.1f));

        for (const auto t : gridSeconds (duration, pixelsPerSecond, xToFraction (0) * duration, xToFraction (getWidth()) * duration))
            g.fillRect (fractionToX (t / duration), 0, 1, getHeight());
    }

    g.setColour (e.waveformColour.withAlpha (0.1f));
    g.fillRect (0, getHeight() / 2, getWidth(), 1);

    if (e.statusText.isNotEmpty())
    {
        // Grey while audio is loading, red for any other status.
        g.setColour (e.isLoadingAudio() ? juce::Colour (0xffcccccc) : juce::Colour (0xffff6b6b));
        g.setFont (14.0f);
        g.drawFittedText (e.statusText, area.reduced (12), juce::Justification::centred, 3);
    }
}

void Waveform::paintMarkers (juce::Graphics& g, int startX, int endX)
{
    auto& e = *editor;
    const float h = (float) getHeight();
    g.setFont (10.0f);

    g.setColour (e.startMarkerColour);
    g.fillRect ((float) startX - 1.0f, 0.0f, 2.0f, h);
    g.fillRect ((float) startX, 4.0f, 10.0f, 20.0f);
    // This flag points right and the end flag left, so both point into the loop.
    juce::Path startFlag;
    startFlag.addTriangle ((float) startX + 10.0f, 4.0f, (float) startX + 18.0f, 14.0f, (float) startX + 10.0f, 24.0f);
    g.fillPath (startFlag);
    g.setColour (juce::Colours::black);
    g.drawText ("S", startX + 2, 6, 8, 16, juce::Justification::centred);

    g.setColour (e.endMarkerColour);
    g.fillRect ((float) endX - 1.0f, 0.0f, 2.0f, h);
    g.fillRect ((float) endX - 10.0f, 4.0f, 10.0f, 20.0f);
    juce::Path endFlag;
    endFlag.addTriangle ((float) endX - 10.0f, 4.0f, (float) endX - 18.0f, 14.0f, (float) endX - 10.0f, 24.0f);
    g.fillPath (endFlag);
    g.setColour (juce::Colours::black);
    g.drawText ("E", endX - 8, 6, 8, 16, juce::Justification::centred);
}

//==============================================================================
void Waveform::mouseDown (const juce::MouseEvent& event)
{
    auto& e = *editor;
    lastMouseX = event.x;
    lastMouseY = event.y;

    // The start marker is tested first and wins when the two overlap. Markers also come before
    // panning, so a middle press on one drags it.
    if (std::abs (event.x - fractionToX (e.loopStartSlider.getValue())) <= markerGrabDistance)
        e.draggingStart = true;
    else if (std::abs (event.x - fractionToX (e.loopEndSlider.getValue())) <= markerGrabDistance)
        e.draggingEnd = true;
    else if (event.mods.isMiddleButtonDown())
        panning = true;

    if (e.draggingStart || e.draggingEnd)
        setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
}

void Waveform::mouseDrag (const juce::MouseEvent& event)
{
    auto& e = *editor;
    const double f = xToFraction (event.x);

    if ((e.draggingStart || e.draggingEnd) && e.numSamples() > 0)
        e.moveMarker (e.draggingStart, f);
    else if (panning)
    {
        // Moves by the step since the last event, then remembers the new x: a drag from 300 to 280
        // adds 20 to the offset.
        setViewOffset (viewOffset + lastMouseX - event.x);
        lastMouseX = event.x;
        lastMouseY = event.y;
    }

    repaint();
}

void Waveform::mouseUp (const juce::MouseEvent& event)
{
    auto& e = *editor;

    // Must run before the flags are cleared, as draggingStart says which marker to snap. Shift
    // counts at the moment of release.
    if (event.mods.isShiftDown() && (e.draggingStart || e.draggingEnd))
        e.snapMarkerToZeroCrossing (e.draggingStart);

    e.draggingStart = e.draggingEnd = false;
    panning = false;
    setMouseCursor (juce::MouseCursor::NormalCursor);
    repaint();
}

void Waveform::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    if (event.mods.isShiftDown())
    {
        // A wheel step of 0.2 multiplies the zoom by 1.2 and keeps the point under the mouse in
        // place.
        setZoom (zoomFactor * (1.0f + wheel.deltaY), event.x);
        return;
    }

    // Either wheel scrolls a zoomed waveform, in the direction the framework's views scroll.
    const auto delta = wheel.deltaX != 0.0f ? wheel.deltaX : wheel.deltaY;
    // A delta of 0.25 moves the view 25 pixels towards the sample's start; setViewOffset stops it
    // at either end.
    setViewOffset (viewOffset - (int) (delta * 100.0f));
}
