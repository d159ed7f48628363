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
}
