// SPDX-License-Identifier: GPL-3.0-or-later
#include "DSP/AspikDelays.h"
#include "DSP/DspTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace AspikDelaysTests
{
using namespace ASPiK;
using Velmora::Testing::pi;

TEST (CircularBuffer, LengthIsTheNextPowerOfTwo)
{
    struct Case { unsigned requested, length; };

    // Naming the type on the first element lets the compiler deduce it for the whole list. The
    // rows cover exact powers, values one above and one below a power, and a request for 0, which
    // still gives one slot.
    for (auto c : { Case { 1000, 1024 }, { 1024, 1024 }, { 1025, 2048 }, { 1, 1 }, { 0, 1 }, { 3, 4 }, { 4801, 8192 } })
    {
        CircularBuffer<double> buffer;
        buffer.createCircularBuffer (c.requested);
        EXPECT_EQ (buffer.getBufferLength(), c.length) << c.requested;
    }
}

TEST (CircularBuffer, ReadsBackByDelayWithInterpolationAndWrap)
{
    CircularBuffer<double> buffer;
    EXPECT_EQ (buffer.readBuffer (0), 0.0) << "no storage yet: reads are silent";
    // There is nowhere to store this value yet. The call just has to return, and 5.0 must not turn
    // up in the reads below.
    buffer.writeBuffer (5.0);

    buffer.createCircularBuffer (8);

    // Ten writes into eight slots overwrite 1 and 2, leaving 3 to 10 in the buffer.
    for (int i = 1; i <= 10; ++i)
        buffer.writeBuffer (i);

    // Delay 0 is the newest value, 10, and delay 7 the oldest, 3. Delay 8 wraps round to the
    // newest again. Fractions blend the two neighbours: 2.5 lies halfway between 8 and 7, giving
    // 7.5.
    struct Case { double delay; double expected; };

    for (auto c : { Case { 0, 10 }, { 1, 9 }, { 7, 3 }, { 8, 10 }, { 0.25, 9.75 }, { 2.5, 7.5 } })
        EXPECT_DOUBLE_EQ (buffer.readBuffer (c.delay), c.expected) << c.delay;

    EXPECT_EQ (buffer.readBuffer (3), 7.0);

    buffer.setInterpolate (false);
    // With interpolation off the fraction is dropped, so 2.5 reads the value at delay 2.
    EXPECT_EQ (buffer.readBuffer (2.5), 8.0);

    buffer.flushBuffer();
    EXPECT_EQ (buffer.readBuffer (0), 0.0);
}

namespace
{
    /** Sends an impulse through `process` and returns the index of the first non-zero output
        after `after` (or -1). */
    int findEcho (const std::function<double (double)>& process, int maxSamples, int after = 0)
    {
        // `process` has to stay on the left of the && so that it runs for every sample. If `n >
        // after` came first, the call at n = 0 would be skipped and the impulse would never enter
        // the line.
        for (int n = 0; n < maxSamples; ++n)
            if (std::abs (process (n == 0 ? 1.0 : 0.0)) > 1e-9 && n > after)
                return n;

        return -1;
    }

    AudioDelay makeDelay (double sampleRate, double leftMs, double rightMs, double feedback = 0.0,
                          delayAlgorithm algorithm = delayAlgorithm::kNormal)
    {
        AudioDelay delay;
        // Two seconds of storage, well above the longest delay requested in these tests (500 ms).
        delay.createDelayBuffers (sampleRate, 2000.0);
        AudioDelayParameters p;
        p.algorithm = algorithm;
        p.leftDelay_mSec = leftMs;
        p.rightDelay_mSec = rightMs;
        p.feedback_Pct = feedback;
        p.wetLevel_dB = 0.0;
        // At -96 dB the dry path still passes about 1.6e-5 of the impulse. That is above the 1e-9
        // threshold in findEcho, which is why the search ignores index 0.
        p.dryLevel_dB = -96.0;
        delay.setParameters (p);
        return delay;
    }
}

TEST (AudioDelayObject, EchoArrivesOneSampleAfterTheDelayInSamples)
{
    // `readBack` is the delay in samples, ms * sampleRate / 1000: 1.5 ms at 96 kHz is 144.
    struct Case { double sampleRate, ms; int readBack; };

    for (auto c : { Case { 44100, 10, 441 }, { 48000, 10, 480 }, { 48000, 500, 24000 }, { 96000, 1.5, 144 }, { 48000, 0, 0 } })
    {
        SCOPED_TRACE (testing::Message() << c.ms << " ms at " << c.sampleRate);
        auto delay = makeDelay (c.sampleRate, c.ms, c.ms);
        EXPECT_DOUBLE_EQ (delay.getLeftDelayInSamples(), c.readBack);
        // The path through the line costs one sample more than the delay itself, so even 0 ms
        // gives its echo at index 1.
        EXPECT_EQ (findEcho ([&] (double x) { return delay.processAudioSample (x); }, 100000, 0), c.readBack + 1);
    }
}

TEST (AudioDelayObject, BuffersFollowTheRequestedLengthAndRate)
{
    AudioDelay delay;
    delay.createDelayBuffers (48000.0, 100.0);
    // 100 ms at 48 kHz is 4800 samples plus one, rounded up to the next power of two. At 96 kHz
    // the 9601 samples need 16384.
    EXPECT_EQ (delay.getBufferLengthInSamples(), 8192u) << "4801 samples requested";

    delay.reset (96000.0);
    EXPECT_EQ (delay.getBufferLengthInSamples(), 16384u) << "a new rate recreates the lines for the stored length";

    AudioDelayParameters p;
    p.leftDelay_mSec = 1.0;
    p.wetLevel_dB = 0.0;
    delay.setParameters (p);
    // Leaves an impulse in the line that would come out about 96 samples later (1 ms at 96 kHz) if
    // the next reset did not clear it.
    delay.processAudioSample (1.0);
    delay.reset (96000.0);

    // 200 samples reach well past the point where the old impulse would appear.
    for (int n = 0; n < 200; ++n)
        ASSERT_NEAR (delay.processAudioSample (0.0), 0.0, 1e-15) << "same rate: reset flushes the lines";
}

TEST (AudioDelayObject, FeedbackScalesEachRepeat)
{
    for (auto feedback : { 50.0, 99.0 })
    {
        SCOPED_TRACE (feedback);
        auto delay = makeDelay (48000.0, 1.0, 1.0, feedback);
        std::vector<double> out;

        // 192 samples are enough for three passes through the 1 ms line.
        for (int n = 0; n < 48 * 4; ++n)
            out.push_back (delay.processAudioSample (n == 0 ? 1.0 : 0.0));

        // A pass takes 48 + 1 samples, so the echoes fall at 49, 98 and 147. The first is at full
        // level and each later one is multiplied by the feedback: 1, 0.5, 0.25 for 50 %.
        EXPECT_NEAR (out[49], 1.0, 1e-9);
        EXPECT_NEAR (out[98], feedback / 100.0, 1e-9);
        EXPECT_NEAR (out[147], feedback * feedback / 1e4, 1e-9);
    }
}

TEST (AudioDelayObject, StereoFramesNormalAndPingPong)
{
    for (auto algorithm : { delayAlgorithm::kNormal, delayAlgorithm::kPingPong })
    {
        SCOPED_TRACE (static_cast<int> (algorithm));
        // At 1000 Hz a millisecond is one sample. The unequal delays give passes of 5 samples on
        // the left and 10 on the right, so an echo's index shows which lines it went through.
        // Feedback of 100 % keeps each repeat at 1.0.
        auto delay = makeDelay (1000.0, 4.0, 9.0, 100.0, algorithm);   // 4 and 9 samples
        std::vector<float> left, right;

        for (int n = 0; n < 40; ++n)
        {
            // Only the left input gets the impulse, so anything on the right must have crossed
            // over.
            const float in[2] = { n == 0 ? 1.0f : 0.0f, 0.0f };
            float out[2] = {};
            ASSERT_TRUE (delay.processAudioFrame (in, out, 2, 2));
            left.push_back (out[0]);
            right.push_back (out[1]);
        }

        if (algorithm == delayAlgorithm::kNormal)
        {
            EXPECT_FLOAT_EQ (left[5], 1.0f);
            EXPECT_FLOAT_EQ (left[10], 1.0f) << "the left line feeds itself";
            EXPECT_TRUE (std::all_of (right.begin(), right.end(), [] (float v) { return v == 0.0f; }));
        }
        else
        {
            EXPECT_FLOAT_EQ (left[5], 0.0f) << "the left input enters the right line";
            // The path is right line (10), then left (10 + 5 = 15), then right again (15 + 10 =
            // 25).
            EXPECT_FLOAT_EQ (right[10], 1.0f);
            EXPECT_FLOAT_EQ (left[15], 1.0f) << "its echo crosses back to the left line";
            EXPECT_FLOAT_EQ (right[25], 1.0f);
        }
    }
}

TEST (AudioDelayObject, FramesWithoutChannelsOrWithAnUnknownAlgorithmAreRefused)
{
    auto delay = makeDelay (48000.0, 1.0, 1.0);
    const float in[2] = { 0.5f, 0.5f };
    // Marker values: if they are still there afterwards, the refused call did not write to the
    // outputs.
    float out[2] = { 7.0f, 7.0f };

    EXPECT_FALSE (delay.processAudioFrame (in, out, 0, 2));
    EXPECT_FALSE (delay.processAudioFrame (in, out, 2, 0));
    EXPECT_EQ (out[0], 7.0f);
    EXPECT_EQ (out[1], 7.0f);

    auto p = delay.getParameters();
    // A value outside the two algorithms used above. setParameters takes it without complaint, and
    // the refusal comes when a frame is processed.
    p.algorithm = static_cast<delayAlgorithm> (5);
    delay.setParameters (p);
    EXPECT_FALSE (delay.processAudioFrame (in, out, 2, 2));
    EXPECT_EQ (out[0], 7.0f);
}

TEST (AudioDelayObject, LeftPlusRatioDerivesTheRightDelay)
{
    struct Case { double ratioPct, right; };

    // The left delay is 480 samples and the right one is that times the ratio, limited to 0 to 100
    // %: 50 gives 240, 250 stays at 480 and -20 gives 0. The 1 ms set by makeDelay for the right
    // side no longer counts.
    for (auto c : { Case { 50, 240 }, { 100, 480 }, { 250, 480 }, { -20, 0 } })
    {
        auto delay = makeDelay (48000.0, 10.0, 1.0);
        auto p = delay.getParameters();
        p.updateType = delayUpdateType::kLeftPlusRatio;
        p.delayRatio_Pct = c.ratioPct;
        delay.setParameters (p);
        EXPECT_DOUBLE_EQ (delay.getRightDelayInSamples(), c.right) << c.ratioPct;
    }
}

TEST (LFO, WaveformsPhasesAndQuadrature)
{
    LFO lfo;
    lfo.reset (1000.0);
    // One cycle at 1 Hz takes 1000 samples here, so sample 250 is a quarter of the way through.
    lfo.setParameters ({ generatorWaveform::kTriangle, 1.0 });

    struct Expect { int n; double value; };
    std::vector<SignalGenData> out;

    for (int n = 0; n < 2000; ++n)
        out.push_back (lfo.renderAudioOutput());

    // The triangle starts at its peak, not at 0, and returns to it after a full cycle.
    for (auto e : { Expect { 0, 1.0 }, { 250, 0.0 }, { 500, -1.0 }, { 750, 0.0 }, { 1000, 1.0 } })
        EXPECT_NEAR (out[(size_t) e.n].normalOutput, e.value, 1e-9) << "triangle at " << e.n;

    for (const auto& s : out)
    {
        ASSERT_DOUBLE_EQ (s.invertedOutput, -s.normalOutput);
        ASSERT_DOUBLE_EQ (s.quadPhaseOutput_neg, -s.quadPhaseOutput_pos);
    }

    EXPECT_NEAR (out[0].quadPhaseOutput_pos, out[250].normalOutput, 1e-9) << "quadrature leads by a quarter";

    lfo.reset (1000.0);
    lfo.setParameters ({ generatorWaveform::kSin, 1.0 });

    for (int n = 0; n < 1000; ++n)
    {
        const auto s = lfo.renderAudioOutput();
        // Much looser than the 1e-9 used for the triangle: the sine only has to stay close to
        // std::sin.
        ASSERT_NEAR (s.normalOutput, std::sin (2.0 * pi * n / 1000.0), 0.002) << n;
        ASSERT_NEAR (s.quadPhaseOutput_pos, std::cos (2.0 * pi * n / 1000.0), 0.002) << n;
    }

    lfo.reset (1000.0);
    lfo.setParameters ({ generatorWaveform::kSaw, 1.0 });
    EXPECT_NEAR (lfo.renderAudioOutput().normalOutput, -1.0, 1e-12);

    // Uses up samples 1 to 499, so the next one is sample 500, midway through the rise from -1 to
    // 1, where the saw crosses 0.
    for (int n = 1; n < 500; ++n)
        lfo.renderAudioOutput();

    EXPECT_NEAR (lfo.renderAudioOutput().normalOutput, 0.0, 1e-9);
}

TEST (LFO, StaysBoundedAtAnyRateAndClampsItsWaveform)
{
    // At a sample rate of 1000 Hz these rates include a negative one, one just under a cycle per
    // sample and one of 2.5 cycles per sample, so the phase has to wrap correctly in each case.
    for (auto rate : { -3.0, 0.5, 20.0, 999.0, 2500.0 })
    {
        // 9 and -4 lie outside the valid range of 0 to 2 and must come back limited to it.
        for (auto waveform : { 0, 1, 2, 9, -4 })
        {
            SCOPED_TRACE (testing::Message() << rate << " Hz, waveform " << waveform);
            LFO lfo;
            lfo.reset (1000.0);
            lfo.setParameters ({ static_cast<generatorWaveform> (waveform), rate });
            EXPECT_GE (static_cast<int> (lfo.getParameters().waveform), 0);
            EXPECT_LE (static_cast<int> (lfo.getParameters().waveform), 2);

            for (int n = 0; n < 3000; ++n)
            {
                const auto s = lfo.renderAudioOutput();
                ASSERT_LE (std::abs (s.normalOutput), 1.0 + 1e-9);
                ASSERT_LE (std::abs (s.quadPhaseOutput_pos), 1.0 + 1e-9);
            }
        }
    }
}

namespace
{
    ModulatedDelay makeModulatedDelay (modDelayAlgorithm algorithm, double rate, double depthPct, double feedbackPct,
                                       double sampleRate = 48000.0)
    {
        ModulatedDelay delay;
        // The reset comes first because it sizes the delay lines for the sample rate.
        delay.reset (sampleRate);
        delay.setParameters ({ algorithm, rate, depthPct, feedbackPct });
        return delay;
    }
}

TEST (ModulatedDelay, SweepsItsDelayRangePerAlgorithm)
{
    struct Case { const char* label; modDelayAlgorithm algorithm; double depth, minMs, maxMs; };
    // Depth narrows the sweep around its centre. The flanger covers 0.1 to 7.1 ms, centred on 3.6,
    // so half depth gives 3.6 ± 1.75, or 1.85 to 5.35. With no depth the vibrato rests at its
    // centre, 3.5.
    const Case cases[] = {
        { "flanger full depth", modDelayAlgorithm::kFlanger, 100, 0.1, 7.1 },
        { "flanger half depth", modDelayAlgorithm::kFlanger, 50, 1.85, 5.35 },
        { "chorus full depth", modDelayAlgorithm::kChorus, 100, 10.0, 40.0 },
        { "vibrato full depth", modDelayAlgorithm::kVibrato, 100, 0.0, 7.0 },
        { "vibrato no depth", modDelayAlgorithm::kVibrato, 0, 3.5, 3.5 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        auto delay = makeModulatedDelay (c.algorithm, 5.0, c.depth, 0.0);
        double lo = 1e9, hi = -1e9;

        // One second at 5 Hz is five whole sweeps, so both ends of the range are reached.
        for (int n = 0; n < 48000; ++n)
        {
            delay.processAudioSample (0.0);
            lo = std::min (lo, delay.getCurrentDelay_mSec());
            hi = std::max (hi, delay.getCurrentDelay_mSec());
        }

        EXPECT_NEAR (lo, c.minMs, 0.01);
        EXPECT_NEAR (hi, c.maxMs, 0.01);
    }
}

TEST (ModulatedDelay, LinesAreSizedFor100Milliseconds)
{
    // 100 ms plus one sample is 4801, 4411 and 9601 samples at these rates, and each is rounded up
    // to a power of two.
    for (auto [rate, length] : { std::pair { 48000.0, 8192u }, { 44100.0, 8192u }, { 96000.0, 16384u } })
    {
        auto delay = makeModulatedDelay (modDelayAlgorithm::kFlanger, 1.0, 50.0, 0.0, rate);
        EXPECT_EQ (delay.getDelay().getBufferLengthInSamples(), length) << rate;
    }
}

TEST (ModulatedDelay, SteadyGainAndBoundedOutput)
{
    // A constant input settles to dry + wet / (1 - feedback), whatever the sweep. The delay's
    // -3 dB mixes start at 0.707 and are converted only when their dB values change.
    struct Case { const char* label; modDelayAlgorithm algorithm; double feedback, gain; };
    // The exact value of -3 dB is about 0.7079, which the 1e-6 tolerance below would tell apart
    // from 0.707.
    const double minus3 = 0.707;
    // With 50 % feedback the wet part doubles: 0.707 + 0.707 / 0.5 = 2.121. The vibrato row
    // includes its -96 dB dry signal because that 1.6e-5 is larger than the tolerance. The 80 %
    // given to chorus and vibrato must have no effect.
    const Case cases[] = {
        { "flanger", modDelayAlgorithm::kFlanger, 0, 2.0 * minus3 },
        { "flanger with feedback", modDelayAlgorithm::kFlanger, 50, minus3 + minus3 / 0.5 },
        { "chorus ignores feedback", modDelayAlgorithm::kChorus, 80, 1.0 + minus3 },
        { "vibrato is the wet signal", modDelayAlgorithm::kVibrato, 80, 1.0 + std::pow (10.0, -96.0 / 20.0) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        auto delay = makeModulatedDelay (c.algorithm, 2.0, 100.0, c.feedback);
        double y = 0.0;

        // One second is long enough to settle: the flanger delay is at most 7.1 ms, so the 50 %
        // feedback goes round about 140 times or more.
        for (int n = 0; n < 48000; ++n)
            y = delay.processAudioSample (0.5);

        EXPECT_NEAR (y / 0.5, c.gain, 1e-6);
    }

    // Heavy feedback on full-scale noise stays within dry + wet / (1 - feedback).
    auto flanger = makeModulatedDelay (modDelayAlgorithm::kFlanger, 0.3, 100.0, 90.0);
    // 0.707 + 0.707 / 0.1 = 7.777, the level reached if every repeat added up in the same
    // direction.
    const auto bound = minus3 + minus3 / 0.1;

    for (auto x : Velmora::Testing::makeNoise (96000))
    {
        const auto y = flanger.processAudioSample (x);
        ASSERT_TRUE (std::isfinite (y));
        ASSERT_LE (std::abs (y), bound);
    }
}

TEST (ModulatedDelay, FramesWithoutChannelsAreRefused)
{
    auto delay = makeModulatedDelay (modDelayAlgorithm::kChorus, 1.0, 50.0, 0.0);
    const float in[2] = { 1.0f, 1.0f };
    float out[2] = { 3.0f, 3.0f };

    // Frame processing is supported as such, so the refusals below come from the channel counts
    // alone.
    EXPECT_TRUE (delay.canProcessAudioFrame());
    EXPECT_FALSE (delay.processAudioFrame (in, out, 0, 2));
    EXPECT_FALSE (delay.processAudioFrame (in, out, 2, 0));
    EXPECT_EQ (out[0], 3.0f);
    EXPECT_EQ (out[1], 3.0f);
}
}
