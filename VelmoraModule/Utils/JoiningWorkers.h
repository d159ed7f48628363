// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace Velmora
{
    /** A fixed set of worker threads that run queued jobs in the order they were added.

        Unlike the framework's thread pool, whose destructor kills a thread that has not ended
        within half a second (a thread not yet scheduled on a busy machine is enough, and the
        process may then crash), this set always waits: the destructor drops the jobs not yet
        started, lets the running ones finish and joins every thread.

        Owned and driven by one thread (not the audio thread); the jobs run on the workers.
    */
    class JoiningWorkers
    {
    public:
        explicit JoiningWorkers (int numThreads);
        ~JoiningWorkers();

        void addJob (std::function<void()> job);

        /** Drops the jobs no worker has started yet and waits for the running ones to end. */
        void cancelPendingAndWait();

        /** The jobs added that no worker has started yet. */
        int getNumPending();

    private:
        void run();

        std::mutex lock;
        std::condition_variable jobAdded, jobEnded;
        std::deque<std::function<void()>> queue;
        int running = 0;
        bool stopping = false;
        std::vector<std::thread> threads;

        JUCE_DECLARE_NON_COPYABLE (JoiningWorkers)
    };
}
