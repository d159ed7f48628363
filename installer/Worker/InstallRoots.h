// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

namespace Velmora::Installer
{
    /** The folders an installation writes below, and the fixed places derived from them.

        Every root can be redirected: `fromEnvironment` takes the platform layer's folders
        (which have their own overrides) and lets environment variables replace the four an
        administrator is most likely to move: VELMORA_INSTALL_PREFIX, VELMORA_VST3_DIR,
        VELMORA_COMMON_DATA_DIR and VELMORA_APPLICATIONS_DIR. Tests build the struct directly.
        Plain data; copy it freely. */
    struct InstallRoots
    {
        juce::File installPrefix;   ///< the default install folder goes here ("Program Files")
        juce::File vst3Folder;      ///< the bundles go here
        juce::File commonData;      ///< the manifest goes below here
        juce::File userData;        ///< the data folder goes below here
        juce::File desktop;         ///< one shortcut
        juce::File applicationMenu; ///< the other shortcut, in a folder of its own
        juce::File temporary;       ///< private extraction folders are made here

        /** The roots of this machine and user. Run as root, the installation is for all users
            and the bundles go to the system's VST3 folder. */
        static InstallRoots fromEnvironment();

        /** All roots in one list (for the checks before anything is deleted). */
        juce::Array<juce::File> all() const;

        juce::File defaultInstallFolder() const;  ///< "Velmora" in the install prefix
        juce::File instrumentBundle() const;      ///< "Velmora.vst3" in the VST3 folder
        juce::File effectBundle() const;          ///< "VelmoraFX.vst3" in the VST3 folder
        juce::File dataDirectory() const;         ///< Thornquill/Velmora in the user data (not created)
        juce::File assetLibrary() const;          ///< Velmora/Assets in the user data, beside the program's settings
        juce::File manifestFolder() const;        ///< Thornquill/Velmora in the common data (not created)
        juce::File manifestFile() const;          ///< install_manifest.json in the manifest folder
        juce::File installedFilesList() const;    ///< the data files an install wrote, beside the manifest
        juce::File menuFolder() const;            ///< "Velmora" in the application menu
        juce::Array<juce::File> shortcutFiles() const; ///< desktop entry, then menu entry
    };

    /** Fixed names inside the install folder and the bundles. */
    namespace InstallNames
    {
        inline constexpr const char* programFile = "Velmora";
        inline constexpr const char* instrumentBundle = "Velmora.vst3";
        inline constexpr const char* effectBundle = "VelmoraFX.vst3";
        inline constexpr const char* templatesFolder = "Templates";
        inline constexpr const char* assetsFolder = "Assets";
        inline constexpr const char* shortcutFile = "Velmora.desktop";
    }
}
