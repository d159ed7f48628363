// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "shell/MainWindow.h"
#include "shell/Startup/QuitController.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The desktop program: builds the start-up project, opens the one window around the hub and
    decides how to quit. Reads no command line; several copies may run at once. */
class VelmorApplication final : public juce::JUCEApplication
{
public:
    VelmorApplication();

    const juce::String getApplicationName() override    { return "Velmora"; }
    const juce::String getApplicationVersion() override { return "2.5.0"; }
    bool moreThanOneInstanceAllowed() override          { return true; }

    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void systemRequestedQuit() override;

    void anotherInstanceStarted (const juce::String&) override {}
    void suspended() override {}
    void resumed() override {}

private:
    juce::ValueTree state;
    std::unique_ptr<MainWindow> mainWindow;
    QuitController quitController;
};
