// SPDX-License-Identifier: GPL-3.0-or-later
#include "Utils/JoiningWorkers.h"

namespace Velmora
{
JoiningWorkers::JoiningWorkers (int numThreads, const ThreadStarter& startThread)
{
    const auto count = juce::jmax (1, numThreads);

    // Reserved first, so that adding a started thread cannot fail: a joinable thread that
    // is dropped ends the program.
    threads.reserve ((size_t) count);

    for (int i = 0; i < count; ++i)
    {
        try
        {
            threads.push_back (startThread ? startThread ([this] { run(); })
                                           : std::thread ([this] { run(); }));
        }
        catch (...)
        {
            // Out of threads (std::system_error) or memory: the ones started do the work, and
            // with none addJob runs the jobs itself. Trying again now would only fail again.
            break;
        }
    }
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
    if (threads.empty())
    {
        runCatching (job);
        return;
    }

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

void JoiningWorkers::runCatching (std::function<void()>& job) noexcept
{
    // As the framework's pool does: an exception a job lets out must not end the program
    // (an exception leaving a thread's function calls std::terminate).
    try
    {
        job();
    }
    catch (...)
    {
    }

    job = nullptr;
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
        runCatching (job);
        guard.lock();

        --running;
        jobEnded.notify_all();
    }
}
}
