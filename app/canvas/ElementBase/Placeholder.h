// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The grey area with white text that an element shows while it has no control to draw
    ("Missing Fader Image", "Missing Button Images" ...): grey at 30 % over the element, a
    one-pixel white outline and the text centred, shortened with an ellipsis. */
namespace Placeholder
{
    /** The outline of `area`, `thickness` pixels inside it, drawn only where the graphics may
        draw: an element as large as a design may make it (a million pixels) costs no more than
        the part of it in view. */
    inline void drawOutlineWithinClip (juce::Graphics& g, juce::Rectangle<int> area, int thickness)
    {
        const auto clip = g.getClipBounds();
        const auto t = juce::jmin (thickness, area.getWidth() / 2, area.getHeight() / 2);

        if (t <= 0)
        {
            g.fillRect (area.getIntersection (clip));
            return;
        }

        auto inner = area;
        const juce::Rectangle<int> edges[] = { inner.removeFromTop (t), inner.removeFromBottom (t),
                                               inner.removeFromLeft (t), inner.removeFromRight (t) };

        for (const auto& edge : edges)
            if (const auto shown = edge.getIntersection (clip); ! shown.isEmpty())
                g.fillRect (shown);
    }

    inline void paintMissing (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& text)
    {
        g.setColour (juce::Colour (0xff808080).withAlpha (0.3f));
        g.fillRect (area.getIntersection (g.getClipBounds()));
        g.setColour (juce::Colours::white);
        drawOutlineWithinClip (g, area, 1);
        g.drawText (text, area, juce::Justification::centred, true);
    }
}
