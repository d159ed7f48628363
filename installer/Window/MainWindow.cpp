// SPDX-License-Identifier: GPL-3.0-or-later
#include "Window/MainWindow.h"

// Builds the installer window around a MainComponent that takes over the services, and routes the
// close button to the application's quit request.
AllInOneInstaller::MainWindow::MainWindow (const juce::String& title, Velmora::Installer::InstallerServices services)
    : DocumentWindow (title, juce::Colour (0xff555555), DocumentWindow::closeButton, true)
{
    setUsingNativeTitleBar (true);
    setContentOwned (new MainComponent (std::move (services)), true);
    setResizable (false, false);
    // The size comes from the content, which the window fitted itself to when taking ownership.
    centreWithSize (getWidth(), getHeight());
    setVisible (true);
}

void AllInOneInstaller::MainWindow::closeButtonPressed()
{
    juce::JUCEApplication::getInstance()->systemRequestedQuit();
}

AllInOneInstaller::MainComponent& AllInOneInstaller::MainWindow::getMainComponent() const
{
    // Relies on the constructor having set a MainComponent as content.
    return *dynamic_cast<MainComponent*> (getContentComponent());
}
