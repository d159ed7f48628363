// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Worker/InstalledFiles.h"

#include <functional>

namespace Velmora::Installer
{
    /** Copies files and folder trees for the installer's worker thread.

        Every file goes through a temporary file (see FileWriting), keeps its execute
        permission, and is checked; `checkCancelled` runs before each file, so a cancel takes
        effect between files. A copy replaces files of the same name one by one and deletes
        nothing: what else the target folder holds stays. The recorder given to `record`, if
        any, may refuse each file and folder before it is written and hears of each file
        written. Not thread-safe; one copier per worker run. */
    class FileCopier
    {
    public:
        explicit FileCopier (std::function<void()> checkCancelledToUse);

        /** Copies a file or a whole folder to `target`, replacing the files it brings. Returns
            false when the source is missing, a folder stands where a file goes (or the other
            way round), or anything could not be written (see getLastError).
            When source and target are the same, nothing is copied or deleted and the result is
            true; a target inside the source (or the reverse) is refused. */
        bool copyRecursively (const juce::File& source, const juce::File& target);

        /** Files and folders written from now on go through `recorder` (null: none). */
        void record (WriteRecorder* recorderToUse) noexcept { recorder = recorderToUse; }

        const juce::String& getLastError() const noexcept { return lastError; }

    private:
        bool copyItem (const juce::File& source, const juce::File& target);
        bool fail (const juce::String& message);

        std::function<void()> checkCancelled;
        WriteRecorder* recorder = nullptr;
        juce::String lastError;
    };
}
