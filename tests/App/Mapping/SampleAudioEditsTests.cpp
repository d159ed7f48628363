// SPDX-License-Identifier: GPL-3.0-or-later
#include "mapping/SampleEditor/SampleAudioEdits.h"
#include "Sampler/SamplerTestSupport.h"

#include <gtest/gtest.h>

namespace SampleAudioEditsTests
{
namespace
{
    using Velmora::Testing::sameSamples;

    /** One channel of `n` samples: +0.5, turning to -0.5 at each index in `flips` in turn. */
    juce::AudioBuffer<float> squareWithFlipsAt (int n, std::initializer_list<int> flips)
    {
        juce::AudioBuffer<float> buffer (1, n);
        float value = 0.5f;
        // Points to the next flip still to come. The indices must be in ascending order: one that
        // lies behind i never matches, and it would hold back all the flips after it.
        auto next = flips.begin();

        for (int i = 0; i < n; ++i)
        {
            if (next != flips.end() && i == *next)
            {
                value = -value;
                ++next;
            }

            buffer.setSample (0, i, value);
        }

        return buffer;
    }

    // Sample i of channel ch is (i + 1 + 7 * ch) / (n + 8). Within a channel each value differs
    // from the others and none is zero, and the second channel runs seven steps ahead, so a
    // shifted sample or a swapped channel shows up. With up to two channels the peak stays below
    // 1.
    juce::AudioBuffer<float> ramp (int channels, int n)
    {
        juce::AudioBuffer<float> buffer (channels, n);

        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < n; ++i)
                buffer.setSample (ch, i, (float) (i + 1 + ch * 7) / (float) (n + 8));

        return buffer;
    }
}

TEST (SampleAudioEdits, ZeroCrossingSearchStaysInsideItsWindow)
{
    // 8000 samples: window min (8000 / 4, 2048) = 2000, so at most 1999 steps.
    const auto shortBuffer = squareWithFlipsAt (8000, { 3000, 5001 });
    // 40000 samples: the window is capped at 2048 (2047 steps).
    const auto longBuffer = squareWithFlipsAt (40000, { 3000 });
    // The last index is 7999, so a start of 8000 is one past the end. Searching backward from
    // there reaches the flip after about 1000 steps, well inside the window.
    const auto tailFlip = squareWithFlipsAt (8000, { 7000 });
    const juce::AudioBuffer<float> empty;

    struct Case { const char* name; const juce::AudioBuffer<float>* buffer; int start; int direction; int expected; };
    // The two directions stop on different sides of a flip. For the flip at 3000, a forward search
    // returns 3000, the first sample with the new sign, and a backward search returns 2999, the
    // last one with the old sign. When nothing is found the start comes back unchanged, so 1000 as
    // a result for start 1000 means no crossing.
    const Case cases[] = {
        { "forward finds the first negative sample",    &shortBuffer, 2000, 1, 3000 },
        { "forward from just before the flip",          &shortBuffer, 2999, 1, 3000 },
        { "backward finds the last positive sample",    &shortBuffer, 3500, -1, 2999 },
        { "backward to the second flip",                &shortBuffer, 6000, -1, 5000 },
        { "1999 steps away is still inside",            &shortBuffer, 1001, 1, 3000 },
        { "2000 steps away is outside",                 &shortBuffer, 1000, 1, 1000 },
        { "nothing forward before the end",             &shortBuffer, 6000, 1, 6000 },
        { "2047 steps inside the 2048 cap",             &longBuffer, 953, 1, 3000 },
        { "2048 steps outside the cap",                 &longBuffer, 952, 1, 952 },
        { "a start beyond the end reads the last sample", &tailFlip, 8000, -1, 6999 },
        { "no audio returns the start",                 &empty, 10, 1, 10 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (SampleAudioEdits::findZeroCrossing (*c.buffer, c.start, c.direction), c.expected);
    }
}

TEST (SampleAudioEdits, SnappingTakesTheNearestCrossingInTheWindow)
{
    // Flips at 3000 and 5001: backward searches stop on 2999 and 5000, forward ones on 3000 and 5001.
    const auto buffer = squareWithFlipsAt (8000, { 3000, 5001 });

    struct Case { const char* name; int index; int expected; };
    // The distances decide. From 4200 it is 1201 back to 2999 and 801 on to 5001, so forward wins.
    // From 4000 both are 1001 and backward is taken. From 200 the first flip is 2800 away, beyond
    // the 1999 steps that the window allows, so the index stays.
    const Case cases[] = {
        { "forward is nearer",                 4200, 5001 },
        { "backward is nearer",                3800, 2999 },
        { "a tie goes backward",               4000, 2999 },
        { "only backward has one",             5800, 5000 },
        { "only forward has one",              1500, 3000 },
        { "none within the window stays put",   200, 200 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (SampleAudioEdits::nearestZeroCrossing (buffer, c.index), c.expected);
    }
}

TEST (SampleAudioEdits, AutoLoopUsesCrossingsOrTenToNinetyPercent)
{
    juce::AudioBuffer<float> dc (2, 1000);
    // A new AudioBuffer holds uninitialised memory. Clearing it leaves channel 1 silent, while
    // channel 0 gets a constant level below. Neither changes sign, so the range falls back to 10 %
    // and 90 % of 1000 samples.
    dc.clear();

    for (int i = 0; i < 1000; ++i)
        dc.setSample (0, i, 0.4f);

    EXPECT_EQ (SampleAudioEdits::autoLoopRange (dc), juce::Range<int> (100, 900));

    // Crossings after 10 % and before 90 %.
    const auto square = squareWithFlipsAt (10000, { 1200, 8500 });
    // The search runs forward from 1000 to the flip at 1200 and backward from 9000 to 8499, the
    // last sample before the flip at 8500.
    EXPECT_EQ (SampleAudioEdits::autoLoopRange (square), juce::Range<int> (1200, 8499));

    EXPECT_TRUE (SampleAudioEdits::autoLoopRange (juce::AudioBuffer<float>()).isEmpty());
}

TEST (SampleAudioEdits, RepeatGrowsTheSampleCyclically)
{
    for (const int times : { 2, 4 })
    {
        SCOPED_TRACE (times);
        const auto original = ramp (2, 1000);
        // Copying an AudioBuffer copies its samples, so the original stays as the reference while
        // the copy grows.
        auto audio = original;
        ASSERT_TRUE (SampleAudioEdits::repeat (audio, times));
        // This has to stop the test on failure, because the loop below takes its bounds from the
        // new length.
        ASSERT_EQ (audio.getNumSamples(), 1000 * times);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < audio.getNumSamples(); ++i)
                ASSERT_EQ (audio.getSample (ch, i), original.getSample (ch, i % 1000)) << ch << " " << i;
    }

    juce::AudioBuffer<float> empty;
    EXPECT_FALSE (SampleAudioEdits::repeat (empty, 2));
}

TEST (SampleAudioEdits, FadeCoversAtMostAQuarterOfTheSample)
{
    struct Case { int numSamples; double rate; int expectedLength; };
    // The length is the smaller of n / 4 in whole samples and 100 ms. 2205 / 4 gives 551; 88200 /
    // 4 would be 22050, so the 4410 samples of 100 ms apply; 3 / 4 gives 0.
    const Case cases[] = {
        { 2205, 44100.0, 551 },    // 0.05 s: n / 4, not 4410
        { 88200, 44100.0, 4410 },  // 2 s: the 100 ms
        { 3, 44100.0, 0 },         // too short to fade
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.numSamples);
        EXPECT_EQ (SampleAudioEdits::fadeLength (c.numSamples, c.rate), c.expectedLength);

        juce::AudioBuffer<float> audio (2, c.numSamples);

        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (audio.getWritePointer (ch), 0.8f, c.numSamples);

        // The return value tells whether anything was changed, so a length of 0 must give false
        // and leave the audio at 0.8 throughout.
        EXPECT_EQ (SampleAudioEdits::fadeIn (audio, c.rate), c.expectedLength > 0);

        for (int ch = 0; ch < 2; ++ch)
            for (int k = 0; k < c.numSamples; ++k)
            {
                // The gain is k / length, so sample 0 is silent and the first sample at full level
                // is the one at index length. For 551, sample 550 is still slightly below 0.8.
                const float expected = k < c.expectedLength ? 0.8f * (float) k / (float) c.expectedLength : 0.8f;
                ASSERT_FLOAT_EQ (audio.getSample (ch, k), expected) << k;
            }
    }
}

