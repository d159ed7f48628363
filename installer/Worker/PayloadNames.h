// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Payload/PayloadSource.h"

#include <juce_core/juce_core.h>

namespace Velmora::Installer
{
    /** The files the installer's payload writes, by name, each relative to the folder it goes
        to. When no list of installed files is left (an installation by an earlier installer,
        or a lost list), these names are what the uninstall can tell is the installer's own.

        Names use "/" between their parts; folders, links and names that would leave their
        folder are not listed. A resource that is absent or fails the archive's name checks
        gives no names. Plain data; any thread. */
    struct PayloadNames
    {
        juce::StringArray instrumentBundle;  ///< relative to Velmora.vst3
        juce::StringArray effectBundle;      ///< relative to VelmoraFX.vst3
        juce::StringArray data;              ///< relative to the data folder
        juce::StringArray assets;            ///< relative to each Assets folder the install fills

        /** The files the install writes below the install folder, relative to it: the program
            file, and in the Templates folder both bundles, the assets, and the assets in each
            bundle's resources. */
        juce::StringArray belowInstallFolder() const;

        static PayloadNames of (const PayloadSource& payload);
    };
}
