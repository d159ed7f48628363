// SPDX-License-Identifier: GPL-3.0-or-later
#include "DSP/EffectUnitTestSupport.h"
#include "DSP/JunoChorus.h"

#include <gtest/gtest.h>

namespace JunoChorusTests
{
using namespace Velmora::Testing;

namespace
{
    constexpr double fs = 48000.0;

    /** What the chorus engine alone makes of a signal with the unit's settings. */
    void referenceEngine (Signal& left, Signal& right, const JunoChorusParameters& p)
    {
        ChorusEngine engine (fs);
        // Only the first chorus is switched on, though rate and depth go to both.
        engine.setEnablesChorus (true, false);
        engine.setChorus1LfoRate (p.rate);
        engine.setChorus2LfoRate (p.rate);
        engine.setChorus1Depth (p.depth);
        engine.setChorus2Depth (p.depth);

        for (size_t i = 0; i < left.size(); ++i)
            engine.process (left[i], right[i]);
    }
}

TEST (JunoChorus, LinesHoldTwiceTheirDelayInSamples)
{
    struct Case { double sampleRate; float delayMs; int length; };

    // The delay is cut to whole samples before it is doubled: 7 ms at 44.1 kHz is 308.7, so 308 x
    // 2 = 616, whereas doubling first would give 617.
    for (auto c : { Case { 44100, 7, 616 }, { 44100, 12, 1058 }, { 48000, 8, 768 }, { 96000, 7, 1344 } })
        EXPECT_EQ (ChorusBase (c.sampleRate, 0.0f, 0.5f, c.delayMs).getDelayLineLength(), c.length)
            << c.delayMs << " ms at " << c.sampleRate;

    JunoChorus chorus;
    EXPECT_EQ (chorus.getEngine().getLine (0).getDelayLineLength(), 616) << "built for 44.1 kHz";
    chorus.prepare (stereoSpec (fs));
    EXPECT_EQ (chorus.getEngine().getLine (0).getDelayLineLength(), 672) << "rebuilt for the prepared rate";
    EXPECT_EQ (chorus.getEngine().getLine (1).getDelayLineLength(), 1152);
}

TEST (JunoChorus, MixFollowsTheLinearRule)
{
    // dry x (1 - mix) + mix x (x + 1.4 chorus); the mixer ramps for 50 ms after a change, so
    // only the second half of the run is compared.
    for (auto mix : { 1.0f, 0.5f, 0.0f })
    {
        SCOPED_TRACE (mix);
        const JunoChorusParameters p { mix, 1.5f, 0.8f };

        JunoChorus chorus;
        // Set before prepare on purpose: prepare rebuilds the lines, and the settings have to
        // survive that.
        chorus.setParameters (p);
        chorus.prepare (stereoSpec (fs));

        // Different seeds for the two sides, so swapped or merged channels would show.
        auto left = makeNoise (9600, 0.5f, 1), right = makeNoise (9600, 0.5f, 2);
        const auto dryLeft = left, dryRight = right;
        auto wetLeft = left, wetRight = right;
        referenceEngine (wetLeft, wetRight, p);

        runStereo (chorus, left, right);

        // 4800 samples are 100 ms, twice the 2400 samples the ramp takes.
        for (size_t i = 4800; i < left.size(); ++i)
        {
            ASSERT_NEAR (left[i], dryLeft[i] * (1 - mix) + mix * wetLeft[i], 1e-6) << i;
            ASSERT_NEAR (right[i], dryRight[i] * (1 - mix) + mix * wetRight[i], 1e-6) << i;
        }

        // Without this, a unit and a reference engine that both passed the input through would
        // satisfy the loop above.
        if (mix == 1.0f)
        {
            EXPECT_GT (std::abs (left[6000] - dryLeft[6000]), 0.0f) << "the wet signal is not the input";
        }
    }
}

TEST (JunoChorus, MonoBlocksRunTheLeftLineOnBothInputs)
{
    const JunoChorusParameters p { 1.0f, 0.6f, 0.3f };
    JunoChorus chorus;
    chorus.setParameters (p);
    chorus.prepare (stereoSpec (fs));

    auto mono = makeNoise (4800);
    auto expectedLeft = mono, expectedRight = mono;
    // The reference gets the mono signal on both inputs, and only its left output is compared.
    referenceEngine (expectedLeft, expectedRight, p);

    runUnit (chorus, { &mono });

    // Compared from the first sample, so the mix must already stand at 1 after prepare instead of
    // ramping up to it.
    for (size_t i = 0; i < mono.size(); ++i)
        ASSERT_NEAR (mono[i], expectedLeft[i], 1e-6) << i;
}

TEST (JunoChorus, RePreparingRestartsTheLinesAndOutputStaysBounded)
{
    const JunoChorusParameters p { 1.0f, 10.0f, 1.0f };
    JunoChorus used, fresh;
    used.setParameters (p);
    fresh.setParameters (p);
    used.prepare (stereoSpec (44100.0));

    auto warmLeft = makeNoise (20000, 1.0f, 7), warmRight = makeNoise (20000, 1.0f, 8);
    runStereo (used, warmLeft, warmRight);

    // By the rule x + 1.4 chorus, a chorus within +-1 would peak at 2.4; the limit of 6 leaves
    // margin but still catches a runaway.
    for (auto x : warmLeft)
        ASSERT_LT (std::abs (x), 6.0f) << "full-scale noise at full depth and rate stays bounded";

    // Prepared a second time at another rate, after 20000 samples of noise, against a unit that
    // has never run.
    used.prepare (stereoSpec (fs));
    fresh.prepare (stereoSpec (fs));

    auto a = makeNoise (2400), b = makeNoise (2400, 1.0f, 99);
    auto c = a, d = b;
    runStereo (used, a, b);
    runStereo (fresh, c, d);
    // Exact equality, since anything left in the lines or the modulation phase would change the
    // output. The 2400 samples run past both line lengths, 672 and 1152.
    EXPECT_EQ (a, c);
    EXPECT_EQ (b, d);
}
}
