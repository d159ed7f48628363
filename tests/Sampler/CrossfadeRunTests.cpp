// SPDX-License-Identifier: GPL-3.0-or-later
#include "Support/SignalToNoise.h"
#include "Sampler/CrossfadeRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace CrossfadeRunTests
{
namespace
{
    // Also reads the sample after index, even when alpha is 0, so index + 1 has to lie inside the
    // buffer.
    float interpolate (const float* samples, int index, float alpha)
    {
        const auto a = samples[index];
        return a + alpha * (samples[index + 1] - a);
    }

    /** The voice's crossfade loop as it was before it computed four samples at once: one sample
        at a time, the read position summed one increment at a time. */
    template <bool stereoIn, bool stereoOut>
    void sampleBySample (const float* in0, const float* in1, float* out0, float* out1, int n, double base,
                         double& position, double increment, const float* levels, const CrossfadeRun::Loop& loop,
                         const CrossfadeRun::Gains& gains)
    {
        const auto crossfade = loop.crossfade;

        for (int k = 0; k < n; ++k)
        {
            const double exact = position + base;
            const int pos = (int) exact;
            const auto alpha = (float) (exact - pos);
            // Runs from 0 at loop.end - crossfade to crossfade at loop.end. With the end at
            // 80,000, a crossfade of 1,920 and a read at 78,656 it is 1,920 - 1,344 = 576, a
            // fade-in gain of 0.3. The gain is clamped because a run may begin before the
            // crossfade or go on past the loop end.
            const double fadeOutPos = crossfade - (loop.end - exact);
            const auto fadeInGain = (float) std::min (1.0, std::max (0.0, fadeOutPos / crossfade));
            const auto fadeOutGain = 1.0f - fadeInGain;
            // The incoming read moves in step with the outgoing one and reaches loop.start just as
            // that reaches loop.end, so jumping back there is seamless. A crossfade longer than
            // the start of the loop would begin before the file: 200 - 1,000 + 100 = -700 is held
            // at 0.
            const double incoming = std::max (0.0, loop.start - crossfade + fadeOutPos);
            // Limits the index of the incoming read; interpolate() also needs the sample after it,
            // so lastReadable + 1 has to exist.
            const int inPos = std::min ((int) incoming, loop.lastReadable);
            const auto inAlpha = (float) (incoming - inPos);

            auto left = interpolate (in0, pos, alpha) * fadeOutGain + interpolate (in0, inPos, inAlpha) * fadeInGain;
            auto right = stereoIn ? interpolate (in1, pos, alpha) * fadeOutGain + interpolate (in1, inPos, inAlpha) * fadeInGain
                                  : left;

            const auto sampleGain = gains.velocity * levels[k] * gains.gain;
            left *= sampleGain * gains.leftPan;
            right *= sampleGain * gains.rightPan;

            if (stereoOut)
            {
                out0[k] += left;
                out1[k] += right;
            }
            else
            {
                // Mono output takes the mean of both sides after panning, so the pan gains still
                // affect its level. out1 is null in this layout and must not be touched.
                out0[k] += (left + right) * 0.5f;
            }

            // Adding step by step gathers rounding error over the run, which is why the final
            // positions are later compared with a tolerance.
            position += increment;
        }
    }

    using Run = void (*) (const float*, const float*, float*, float*, int, double, double&, double, const float*,
                          const CrossfadeRun::Loop&, const CrossfadeRun::Gains&);

    // Pairs the reference with the function under test. Both pointers of an entry have to use the
    // same template arguments, and stereoOut has to agree with them, since it decides whether a
    // second output is passed.
    struct Layout
    {
        const char* name;
        Run reference;
        Run run;
        bool stereoOut;
    };

    const Layout layouts[] {
        { "mono to mono", sampleBySample<false, false>, CrossfadeRun::add<false, false>, false },
        { "mono to stereo", sampleBySample<false, true>, CrossfadeRun::add<false, true>, true },
        { "stereo to mono", sampleBySample<true, false>, CrossfadeRun::add<true, false>, false },
        { "stereo to stereo", sampleBySample<true, true>, CrossfadeRun::add<true, true>, true },
    };

    using Velmora::Testing::snrDb;
}

// 120 dB is an amplitude ratio of a million to one: close enough to be inaudible, yet loose enough
// for the different rounding when samples are computed in groups.
TEST (CrossfadeRun, MatchesTheSampleBySampleLoopWithin120dB)
{
    // Where the run starts and how the loop lies: through the crossfade as the voice plays it,
    // and across the edges where the gains and the incoming read are held at their limits.
    struct Case
    {
        const char* label;
        double loopStart;
        int crossfade;
        int lastReadableBelowLoopStart; ///< the incoming read is held at loopStart - this (negative: never)
        double start;                   ///< where the run starts, as a fraction of the crossfade
    };

    // A value of -1,000,000 puts the last readable sample at 1,030,000 for a loop starting at
    // 30,000, far out of reach, while 5 puts it at 29,995, which the incoming read passes shortly
    // before the loop end. A start of -0.02 lies 38.4 samples before the crossfade, and 0.99 lies
    // 19.2 before the loop end.
    const Case cases[] = {
        { "inside the crossfade", 30'000.0, 1'920, -1'000'000, 0.3 },
        { "from before the crossfade", 30'000.0, 1'920, -1'000'000, -0.02 },
        { "past the loop end", 30'000.0, 1'920, -1'000'000, 0.99 },
        { "a crossfade longer than the start of the loop", 200.0, 1'000, -1'000'000, 0.1 },
        { "an incoming read held at the last readable sample", 30'000.0, 1'920, 5, 0.99 },
    };

    // The fixed seed makes a failing trial come up again on the next run.
    std::mt19937 rng (2025);
    std::uniform_real_distribution<float> sample (-0.5f, 0.5f);
    std::uniform_real_distribution<double> unit (0.0, 1.0);

    for (const auto& c : cases)
    {
        for (const auto& layout : layouts)
        {
            for (int trial = 0; trial < 24; ++trial)
            {
                // Lengths around the groups of four, speeds from a quarter to nine and a half.
                const int n = trial < 8 ? trial : 1 + (int) (unit (rng) * 300.0);
                // The exponent is drawn evenly, so slow and fast speeds get equal weight per
                // octave: 0.25 * 38^0 = 0.25 up to 0.25 * 38^1 = 9.5.
                const auto increment = 0.25 * std::pow (38.0, unit (rng));
                const auto loopLength = 50'000.0 + std::floor (unit (rng) * 10'000.0);
                const CrossfadeRun::Loop loop { c.loopStart, c.loopStart + loopLength, c.crossfade,
                                                (int) (c.loopStart - c.lastReadableBelowLoopStart) };
                const auto base = std::floor (unit (rng) * 100.0);
                const auto firstRead = loop.end - c.crossfade * (1.0 - c.start) + unit (rng);
                // The run gets its position split into a whole base and a remainder. Both loops
                // add them again, so the split must not change what is read.
                double position = firstRead - base, expectedPosition = position;
                const CrossfadeRun::Gains gains { 0.2f + (float) unit (rng), 0.5f + (float) unit (rng), (float) unit (rng), (float) unit (rng) };
                SCOPED_TRACE (std::string (c.label) + ", " + layout.name + ", " + std::to_string (n) + " samples at "
                              + std::to_string (increment));

                // Covers the last outgoing read or the loop end, whichever is later, with room to
                // spare for the neighbouring sample that interpolation reads.
                const auto sourceLength = (size_t) std::max (firstRead + (n + 1) * increment, loop.end) + 8;
                std::vector<float> in0 (sourceLength), in1 (sourceLength), levels ((size_t) n + 1);

                for (size_t i = 0; i < sourceLength; ++i)
                {
                    in0[i] = sample (rng);
                    in1[i] = sample (rng);
                }

                for (auto& level : levels)
                    level = (float) unit (rng);

                // Output that already holds other voices.
                std::vector<float> out0 ((size_t) n + 1), out1 ((size_t) n + 1);

                // The buffers are one element longer than the run; that last element is the guard
                // compared at the end, and it keeps the buffers non-empty when n is 0.
                for (size_t i = 0; i < out0.size(); ++i)
                {
                    out0[i] = 0.1f * sample (rng);
                    out1[i] = 0.1f * sample (rng);
                }

                // Both loops add to their output, so they have to start from identical contents.
                // For mono output the second buffers are never passed and stay equal.
                auto expected0 = out0, expected1 = out1;
                layout.reference (in0.data(), in1.data(), expected0.data(), layout.stereoOut ? expected1.data() : nullptr, n,
                                  base, expectedPosition, increment, levels.data(), loop, gains);
                layout.run (in0.data(), in1.data(), out0.data(), layout.stereoOut ? out1.data() : nullptr, n, base, position,
                            increment, levels.data(), loop, gains);

                EXPECT_GE (snrDb (expected0, out0), 120.0);
                EXPECT_GE (snrDb (expected1, out1), 120.0);
                EXPECT_NEAR (position, expectedPosition, 1.0e-7);

                // Nothing past the run is touched.
                EXPECT_EQ (out0.back(), expected0.back());
                EXPECT_EQ (out1.back(), expected1.back());
            }
        }
    }
}
}
