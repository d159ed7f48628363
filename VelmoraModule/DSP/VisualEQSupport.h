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

    //==============================================================================
    /** One published state of an EQ's band list: the bands in list order, each with the slot
        of the audio-side band object that runs it and the serial number it was added with. */
    template <typename Parameters, int Capacity>
    struct BandListState
    {
        double sampleRate = 44100.0;
        uint32_t prepareCount = 0;    ///< changes with every prepare: all bands restart
        int numBands = 0;
        std::array<int, (size_t) Capacity> slots {};
        std::array<uint32_t, (size_t) Capacity> serials {};
        std::array<Parameters, (size_t) Capacity> parameters {};
    };

    /** The band list of an EQ as the editing threads see it, and its hand-off to the audio
        thread.

        Editing calls (any thread but the audio thread; serialised by a mutex that the audio
        thread never takes) change a master copy and publish all of it through a triple
        buffer. The audio thread calls `acquire()` at the start of a block and runs the bands
        of `current()`: it never sees a list that is being changed, and nothing it reads is
        ever resized.

        Each band keeps one slot of the audio-side band objects for its whole life, so removing
        or adding a band leaves the filter state of the others alone. A slot that is reused
        carries a new serial number, and the audio side restarts the band object in it.
    */
    template <typename Parameters, int Capacity>
    class BandListControl
    {
    public:
        using State = BandListState<Parameters, Capacity>;

        BandListControl() = default;

        /** Appends a band; its index, or -1 when all `Capacity` slots are in use. */
        int add (const Parameters& parameters)
        {
            const std::lock_guard<std::mutex> guard (lock);

            if (master.numBands >= Capacity)
                return -1;

            const auto index = master.numBands;
            master.slots[(size_t) index] = findFreeSlot();
            master.serials[(size_t) index] = nextSerial++;
            master.parameters[(size_t) index] = parameters;
            ++master.numBands;
            publish();
            return index;
        }

        /** False (and nothing changes) for an index out of range. */
        bool remove (int index)
        {
            const std::lock_guard<std::mutex> guard (lock);

            if (! isValid (index))
                return false;

            for (auto i = index; i + 1 < master.numBands; ++i)
            {
                master.slots[(size_t) i] = master.slots[(size_t) i + 1];
                master.serials[(size_t) i] = master.serials[(size_t) i + 1];
                master.parameters[(size_t) i] = master.parameters[(size_t) i + 1];
            }

            --master.numBands;
            publish();
            return true;
        }

        /** False (and nothing changes) for an index out of range. Publishes only a change. */
        bool set (int index, const Parameters& parameters)
        {
            const std::lock_guard<std::mutex> guard (lock);

            if (! isValid (index))
                return false;

            if (! (master.parameters[(size_t) index] == parameters))
            {
                master.parameters[(size_t) index] = parameters;
                publish();
            }

            return true;
        }

        /** The band's settings, or a default record for an index out of range. */
        Parameters get (int index) const
        {
            const std::lock_guard<std::mutex> guard (lock);
            return isValid (index) ? master.parameters[(size_t) index] : Parameters {};
        }

        /** The audio-side slot of the band at `index`, or -1. */
        int getSlot (int index) const
        {
            const std::lock_guard<std::mutex> guard (lock);
            return isValid (index) ? master.slots[(size_t) index] : -1;
        }

        int size() const
        {
            const std::lock_guard<std::mutex> guard (lock);
            return master.numBands;
        }

        void clear()
        {
            const std::lock_guard<std::mutex> guard (lock);
            master.numBands = 0;
            publish();
        }

        /** Every band restarts at `sampleRate` at the next block. */
        void prepare (double sampleRate)
        {
            const std::lock_guard<std::mutex> guard (lock);
            master.sampleRate = sampleRate;
            ++master.prepareCount;
            publish();
        }

        double getSampleRate() const
        {
            const std::lock_guard<std::mutex> guard (lock);
            return master.sampleRate;
        }

        //==============================================================================
        /** Audio thread: takes the newest published list; true when it changed. */
        bool acquire() noexcept { return exchange.acquireLatest(); }

        /** Audio thread: the list taken by the last `acquire()`. */
        const State& current() const noexcept { return exchange.getReadBuffer(); }

    private:
        bool isValid (int index) const noexcept { return index >= 0 && index < master.numBands; }

        int findFreeSlot() const noexcept
        {
            for (int slot = 0; slot < Capacity; ++slot)
            {
                bool used = false;

                for (int i = 0; i < master.numBands && ! used; ++i)
                    used = master.slots[(size_t) i] == slot;

                if (! used)
                    return slot;
            }

            return 0;   // unreachable: the caller checked the capacity
        }

        void publish() noexcept
        {
            exchange.getWriteBuffer() = master;
            exchange.publish();
        }

        mutable std::mutex lock;
        State master;
        uint32_t nextSerial = 1;
        TripleBuffer<State> exchange;
    };

    /** Audio-side bookkeeping of the band objects behind a `BandListControl`: brings the band
        objects in line with a newly acquired list. Each band type provides
        `prepare(sampleRate)` and `setParameters(parameters)`. */
    template <typename Band, int Capacity>
    struct BandSlots
    {
        std::array<Band, (size_t) Capacity> bands {};
        std::array<uint32_t, (size_t) Capacity> serials {};   ///< 0: never started
        uint32_t prepareCount = 0;

        template <typename State>
        void apply (const State& state) noexcept
        {
            const auto restartAll = state.prepareCount != prepareCount;
            prepareCount = state.prepareCount;

            for (int i = 0; i < state.numBands; ++i)
            {
                const auto slot = (size_t) state.slots[(size_t) i];
                auto& band = bands[slot];

                if (restartAll || serials[slot] != state.serials[(size_t) i])
                {
                    serials[slot] = state.serials[(size_t) i];
                    band.prepare (state.sampleRate);
                }

                band.setParameters (state.parameters[(size_t) i]);
            }
        }
    };
}
