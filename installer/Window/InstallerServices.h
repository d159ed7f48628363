// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Payload/PayloadSource.h"
#include "Worker/InstallRoots.h"

#include <functional>
#include <memory>

namespace Velmora::Installer
{
    /** What the installer's window needs of the machine, in one place so a test can replace
        any of it: the folders, the payload, the writability check, starting the installed
        program, quitting, and the folder chooser. */
    struct InstallerServices
    {
        InstallRoots roots;
        std::shared_ptr<const PayloadSource> payload;

        /** True when files can be created at `location` (the nearest existing folder counts);
            the administrator check asks it of the Programs folder. */
        std::function<bool (const juce::File& location)> canWriteTo;

        /** Starts `program` as a new process without arguments, without a shell. */
        std::function<void (const juce::File& program)> launch;

        /** Ends the installer. */
        std::function<void()> quit;

        /** Lets the user pick a folder, starting at `start`; the callback gets the folder, or an
            invalid File when the user cancelled. */
        std::function<void (const juce::File& start, std::function<void (const juce::File&)> chosen)> chooseFolder;

        /** The real machine: roots from the environment, the embedded payload, the framework's
            chooser and the application's quit. */
        static InstallerServices forThisMachine();
    };
}
