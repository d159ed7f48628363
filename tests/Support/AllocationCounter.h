// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>

namespace Velmora::Testing
{
    /** Counts heap allocations made by the current thread while alive. The test executables
        replace the global operator new/delete and malloc-family functions to feed it. */
    class ScopedAllocationCounter
    {
    public:
        ScopedAllocationCounter() noexcept;
        ~ScopedAllocationCounter() noexcept;

        std::size_t getCount() const noexcept;

        /** Blocks given back by the current thread (freeing is as unwelcome on an audio path). */
        std::size_t getFreeCount() const noexcept;

    private:
        std::size_t startCount, startFrees;
        bool wasCounting;
    };

    /** While alive, every heap allocation of at least `fromBytes` that the current thread makes
        fails, as a request the machine has no memory for fails: malloc gives null and operator
        new throws std::bad_alloc. The first `spared` such allocations are still made. Only where
        the test executables replace the allocation functions: a sanitizer build leaves
        allocation to the sanitizer, which ends the process on a failed request, so there
        `isAvailable` is false and nothing fails. */
    class ScopedFailingAllocations
    {
    public:
        explicit ScopedFailingAllocations (std::size_t fromBytes, int spared = 0) noexcept;
        ~ScopedFailingAllocations() noexcept;

        static bool isAvailable() noexcept;

        /** How many allocations failed so far. */
        int getFailures() const noexcept;

    private:
        std::size_t previousFrom;
        int previousSpared, startFailures;

        ScopedFailingAllocations (const ScopedFailingAllocations&) = delete;
        ScopedFailingAllocations& operator= (const ScopedFailingAllocations&) = delete;
    };
}
