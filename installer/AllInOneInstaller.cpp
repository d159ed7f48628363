// SPDX-License-Identifier: GPL-3.0-or-later
#include "AllInOneInstaller.h"

#include "Window/MainWindow.h"

#include <cstdio>

// Starts and ends the installer around one account-wide lock. The main window is made only once
// the lock is held; otherwise the user is told why and the program ends with a failure code.
// Shutdown then undoes both steps in reverse order.
AllInOneInstaller::AllInOneInstaller() = default;
// Defined here, where MainWindow is complete: the header only declares it, and unique_ptr needs
// the full type to delete it.
AllInOneInstaller::~AllInOneInstaller() = default;

const juce::String AllInOneInstaller::getApplicationName()    { return "Velmora 2.5 Installer"; }
const juce::String AllInOneInstaller::getApplicationVersion() { return "2.5.0"; }

void AllInOneInstaller::initialise (const juce::String&)
{
    using Velmora::Installer::AccountLock;
    const auto file = AccountLock::installerLockFile();
    lock = std::make_unique<AccountLock> (file);

    if (lock->getState() == AccountLock::State::held)
    {
        mainWindow = std::make_unique<MainWindow> (getApplicationName(), Velmora::Installer::InstallerServices::forThisMachine());
        return;
    }

    const bool running = lock->getState() == AccountLock::State::running;
    const auto title = running ? "Installer Already Running" : "Installer Cannot Start";
    const auto message = running ? juce::String ("The Velmora installer is already running for this account. "
                                                 "Use its window, or close it before starting the installer again.")
                                 : "The Velmora installer cannot start: it cannot hold its lock " + file.getFullPathName()
                                       + " (" + lock->getProblem() + ").";

    std::fprintf (stderr, "%s\n", message.toRawUTF8());
    setApplicationReturnValue (1);
    // The call returns at once and the message loop keeps the box alive; quitting here directly
    // would end the program before it could be read.
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, message, {}, nullptr,
                                            juce::ModalCallbackFunction::create ([] (int) { quit(); }));
}

void AllInOneInstaller::shutdown()
{
    // The window goes first, so the lock is still held while it is being destroyed.
    mainWindow = nullptr;
    lock = nullptr;
}
