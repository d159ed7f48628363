// SPDX-License-Identifier: GPL-3.0-or-later
#include "GUI/VStaticImage.h"

void VStaticImage::setImage (const juce::Image& newImage)
{
    image = newImage;
    repaint();
}

void VStaticImage::paint (juce::Graphics& g)
{
    // Until a valid image is set nothing is drawn, so the parent shows through the control.
    if (image.isValid())
        g.drawImage (image, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
}
