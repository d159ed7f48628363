// SPDX-License-Identifier: GPL-3.0-or-later
#include "Utils/WakeSignal.h"

#if JUCE_WINDOWS
 #include <windows.h>
#elif JUCE_MAC || JUCE_IOS
 #include <dispatch/dispatch.h>
#else
 #include <cerrno>
 #include <ctime>
 #include <semaphore.h>
#endif

namespace Velmora
{
#if JUCE_WINDOWS
// Implements the signal over one counting semaphore per platform: Windows, Apple's dispatch or
// POSIX, chosen when compiling. The count starts at zero and lives in the semaphore, so a signal
// sent before anyone waits is kept for the next wait. Each platform turns the timeout in
// milliseconds into its own form.
struct WakeSignal::Native
{
    HANDLE semaphore = CreateSemaphoreW (nullptr, 0, 0x7fffffff, nullptr);
    ~Native() { if (semaphore != nullptr) CloseHandle (semaphore); }
};

void WakeSignal::signal() noexcept { ReleaseSemaphore (native->semaphore, 1, nullptr); }

bool WakeSignal::wait (int timeoutMs) noexcept
{
    return WaitForSingleObject (native->semaphore, timeoutMs < 0 ? INFINITE : (DWORD) timeoutMs) == WAIT_OBJECT_0;
}
#elif JUCE_MAC || JUCE_IOS
struct WakeSignal::Native
{
    dispatch_semaphore_t semaphore = dispatch_semaphore_create (0);
    ~Native() { dispatch_release (semaphore); }
};

void WakeSignal::signal() noexcept { dispatch_semaphore_signal (native->semaphore); }

bool WakeSignal::wait (int timeoutMs) noexcept
{
    // Dispatch counts in nanoseconds, so 5 ms becomes 5000000; the cast comes first so that the
    // product is computed in 64 bits.
    const auto until = timeoutMs < 0 ? DISPATCH_TIME_FOREVER
                                     : dispatch_time (DISPATCH_TIME_NOW, (int64_t) timeoutMs * 1000000);
    return dispatch_semaphore_wait (native->semaphore, until) == 0;
}
#else
struct WakeSignal::Native
{
    sem_t semaphore;
    Native() { sem_init (&semaphore, 0, 0); }
    ~Native() { sem_destroy (&semaphore); }
};

void WakeSignal::signal() noexcept { sem_post (&native->semaphore); }

bool WakeSignal::wait (int timeoutMs) noexcept
{
    if (timeoutMs < 0)
    {
        // A signal handler can interrupt the wait with EINTR, which is no wake-up, so the wait
        // starts again.
        while (sem_wait (&native->semaphore) != 0)
            if (errno != EINTR)
                return false;

        return true;
    }

    // sem_timedwait takes a point in time on the realtime clock, not a duration.
    timespec until {};
    clock_gettime (CLOCK_REALTIME, &until);
    until.tv_sec += timeoutMs / 1000;
    until.tv_nsec += (long) (timeoutMs % 1000) * 1000000L;

    // tv_nsec must stay below one second or the call fails with EINVAL: 700 ms past the second
    // plus 1500 ms gives 1200000000 ns, carried to one more second and 200000000.
    if (until.tv_nsec >= 1000000000L)
    {
        ++until.tv_sec;
        until.tv_nsec -= 1000000000L;
    }

    // The deadline is absolute, so retrying after an interruption does not lengthen the wait.
    while (sem_timedwait (&native->semaphore, &until) != 0)
        if (errno != EINTR)
            return false;

    return true;
}
#endif

WakeSignal::WakeSignal() : native (std::make_unique<Native>()) {}
WakeSignal::~WakeSignal() = default;
}
