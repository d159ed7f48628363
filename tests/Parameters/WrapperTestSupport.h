// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Shared by the tests of the instrument, preset, layer and sample wrappers.

#include "Parameters/VUndoManager.h"
#include "Support/AllocationCounter.h"
#include "Support/TestEnvironment.h"
#include "Utils/Platform.h"

#include <juce_events/juce_events.h>

#include <functional>
#include <thread>

namespace WrapperTests
{
    /** The desktop program's history (on) or a plug-in (off), empty at start and at the end. */
    struct ScopedHistory
    {
        explicit ScopedHistory (bool enabled)
            : previous (VUndoManager::isHistoryEnabled())
        {
            VUndoManager::getInstance()->clearUndoHistory();
            VUndoManager::setHistoryEnabled (enabled);
        }

        ~ScopedHistory()
        {
            VUndoManager::setHistoryEnabled (previous);
            VUndoManager::getInstance()->clearUndoHistory();
        }

        static juce::StringArray steps() { return VUndoManager::getInstance()->getUndoDescriptions(); }

        bool previous;
    };

    /** Points one platform folder at a fresh temporary folder for the life of the object. */
    struct ScopedFolder
    {
        explicit ScopedFolder (Velmora::Platform::Folder k) : kind (k) { Velmora::Platform::setFolderOverride (kind, temp.getFile()); }
        ~ScopedFolder() { Velmora::Platform::setFolderOverride (kind, {}); }

        juce::File operator/ (const juce::String& child) const { return temp / child; }
        const juce::File& getFile() const { return temp.getFile(); }

        Velmora::Platform::Folder kind;
        Velmora::Testing::TempFolder temp;
    };

    /** Delivers pending async updates of the message thread (the test thread). */
    inline void pumpMessages (int milliseconds = 30)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }

    /** Runs `reads` on a thread of its own, as the audio thread would, and returns the number
        of heap allocations it made there. */
    inline std::size_t allocationsOnAudioThread (const std::function<void()>& reads)
    {
        std::size_t count = 0;
        std::thread audio ([&]
        {
            Velmora::Testing::ScopedAllocationCounter counter;
            reads();
            count = counter.getCount();
        });
        audio.join();
        return count;
    }

    /** Writes a file with the given text, creating its folders. */
    inline juce::File makeFile (const juce::File& file, const juce::String& content = "audio")
    {
        file.getParentDirectory().createDirectory();
        file.replaceWithText (content);
        return file;
    }
}
