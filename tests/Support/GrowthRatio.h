// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <limits>

#include <malloc.h>
#include <time.h>

namespace Velmora::Testing
{
    /** Seconds of processor time the calling thread has used. Unlike the wall clock it does not
        run on while other work on a loaded machine holds the processor. */
    inline double threadSeconds() noexcept
    {
        timespec now {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
        return (double) now.tv_sec + (double) now.tv_nsec * 1.0e-9;
    }

    /** How many times as long as the baseline run the measured one takes: `measure (false)` does
        the baseline run and `measure (true)` the measured one, each returning the seconds it took.
        Each is taken at its quickest of `tries` runs, the two taking turns, so what other work on
        a loaded machine costs them cancels out. */
    /** Keeps the heap's memory in the process from here on. By default a freed block of some
        hundred kilobytes goes back to the system at once, and with the process's other threads
        on other processors every such return interrupts each of them: on a loaded machine that
        cost, not the work, made the larger of two runs of a few milliseconds forty times as
        long as the smaller. Test processes run one test each. */
    inline void keepTheHeap() noexcept
    {
        mallopt (M_MMAP_THRESHOLD, 32 * 1024 * 1024);
        mallopt (M_TRIM_THRESHOLD, 1024 * 1024 * 1024);
    }

    template <typename Measure>
    double measuredCostRatio (Measure&& measure, int tries = 3)
    {
        keepTheHeap();
        auto baseline = std::numeric_limits<double>::max(), measured = baseline;

        for (int i = 0; i < tries; ++i)
        {
            baseline = std::min (baseline, (double) measure (false));
            measured = std::min (measured, (double) measure (true));
        }

        // A run too short for the clock to see counts as one microsecond.
        return measured / std::max (baseline, 1.0e-6);
    }

    /** `measuredCostRatio` of `run (true)` against `run (false)`, each timed by the calling
        thread's processor time. */
    template <typename Run>
    double costRatio (Run&& run, int tries = 3)
    {
        // A run of microseconds is all noise on a loaded machine (a page fault, a cache refilled
        // after another process ran): each sample repeats both runs as often as makes the
        // baseline last some milliseconds, so what is compared is the work itself.
        constexpr double shortestSample = 0.01;
        int repeats = 1;

        while (repeats < (1 << 16))
        {
            const auto start = threadSeconds();

            for (int i = 0; i < repeats; ++i)
                run (false);

            if (threadSeconds() - start >= shortestSample)
                break;

            repeats *= 2;
        }

        return measuredCostRatio ([&] (bool measured)
        {
            const auto start = threadSeconds();

            for (int i = 0; i < repeats; ++i)
                run (measured);

            return threadSeconds() - start;
        }, tries);
    }

    /** How many times faster than its input the cost of some work grows, from an input to one
        ten times larger: `run (false)` does the work on the smaller input, `run (true)` on the
        larger, timed as `costRatio` times them.

        About 1 for work in step with its input (below 1 where a fixed cost weighs on the smaller
        run), about 10 for work that goes back over everything done so far at each step: compare
        the result with `linearGrowthLimit`. */
    template <typename Run>
    double growthBeyondLinear (Run&& run, int tries = 3)
    {
       #if defined (__SANITIZE_THREAD__)
        // ThreadSanitizer hands a large block's pages and their shadow back to the system when
        // it is freed (madvise) and faults them in again at the next call, which a profile shows
        // as most of the larger run: the ratio measures that (about 10 for a reader that is
        // linear in every other build), not the work. Growth is checked by the other builds.
        (void) run;
        (void) tries;
        return 0.0;
       #else
        return costRatio (run, tries) / 10.0;
       #endif
    }

    /** The most `growthBeyondLinear` may give for work that is in step with its input: well
        above what caches and fixed costs add to linear work, well below the 10 of quadratic work. */
    constexpr double linearGrowthLimit = 3.0;
}
