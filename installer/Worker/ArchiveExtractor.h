// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Worker/InstalledFiles.h"

#include <functional>

namespace Velmora::Installer
{
    /** Unpacks a ZIP archive into a folder, one entry at a time, for the worker thread.

        Entry names may use either separator. An entry that would land outside the target
        folder, or pass through a symbolic link on its way there, stops the extraction with an
        error, as does an archived symbolic link. Each file is written through a temporary
        file and checked, and keeps the owner's execute bit the archive records.
        `checkCancelled` runs before each entry; `afterEntry (i, n)` after each. */
    class ArchiveExtractor
    {
    public:
        ArchiveExtractor (std::function<void()> checkCancelled, std::function<void (int, int)> afterEntry);

        /** Extracts every entry of `archive` into `targetFolder` (created when missing),
            replacing files of the same name and deleting nothing. Each file and folder goes
            through `recorder` when it is given. */
        juce::Result extract (juce::ZipFile& archive, const juce::File& targetFolder,
                              WriteRecorder* recorder = nullptr);

    private:
        juce::Result extractEntry (juce::ZipFile& archive, int index, const juce::File& targetFolder,
                                   WriteRecorder* recorder);

        std::function<void()> checkCancelled;
        std::function<void (int, int)> afterEntry;
    };
}
