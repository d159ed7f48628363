// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The grey area with white text that an element shows while it has no control to draw
    ("Missing Fader Image", "Missing Button Images" ...): grey at 30 % over the element, a
    one-pixel white outline and the text centred, shortened with an ellipsis. */
namespace Placeholder
{
    inline void paintMissing (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& text)
    {
        g.setColour (juce::Colour (0xff808080).withAlpha (0.3f));
        g.fillRect (area);
        g.setColour (juce::Colours::white);
        g.drawRect (area, 1);
        g.drawText (text, area, juce::Justification::centred, true);
    }
}
