// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The installer program: one window that installs the desktop program, both plug-in
    templates and the data archive it carries, and removes them again. */
class AllInOneInstaller : public juce::JUCEApplication
{
public:
    class MainComponent;
    class MainWindow;

    AllInOneInstaller();
    ~AllInOneInstaller() override;

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;

    /** A second start hands over to the running installer and ends. */
    bool moreThanOneInstanceAllowed() override { return false; }

    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void systemRequestedQuit() override { quit(); }
    void anotherInstanceStarted (const juce::String&) override {}

private:
    std::unique_ptr<MainWindow> mainWindow;
};
