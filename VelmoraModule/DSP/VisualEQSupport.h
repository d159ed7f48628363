// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DSP/TripleBuffer.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <type_traits>
#include <utility>

/** Pieces shared by the processors of the visual EQ: setting limits, envelope maths and the
    hand-off of settings that the message thread edits while the audio thread runs. */
namespace Velmora::DSP
{
    /** The level that stands for silence in every dB detector of the visual EQ. */
    constexpr double silenceDb = -100.0;

    /** `value` limited to lo..hi; a non-finite value (a damaged setting) gives `fallback`. */
    inline double clampSetting (double value, double lo, double hi, double fallback) noexcept
    {
        return std::isfinite (value) ? std::clamp (value, lo, hi) : fallback;
    }

    /** One-pole smoothing step for a time constant in ms: 1 - e^(-1 / (ms x 0.001 x rate)).
        A time of 0 gives 1, a follower that jumps at once. */
    inline double envelopeCoefficient (double timeMs, double sampleRate) noexcept
    {
        if (! (timeMs > 0.0) || ! (sampleRate > 0.0))
            return 1.0;

        return 1.0 - std::exp (-1.0 / (timeMs * 0.001 * sampleRate));
    }

    /** 20 log10(x), or `silenceDb` for 0. */
    inline double levelToDb (double x) noexcept
    {
        return x > 0.0 ? 20.0 * std::log10 (x) : silenceDb;
    }

    //==============================================================================
    /** The settings of a processor as the editing threads see them, and their hand-off to the
        audio thread.

        Editing calls (any thread but the audio thread; serialised by a mutex that the audio
        thread never takes) change a master copy and publish all of it through a triple
        buffer. The audio thread calls `acquire()` at the start of a block and works from
        `current()`: it never sees settings that are being changed, and nothing it reads is
        ever resized.

        `State` has a `sampleRate` and a `prepareCount`: every `prepare` changes the count, and
        the audio side restarts at the new rate when it sees a count it has not applied.
    */
    template <typename State>
    class PublishedSettings
    {
    public:
        PublishedSettings() = default;

        /** Editing threads. The rate and block size are also kept for lock-free reading. */
        void prepare (double newSampleRate, int samplesPerBlock)
        {
            sampleRate = newSampleRate;
            blockSize = samplesPerBlock;

            update ([newSampleRate] (State& state)
            {
                state.sampleRate = newSampleRate;
                ++state.prepareCount;
            });
        }

        double getSampleRate() const noexcept { return sampleRate.load(); }
        int getBlockSize() const noexcept { return blockSize.load(); }

        /** Editing threads: `change (State&)` edits the master copy under the lock, and the
            result is published. A change may return a bool instead: false when it left the
            copy as it was, which then is not published again. */
        template <typename Change>
        void update (Change&& change)
        {
            const std::lock_guard<std::mutex> guard (lock);

            if constexpr (std::is_void_v<std::invoke_result_t<Change&, State&>>)
                change (master);
            else if (! change (master))
                return;

            exchange.getWriteBuffer() = master;
            exchange.publish();
        }

        /** Editing threads: what `reader (const State&)` returns for the master copy. */
        template <typename Reader>
        auto read (Reader&& reader) const
        {
            const std::lock_guard<std::mutex> guard (lock);
            return reader (std::as_const (master));
        }

        /** Audio thread: takes the newest published settings; true when they changed. */
        bool acquire() noexcept { return exchange.acquireLatest(); }

        /** Audio thread: the settings taken by the last `acquire()` (the defaults before). */
        const State& current() const noexcept { return exchange.getReadBuffer(); }

    private:
        std::atomic<double> sampleRate { 44100.0 };
        std::atomic<int> blockSize { 512 };

        mutable std::mutex lock;
        State master;
        TripleBuffer<State> exchange;
    };
}
