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

        An exception that leaves a job ends that job only; the worker goes on with the next.
        A job whose caller must learn of a failure catches its own exceptions and reports them.
        A worker the system cannot start is left out and the others take its share; when none
        could be started, addJob runs each job itself, on the caller's thread, before it returns.

        Owned and driven by one thread (not the audio thread); the jobs run on the workers.
    */
    class JoiningWorkers
    {
    public:
        /** Starts one thread running `body` (std::thread's constructor by default); throws
            when the thread cannot be started. */
        using ThreadStarter = std::function<std::thread (std::function<void()> body)>;

        explicit JoiningWorkers (int numThreads, const ThreadStarter& startThread = {});
        ~JoiningWorkers();

        void addJob (std::function<void()> job);

        /** Drops the jobs no worker has started yet and waits for the running ones to end. */
        void cancelPendingAndWait();

        /** The jobs added that no worker has started yet. */
        int getNumPending();

    private:
        void run();
        static void runCatching (std::function<void()>& job) noexcept;

        std::mutex lock;
        std::condition_variable jobAdded, jobEnded;
        std::deque<std::function<void()>> queue;
        int running = 0;
        bool stopping = false;
        std::vector<std::thread> threads;

        JUCE_DECLARE_NON_COPYABLE (JoiningWorkers)
    };
}
