// SPDX-License-Identifier: GPL-3.0-or-later
#include "Shell/MainWindow.h"

// Builds a resizable, centred native window that starts with an empty content component it owns,
// and turns its close button into a quit request.
MainWindow::MainWindow (const juce::String& title)
    : DocumentWindow (title,
                      juce::Desktop::getInstance().getDefaultLookAndFeel()
                          .findColour (juce::ResizableWindow::backgroundColourId),
                      DocumentWindow::allButtons)
{
    setUsingNativeTitleBar (true);
    // False keeps the window from shrinking to the empty component's size.
    setContentOwned (new juce::Component(), false);
    setResizable (true, true);
    setResizeLimits (minimumWidth, minimumHeight, maximumWidth, maximumHeight);
    centreWithSize (initialWidth, initialHeight);
    setVisible (true);
}

void MainWindow::closeButtonPressed()
{
    juce::JUCEApplication::getInstance()->systemRequestedQuit();
}
