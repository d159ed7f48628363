// SPDX-License-Identifier: GPL-3.0-or-later
#include "AllInOneInstaller.h"

#include "Window/MainWindow.h"

AllInOneInstaller::AllInOneInstaller() = default;
AllInOneInstaller::~AllInOneInstaller() = default;

const juce::String AllInOneInstaller::getApplicationName()    { return "Velmora 2.5 Installer"; }
const juce::String AllInOneInstaller::getApplicationVersion() { return "2.5.0"; }

void AllInOneInstaller::initialise (const juce::String&)
{
    mainWindow = std::make_unique<MainWindow> (getApplicationName(), Velmora::Installer::InstallerServices::forThisMachine());
}

void AllInOneInstaller::shutdown()
{
    mainWindow = nullptr;
}
