// SPDX-License-Identifier: GPL-3.0-or-later
#include "DSP/AudioDelay.h"
#include "DSP/EffectUnitTestSupport.h"

#include <gtest/gtest.h>

namespace AudioDelayTests
{
using namespace Velmora::Testing;

namespace
{
    /** A prepared delay whose ramps have reached `ms` and `feedbackPct`. */
    std::unique_ptr<AudioDelay> makeSettledDelay (double sampleRate, float ms, float feedbackPct, float wet = 1.0f)
    {
        auto delay = std::make_unique<AudioDelay>();
        delay->prepare (stereoSpec (sampleRate));
        delay->setWetAmount (wet);
        delay->setFeedback (feedbackPct);
        delay->setDelayTime (ms);

        Signal silenceL ((size_t) (0.2 * sampleRate)), silenceR = silenceL;
        runStereo (*delay, silenceL, silenceR);
        return delay;
    }

    Signal impulse (size_t length, float height = 1.0f)
    {
        Signal s (length);
        s[0] = height;
        return s;
    }
}

TEST (AudioDelay, EchoesArriveAtTheDelayInSamplesOnEachSide)
{
    // The right line is 3 % longer; a fractional delay splits the echo over two samples.
    struct Tap { size_t index; float height; };
    struct Case { double sampleRate; float ms; Tap left; Tap right[2]; };
    const Case cases[] = {
        { 48000, 500, { 24001, 1.0f }, { { 24721, 1.0f }, { 24722, 0.0f } } },
        { 96000, 250, { 24001, 1.0f }, { { 24721, 1.0f }, { 24722, 0.0f } } },
        { 44100, 100, { 4411, 1.0f }, { { 4543, 0.7f }, { 4544, 0.3f } } },
        { 48000, 10, { 481, 1.0f }, { { 495, 0.6f }, { 496, 0.4f } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.ms << " ms at " << c.sampleRate);
        auto delay = makeSettledDelay (c.sampleRate, c.ms, 0.0f);
        auto left = impulse (30000), right = impulse (30000);
        runStereo (*delay, left, right);

        EXPECT_NEAR (left[c.left.index], c.left.height, 1e-5);
        EXPECT_NEAR (left[c.left.index - 1] + left[c.left.index + 1], 0.0f, 1e-6);

        for (auto tap : c.right)
            EXPECT_NEAR (right[tap.index], tap.height, 1e-3) << tap.index;

        EXPECT_NEAR (right[c.right[0].index - 1], 0.0f, 1e-6);
    }
}

TEST (AudioDelay, MonoBlocksUseTheLeftLine)
{
    auto delay = makeSettledDelay (48000.0, 10.0f, 0.0f);
    auto mono = impulse (1000);
    runUnit (*delay, { &mono });
    EXPECT_NEAR (mono[481], 1.0f, 1e-6);
}

TEST (AudioDelay, FeedbackScalesEachRepeat)
{
    // As given, but never 100 % or more either way: that would run away.
    for (auto feedback : { 50.0f, 99.0f, 150.0f, -40.0f, -150.0f })
    {
        SCOPED_TRACE (feedback);
        const auto expected = std::clamp (feedback, -99.0f, 99.0f) / 100.0f;
        auto delay = makeSettledDelay (48000.0, 10.0f, feedback);
        auto left = impulse (2000), right = impulse (2000);
        runStereo (*delay, left, right);

        EXPECT_NEAR (left[481], 1.0f, 1e-6);
        EXPECT_NEAR (left[962], expected, 1e-5);
        EXPECT_NEAR (left[1443], expected * expected, 1e-5);
    }
}

TEST (AudioDelay, WetAmountMixesLinearly)
{
    auto delay = makeSettledDelay (48000.0, 10.0f, 0.0f, 0.25f);
    auto left = impulse (1000), right = impulse (1000);
    runStereo (*delay, left, right);

    EXPECT_NEAR (left[0], 0.75f, 1e-6);
    EXPECT_NEAR (left[481], 0.25f, 1e-6);
}

TEST (AudioDelay, LinesHoldTheLongestTimeTheChainAsksFor)
{
    struct Case { double sampleRate; unsigned length; };

    for (auto c : { Case { 44100, 524288 }, { 48000, 524288 }, { 96000, 1048576 } })
    {
        AudioDelay delay;
        delay.prepare (stereoSpec (c.sampleRate));
        EXPECT_EQ (delay.getBufferLength(), c.length) << c.sampleRate;
    }

    // 10 s at 48 kHz is 480000 samples (a whole note at 24 BPM): the echo comes 10 s later,
    // not wrapped round a shorter line.
    auto delay = makeSettledDelay (48000.0, 10000.0f, 0.0f);
    Signal left = impulse (500000), right = impulse (500000);
    runStereo (*delay, left, right);
    EXPECT_NEAR (left[480000 + 1], 1.0f, 1e-6);
    EXPECT_NEAR (right[494400 + 1], 1.0f, 1e-6);
}

TEST (AudioDelay, TimeInMillisecondsSurvivesPreparation)
{
    // A time set before preparing, or kept when the host changes the rate, is restated in
    // samples of the new rate at once instead of playing the old count.
    AudioDelay delay;
    delay.setWetAmount (1.0f);
    delay.setDelayTime (10.0f);
    delay.prepare (stereoSpec (48000.0));

    auto left = impulse (2000), right = impulse (2000);
    runStereo (delay, left, right);
    EXPECT_NEAR (left[481], 1.0f, 1e-6);

    delay.prepare (stereoSpec (96000.0));
    left = impulse (2000);
    right = impulse (2000);
    runStereo (delay, left, right);
    EXPECT_NEAR (left[961], 1.0f, 1e-6);
    EXPECT_FLOAT_EQ (delay.getDelayTime(), 10.0f);
}

TEST (AudioDelay, DelayChangesRampOverATenthOfASecond)
{
    auto delay = makeSettledDelay (48000.0, 10.0f, 0.0f);
    delay->setDelayTime (20.0f);

    // A steady tone read through a moving delay is pitch-shifted while the ramp runs.
    auto left = makeSineSignal (1000.0, 48000.0, 14400), right = left;
    runStereo (*delay, left, right);

    const auto during = sineAmplitude (Signal (left.begin() + 1000, left.begin() + 4800), 1000.0, 48000.0, 0);
    const auto after = sineAmplitude (Signal (left.begin() + 9600, left.end()), 1000.0, 48000.0, 0);
    EXPECT_LT (during, 0.95) << "the ramp detunes the echo";
    EXPECT_NEAR (after, 1.0, 1e-3) << "the ramp is over after 0.1 s";
}
}
