// SPDX-License-Identifier: GPL-3.0-or-later
// The export encodes samples on these workers: ending them must never kill a thread (a killed
// worker can take the program down), a cancel must not start what was queued, and neither a job
// that throws nor a thread the system will not start may end the program or strand a job.
#include "Utils/JoiningWorkers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <new>
#include <stdexcept>
#include <system_error>
#include <thread>

namespace JoiningWorkersTests
{
namespace
{
/** Spins (yielding) until `condition` holds, at most ten seconds. */
template <typename Condition>
bool waitUntil (Condition condition)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (10);

    while (! condition())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;

        std::this_thread::yield();
    }

    return true;
}
}

TEST (JoiningWorkers, ACancelDropsTheQueuedJobsAndEndingWaitsForTheRunningOnes)
{
    auto workers = std::make_unique<Velmora::JoiningWorkers> (1);
    std::atomic<bool> started { false }, release { false }, finished { false };
    std::atomic<int> queuedRuns { 0 };

    workers->addJob ([&]
    {
        started = true;
        waitUntil ([&] { return release.load(); });
        finished = true;
    });

    for (int i = 0; i < 3; ++i)
        workers->addJob ([&] { ++queuedRuns; });

    ASSERT_TRUE (waitUntil ([&] { return started.load(); }));
    EXPECT_EQ (workers->getNumPending(), 3);

    std::atomic<bool> cancelReturned { false };
    std::thread canceller ([&]
    {
        workers->cancelPendingAndWait();
        cancelReturned = true;
    });
    EXPECT_TRUE (waitUntil ([&] { return workers->getNumPending() == 0; }));
    EXPECT_FALSE (cancelReturned) << "the cancel returned while a job was still running";
    release = true;
    canceller.join();

    EXPECT_TRUE (finished);
    EXPECT_EQ (queuedRuns, 0);

    // A job that outlives the framework pool's half-second grace is waited for, not killed.
    std::atomic<bool> slowDone { false };
    workers->addJob ([&]
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (700);
        waitUntil ([&] { return std::chrono::steady_clock::now() > end; });
        slowDone = true;
    });
    ASSERT_TRUE (waitUntil ([&] { return workers->getNumPending() == 0; }));
    workers.reset();
    EXPECT_TRUE (slowDone);
}

TEST (JoiningWorkers, ManyWorkersMadeAndEndedAtOnceRunEveryJobExactlyOnce)
{
    for (int round = 0; round < 20; ++round)
    {
        std::atomic<int> runs { 0 };

        {
            Velmora::JoiningWorkers workers (8);

            for (int i = 0; i < 16; ++i)
                workers.addJob ([&] { ++runs; });

            ASSERT_TRUE (waitUntil ([&] { return runs.load() == 16; }));
        }

        Velmora::JoiningWorkers idle (8);   // ended before any of its threads may have run
        EXPECT_EQ (runs, 16);
    }
}

TEST (JoiningWorkers, AJobThatThrowsEndsOnlyItselfAndTheWorkerGoesOn)
{
    struct Case { const char* label; std::function<void()> raise; };
    const Case cases[] = {
        { "std::bad_alloc",     [] { throw std::bad_alloc(); } },
        { "std::runtime_error", [] { throw std::runtime_error ("encoder failed"); } },
        { "not a std one",      [] { throw 42; } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        std::atomic<int> runs { 0 };

        {
            // One worker: the jobs after the throwing one can only run if it carries on.
            Velmora::JoiningWorkers workers (1);
            workers.addJob ([&] { ++runs; });
            workers.addJob (c.raise);
            workers.addJob ([&] { ++runs; });
            workers.addJob (c.raise);
            workers.addJob ([&] { ++runs; });

            EXPECT_TRUE (waitUntil ([&] { return runs.load() == 3; }));
            workers.cancelPendingAndWait();
        }

        EXPECT_EQ (runs, 3);
    }
}

TEST (JoiningWorkers, WorkersThatCannotStartLeaveTheJobsToTheOthersOrToTheCaller)
{
    struct Case { const char* label; int asked, startable; };
    const Case cases[] = {
        { "none can start",          4, 0 },
        { "only the first starts",   4, 1 },
        { "the last cannot start",   4, 3 },
        { "all start",               4, 4 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        std::atomic<int> started { 0 }, runs { 0 };
        const auto callerThread = std::this_thread::get_id();
        std::atomic<bool> ranOnCaller { false };

        {
            int attempts = 0;
            Velmora::JoiningWorkers workers (c.asked, [&] (std::function<void()> body)
            {
                // The way std::thread's constructor fails when the system has no thread left.
                if (attempts++ >= c.startable)
                    throw std::system_error (std::make_error_code (std::errc::resource_unavailable_try_again));

                ++started;
                return std::thread (std::move (body));
            });

            EXPECT_EQ (started, c.startable);

            for (int i = 0; i < 20; ++i)
                workers.addJob ([&, i]
                {
                    if (i == 3)
                        throw std::runtime_error ("one job fails");

                    if (std::this_thread::get_id() == callerThread)
                        ranOnCaller = true;

                    ++runs;
                });

            EXPECT_TRUE (waitUntil ([&] { return runs.load() == 19; })) << runs.load() << " of 19 jobs ran";
        }

        EXPECT_EQ (runs, 19);
        EXPECT_EQ (ranOnCaller.load(), c.startable == 0);
    }
}
}
