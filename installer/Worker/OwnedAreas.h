// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Worker/InstallRoots.h"

#include <optional>

namespace Velmora::Installer
{
    /** Velmora's own places on this machine for one installation, and the only places the
        installer writes to or removes from: in the install folder the program file and the
        bundles and assets in its Templates folder, the two bundles in the VST3 folder, the data
        folder (Thornquill/Velmora in the user data), the asset library beside the program's
        settings (Velmora/Assets in the user data), the menu folder and the two shortcut files.
        An installation moved by a reinstall that could not take everything from its earlier
        install folder has the places of each of its install folders.

        Each place is reached from a fixed folder (one of the roots, or the install folder's
        parent) by named steps. The fixed folder is taken with its links resolved, and a path
        reaching it through another spelling (a link to it, a linked parent) lies in the same
        places (SafePaths::Spelling); below it, every step is looked at as it is, so a symbolic
        link anywhere below, put there by anyone, never leads a write or a removal elsewhere.
        Any thread; plain data. */
    class OwnedAreas
    {
    public:
        OwnedAreas (const InstallRoots& roots, const juce::File& installFolder);
        OwnedAreas (const InstallRoots& roots, const juce::Array<juce::File>& installFolders);

        /** Ok when `file` may be written or removed: it lies in one of the places, no step of
            its path is a symbolic link, and whatever stands at it is a regular file. */
        juce::Result checkFile (const juce::File& file) const;

        /** Ok when `folder`, which the installer created, may be removed when empty: it lies
            in one of the places or on the way to one, and no step below a fixed folder is a
            symbolic link. The top of the file system and the home folder (by real path) never
            qualify. */
        juce::Result checkFolder (const juce::File& folder) const;

        /** True when `file` lies in one of the places, or `folder` in or on the way to one,
            whatever stands there now (nothing on the disk is looked at). */
        bool coversFile (const juce::File& file) const     { return locateFile (file).has_value(); }
        bool coversFolder (const juce::File& folder) const { return locateFolder (folder).has_value(); }

        /** Removes a file that checkFile allows, walking its path without following links. */
        juce::Result removeFile (const juce::File& file) const;

        /** Removes a folder that checkFolder allows, when it is empty; true when removed. */
        bool removeFolderIfEmpty (const juce::File& folder) const;

    private:
        struct Place
        {
            juce::File fixedFolder;     ///< where the steps start
            juce::File realFixedFolder; ///< its real path
            juce::StringArray steps;    ///< down to the place itself
            bool holdsFiles;            ///< a folder whose whole content is Velmora's (else one file)
        };

        struct Located
        {
            juce::File fixedFolder;
            juce::StringArray steps;
        };

        std::optional<Located> locateFile (const juce::File& file) const;
        std::optional<Located> locateFolder (const juce::File& folder) const;

        juce::Array<Place> places;
        juce::File home; ///< its real path: never one of Velmora's folders
    };
}
