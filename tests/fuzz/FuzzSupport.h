// SPDX-License-Identifier: GPL-3.0-or-later
// What the module targets share: a message thread for the wrappers' asynchronous updates, and
// a way to deliver what they posted, so the queue never grows from one input to the next.
#pragma once

#include <juce_events/juce_events.h>

namespace juce { bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages); }

namespace FuzzSupport
{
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
