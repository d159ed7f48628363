// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/Layout/LeftPanelResizeBar.h"

MainComponent::LeftPanelResizeBar::LeftPanelResizeBar (MainComponent& hub, int initialWidth)
    : owner (hub), dragStartWidth (initialWidth)
{
    setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
    setInterceptsMouseClicks (true, false);
}

void MainComponent::LeftPanelResizeBar::mouseDown (const juce::MouseEvent&)
{
    dragStartWidth = owner.leftPanelWidth;
}

void MainComponent::LeftPanelResizeBar::mouseDrag (const juce::MouseEvent& event)
{
    owner.leftPanelWidth = juce::jlimit (minimumWidth, maximumWidth, dragStartWidth + event.getDistanceFromDragStartX());
    owner.resized();
}

void MainComponent::LeftPanelResizeBar::paint (juce::Graphics& g)
{
    g.setColour (AppTheme::get().getColour (ThemeColour::border));
    g.fillRect (getWidth() / 2, 0, 1, getHeight());
}
