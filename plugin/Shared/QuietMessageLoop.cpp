// SPDX-License-Identifier: GPL-3.0-or-later
#include "Shared/QuietMessageLoop.h"

#if JUCE_LINUX || JUCE_BSD
 #include <juce_events/native/juce_linux_EventLoopInternal.h>
 #include <poll.h>

namespace juce
{
    // The framework's own step of its Linux message loop (juce_linux_Messaging.cpp): dispatches
    // what is pending; false when nothing was.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}
#endif

namespace
{
    /** Longest wait without an event: descriptors the run loop gains meanwhile are watched
        from the next wait on. */
    constexpr int longestWaitMs = 1000;

    thread_local bool loopRunsOnThisThread = false;

    /** Wakes the loop when its thread is asked to stop: a message makes poll() return. */
    struct WakeOnExit final : public juce::Thread::Listener
    {
        void exitSignalSent() override { juce::MessageManager::callAsync ([] {}); }
    };

    WakeOnExit& wakeOnExit()
    {
        static WakeOnExit listener;
        return listener;
    }
}

QuietMessageLoop::QuietMessageLoop()
{
   #if JUCE_LINUX || JUCE_BSD
    juce::MessageManager::callAsync (enterIfOnFrameworkThread);
    startTimer (1000);
   #endif
}

QuietMessageLoop::~QuietMessageLoop()
{
    stopTimer();
}

bool QuietMessageLoop::isRunningOnThisThread() noexcept
{
    return loopRunsOnThisThread;
}

void QuietMessageLoop::timerCallback()
{
    enterIfOnFrameworkThread();
}

void QuietMessageLoop::enterIfOnFrameworkThread()
{
    auto* thread = juce::Thread::getCurrentThread();

    if (thread == nullptr || loopRunsOnThisThread || thread->getThreadName() != frameworkThreadName)
        return;

    // Entered from a message of its own, so whatever dispatched this (a timer, say) returns first.
    juce::MessageManager::callAsync ([]
    {
        auto* current = juce::Thread::getCurrentThread();

        if (current != nullptr && ! loopRunsOnThisThread && current->getThreadName() == frameworkThreadName)
            run (*current);
    });
}

void QuietMessageLoop::run (juce::Thread& frameworkThread)
{
   #if JUCE_LINUX || JUCE_BSD
    auto* messages = juce::MessageManager::getInstance();
    loopRunsOnThisThread = true;
    frameworkThread.addListener (&wakeOnExit());

    std::vector<pollfd> watched;

    while (! frameworkThread.threadShouldExit() && ! messages->hasStopMessageBeenSent())
    {
        if (juce::dispatchNextMessageOnSystemQueue (true))
            continue;

        // Nothing pending: wait for any descriptor of the run loop (the message queue, the
        // window system) without holding the run loop's lock, so other threads may register
        // descriptors or attach a host's loop meanwhile.
        watched.clear();

        for (const auto fd : juce::LinuxEventLoopInternal::getRegisteredFds())
            watched.push_back ({ fd, POLLIN, 0 });

        if (frameworkThread.threadShouldExit() || messages->hasStopMessageBeenSent())
            break;

        ::poll (watched.data(), (nfds_t) watched.size(), longestWaitMs);
    }

    frameworkThread.removeListener (&wakeOnExit());
    loopRunsOnThisThread = false;
   #else
    juce::ignoreUnused (frameworkThread);
   #endif
}
