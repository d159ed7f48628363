// SPDX-License-Identifier: GPL-3.0-or-later
#include "DSP/AspikDynamics.h"
#include "DSP/DspTestSupport.h"

#include <gtest/gtest.h>

namespace AspikDynamicsTests
{
using namespace ASPiK;
using Velmora::Testing::fromDb;
using Velmora::Testing::toDb;

namespace
{
    // Every test here runs at this rate, so 1 ms is 48 samples and 0.5 s is 24000.
    constexpr double fs = 48000.0;

    // Resets to fs before the settings go in, and returns a fresh detector so that no envelope
    // carries over between cases. The braces at the call sites fill the parameters in order: two
    // times in milliseconds, detect mode, dB flag, clamp flag.
    AudioDetector makeDetector (AudioDetectorParameters p)
    {
        AudioDetector detector;
        detector.reset (fs);
        detector.setParameters (p);
        return detector;
    }

    /** Runs a constant input long enough for any envelope to settle; returns the last output. */
    template <typename Processor>
    double settle (Processor& processor, double x, double seconds = 0.5)
    {
        // Returned unchanged if the duration is shorter than one sample, since the loop then never
        // runs.
        double y = 0.0;

        // The cast drops any fraction of a sample: 0.5 s gives 24000 calls, 0.01 s gives 480. The
        // processor is taken by reference, so its state stays settled for whatever the caller does
        // next.
        for (int n = 0; n < static_cast<int> (seconds * fs); ++n)
            y = processor.processAudioSample (x);

        return y;
    }
}

// With both times at zero the envelope has no memory, so one sample is enough to read the
// detector's raw value in each mode.
TEST (AudioDetector, ZeroTimesFollowAtOnceInEveryMode)
{
    // The expected value is linear when dB is false and in decibels when it is true.
    struct Case { const char* label; int mode; bool dB, clamp; double x, expected; };
    // Negative inputs show that the detector rectifies. Mean square gives 0.5 * 0.5 = 0.25, and
    // the root brings that back to 0.5. Silence in dB must give the finite floor of -96, as the
    // logarithm of 0 would be minus infinity.
    const Case cases[] = {
        { "peak", detectModePeak, false, true, -0.5, 0.5 },
        { "peak clamped to 1", detectModePeak, false, true, 3.0, 1.0 },
        { "peak unclamped", detectModePeak, false, false, 3.0, 3.0 },
        { "mean square", detectModeMeanSquare, false, true, 0.5, 0.25 },
        { "root mean square", detectModeRootMeanSquare, false, true, -0.5, 0.5 },
        { "peak in dB", detectModePeak, true, true, 0.5, toDb (0.5) },
        { "silence in dB", detectModePeak, true, true, 0.0, -96.0 },
        { "mode above range clamps to RMS", 7, false, true, 0.5, 0.5 },
        { "mode below range clamps to peak", -3, false, true, 0.5, 0.5 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        auto detector = makeDetector ({ 0.0, 0.0, c.mode, c.dB, c.clamp });
        EXPECT_NEAR (detector.processAudioSample (c.x), c.expected, 1e-12);
    }
}

// A one-pole envelope covers 1 - 1/e = 0.632 of a step in one time constant, and decays to 1/e =
// 0.368 of its start in the same time.
TEST (AudioDetector, AttackAndReleaseReachTheAnalogTimeConstant)
{
    for (auto timeMs : { 1.0, 10.0, 100.0 })
    {
        SCOPED_TRACE (timeMs);
        auto detector = makeDetector ({ timeMs, timeMs, detectModePeak, false, true });
        // One time constant in samples: 48, 480 and 4800 for the three times.
        const auto samples = static_cast<int> (timeMs * fs / 1000.0);
        double envelope = 0.0;

        for (int n = 0; n < samples; ++n)
            envelope = detector.processAudioSample (1.0);

        EXPECT_NEAR (envelope, 0.632, 0.003) << "attack reaches 63.2 % in the attack time";

        // The release must start from nearly 1, not from 0.632. For 100 ms this adds only five
        // time constants, which leaves the envelope at about 0.9975 and the release reading at
        // 0.367, still inside the 0.003 tolerance.
        settle (detector, 1.0);

        for (int n = 0; n < samples; ++n)
            envelope = detector.processAudioSample (0.0);

        EXPECT_NEAR (envelope, 0.368, 0.003) << "release falls to 36.8 % in the release time";

        // The envelope stands near 0.368 here. Without the reset, one zero sample would barely
        // lower it, even at 1 ms.
        detector.reset (fs);
        EXPECT_NEAR (detector.processAudioSample (0.0), 0.0, 1e-12) << "reset clears the envelope";
    }
}

TEST (AudioDetector, NegativeTimesActAsZero)
{
    auto detector = makeDetector ({ -5.0, -5.0, detectModePeak, false, false });

    // The values rise and fall in turn, so attack and release must both be instant. Clamping is
    // off because 2.0 and 4.0 have to come through whole.
    for (auto x : { 0.5, 2.0, 0.1, 4.0, 0.0 })
        EXPECT_DOUBLE_EQ (detector.processAudioSample (x), x);
}

TEST (DynamicsProcessor, StaticCurves)
{
    using T = dynamicsProcessorType;
    // Levels, threshold and knee width are in dB. The gate flag turns a compressor into a limiter
    // and an expander into a gate.
    struct Case { const char* label; T type; bool soft, gate; double threshold, knee, ratio, in, out; };
    // Above a hard threshold the overshoot is divided by the ratio: -10 + 10 / 4 = -7.5. A 10 dB
    // knee spans -15 to -5, and inside it the output is in + (1 / ratio - 1) * (in - threshold +
    // 5)^2 / 20, so -10 gives -10 - 0.75 * 25 / 20 = -10.9375. The limiter uses a slope of 0 in
    // place of 1 / ratio, giving -11.25. Below its threshold the expander multiplies the distance:
    // -40 - 10 * 2 = -60. The gate takes 96 dB off the input, so -50 becomes -146.
    const Case cases[] = {
        { "hard below threshold", T::kCompressor, false, false, -10, 10, 4, -20, -20 },
        { "hard at threshold", T::kCompressor, false, false, -10, 10, 4, -10, -10 },
        { "hard above threshold", T::kCompressor, false, false, -10, 10, 4, 0, -7.5 },
        { "hard limiter", T::kCompressor, false, true, -10, 10, 4, 0, -10 },
        { "soft below knee", T::kCompressor, true, false, -10, 10, 4, -20, -20 },
        { "soft at threshold", T::kCompressor, true, false, -10, 10, 4, -10, -10.9375 },
        { "soft at knee top", T::kCompressor, true, false, -10, 10, 4, -5, -8.75 },
        { "soft above knee", T::kCompressor, true, false, -10, 10, 4, 10, -5 },
        { "soft limiter in knee", T::kCompressor, true, true, -10, 10, 4, -10, -11.25 },
        { "soft limiter above knee", T::kCompressor, true, true, -10, 10, 4, 0, -10 },
        { "knee of no width is hard", T::kCompressor, true, false, -10, 0, 4, -10, -10 },
        { "ratio 0 acts as 1", T::kCompressor, false, false, -10, 10, 0, 0, 0 },
        { "expander above threshold", T::kDownwardExpander, false, false, -40, 10, 2, -30, -30 },
        { "expander below threshold", T::kDownwardExpander, false, false, -40, 10, 2, -50, -60 },
        { "gate below threshold", T::kDownwardExpander, false, true, -40, 10, 2, -50, -146 },
        { "soft expander knee bottom", T::kDownwardExpander, true, false, -40, 10, 2, -45, -50 },
        { "soft expander knee top", T::kDownwardExpander, true, false, -40, 10, 2, -35, -35 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        DynamicsProcessorParameters p;
        p.calculation = c.type;
        p.softKnee = c.soft;
        p.hardLimitGate = c.gate;
        p.threshold_dB = c.threshold;
        p.kneeWidth_dB = c.knee;
        p.ratio = c.ratio;

        DynamicsProcessor processor;
        processor.reset (fs);
        processor.setParameters (p);
        // Checks the curve alone, dB in and dB out, before any audio is run through the processor.
        EXPECT_NEAR (processor.computeOutputLevel (c.in), c.out, 1e-9);

        // The same curve through the signal path: a steady level with instant detection.
        const auto y = settle (processor, fromDb (c.in), 0.01);
        EXPECT_NEAR (toDb (y), c.out, 1e-6);
        // Processing writes the applied gain back into the parameters. It is signed, so -7.5 means
        // 7.5 dB of reduction, and the linear field beside it then holds about 0.42.
        EXPECT_NEAR (processor.getParameters().gainReduction_dB, c.out - c.in, 1e-6);
        EXPECT_NEAR (processor.getParameters().gainReduction, fromDb (c.out - c.in), 1e-9);
    }
}

TEST (DynamicsProcessor, OutputGainAndSideChain)
{
    // The fields not set here keep their defaults. The high ratio of 50 makes compression easy to
    // tell from make-up gain alone.
    DynamicsProcessorParameters p;
    p.softKnee = false;
    p.threshold_dB = -20.0;
    p.ratio = 50.0;
    p.outputGain_dB = 6.0;

    DynamicsProcessor processor;
    processor.reset (fs);
    processor.setParameters (p);

    EXPECT_NEAR (processor.processAudioSample (0.01), 0.01 * fromDb (6.0), 1e-12) << "below threshold: make-up only";

    // From here the level comes from the auxiliary sample, so that sample has to be passed in
    // before the audio sample it controls.
    processor.enableAuxInput (true);
    EXPECT_EQ (processor.processAuxInputAudioSample (1.0), 1.0);
    const auto ducked = processor.processAudioSample (0.01);
    // The key of 1.0 is 0 dB, 20 dB over the threshold. Its curve output is -20 + 20 / 50 = -19.6
    // dB, which is also the gain since the key is at 0 dB, and make-up lifts it to -13.6 dB. The
    // signal itself, at -40 dB, would not be compressed.
    EXPECT_NEAR (toDb (ducked / 0.01), -20.0 + 20.0 / 50.0 + 6.0, 1e-9) << "a loud key compresses a quiet signal";

    processor.reset (fs);
    EXPECT_NEAR (processor.processAudioSample (0.01), 0.01 * fromDb (6.0), 1e-12) << "reset clears the side chain";
}

TEST (PeakLimiter, HardKneeAtTheThreshold)
{
    // Make-up is added after limiting, so the output is the lower of input and threshold, plus
    // make-up: 0 dB in at -10 with 6 dB of make-up gives -4.
    struct Case { double threshold, makeUp, inDb, outDb; };
    const Case cases[] = {
        { -10, 0, -20, -20 },  // below: untouched
        { -10, 0, -10, -10 },
        { -10, 0, 0, -10 },
        { -10, 0, 6, -10 },
        { -3, 0, 0, -3 },
        { -10, 6, 0, -4 },
        { -10, 6, -30, -24 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.threshold << " dB threshold, " << c.inDb << " dB in");
        PeakLimiter limiter;
        limiter.reset (fs);
        limiter.setThreshold_dB (c.threshold);
        limiter.setMakeUpGain_dB (c.makeUp);
        // Half a second is long compared with the 5 ms attack, so this reads the settled gain and
        // not the transient.
        EXPECT_NEAR (toDb (settle (limiter, fromDb (c.inDb))), c.outDb, 1e-6);
    }
}

TEST (PeakLimiter, LeavesASteadySignalBelowTheThresholdBitExact)
{
    PeakLimiter limiter;
    limiter.reset (fs);
    limiter.setThreshold_dB (-10.0);

    for (int n = 0; n < 4800; ++n)
    {
        // The peak of 0.3 is about -10.46 dB, just under the threshold. Exact equality holds only
        // if the gain is exactly 1.0, so a rounding error in the gain path would fail here.
        const auto x = 0.3 * std::sin (2.0 * Velmora::Testing::pi * 440.0 * n / fs);
        ASSERT_EQ (limiter.processAudioSample (x), x) << n;
    }
}

TEST (PeakLimiter, AttackCatchesASuddenPeakWithinMilliseconds)
{
    PeakLimiter limiter;
    limiter.reset (fs);
    limiter.setThreshold_dB (-10.0);
    // Starts the envelope from a quiet steady level of -40 dB, so the jump to full scale has to go
    // through the attack.
    settle (limiter, 0.01);

    double y = 0.0;

    // 0.025 s is 1200 samples, or five times 5 ms. About e^-5 = 0.7 % of the step is then left,
    // roughly 0.06 dB.
    for (int n = 0; n < static_cast<int> (0.025 * fs); ++n)
        y = limiter.processAudioSample (1.0);

    EXPECT_NEAR (toDb (y), -10.0, 0.1) << "5 ms attack: within 0.1 dB after five time constants";
}
}
