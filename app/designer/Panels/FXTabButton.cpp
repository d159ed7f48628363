// SPDX-License-Identifier: GPL-3.0-or-later
#include "designer/Panels/FXTabButton.h"

// Draws one tab and reports clicks on it, but never activates itself: the owner's onClick handler
// decides and calls setActive.
FXTabButton::FXTabButton (const juce::String& buttonText)
    : text (buttonText)
{
}

void FXTabButton::setActive (bool shouldBeActive)
{
    active = shouldBeActive;
    repaint();
}

void FXTabButton::paint (juce::Graphics& g)
{
    const auto r = getLocalBounds().toFloat();
    auto textAlpha = 0.6f;

    // Active is tested first, so the active tab looks the same with the mouse over it.
    if (active)
    {
        g.setColour (juce::Colour (0xffc88c3c));
        g.fillRoundedRectangle (r.reduced (2.0f), 4.0f);
        textAlpha = 1.0f;
    }
    else if (isMouseOver())
    {
        g.setColour (juce::Colour (0xff37373c));
        g.fillRoundedRectangle (r.reduced (2.0f), 4.0f);
        textAlpha = 0.8f;
    }

    g.setColour (juce::Colours::white.withAlpha (textAlpha));
    g.setFont (juce::Font (11.0f, juce::Font::bold));
    g.drawText (text, r, juce::Justification::centred, true);
}

void FXTabButton::mouseUp (const juce::MouseEvent& e)
{
    // The component that was pressed also gets the release, wherever it happens; the bounds test
    // lets a user cancel by dragging off.
    if (getLocalBounds().contains (e.getPosition()) && onClick)
        onClick();
}
