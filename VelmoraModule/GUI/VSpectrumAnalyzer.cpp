// SPDX-License-Identifier: GPL-3.0-or-later
#include "GUI/VSpectrumAnalyzer.h"

VSpectrumAnalyzer::VSpectrumAnalyzer (bool design) : inDesign (design)
{
    // Both colours start as transparent black, so the parent must still paint what lies behind.
    setOpaque (false);
}

VSpectrumAnalyzer::~VSpectrumAnalyzer() = default;

void VSpectrumAnalyzer::setBackgroundColor (juce::Colour colour)
{
    bgColor = colour;
    repaint();
}

void VSpectrumAnalyzer::setFrequencyColor (juce::Colour colour)
{
    freqColor = colour;
    repaint();
}

void VSpectrumAnalyzer::paint (juce::Graphics& g)
{
    g.fillAll (bgColor);
    g.setColour (freqColor);

    const auto w = getWidth();
    const auto h = getHeight();

    if (inDesign)
    {
        const auto mid = (float) (h / 2);
        g.drawLine (0.0f, mid, (float) w, mid);
        return;
    }

    // Integer division by 511 snaps each point to a whole pixel, while the last one still lands
    // exactly on w: at w = 300, point 256 gives 76800 / 511 = 150 and point 511 gives 300.
    const auto x = [w] (int k) { return (float) (k * w / (numPoints - 1)); };
    const auto y = [h, this] (int k) { return (float) h - scopeData[(size_t) k] * (float) h; };

    for (int i = 1; i < numPoints; ++i)
        g.drawLine (x (i - 1), y (i - 1), x (i), y (i), 1.0f);
}
