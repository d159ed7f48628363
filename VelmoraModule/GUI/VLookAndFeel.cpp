// SPDX-License-Identifier: GPL-3.0-or-later
#include "GUI/VLookAndFeel.h"
#include "GUI/FontLibrary.h"

// Draws a drop-down's box, outline and chevron and picks its font. The colours are looked up on
// the box itself at each paint, so a change of its colours needs no change here. For the font,
// only the height comes from the base class; the typeface is found by the stored name.
VLookAndFeel::VLookAndFeel() = default;
VLookAndFeel::~VLookAndFeel() = default;

juce::Path VLookAndFeel::createArrowPath (int width, int height)
{
    const auto cy = static_cast<float> (height / 2);
    const auto w = static_cast<float> (width);

    juce::Path arrow;
    // The chevron keeps a fixed size and distance from the right edge. In a box of 100 by 30 it
    // runs from (73, 13) through (80, 18) to (87, 13).
    arrow.startNewSubPath (w - 27.0f, cy - 2.0f);
    arrow.lineTo (w - 20.0f, cy + 3.0f);
    arrow.lineTo (w - 13.0f, cy - 2.0f);
    return arrow;
}

void VLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool,
                                 int, int, int, int, juce::ComboBox& box)
{
    // Rows of a property panel are square; everywhere else the box has soft corners.
    const auto inPropertyRow = box.findParentComponentOfClass<juce::ChoicePropertyComponent>() != nullptr;
    const auto cornerSize = inPropertyRow ? 0.0f : 3.0f;

    const juce::Rectangle<float> area (0.0f, 0.0f, (float) width, (float) height);
    g.setColour (box.findColour (juce::ComboBox::backgroundColourId));
    g.fillRoundedRectangle (area, cornerSize);

    g.setColour (box.findColour (juce::ComboBox::outlineColourId));
    // The half-pixel inset keeps the 1 px outline inside the component, where it is not clipped.
    g.drawRoundedRectangle (0.5f, 0.5f, juce::jmax (0.0f, (float) width - 1.0f),
                            juce::jmax (0.0f, (float) height - 1.0f), cornerSize, 1.0f);

    g.setColour (box.findColour (juce::ComboBox::arrowColourId));
    g.strokePath (createArrowPath (width, height), juce::PathStrokeType (2.0f));
}

juce::Font VLookAndFeel::getComboBoxFont (juce::ComboBox& box)
{
    return FontLibrary::getFont (comboBoxTypefaceName, LookAndFeel_V4::getComboBoxFont (box).getHeight());
}