TEST (SampleAudioEdits, NormalizeReverseAndTrim)
{
    juce::AudioBuffer<float> silence (2, 500);
    silence.clear();
    // Silence has no peak to scale up to 1, so the call reports that it did nothing.
    EXPECT_FALSE (SampleAudioEdits::normalize (silence));

    auto quiet = ramp (2, 500);
    quiet.applyGain (0.25f);
    ASSERT_TRUE (SampleAudioEdits::normalize (quiet));
    // Only the louder channel is expected to reach 1. In this ramp that is channel 1, which peaks
    // at 507 / 508 before the gain, against 500 / 508 in channel 0.
    EXPECT_FLOAT_EQ (juce::jmax (quiet.getMagnitude (0, 0, 500), quiet.getMagnitude (1, 0, 500)), 1.0f);

    const auto original = ramp (2, 777);
    auto audio = original;
    ASSERT_TRUE (SampleAudioEdits::reverse (audio));
    // Checked after the first pass, because a reverse that did nothing would also pass the round
    // trip below.
    EXPECT_EQ (audio.getSample (1, 0), original.getSample (1, 776));
    ASSERT_TRUE (SampleAudioEdits::reverse (audio));
    EXPECT_TRUE (sameSamples (audio, original));

    auto trimmed = original;
    ASSERT_TRUE (SampleAudioEdits::trim (trimmed, 100, 300));
    // The end index is exclusive: 100 to 300 keeps 200 samples, and the last of them is the
    // original's sample 299.
    ASSERT_EQ (trimmed.getNumSamples(), 200);
    EXPECT_EQ (trimmed.getSample (1, 0), original.getSample (1, 100));
    EXPECT_EQ (trimmed.getSample (1, 199), original.getSample (1, 299));

    auto unchanged = original;
    // An empty range and a reversed one are both refused, and the audio has to stay as it was.
    EXPECT_FALSE (SampleAudioEdits::trim (unchanged, 300, 300));
    EXPECT_FALSE (SampleAudioEdits::trim (unchanged, 400, 100));
    EXPECT_TRUE (sameSamples (unchanged, original));
}

TEST (SampleAudioEdits, SliderFractionsGiveWholeSamples)
{
    struct Case { int n; double fraction; int expected; };
    // The product is cut down to a whole sample: 2205 * 0.1 is 220.5 and gives 220. A fraction of
    // 1.0 gives n itself, one past the last index, which fits an exclusive end.
    const Case cases[] = { { 1000, 0.9, 900 }, { 1000, 0.1, 100 }, { 2205, 0.1, 220 }, { 1000, 1.0, 1000 }, { 0, 0.5, 0 } };

    for (const auto& c : cases)
        EXPECT_EQ (SampleAudioEdits::fractionToSample (c.n, c.fraction), c.expected) << c.n << " " << c.fraction;
}
}
