// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace Velmora::Installer
{
    /** Copies files and folder trees for the installer's worker thread.

        Every file goes through a temporary file (see FileWriting), keeps its execute
        permission, and is checked; `checkCancelled` runs before each file, so a cancel takes
        effect between files. Each file written is added to the list passed to `record`, if
        any. Not thread-safe; one copier per worker run. */
    class FileCopier
    {
    public:
        explicit FileCopier (std::function<void()> checkCancelledToUse);

        /** Copies a file or a whole folder to `target`, replacing what is there. Returns false
            when the source is missing or anything could not be written (see getLastError).
            When source and target are the same, nothing is copied or deleted and the result is
            true; a target inside the source (or the reverse) is refused. */
        bool copyRecursively (const juce::File& source, const juce::File& target);

        /** Copies `assetsFolder` to Contents/Resources/Assets in `bundle`. */
        bool copyAssetsIntoBundle (const juce::File& assetsFolder, const juce::File& bundle);

        /** Files written from now on are added to `list` (null stops recording). */
        void record (juce::Array<juce::File>* list) noexcept { written = list; }

        const juce::String& getLastError() const noexcept { return lastError; }

    private:
        bool copyItem (const juce::File& source, const juce::File& target);
        bool fail (const juce::String& message);

        std::function<void()> checkCancelled;
        juce::Array<juce::File>* written = nullptr;
        juce::String lastError;
    };
}
