// SPDX-License-Identifier: GPL-3.0-or-later
#include "mapping/Properties/CollapsibleSectionHeaderPropertyComponent.h"

#include "editors/Rows/SectionHeaderPropertyComponent.h"

// Draws a title bar 35 pixels high and turns mouse releases into a folded state. The owner sets
// `collapsed` and `onToggle` after construction. The header hides no rows itself: it flips its
// flag, repaints and reports, and the owner acts on the callback.
CollapsibleSectionHeaderPropertyComponent::CollapsibleSectionHeaderPropertyComponent (const juce::String& title)
    : juce::PropertyComponent (title, 35)
{
}

void CollapsibleSectionHeaderPropertyComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (SectionHeaderPropertyComponent::backgroundArgb));
    g.setColour (juce::Colour (SectionHeaderPropertyComponent::titleArgb));
    g.setFont (14.0f);

    const auto x = 10;
    const auto top = 0;
    const auto width = juce::jmax (0, getWidth() - 20);
    const auto height = getHeight();
    const auto arrowWidth = juce::jmin (20, width);
    // The arrow takes the last 20 pixels inside the margins: at a component width of 300, width is
    // 280 and left is 10 + 280 - 20 = 270, where the title's area ends.
    const auto left = (float) (x + width - arrowWidth);

    juce::Path arrow;

    if (collapsed)
    {
        const auto cy = (float) (top + height / 2);
        arrow.addTriangle (left + 2.0f, cy - 4.0f, left + 2.0f, cy + 4.0f, left + 8.0f, cy);
    }
    else
    {
        arrow.addTriangle (left + 2.0f, (float) top + 2.0f, left + 8.0f, (float) top + 2.0f, left + 5.0f, (float) top + 8.0f);
    }

    g.fillPath (arrow);
    g.drawText (getName(), juce::Rectangle<int> (x, top, width - arrowWidth, height), juce::Justification::centredLeft, true);
}

void CollapsibleSectionHeaderPropertyComponent::mouseUp (const juce::MouseEvent& event)
{
    // The second release of a double click counts 2, so it keeps the state but still reaches the
    // callback.
    if (event.getNumberOfClicks() == 1)
    {
        collapsed = ! collapsed;
        repaint();
    }

    // The callback may delete this header: call it from copies.
    if (auto callback = onToggle)
    {
        const auto title = getName();
        const auto isCollapsed = collapsed;
        callback (title, isCollapsed);
    }
}
