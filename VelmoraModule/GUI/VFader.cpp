// SPDX-License-Identifier: GPL-3.0-or-later
#include "GUI/VFader.h"
#include "GUI/ControlImages.h"

#include <cmath>

// Shows a slider's value as a cap image moving up and down the component, or as a plain track and
// thumb when no image is set. The value is turned into a 0 to 1 proportion, getCapArea turns that
// into a rectangle, and paint stretches the whole image into it. The fallback drawing uses the
// same proportion, so both pictures follow the value alike.
VFader::VFader()
    : juce::Slider (juce::Slider::LinearVertical, juce::Slider::NoTextBox)
{
    setSliderSnapsToMousePosition (false);
    setPopupDisplayEnabled (true, true, nullptr, 2000);
}

VFader::~VFader() = default;

void VFader::setCapImage (const juce::Image& cap, std::optional<float> opacity)
{
    image = ControlImages::withOpacity (cap, opacity);
    faderW = image.getWidth();
    faderH = image.getHeight();
    repaint();
}

double VFader::getValueProportion()
{
    const auto p = valueToProportionOfLength (getValue());
    // A NaN would pass through jlimit unchanged, as its comparisons are all false, and reach the
    // integer casts in getCapArea, so it is caught first.
    return std::isfinite (p) ? juce::jlimit (0.0, 1.0, p) : 0.0;
}

juce::Rectangle<int> VFader::getCapArea()
{
    const auto height = (float) getHeight();
    const auto capH = height / 5.0f;
    const auto half = capH / 2.0f;
    const auto p = (float) getValueProportion();
    // Screen y grows downwards, so a higher value gives a smaller mid. In a control 200 high the
    // cap is 40 and half is 20: p = 0 gives mid 180 (cap top 160), p = 0.5 gives 100 (top 80) and
    // p = 1 gives 20 (top 0).
    const auto mid = (height - half) + p * (half - (height - half));

    return { 0, static_cast<int> (mid - half), getWidth(), static_cast<int> (capH) };
}

void VFader::paint (juce::Graphics& g)
{
    if (! image.isValid())
    {
        paintFallback (g);
        return;
    }

    const auto cap = getCapArea();
    g.drawImage (image, cap.getX(), cap.getY(), cap.getWidth(), cap.getHeight(),
                 0, 0, image.getWidth(), image.getHeight());
}

void VFader::paintFallback (juce::Graphics& g)
{
    const auto body = getLocalBounds().toFloat().reduced (4.0f);
    g.setColour (juce::Colour (0xff555555));
    g.fillRoundedRectangle (body, 4.0f);
    g.setColour (juce::Colours::white);
    g.drawRoundedRectangle (body, 4.0f, 2.0f);

    const auto track = body.reduced (0.3f * body.getWidth(), 8.0f);
    const auto thumbY = track.getBottom() - (float) getValueProportion() * track.getHeight();
    g.setColour (juce::Colour (0xff00ffff));
    g.fillRoundedRectangle ({ track.getX(), thumbY - 4.0f, track.getWidth(), 8.0f }, 2.0f);
}
