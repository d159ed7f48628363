// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DSP/RealFft.h"

#include <memory>
#include <vector>

namespace Velmora::DSP
{
    /** Convolves one channel with one impulse response, without latency, at any block size,
        by non-uniform partitions:

        - the head, the first 2048 samples of the response, in partitions of 256 samples: the
          current (possibly partial) 256-sample frame is transformed on every call, so each
          output sample includes the input sample of the same instant;
        - then levels of 1024, 4096 and 16384-sample partitions (the last one as long as the
          response needs). A level of partition size P starts 2P samples into the response, so
          the output of a frame completed now is first heard P samples later. Its work for a
          frame (one forward transform, one multiply-add per partition, one inverse transform)
          is spread evenly over the 256-sample ticks of those P samples, and its finished
          result is switched in at the next frame boundary.

        So the cost of a callback stays close to the average: no callback has to transform a
        long partition and multiply-add all its spectra at once, and nothing waits for another
        thread.

        Threads: construct (plans transforms and allocates) off the audio thread; `process` and
        `reset` are real-time safe (no allocation, no lock, no system call).
    */
    class PartitionedConvolver
    {
    public:
        /** The tick of the head and the granularity of the spread work. */
        static constexpr int headPartitionSize = 256;

        /** Takes a copy of `length` samples of `response` (at least one). Convolvers that run
            side by side (the channels of a pair) spread their work best with different
            `stagger` values (0 or 1); the output does not depend on it. */
        PartitionedConvolver (const float* response, int length, int stagger = 0);
        ~PartitionedConvolver();

        PartitionedConvolver (const PartitionedConvolver&) = delete;
        PartitionedConvolver& operator= (const PartitionedConvolver&) = delete;

        int getResponseLength() const noexcept { return responseLength; }

        /** Forgets all past input. */
        void reset() noexcept;

        /** Writes the convolution of `input` (the continuation of all input since the last
            reset) to `output`; the two may be the same array. */
        void process (const float* input, float* output, int numSamples) noexcept;

        /** Partition sizes in use, shortest first (for the benchmark's report). */
        std::vector<int> getPartitionSizes() const;

    private:
        struct Spectra;
        struct Head;
        struct Level;

        void tick() noexcept;

        int responseLength;
        std::vector<Level> levels;
        std::unique_ptr<Head> head;
        AlignedFloats history;      ///< the last input samples, for the levels' frames
        int historyMask = 0;
        int historyPos = 0;
        int cycleMask = headPartitionSize - 1;
        int cyclePos = 0;           ///< input position modulo the longest partition
    };
}
