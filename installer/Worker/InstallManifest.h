// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Utils/FileSizeLimits.h"

#include <juce_core/juce_core.h>

#include <optional>

namespace Velmora::Installer
{
    /** The record of one installation, kept by the window and written and read by the worker
        as install_manifest.json. Passed by value. */
    struct InstallManifest
    {
        juce::File installDir;
        juce::File vst3Bundle;
        juce::File fxVst3Bundle;
        juce::File dataDir;
        juce::Array<juce::File> shortcuts; ///< listed whether or not their creation succeeded

        /** The other install folders whose places still hold files of the installation (a
            reinstall into another folder could not take everything from them): the list of
            installed files names them too, and the manifest keeps them so that an uninstall
            finds them when that list is lost. Empty for an installation in one folder. */
        juce::Array<juce::File> otherInstallDirs {};

        /** Install folders named by records of an earlier installation that the installer did
            not trust (they could have been written by someone else): an earlier installation
            may remain there. Never acted on, only named at the end of the uninstall. Empty
            unless a reinstall met such records, or took them over from the manifest it
            replaced. */
        juce::Array<juce::File> untrustedInstallDirs {};

        /** installDir (when given), then the others. */
        juce::Array<juce::File> installFolders() const
        {
            juce::Array<juce::File> folders;

            if (installDir != juce::File())
                folders.add (installDir);

            folders.addArray (otherInstallDirs);
            return folders;
        }

        bool operator== (const InstallManifest& other) const
        {
            return installDir == other.installDir && vst3Bundle == other.vst3Bundle
                && fxVst3Bundle == other.fxVst3Bundle && dataDir == other.dataDir
                && shortcuts == other.shortcuts && otherInstallDirs == other.otherInstallDirs
                && untrustedInstallDirs == other.untrustedInstallDirs;
        }
    };

    namespace ManifestFile
    {
        /** The manifest as JSON: the five members of the first installers in fixed order, then
            "otherInstallDirs", an array of paths, and, when there are any,
            "untrustedInstallDirs"; multi-line, CR LF line ends. */
        juce::String toJson (const InstallManifest& manifest);

        /** Replaces `file` (through a temporary file) with the JSON as UTF-8 without a
            byte-order mark; creates its folder. Every path is first checked by the reader's
            rule (valid UTF-8): one that is not fails, naming its member, and nothing is
            written; so does a manifest longer than the reader takes (maxSizeInBytes). */
        juce::Result write (const InstallManifest& manifest, const juce::File& file);

        /** The largest manifest read; a larger file reads as none. */
        inline constexpr size_t maxSizeInBytes = 1024 * 1024;

        /** The manifest as a kind of file read whole: `write` refuses to write a longer one. */
        inline constexpr Velmora::FileSizeLimits::Kind kind { maxSizeInBytes, "install manifests",
            "Uninstall, then install again: the manifest then names this installation alone" };

        /** The manifest in `file`; none when the file is missing, is no regular file (a link, a
            pipe, a device), is larger than maxSizeInBytes, or holds no JSON object. Missing
            members give empty paths (and relative paths count as missing); a missing, non-array
            or empty "shortcuts" gives `defaultShortcuts`. "otherInstallDirs" gives its absolute
            paths, each once and not installDir; missing (a manifest of an earlier installer) or
            not an array, none; "untrustedInstallDirs" likewise. */
        std::optional<InstallManifest> read (const juce::File& file, const juce::Array<juce::File>& defaultShortcuts);

        /** The same for the bytes of such a file. */
        std::optional<InstallManifest> parse (const void* data, size_t sizeInBytes,
                                              const juce::Array<juce::File>& defaultShortcuts);
    }
}
