// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Lock/AccountLock.h"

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

    /** One installer runs per account, through a lock of the account's own that initialise
        takes (Lock/AccountLock.h): a second start of this account's says that one is already
        running and ends, and another account's never stops it. The framework's own lock,
        one file under /var/tmp for every account, is not used: once another account had made
        it, this account could not open it and the framework let every start in. */
    bool moreThanOneInstanceAllowed() override { return true; }

    /** Takes the account's lock, then opens the window; when the lock is held or cannot be
        taken, says so in a message box (and on the standard error) and quits once it is
        closed, with the exit code 1. */
    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void systemRequestedQuit() override { quit(); }
    void anotherInstanceStarted (const juce::String&) override {}

private:
    std::unique_ptr<Velmora::Installer::AccountLock> lock;
    std::unique_ptr<MainWindow> mainWindow;
};
