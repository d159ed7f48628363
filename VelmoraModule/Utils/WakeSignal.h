// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace Velmora
{
    /** Wakes a worker thread from a thread that must never wait, such as the audio thread: a
        counting semaphore of the operating system. `signal` takes no lock and never blocks
        (one atomic step, and a call into the kernel only when the worker sleeps), unlike the
        framework's waitable event, whose signal locks a mutex the waiting side also holds.

        Any number of threads may signal; one thread waits at a time.
    */
    class WakeSignal
    {
    public:
        WakeSignal();
        ~WakeSignal();

        /** Any thread, never blocks: wakes the waiting thread, or the next call to `wait`. */
        void signal() noexcept;

        /** Waits until signalled, at most `timeoutMs` (negative: without a limit). True when
            it was signalled; each signal releases one wait. */
        bool wait (int timeoutMs) noexcept;

    private:
        struct Native;
        std::unique_ptr<Native> native;

        JUCE_DECLARE_NON_COPYABLE (WakeSignal)
    };
}
