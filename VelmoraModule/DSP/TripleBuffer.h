// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <atomic>
#include <cstddef>

namespace Velmora::DSP
{
    /** Hands whole states of type T from one writer thread to one reader thread without locks
        and without allocating: three preallocated copies, of which the writer owns one, the
        reader owns one, and the third (the latest published) is swapped by one atomic exchange.

        The writer fills `getWriteBuffer()` completely (it holds an older state, not the last
        one published) and calls `publish()`. The reader calls `acquireLatest()` and then reads
        `getReadBuffer()`, which stays untouched until its next `acquireLatest()`. States the
        reader never picked up are skipped; the reader always sees the newest complete one.

        Exactly one writer thread and one reader thread at a time; callers that have several
        threads on one side serialise that side themselves.
    */
    template <typename T>
    class TripleBuffer
    {
    public:
        TripleBuffer() = default;

        /** Starts with all three copies equal to `initial`. */
        explicit TripleBuffer (const T& initial) : buffers { initial, initial, initial } {}

        TripleBuffer (const TripleBuffer&) = delete;
        TripleBuffer& operator= (const TripleBuffer&) = delete;

        //==============================================================================
        /** Writer: the copy to fill before `publish()`. */
        T& getWriteBuffer() noexcept { return buffers[(std::size_t) writeIndex]; }

        /** Writer: makes the filled copy the latest state. Wait-free. */
        void publish() noexcept
        {
            writeIndex = middle.exchange (writeIndex | freshFlag, std::memory_order_acq_rel) & indexMask;
        }

        //==============================================================================
        /** Reader: takes the latest published state when there is one newer than the copy it
            holds. True when the read copy changed. Wait-free. */
        bool acquireLatest() noexcept
        {
            if ((middle.load (std::memory_order_relaxed) & freshFlag) == 0)
                return false;

            readIndex = middle.exchange (readIndex, std::memory_order_acq_rel) & indexMask;
            return true;
        }

        /** Reader: the state taken by the last `acquireLatest()` (the initial state before). */
        const T& getReadBuffer() const noexcept { return buffers[(std::size_t) readIndex]; }

    private:
        static constexpr int indexMask = 3;
        static constexpr int freshFlag = 4;

        std::array<T, 3> buffers {};
        std::atomic<int> middle { 1 };
        int writeIndex = 0;   ///< touched by the writer only
        int readIndex = 2;    ///< touched by the reader only
    };
}
