// SPDX-License-Identifier: GPL-3.0-or-later
#include "designer/Components/CollapsibleCategoryHeader.h"

// Draws a category row, flips its state on a click and then reports the new state through
// onToggle.
CollapsibleCategoryHeader::CollapsibleCategoryHeader (const juce::String& categoryName, juce::Colour categoryColour)
    : name (categoryName), colour (categoryColour)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void CollapsibleCategoryHeader::paint (juce::Graphics& g)
{
    auto bounds = getLocalBounds();
    g.setColour (juce::Colour (isMouseOver() ? 0xff463018 : 0xff3d2a1a));
    g.fillRect (bounds);

    g.setColour (colour);
    // Each removeFrom call cuts bounds, so what is drawn next gets the rest: a row 200 wide leaves
    // 159 for the name.
    g.fillRect (bounds.removeFromLeft (3));

    const juce::Colour orange (0xffff9500);
    g.setColour (orange);
    g.setFont (juce::Font (14.0f, juce::Font::bold));
    g.drawText (expanded ? "-" : "+", bounds.removeFromRight (28).reduced (4, 0), juce::Justification::centred);

    bounds.removeFromLeft (10);
    g.setFont (juce::Font (14.0f));
    g.drawText (name.toUpperCase(), bounds, juce::Justification::centredLeft, true);
}

void CollapsibleCategoryHeader::mouseUp (const juce::MouseEvent& e)
{
    // A release is delivered here even after dragging off the row; ignoring it lets a press be
    // abandoned.
    if (! getLocalBounds().contains (e.getPosition()))
        return;

    expanded = ! expanded;
    repaint();

    if (onToggle)
        onToggle (expanded);
}
