// SPDX-License-Identifier: GPL-3.0-or-later
#include "GUI/VKnob.h"
#include "GUI/ControlImages.h"

#include <cmath>

namespace
{
    constexpr int popupHoverTimeoutMs = 2000;
}

VKnob::VKnob()
    : juce::Slider (juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox)
{
    setSliderSnapsToMousePosition (false);
    // No parent: the popup becomes its own desktop window, so it is never clipped by panels.
    setPopupDisplayEnabled (true, true, nullptr, popupHoverTimeoutMs);
}

VKnob::~VKnob() = default;

void VKnob::setFilmStrip (const juce::Image& strip, std::optional<float> opacity)
{
    filmStrip = ControlImages::withOpacity (strip, opacity);

    const auto width = filmStrip.getWidth();
    frameW = width;
    // A null image has width 0, and the minimum of 1 keeps the division below defined: 0 / 1 gives
    // no frames, and paint then uses the fallback.
    frameH = juce::jmax (1, width);
    // Integer division drops a partial last frame: a strip 64 wide and 6450 high gives 100 frames
    // and leaves 50 rows unused.
    frames = filmStrip.getHeight() / frameH;
    repaint();
}

double VKnob::getValueProportion()
{
    // The conversion can yield NaN when the range has no width, and casting NaN to a frame index
    // would be undefined.
    const auto p = valueToProportionOfLength (getValue());
    return std::isfinite (p) ? juce::jlimit (0.0, 1.0, p) : 0.0;
}

int VKnob::getCurrentFrameIndex()
{
    if (frames < 1)
        return -1;

    // The cast truncates, so the last frame appears only when the proportion reaches 1. With 128
    // frames, 0.5 x 127 = 63.5 picks frame 63.
    return juce::jlimit (0, frames - 1, static_cast<int> (getValueProportion() * (frames - 1)));
}

void VKnob::paint (juce::Graphics& g)
{
    const auto index = getCurrentFrameIndex();

    // The index needs its own test because a valid image can still lack a whole frame, such as a
    // strip 64 wide and 40 high.
    if (! filmStrip.isValid() || frameW < 1 || index < 0)
    {
        paintFallback (g);
        return;
    }

    // Only the source rectangle changes with the value: with frames 64 high, frame 3 starts at row
    // 192.
    g.drawImage (filmStrip, 0, 0, getWidth(), getHeight(), 0, index * frameH, frameW, frameH);
}

void VKnob::paintFallback (juce::Graphics& g)
{
    const auto area = getLocalBounds().toFloat().reduced (2.0f);
    g.setColour (juce::Colour (0xff555555));
    g.fillEllipse (area);
    g.setColour (juce::Colours::white);
    g.drawEllipse (area, 2.0f);

    // Angle 0 points right and grows clockwise on screen, sweeping 1.5 pi from the lower left.
    const auto angle = juce::MathConstants<float>::pi * (1.25f + (float) getValueProportion() * 1.5f);
    const auto centre = getLocalBounds().toFloat().getCentre();
    const auto radius = 0.35f * (float) juce::jmin (getWidth(), getHeight());
    g.setColour (juce::Colour (0xff00ffff));
    g.drawLine ({ centre, centre + juce::Point<float> (std::cos (angle), std::sin (angle)) * radius }, 3.0f);
}
