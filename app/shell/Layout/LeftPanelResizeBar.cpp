// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/Layout/LeftPanelResizeBar.h"

#include "shell/Theme/AppTheme.h"

// Turns a horizontal drag into a new side-panel width: the press stores the width, and each move
// adds the whole distance since the press to it and hands the clamped result to the owner's
// callback.
LeftPanelResizeBar::LeftPanelResizeBar (std::function<int()> readPanelWidth, std::function<void (int)> applyPanelWidth)
    : getPanelWidth (std::move (readPanelWidth)), setPanelWidth (std::move (applyPanelWidth)),
      dragStartWidth (getPanelWidth())
{
    setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
    setInterceptsMouseClicks (true, false);
}

void LeftPanelResizeBar::mouseDown (const juce::MouseEvent&)
{
    dragStartWidth = getPanelWidth();
}

void LeftPanelResizeBar::mouseDrag (const juce::MouseEvent& event)
{
    // From a start of 320, a drag of -50 gives 270, which is raised to 300.
    setPanelWidth (juce::jlimit (minimumWidth, maximumWidth, dragStartWidth + event.getDistanceFromDragStartX()));
}

void LeftPanelResizeBar::paint (juce::Graphics& g)
{
    g.setColour (AppTheme::get().getColour (ThemeColour::border));
    g.fillRect (getWidth() / 2, 0, 1, getHeight());
}
