// SPDX-License-Identifier: GPL-3.0-or-later
// What the module targets share: a message thread for the wrappers' asynchronous updates, and
// a way to deliver what they posted, so the queue never grows from one input to the next.
#pragma once

#include <juce_events/juce_events.h>

#include <cstdlib>
#include <string>

#include <ftw.h>
#include <limits.h>
#include <stdio.h>
#include <sys/stat.h>

namespace juce { bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages); }

namespace FuzzSupport
{
    namespace PrivateHome
    {
        // The folder as plain bytes: the handler that removes it runs at exit, when the
        // framework's objects may already be gone.
        inline char path[PATH_MAX] {};

        inline int removeEntry (const char* entry, const struct stat*, int, struct FTW*)
        {
            return ::remove (entry);
        }

        inline void removeFolder()
        {
            if (path[0] != 0)
                ::nftw (path, removeEntry, 16, FTW_DEPTH | FTW_PHYS);
        }
    }

    /** Points HOME and XDG_CONFIG_HOME at a folder of this process's own (mode 0700) in the
        temporary folder, which is removed again when the process ends. Call it first, before
        the framework starts: what the framework still writes while it shuts down then lands
        before the folder goes. */
    inline void usePrivateHome()
    {
        const auto* temporary = std::getenv ("TMPDIR");
        auto pattern = std::string (temporary != nullptr && *temporary != 0 ? temporary : "/tmp") + "/velmora-fuzz-home.XXXXXX";

        if (pattern.size() >= sizeof (PrivateHome::path) || ::mkdtemp (pattern.data()) == nullptr)
            std::abort();

        pattern.copy (PrivateHome::path, pattern.size());
        std::atexit (PrivateHome::removeFolder);
        ::setenv ("HOME", PrivateHome::path, 1);
        ::setenv ("XDG_CONFIG_HOME", (pattern + "/.config").c_str(), 1);
    }

    /** Kept until the process ends: the framework's own shut-down at exit would run after
        the statics it relies on are gone. */
    inline void initialiseMessageThread()
    {
        static auto* framework = new juce::ScopedJuceInitialiser_GUI();
        juce::ignoreUnused (framework);
    }

    inline void deliverPostedMessages()
    {
        for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue (true); ++i) {}
    }
}
