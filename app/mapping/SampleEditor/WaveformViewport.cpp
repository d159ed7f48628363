// SPDX-License-Identifier: GPL-3.0-or-later
#include "mapping/SampleEditor/AdvancedSampleEditor.h"

#include "Parameters/SampleParameters.h"

namespace
{
    juce::Colour darkened (juce::Colour c)
    {
        return juce::Colour::fromFloatRGBA (c.getFloatRed() / 1.2f, c.getFloatGreen() / 1.2f, c.getFloatBlue() / 1.2f, c.getFloatAlpha());
    }
}

using Waveform = AdvancedSampleEditor::WaveformViewport;

Waveform::WaveformViewport (AdvancedSampleEditor& owner) : editor (&owner) {}

int Waveform::fractionToX (double fraction) const
{
    return (int) (fraction * getWidth() * zoomFactor) - getViewPositionX();
}

double Waveform::xToFraction (int x) const
{
    const double span = (double) getWidth() * zoomFactor;
    return span > 0.0 ? (x + getViewPositionX()) / span : 0.0;
}

//==============================================================================
void Waveform::paint (juce::Graphics& g)
{
    auto& e = *editor;
    const auto area = getLocalBounds();
    g.fillAll (darkened (e.backgroundColour));

    if (e.thumbnail.getNumChannels() > 0)
    {
        g.setColour (e.waveformColour);
        e.thumbnail.drawChannels (g, area, 0.0, e.thumbnail.getTotalLength(), 1.0f);
    }

    const int n = e.numSamples();

    if (n > 0)
    {
        const int startX = fractionToX (e.loopStartSlider.getValue());
        const int endX = fractionToX (e.loopEndSlider.getValue());

        if (startX < endX)
        {
            g.setColour (e.regionColour.withAlpha (0.15f));
            g.fillRect (startX, 0, endX - startX, getHeight());
        }

        paintMarkers (g, startX, endX);

        const double duration = n / e.sampleRate;
        g.setColour (e.waveformColour.withAlpha (0.1f));

        for (int t = 0; t < duration; ++t)
            g.fillRect (fractionToX (t / duration), 0, 1, getHeight());
    }

    g.setColour (e.waveformColour.withAlpha (0.1f));
    g.fillRect (0, getHeight() / 2, getWidth(), 1);

    if (e.statusText.isNotEmpty())
    {
        g.setColour (juce::Colour (0xffff6b6b));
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
        setViewPosition (lastMouseX + getViewPositionX() - event.x, getViewPositionY());
        lastMouseX = event.x;
        lastMouseY = event.y;
    }

    repaint();
}

void Waveform::mouseUp (const juce::MouseEvent& event)
{
    auto& e = *editor;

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
        zoomFactor = juce::jlimit (minZoom, maxZoom, zoomFactor * (1.0f + wheel.deltaY));
        repaint();
        return;
    }

    setViewPosition (getViewPositionX() + (int) (wheel.deltaX * 100.0f), getViewPositionY());
}
