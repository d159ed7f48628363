// SPDX-License-Identifier: GPL-3.0-or-later
#include "DSP/ADSR.h"
#include "Support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace ADSRTests
{
namespace
{
    // The rate goes in before the parameters because segment lengths are worked out when
    // parameters are set. With the two calls swapped, the lengths would not follow `sampleRate`.
    kvo::ADSR makeEnvelope (double sampleRate, kvo::ADSRParameters parameters = {})
    {
        kvo::ADSR env;
        env.setSampleRate (sampleRate);
        env.setParameters (parameters);
        return env;
    }

    /** Number of process() calls until the envelope leaves `state` (capped). */
    int samplesInState (kvo::ADSR& env, kvo::ADSR::envState state, int cap = 10'000'000)
    {
        int n = 0;

        // The state is tested before each call, so the count includes the call that makes the
        // envelope leave `state`, and it is 0 if the envelope was not in `state` to begin with. A
        // segment that never ends returns `cap` instead of hanging the test run.
        while (env.getState() == state && n < cap)
        {
            env.process();
            ++n;
        }

        return n;
    }

    void runToSustain (kvo::ADSR& env)
    {
        env.gate (true);
        samplesInState (env, kvo::ADSR::env_attack);
        samplesInState (env, kvo::ADSR::env_decay);
        // A failed ASSERT returns from this helper only, not from the test that called it. Callers
        // that depend on the state therefore check it again.
        ASSERT_EQ (env.getState(), kvo::ADSR::env_sustain);
    }
}

TEST (ADSR, SegmentLengthsFollowTheSampleRate)
{
    struct Case
    {
        const char* label;
        double sampleRate;
        kvo::ADSRParameters parameters;
        // Brings a fresh envelope to the first sample of the segment. The gate and quick kill
        // calls switch state without using up a sample, so the count that follows covers the whole
        // segment.
        std::function<void (kvo::ADSR&)> reachSegment;
        kvo::ADSR::envState segment;
        // Segment time multiplied by the rate: the default 10 ms attack gives 0.01 * 44100 = 441,
        // and the 5 ms quick kill gives 220.5, rounded up to 221.
        int expectedSamples;
    };

    const auto fromIdle = [] (kvo::ADSR& env) { env.gate (true); };
    // Sustain is 1.0 in every row, so the fall starts at full level, which is the distance the
    // expected lengths are meant for.
    const auto fromFullLevel = [] (kvo::ADSR& env) { runToSustain (env); env.gate (false); };
    const auto killFromFullLevel = [] (kvo::ADSR& env) { runToSustain (env); env.quickKill(); };

    const Case cases[] = {
        { "default attack at 44.1 kHz", 44100.0, {}, fromIdle, kvo::ADSR::env_attack, 441 },
        { "default release at 44.1 kHz", 44100.0, {}, fromFullLevel, kvo::ADSR::env_release, 4410 },
        { "quick kill at 44.1 kHz", 44100.0, {}, killFromFullLevel, kvo::ADSR::env_quick_kill, 221 },
        { "default attack at 48 kHz", 48000.0, {}, fromIdle, kvo::ADSR::env_attack, 480 },
        { "quick kill at 96 kHz", 96000.0, {}, killFromFullLevel, kvo::ADSR::env_quick_kill, 480 },
        { "one second attack at 44.1 kHz", 44100.0, { 1.0f, 0.01f, 1.0f, 0.1f }, fromIdle, kvo::ADSR::env_attack, 44100 },
        { "two second release at 44.1 kHz", 44100.0, { 0.01f, 0.01f, 1.0f, 2.0f }, fromFullLevel, kvo::ADSR::env_release, 88200 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        auto env = makeEnvelope (c.sampleRate, c.parameters);
        c.reachSegment (env);
        // Without this check, a segment that was never entered would show up only as a misleading
        // length of 0.
        ASSERT_EQ (env.getState(), c.segment);

        const auto length = samplesInState (env, c.segment);
        EXPECT_NEAR (length, c.expectedSamples, 1);
    }
}

TEST (ADSR, ZeroTimesCompleteInOneStep)
{
    struct Case
    {
        const char* label;
        kvo::ADSRParameters parameters;
        kvo::ADSR::envState segment;
        // The level returned by the single process() call that ends the segment: the peak for
        // attack, the sustain level for decay and 0 for release.
        double expectedLevel;
    };

    const Case cases[] = {
        { "attack", { 0.0f, 0.01f, 1.0f, 0.1f }, kvo::ADSR::env_attack, 1.0 },
        { "decay to half", { 0.0f, 0.0f, 0.5f, 0.1f }, kvo::ADSR::env_decay, 0.5 },
        { "decay with the default full sustain", {}, kvo::ADSR::env_decay, 1.0 },
        { "release", { 0.0f, 0.0f, 0.5f, 0.0f }, kvo::ADSR::env_release, 0.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        auto env = makeEnvelope (44100.0, c.parameters);
        env.gate (true);

        // Steps the envelope up to the segment under test. In the release row this takes three
        // passes: one step of attack, one of decay, then the gate going off in sustain. The limit
        // stops the loop if the segment is never reached.
        for (int i = 0; i < 100'000 && env.getState() != c.segment; ++i)
        {
            // Sustain does not end by itself, so the gate has to drop here. That uses no sample,
            // which leaves the release untouched for the check below.
            if (env.getState() == kvo::ADSR::env_sustain)
                env.gate (false);
            else
                env.process();
        }
        ASSERT_EQ (env.getState(), c.segment);

        EXPECT_DOUBLE_EQ (env.process(), c.expectedLevel);
        EXPECT_NE (env.getState(), c.segment);
    }
}

TEST (ADSR, ShapeRisesSettlesAndFalls)
{
    auto env = makeEnvelope (44100.0, { 0.02f, 0.05f, 0.4f, 0.1f });
    env.gate (true);

    // Carried through all three loops, so the joins are checked as well: the first decay value
    // against the peak, and the first release value against the sustain level.
    double previous = 0.0;
    while (env.getState() == kvo::ADSR::env_attack)
    {
        const auto v = env.process();
        EXPECT_GE (v, previous);
        EXPECT_LE (v, 1.0);
        previous = v;
    }
    // The last attack sample has to land on 1.0 itself, not merely close to it.
    EXPECT_DOUBLE_EQ (previous, 1.0);

    while (env.getState() == kvo::ADSR::env_decay)
    {
        const auto v = env.process();
        EXPECT_LE (v, previous);
        previous = v;
    }
    // The parameter is a float, and 0.4f widened to double is about 0.400000006. A plain 0.4
    // literal would fail this comparison.
    EXPECT_DOUBLE_EQ (env.getOutput(), (double) 0.4f);

    for (int i = 0; i < 1000; ++i)
        EXPECT_DOUBLE_EQ (env.process(), (double) 0.4f);

    env.gate (false);
    while (env.isActive())
    {
        const auto v = env.process();
        EXPECT_LE (v, previous);
        EXPECT_GE (v, 0.0);
        previous = v;
    }
    // An exact comparison: the release must finish at 0 and leave no small remainder behind.
    EXPECT_EQ (env.getOutput(), 0.0);
}

TEST (ADSR, GateAndResetEdges)
{
    auto env = makeEnvelope (44100.0);

    // Dropping the gate on an idle envelope must not start a release.
    env.gate (false);
    EXPECT_EQ (env.getState(), kvo::ADSR::env_idle);
    EXPECT_EQ (env.process(), 0.0);

    // Retrigger during release restarts the attack from the current level, without a jump to 0.
    runToSustain (env);
    env.gate (false);
    // 1000 of the 4410 release samples, so the envelope is still audible when it is gated again.
    for (int i = 0; i < 1000; ++i)
        env.process();
    const auto levelAtRetrigger = env.getOutput();
    ASSERT_GT (levelAtRetrigger, 0.1);
    env.gate (true);
    EXPECT_EQ (env.getState(), kvo::ADSR::env_attack);
    EXPECT_GT (env.process(), levelAtRetrigger);

    // Quick kill from the middle of an attack still ends idle at 0.
    env.quickKill();
    // An upper limit instead of an exact length: 221 samples is the fall from full level, and this
    // kill starts lower.
    EXPECT_LE (samplesInState (env, kvo::ADSR::env_quick_kill), 221);
    EXPECT_FALSE (env.isActive());
    EXPECT_EQ (env.getOutput(), 0.0);

    runToSustain (env);
    // Unlike the quick kill, reset goes from sustain to idle at 0 at once, with no process() call
    // in between.
    env.reset();
    EXPECT_EQ (env.getState(), kvo::ADSR::env_idle);
    EXPECT_EQ (env.getOutput(), 0.0);
}

TEST (ADSR, ANewSampleRateTakesEffectAtTheNextParameters)
{
    auto env = makeEnvelope (44100.0);
    env.setSampleRate (88200.0);
    env.gate (true);
    // The rate has doubled, yet the 10 ms attack still lasts the 441 samples worked out for 44.1
    // kHz.
    EXPECT_NEAR (samplesInState (env, kvo::ADSR::env_attack), 441, 1);

    env.reset();
    // Passing the same values back is enough to recompute the lengths: 0.01 * 88200 = 882.
    env.setParameters (env.getParameters());
    env.gate (true);
    EXPECT_NEAR (samplesInState (env, kvo::ADSR::env_attack), 882, 1);
}

TEST (ADSR, SustainIsKeptAsGivenAboveFullScaleAndBelowZero)
{
    // Nothing limits the level: the envelope holds it, stays finite, and a release from it ends.
    for (const auto sustain : { 1.5f, -0.5f, -1.0e-30f })
    {
        SCOPED_TRACE (sustain);
        auto env = makeEnvelope (44100.0, { 0.001f, 0.001f, sustain, 0.01f });
        runToSustain (env);
        EXPECT_EQ (env.getOutput(), (double) sustain);

        int held = 0;

        // Matches are counted so that a drifting level gives one failure instead of a thousand.
        for (int i = 0; i < 1000; ++i)
            held += env.process() == (double) sustain ? 1 : 0;

        EXPECT_EQ (held, 1000);

        env.gate (false);
        std::vector<float> levels (44100, 1.0f);
        const auto filled = env.processInto (levels.data(), (int) levels.size());
        // processInto stops once the envelope is idle and returns how many samples it wrote. The
        // 10 ms release is 441 samples from full level; three times that leaves room for other
        // starting levels.
        EXPECT_LE (filled, 441 * 3);
        EXPECT_FALSE (env.isActive());
        EXPECT_EQ (env.getOutput(), 0.0);
        // Only the filled part is examined, as the rest still holds the 1.0 it was created with.
        EXPECT_TRUE (std::all_of (levels.begin(), levels.begin() + filled, [] (float l) { return std::isfinite (l); }));
    }
}

TEST (ADSR, TargetRatiosAreLimitedAndReshapeSegments)
{
    // A ratio of 0 would make the approach never reach its end; it is raised to 1e-9.
    auto env = makeEnvelope (44100.0);
    env.setTargetRatioA (0.0);
    env.setTargetRatioDR (0.0);
    runToSustain (env);
    env.gate (false);
    const auto release = samplesInState (env, kvo::ADSR::env_release);
    // The same 4410 samples as with the default ratio: the ratio bends the curve but does not
    // change how long the segment lasts.
    EXPECT_NEAR (release, 4410, 1);
    EXPECT_FALSE (env.isActive());

    // The quick kill follows the new ratio too and still lasts 5 ms.
    runToSustain (env);
    env.quickKill();
    EXPECT_NEAR (samplesInState (env, kvo::ADSR::env_quick_kill), 221, 1);
}

TEST (ADSR, ProcessingAllocatesNothing)
{
    auto env = makeEnvelope (48000.0);
    // Created after the envelope, so only the calls below are counted and not the setup.
    Velmora::Testing::ScopedAllocationCounter counter;

    for (int note = 0; note < 10; ++note)
    {
        env.setParameters ({ 0.01f, 0.02f, 0.5f, 0.05f });
        env.gate (true);
        // 100 ms at 48 kHz. Attack (480 samples) and decay (960) finish well within it, and the
        // rest is spent in sustain. The second loop likewise outlasts the 2400-sample release, so
        // each note ends idle.
        for (int i = 0; i < 4800; ++i)
            env.process();
        env.gate (false);
        for (int i = 0; i < 4800; ++i)
            env.process();
    }

    EXPECT_EQ (counter.getCount(), 0u);
}

TEST (ADSR, ProcessIntoFollowsOneSampleAtATime)
{
    struct Case
    {
        const char* label;
        kvo::ADSRParameters parameters;
        std::function<void (kvo::ADSR&)> start;
        int chunk;
    };

    const auto fromIdle = [] (kvo::ADSR& env) { env.gate (true); };
    const auto fromFullLevel = [] (kvo::ADSR& env) { runToSustain (env); env.gate (false); };
    // Stops 100 samples into the 240-sample attack, so the kill starts from a partial level.
    const auto killInAttack = [] (kvo::ADSR& env) { env.gate (true); for (int i = 0; i < 100; ++i) env.process(); env.quickKill(); };
    // At 48 kHz this is 240 samples of attack, then 4800 each of decay and release. Sustain is
    // reached before the gate drops at sample 10000, and the release ends before sample 20000.
    const kvo::ADSRParameters shaped { 0.005f, 0.1f, 0.8f, 0.1f };

    // Chunks that split the groups of four every way, through every segment and its end.
    const Case cases[] = {
        { "attack, decay, sustain in single samples", shaped, fromIdle, 1 },
        { "attack, decay, sustain in threes", shaped, fromIdle, 3 },
        { "attack, decay, sustain in fours", shaped, fromIdle, 4 },
        { "attack, decay, sustain in 64s", shaped, fromIdle, 64 },
        { "release to idle in 61s", shaped, fromFullLevel, 61 },
        { "quick kill during the attack in 64s", shaped, killInAttack, 64 },
        { "zero times in sevens", { 0.0f, 0.0f, 0.5f, 0.0f }, fromIdle, 7 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        auto reference = makeEnvelope (48000.0, c.parameters);
        c.start (reference);
        // Copied after `start`, so both envelopes continue from the same state and then run
        // independently.
        auto env = reference;
        constexpr int span = 20'000;

        // The one-sample steps, with a release halfway through where the note was held.
        std::vector<float> expected, levels;

        for (int i = 0; i < span && reference.isActive(); ++i)
        {
            if (i == span / 2)
                reference.gate (false);

            expected.push_back ((float) reference.process());
        }

        std::vector<float> chunk ((size_t) c.chunk);

        while ((int) levels.size() < span && env.isActive())
        {
            const auto done = (int) levels.size();
            auto wanted = std::min (c.chunk, span - done);

            // Cuts the chunk short at the halfway point so the gate drops on the same sample as in
            // the reference. In 64s, 156 chunks reach 9984 and the next one holds just 16 samples.
            // Without the cut, `done` could step over span / 2 and the gate would stay on.
            if (done < span / 2)
                wanted = std::min (wanted, span / 2 - done);
            else if (done == span / 2)
                env.gate (false);

            const auto filled = env.processInto (chunk.data(), wanted);
            // A chunk may come back short only if the envelope went idle inside it.
            ASSERT_GE (filled, env.isActive() ? wanted : 0);
            levels.insert (levels.end(), chunk.begin(), chunk.begin() + filled);
        }

        // Has to be fatal, because the loop below indexes `expected` by the size of `levels`.
        ASSERT_EQ (levels.size(), expected.size());

        for (size_t i = 0; i < levels.size(); ++i)
            ASSERT_NEAR (levels[i], expected[i], 1.0e-6f) << "sample " << i;

        EXPECT_EQ (env.getState(), reference.getState());
        EXPECT_NEAR (env.getOutput(), reference.getOutput(), 1.0e-9);
    }
}
}
