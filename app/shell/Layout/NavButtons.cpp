// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/Layout/NavButtons.h"

// Draws the navigation bar's page buttons and toggles in the current theme. Each paint reads the
// theme anew, so a theme change needs no more than the repaint asked for by the listener call; the
// constructors register for it and the destructors take it back. The page button cuts its area
// into an icon part and a text part, while both toggles share paintToggle, over which the armed
// one adds its outline.
NavButton::NavButton (const juce::String& text, const void* iconSvg, size_t iconSize) : juce::Button (text)
{
    // Data that does not parse leaves the icon null; paintButton then skips the drawing but keeps
    // the icon's space.
    if (iconSvg != nullptr && iconSize > 0)
        if (auto xml = juce::parseXML (juce::String::createStringFromData (iconSvg, (int) iconSize)))
            icon = juce::Drawable::createFromSVG (*xml);

    AppTheme::get().addListener (this);
}

NavButton::~NavButton()
{
    AppTheme::get().removeListener (this);
}

void NavButton::paintButton (juce::Graphics& g, bool highlighted, bool)
{
    const auto& theme = AppTheme::get();
    const auto navigationBackground = theme.getColour (ThemeColour::navigationBackground);
    const auto accent = theme.getColour (ThemeColour::accent);
    auto bounds = getLocalBounds();
    const auto on = getToggleState();

    if (on)
    {
        g.setColour (navigationBackground.brighter (0.1f));
        g.fillRect (bounds);
        g.setColour (accent);
        // withTop keeps the bottom edge, so a button 50 high gets a strip from 46 to 50.
        g.fillRect (bounds.withTop (bounds.getBottom() - juce::jmin (4, bounds.getHeight())));
    }
    else if (highlighted)
    {
        g.setColour (navigationBackground.brighter (0.05f));
        g.fillRect (bounds);
    }

    // A page the program cannot show yet is drawn faded.
    const auto alpha = isEnabled() ? 1.0f : 0.35f;
    // removeFromLeft also shrinks bounds, so what is left of it is the text area used at the end.
    auto iconArea = bounds.removeFromLeft (juce::jmin (30, bounds.getWidth()));

    if (icon != nullptr)
    {
        const juce::Rectangle<float> iconBounds ((float) iconArea.getX() + 5.0f, (float) iconArea.getY() + 5.0f,
                                                 (float) juce::jmax (0, iconArea.getWidth() - 10),
                                                 (float) juce::jmax (0, iconArea.getHeight() - 10));
        // The copy is tinted, not the stored icon: once its black was replaced there, the next
        // paint would find no black to recolour.
        auto tinted = icon->createCopy();
        tinted->replaceColour (juce::Colours::black, on ? accent : theme.getColour (ThemeColour::navigationIcon));
        tinted->drawWithin (g, iconBounds, juce::RectanglePlacement::centred, alpha);
    }

    g.setColour ((on ? accent : theme.getColour (ThemeColour::text)).withMultipliedAlpha (alpha));
    g.setFont (14.0f);
    g.drawText (getButtonText(), bounds, juce::Justification::centredLeft, true);
}

//==============================================================================
NavToggleButton::NavToggleButton (const juce::String& text) : juce::ToggleButton (text)
{
    AppTheme::get().addListener (this);
}

NavToggleButton::~NavToggleButton()
{
    AppTheme::get().removeListener (this);
}

void NavToggleButton::paintButton (juce::Graphics& g, bool highlighted, bool)
{
    paintToggle (g, highlighted);
}

// Kept apart from paintButton so that ConnectArmButton can draw the same face first and its
// outline on top.
void NavToggleButton::paintToggle (juce::Graphics& g, bool highlighted)
{
    const auto& theme = AppTheme::get();
    const auto on = getToggleState();

    if (on || highlighted)
    {
        g.setColour (theme.getColour (ThemeColour::navigationBackground).brighter (on ? 0.08f : 0.04f));
        g.fillRoundedRectangle (getLocalBounds().reduced (1).toFloat(), 4.0f);
    }

    g.setColour (theme.getColour (ThemeColour::text));
    g.setFont (14.0f);
    g.drawText (getButtonText(), getLocalBounds(), juce::Justification::centred, true);
}

void ConnectArmButton::paintButton (juce::Graphics& g, bool highlighted, bool)
{
    paintToggle (g, highlighted);

    if (getToggleState())
    {
        g.setColour (juce::Colour (0xff32cd32));
        g.drawRoundedRectangle (getLocalBounds().reduced (1).toFloat(), 4.0f, 2.0f);
    }
}
