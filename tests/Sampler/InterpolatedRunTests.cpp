// SPDX-License-Identifier: GPL-3.0-or-later
#include "Support/SignalToNoise.h"
#include "Sampler/InterpolatedRun.h"
#include "Sampler/InterpolatedRunAvx2.h"

#include <juce_core/juce_core.h>
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace InterpolatedRunTests
{
namespace
{
    /** The voice's steady loop as it was before it computed four samples at once: one sample
        at a time, the read position summed one increment at a time. */
    template <bool stereoIn, bool stereoOut>
    void sampleBySample (const float* in0, const float* in1, float* out0, float* out1, int n, double base,
                         double& position, double increment, const float* envelope, float heldLevel,
                         float leftGain, float rightGain)
    {
        // Linear interpolation, which also reads the sample after the index. Between 0.2 and 0.6
        // an alpha of 0.25 gives 0.3.
        const auto interpolate = [] (const float* samples, int index, float alpha)
        {
            const auto a = samples[index];
            return a + alpha * (samples[index + 1] - a);
        };

        // Works on a local copy and writes it back after the loop, so a run of no samples leaves
        // the position as it was.
        double s = position;

        for (int k = 0; k < n; ++k)
        {
            // The base is added afresh for each sample and never accumulates in s. The cast
            // truncates, which equals rounding down only because positions are not negative: s =
            // 2.75 with a base of 100 gives index 102 and alpha 0.75.
            const double exact = s + base;
            const int index = (int) exact;
            const auto alpha = (float) (exact - index);
            // A null envelope means one held level for the whole run.
            const auto env = envelope != nullptr ? envelope[k] : heldLevel;
            const auto left = interpolate (in0, index, alpha);
            // A mono source feeds both sides, and in1 is never read.
            const auto right = stereoIn ? interpolate (in1, index, alpha) : left;

            if (stereoOut)
            {
                // Adds to the output instead of replacing it, since several voices share one
                // buffer.
                out0[k] += left * (env * leftGain);
                out1[k] += right * (env * rightGain);
            }
            else
            {
                // Mono output takes the mean of the two sides after their gains: 0.4 and 0.2 at
                // unity gain and level add 0.3. out1 is not touched here, so it may be null.
                out0[k] += (left * (env * leftGain) + right * (env * rightGain)) * 0.5f;
            }

            s += increment;
        }

        position = s;
    }

    using Run = void (*) (const float*, const float*, float*, float*, int, double, double&, double, const float*,
                          float, float, float);

    // Pairs the reference with the loop under test for one channel layout. stereoOut repeats the
    // second template argument at run time, so that the test knows whether to pass a second
    // output.
    struct Layout
    {
        const char* name;
        Run reference;
        Run run;
        bool stereoOut;
    };

    const Layout layouts[] {
        { "mono to mono", sampleBySample<false, false>, InterpolatedRun::add<false, false>, false },
        { "mono to stereo", sampleBySample<false, true>, InterpolatedRun::add<false, true>, true },
        { "stereo to mono", sampleBySample<true, false>, InterpolatedRun::add<true, false>, false },
        { "stereo to stereo", sampleBySample<true, true>, InterpolatedRun::add<true, true>, true },
    };

    using Velmora::Testing::snrDb;
}

// Runs both loops on the same random source, gains and output contents, then compares the outputs,
// the final positions and the element just past the run.
TEST (InterpolatedRun, MatchesTheSampleBySampleLoopWithin120dB)
{
    // The fixed seed draws the same values on each run of the test, so a failing trial can be
    // repeated.
    std::mt19937 rng (2024);
    std::uniform_real_distribution<float> sample (-0.5f, 0.5f);
    std::uniform_real_distribution<double> unit (0.0, 1.0);

    for (const auto& layout : layouts)
    {
        for (int trial = 0; trial < 60; ++trial)
        {
            // Lengths around the groups of four, speeds from a quarter to nine and a half, read
            // positions from the start to a few million samples in.
            const int n = trial < 12 ? trial : 1 + (int) (unit (rng) * 700.0);
            // The exponent is what varies evenly, so slow and fast speeds get equal attention:
            // half of the draws fall below 0.25 * sqrt(38), about 1.54.
            const auto increment = 0.25 * std::pow (38.0, unit (rng));
            // Kept a whole number, so the fraction of the read position comes from position alone.
            // Every third trial allows the larger range, where a float index would lose its
            // fraction.
            const auto base = std::floor (unit (rng) * (trial % 3 == 0 ? 3.0e6 : 2.0e4));
            // Both positions start equal, and each is then advanced by its own loop.
            double position = unit (rng) * 5.0e4, expectedPosition = position;
            const auto movingEnvelope = trial % 2 == 1;
            SCOPED_TRACE (std::string (layout.name) + ", " + std::to_string (n) + " samples at " + std::to_string (increment)
                          + (movingEnvelope ? ", moving envelope" : ", held envelope"));

            // Room for the last interpolated read and some spare. With base 100, position 0.5,
            // four samples and an increment of 2, the length is 110 + 4 = 114, while the last
            // read, at 106.5, needs indexes 106 and 107.
            const auto sourceLength = (size_t) (base + position + (n + 1) * increment) + 4;
            std::vector<float> in0 (sourceLength), in1 (sourceLength), envelope ((size_t) n + 1);

            for (size_t i = 0; i < sourceLength; ++i)
            {
                in0[i] = sample (rng);
                in1[i] = sample (rng);
            }

            for (auto& level : envelope)
                level = (float) unit (rng);

            // Passing null is what selects the held level in both loops.
            const auto* levels = movingEnvelope ? envelope.data() : nullptr;
            const auto held = 0.8f;
            const auto leftGain = 0.3f + (float) unit (rng), rightGain = 0.3f + (float) unit (rng);

            // Output that already holds other voices.
            std::vector<float> out0 ((size_t) n + 1), out1 ((size_t) n + 1);

            // Both outputs have one element more than the run. It serves as a guard that must stay
            // unchanged, and it keeps back() valid when n is 0.
            for (size_t i = 0; i < out0.size(); ++i)
            {
                out0[i] = 0.1f * sample (rng);
                out1[i] = 0.1f * sample (rng);
            }

            // Copied after the fill and before either loop runs, so both add to identical
            // contents.
            auto expected0 = out0, expected1 = out1;
            // A mono layout gets null for its second output, so expected1 and out1 then stay the
            // equal copies they were.
            layout.reference (in0.data(), in1.data(), expected0.data(), layout.stereoOut ? expected1.data() : nullptr, n, base,
                              expectedPosition, increment, levels, held, leftGain, rightGain);
            layout.run (in0.data(), in1.data(), out0.data(), layout.stereoOut ? out1.data() : nullptr, n, base, position,
                        increment, levels, held, leftGain, rightGain);

            // 120 dB allows an error of a millionth of the signal's amplitude: room for float
            // rounding, but not for a wrong index or gain.
            EXPECT_GE (snrDb (expected0, out0), 120.0);
            EXPECT_GE (snrDb (expected1, out1), 120.0);
            // The loops may sum the position in a different order, so it is compared with a
            // tolerance and not for equality.
            EXPECT_NEAR (position, expectedPosition, 1.0e-7);

            // Nothing past the run is touched.
            EXPECT_EQ (out0.back(), expected0.back());
            EXPECT_EQ (out1.back(), expected1.back());
        }
    }
}

#if VELMORA_INTERPOLATED_RUN_AVX2
// Unlike the test above, this one demands exact equality, so both loops have to round alike at
// each step. A fused multiply-add in only one of them, or another order of additions, can already
// fail it.
TEST (InterpolatedRun, Avx2LoopRendersTheSameBitForBit)
{
    // The macro only says that the AVX2 code was compiled in. The processor is asked at run time,
    // because executing an unsupported instruction would crash the test program. GTEST_SKIP
    // returns from the test.
    if (! juce::SystemStats::hasAVX2())
        GTEST_SKIP() << "this processor has no AVX2";

    // The reference here is InterpolatedRun itself, not the sample-by-sample loop.
    struct Pair
    {
        const char* name;
        InterpolatedRunTests::Run plain;
        InterpolatedRunTests::Run avx2;
        bool stereoOut;
    };

    const Pair pairs[] {
        { "mono to mono", InterpolatedRun::add<false, false>, InterpolatedRunAvx2::add<false, false>, false },
        { "mono to stereo", InterpolatedRun::add<false, true>, InterpolatedRunAvx2::add<false, true>, true },
        { "stereo to mono", InterpolatedRun::add<true, false>, InterpolatedRunAvx2::add<true, false>, false },
        { "stereo to stereo", InterpolatedRun::add<true, true>, InterpolatedRunAvx2::add<true, true>, true },
    };

    std::mt19937 rng (2026);
    std::uniform_real_distribution<float> sample (-0.5f, 0.5f);
    std::uniform_real_distribution<double> unit (0.0, 1.0);

    for (const auto& pair : pairs)
    {
        for (int trial = 0; trial < 60; ++trial)
        {
            // Every count of groups in a stretch (odd ones end on four samples), up to several
            // stretches, and every remainder after the last group.
            const int n = trial < 40 ? trial : 1 + (int) (unit (rng) * 700.0);
            const auto increment = 0.25 * std::pow (38.0, unit (rng));
            const auto base = std::floor (unit (rng) * 2.0e4);
            // Kept constant, so that both positions below can start from exactly this value.
            const auto start = unit (rng) * 5.0e4;
            const auto movingEnvelope = trial % 2 == 1;
            SCOPED_TRACE (std::string (pair.name) + ", " + std::to_string (n) + " samples at " + std::to_string (increment));

            // One increment past the end plus four frames, since interpolation reads one sample
            // beyond the index.
            const auto sourceLength = (size_t) (base + start + (n + 1) * increment) + 4;
            std::vector<float> in0 (sourceLength), in1 (sourceLength), envelope ((size_t) n + 1), out0 ((size_t) n + 1),
                out1 ((size_t) n + 1);

            for (size_t i = 0; i < sourceLength; ++i)
            {
                in0[i] = sample (rng);
                in1[i] = sample (rng);
            }

            for (auto& level : envelope)
                level = (float) unit (rng);

            for (size_t i = 0; i < out0.size(); ++i)
            {
                out0[i] = 0.1f * sample (rng);
                out1[i] = 0.1f * sample (rng);
            }

            // Odd trials follow the envelope, and even ones hold the level at the 0.8 passed
            // below.
            const auto* levels = movingEnvelope ? envelope.data() : nullptr;
            const auto leftGain = 0.3f + (float) unit (rng), rightGain = 0.3f + (float) unit (rng);
            // Taken before either loop runs: both add to their output, so they must start from the
            // same contents.
            auto expected0 = out0, expected1 = out1;
            double expectedPosition = start, position = start;

            pair.plain (in0.data(), in1.data(), expected0.data(), pair.stereoOut ? expected1.data() : nullptr, n, base,
                        expectedPosition, increment, levels, 0.8f, leftGain, rightGain);
            pair.avx2 (in0.data(), in1.data(), out0.data(), pair.stereoOut ? out1.data() : nullptr, n, base, position,
                       increment, levels, 0.8f, leftGain, rightGain);

            // Comparing whole vectors also covers the extra element past the run and, for mono
            // output, the second buffer that neither loop is given.
            EXPECT_EQ (out0, expected0);
            EXPECT_EQ (out1, expected1);
            // The position must agree exactly too, or the next run would start reading from a
            // slightly different place.
            EXPECT_EQ (position, expectedPosition);
        }
    }
}
#endif
}
