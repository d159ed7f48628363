// SPDX-License-Identifier: GPL-3.0-or-later
// The export encodes samples on these workers: ending them must never kill a thread (a killed
// worker can take the program down), and a cancel must not start what was queued.
#include "Utils/JoiningWorkers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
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
}
