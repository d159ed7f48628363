// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/MainWindow.h"

#include "shell/MainComponent.h"
#include "shell/Startup/StartupLog.h"

// Builds the main window around the hub and shows it only once the content, limits and size are
// set, logging steps of the start-up. A press of the close button is passed on as a request, so
// the window does not delete itself here.
MainWindow::MainWindow (const juce::String& name, juce::ValueTree state, ShellServices services)
    : DocumentWindow (name,
                      juce::Desktop::getInstance().getDefaultLookAndFeel()
                          .findColour (juce::ResizableWindow::backgroundColourId),
                      DocumentWindow::allButtons)
{
    writeStartupLog ("MainWindow::MainWindow begin");
    setUsingNativeTitleBar (true);
    writeStartupLog ("MainWindow setUsingNativeTitleBar done");

    auto* hub = new MainComponent (std::move (state), this, std::move (services));
    writeStartupLog ("MainComponent ctor done");
    // Hands the raw pointer to the window, which deletes the hub; `true` fits the window to the
    // hub's size until centreWithSize below sets its own.
    setContentOwned (hub, true);
    writeStartupLog ("MainWindow setContentOwned done");

    setResizable (true, true);
    setResizeLimits (minimumWidth, minimumHeight, maximumWidth, maximumHeight);
    centreWithSize (initialWidth, initialHeight);
    setVisible (true);
    writeStartupLog ("MainWindow setVisible done");
}

MainComponent* MainWindow::getMainComponent() const
{
    // Null when there is no content component or it is of another type.
    return dynamic_cast<MainComponent*> (getContentComponent());
}

void MainWindow::closeButtonPressed()
{
    // A set callback replaces the default quit request, so it alone decides whether the program
    // ends.
    if (onCloseRequested)
        onCloseRequested();
    else if (auto* app = juce::JUCEApplication::getInstance())
        app->systemRequestedQuit();
}
