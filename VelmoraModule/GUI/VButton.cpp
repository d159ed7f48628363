// SPDX-License-Identifier: GPL-3.0-or-later
#include "GUI/VButton.h"
#include "GUI/ControlImages.h"

// Holds two images and a mode flag, and paints the image chosen by the toggle state in toggle mode
// and by the pressed state otherwise. Changing the images or the mode repaints.
VButton::VButton() : juce::Button ({}) {}

VButton::~VButton() = default;

void VButton::setImages (const juce::Image& on, const juce::Image& off, std::optional<float> opacity)
{
    onImage = ControlImages::withOpacity (on, opacity);
    offImage = ControlImages::withOpacity (off, opacity);
    repaint();
}

void VButton::setToggleMode (bool shouldToggle)
{
    toggleOn = shouldToggle;
    setToggleable (shouldToggle);
    setClickingTogglesState (shouldToggle);
    repaint();
}

const juce::Image& VButton::getImageToShow (bool isButtonDown) const noexcept
{
    // In toggle mode holding the button has no effect here: one that is off keeps its off image
    // while pressed.
    const auto lit = toggleOn ? getToggleState() : isButtonDown;
    return lit ? onImage : offImage;
}

void VButton::paintButton (juce::Graphics& g, bool, bool isButtonDown)
{
    const auto& image = getImageToShow (isButtonDown);

    // Until setImages supplies valid images, nothing is drawn.
    if (image.isValid())
        g.drawImage (image, getLocalBounds().toFloat());
}
