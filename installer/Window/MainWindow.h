// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Window/MainComponent.h"

/** The installer's window: native title bar with only a close button, not resizable, centred,
    sized by its MainComponent (640 x 420). Closing it asks the application to quit. */
class AllInOneInstaller::MainWindow : public juce::DocumentWindow
{
public:
    MainWindow (const juce::String& title, Velmora::Installer::InstallerServices services);

    void closeButtonPressed() override;

    MainComponent& getMainComponent() const;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainWindow)
};
