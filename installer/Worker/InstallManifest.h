// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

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

        bool operator== (const InstallManifest& other) const
        {
            return installDir == other.installDir && vst3Bundle == other.vst3Bundle
                && fxVst3Bundle == other.fxVst3Bundle && dataDir == other.dataDir
                && shortcuts == other.shortcuts;
        }
    };

    namespace ManifestFile
    {
        /** The manifest as JSON: the five members in fixed order, multi-line, CR LF line ends. */
        juce::String toJson (const InstallManifest& manifest);

        /** Replaces `file` (through a temporary file) with the JSON as UTF-8 without a
            byte-order mark; creates its folder. */
        juce::Result write (const InstallManifest& manifest, const juce::File& file);

        /** The largest manifest read; a larger file reads as none. */
        inline constexpr size_t maxSizeInBytes = 1024 * 1024;

        /** The manifest in `file`; none when the file is missing, is no regular file (a link, a
            pipe, a device), is larger than maxSizeInBytes, or holds no JSON object. Missing
            members give empty paths (and relative paths count as missing); a missing, non-array
            or empty "shortcuts" gives `defaultShortcuts`. */
        std::optional<InstallManifest> read (const juce::File& file, const juce::Array<juce::File>& defaultShortcuts);

        /** The same for the bytes of such a file. */
        std::optional<InstallManifest> parse (const void* data, size_t sizeInBytes,
                                              const juce::Array<juce::File>& defaultShortcuts);
    }
}
