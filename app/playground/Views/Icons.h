// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace PlaygroundIcons
{
    /** One filled path in a 24 x 24 box, as a drawable that keeps the whole box (so a button
        fits the box, not just the shape). */
    std::unique_ptr<juce::Drawable> makeIcon (const juce::Path& path, juce::Colour colour);

    /** A drawable button in image-fitted style showing that icon. */
    std::unique_ptr<juce::DrawableButton> makeButton (const juce::String& name, const juce::Path& path, juce::Colour colour);

    juce::Path triangle (float x1, float y1, float x2, float y2, float x3, float y3);
}
