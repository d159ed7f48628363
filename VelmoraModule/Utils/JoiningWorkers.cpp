// SPDX-License-Identifier: GPL-3.0-or-later
#include "Utils/JoiningWorkers.h"

namespace Velmora
{
JoiningWorkers::JoiningWorkers (int numThreads)
{
    threads.reserve ((size_t) juce::jmax (1, numThreads));

    for (int i = 0; i < juce::jmax (1, numThreads); ++i)
        threads.emplace_back ([this] { run(); });
}

JoiningWorkers::~JoiningWorkers()
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        queue.clear();
        stopping = true;
    }

    jobAdded.notify_all();

    for (auto& thread : threads)
        thread.join();
}

void JoiningWorkers::addJob (std::function<void()> job)
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        queue.push_back (std::move (job));
    }

    jobAdded.notify_one();
}

void JoiningWorkers::cancelPendingAndWait()
{
    std::unique_lock<std::mutex> guard (lock);
    queue.clear();
    jobEnded.wait (guard, [this] { return running == 0; });
}

int JoiningWorkers::getNumPending()
{
    const std::lock_guard<std::mutex> guard (lock);
    return (int) queue.size();
}

void JoiningWorkers::run()
{
    std::unique_lock<std::mutex> guard (lock);

    for (;;)
    {
        jobAdded.wait (guard, [this] { return stopping || ! queue.empty(); });

        if (queue.empty())
            return;   // stopping, nothing left to start

        auto job = std::move (queue.front());
        queue.pop_front();
        ++running;

        guard.unlock();
        job();
        job = nullptr;
        guard.lock();

        --running;
        jobEnded.notify_all();
    }
}
}
