// SPDX-License-Identifier: GPL-3.0-or-later
#include "DSP/ConvolutionTestSupport.h"
#include "DSP/StereoChain.h"
#include "DSP/StereoChainUpdater.h"
#include "Support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace StereoChainTests
{
using namespace Velmora::Testing;

namespace
{
    // Also the maximum block size announced in the preparation, so a block handed straight to the
    // chain must not be longer.
    constexpr int blockSize = 256;

    /** A snapshot with every stage switched on and audibly set. */
    EffectParams everythingOn()
    {
        EffectParams p;
        p.driveOnOff = true;
        p.drive = 12.0f;
        p.filterOneType = lowPass;
        p.filterOneCutoff = 3000.0f;
        p.filterOneSlope = slope_24;
        p.chorusMix = 0.5f; p.chorusRate = 1.0f; p.chorusDepth = 0.5f;
        p.phaserMix = 0.5f; p.phaserRate = 0.5f; p.phaserDepth = 0.5f; p.phaserFeedback = 0.3f; p.phaserCenterFreq = 800.0f;
        p.delayMix = 0.3f; p.delayTimeMSecs = 120.0f; p.delayFeedbackPct = 40.0f;
        p.reverbMix = 0.3f; p.reverbSize = 0.6f; p.reverbDamping = 0.4f;
        p.convReverbIR = room; p.convReverbMix = 30.0f;
        p.eqLowGain = 3.0f; p.eqMidGain = -4.0f; p.eqHighGain = 2.0f;
        p.distInputGain = 6.0f; p.distOutputGain = -3.0f; p.distFilterGain = 2.0f;
        p.masterGain = -3.0f;
        p.limitOnOff = true;
        p.compressorThreshold = -24.0f; p.compressorRatio = 4.0f; p.compressorKnee = 0.6f; p.compressorAttack = 5.0f;
        p.compressorRelease = 80.0f; p.compressorMakeup = 3.0f; p.compressorMix = 100.0f;
        return p;
    }

    /** A snapshot with every stage off (the master gain stage never is, at 0 dB it is exact). */
    EffectParams everythingOff()
    {
        EffectParams p;
        // The limiter is the one optional stage that a default snapshot switches on. The defaults
        // of the others already leave them bypassed.
        p.limitOnOff = false;
        return p;
    }

    // Couples a chain with the updater that writes its settings. The updater remembers what it
    // last applied, so a test that needs a fresh start builds a new one instead of reusing it.
    struct Chain
    {
        StereoChain chain;
        StereoChainUpdater updater;
        // Kept because the updater takes the rate on every update, and the probe signals have to
        // be made at the same rate.
        double sampleRate;

        explicit Chain (double fs) : sampleRate (fs)
        {
            // As the effects processor prepares it: the gain stages are silent until set.
            chain.reset();
            chain.prepare (stereoSpec (fs, blockSize));
            chain.get<GainPos>().setGainDecibels (0.0f);
            updater.prepare (fs);
        }

        /** Bypasses every stage but `position`. */
        void runOnly (int position)
        {
            // An update() sets the flags again from its snapshot, so a test that isolates a stage
            // this way must not call it afterwards.
            for (int i = 0; i < NumChainPositions; ++i)
                chain.setBypassed (i, i != position);
        }

        // Stands for the start of one audio block: the settings go to the chain first, then the
        // cutoff ramp moves on. Call it once per block, or ramps run at the wrong speed against
        // the audio.
        void update (const EffectParams& p, double tempo = 120.0, bool force = false,
                     StereoChainUpdater::Limits limits = StereoChainUpdater::Limits::effectsProcessor)
        {
            updater.update (chain, p, sampleRate, tempo, force, limits);
            // The update takes one step of the ramp itself, so the remaining 255 make up a block
            // of 256 samples.
            updater.advanceCutoffRamp (blockSize - 1);
        }

        // Processes in place, block by block, with no update in between: the settings stay as the
        // last update() left them.
        void run (Signal& left, Signal& right) { runStereo (chain, left, right, blockSize); }

        /** Steady-state gain in dB at `frequency` (both channels fed the same sine). */
        double gainDb (double frequency)
        {
            // Half a second is played and only the second half is measured, so the onset and
            // whatever an earlier probe left in the filters have died away. At 48 kHz that is
            // 24000 samples, measured from 12000 on.
            const auto length = (int) (0.5 * sampleRate);
            auto left = makeSineSignal (frequency, sampleRate, length, 0.25), right = left;
            run (left, right);
            return toDb (sineAmplitude (left, frequency, sampleRate, (size_t) length / 2) / 0.25);
        }
    };

    // Stricter than comparing values: 0.0 and -0.0 differ here, so a stage that merely multiplies
    // or adds its way back to the same value can still be caught. The sizes are compared first,
    // which keeps the byte comparison inside both signals.
    bool sameBits (const Signal& a, const Signal& b)
    {
        return a.size() == b.size() && std::memcmp (a.data(), b.data(), a.size() * sizeof (float)) == 0;
    }

    /** |H| of an order-n digital Butterworth low-pass (high-pass) made by the bilinear transform. */
    double butterworthDb (bool lowPass, int order, double f, double fc, double fs)
    {
        // The tangents undo the frequency warping of the bilinear transform. At f = fc the ratio
        // is 1, so every order gives -10 log10 (2) = -3.01 dB. Both frequencies must lie below fs
        // / 2.
        const auto ratio = std::tan (pi * f / fs) / std::tan (pi * fc / fs);
        // A high-pass is the mirror image of the low-pass about the cutoff, so the inverse ratio
        // serves the same formula.
        const auto x = lowPass ? ratio : 1.0 / ratio;
        return -10.0 * std::log10 (1.0 + std::pow (x, 2.0 * order));
    }
}

//==============================================================================
TEST (StereoChain, EveryStageBypassedLeavesTheBlockBitForBit)
{
    for (const auto numChannels : { 2, 1 })
    {
        SCOPED_TRACE (numChannels);
        Chain c (48000.0);
        const auto settings = everythingOn();

        // Give every stage state and settings first.
        for (int block = 0; block < 40; ++block)
        {
            c.update (settings);
            // Each block and each channel has its own seed, so the stages build up different state
            // left and right.
            auto left = makeNoise (blockSize, 0.5f, (unsigned) block), right = makeNoise (blockSize, 0.5f, 99u + (unsigned) block);
            c.run (left, right);
        }

        const auto inLeft = makeNoise (4096, 1.0f, 3), inRight = makeNoise (4096, 1.0f, 4);

        // Every flag set.
        for (int i = 0; i < NumChainPositions; ++i)
            c.chain.setBypassed (i, true);

        auto left = inLeft, right = inRight;

        // In mono only the left signal goes through the chain. The right one is not handed over,
        // so its comparison holds by itself.
        if (numChannels == 2)
            c.run (left, right);
        else
            runUnit (c.chain, { &left }, blockSize);

        EXPECT_TRUE (sameBits (left, inLeft));
        EXPECT_TRUE (sameBits (right, inRight));

        // Flags clear, but the context itself bypassed.
        for (int i = 0; i < NumChainPositions; ++i)
            c.chain.setBypassed (i, false);

        left = inLeft;
        right = inRight;
        float* channels[] = { left.data(), right.data() };
        // Only the first 256 of the 4096 samples pass through here. Comparing the whole signal
        // afterwards also shows any write beyond the block.
        juce::dsp::AudioBlock<float> block (channels, (size_t) numChannels, (size_t) blockSize);
        juce::dsp::ProcessContextReplacing<float> context (block);
        // The flag belongs to the context, so the context needs a name: it has to be set before
        // the call and cannot be set on a temporary.
        context.isBypassed = true;
        c.chain.process (context);
        EXPECT_TRUE (sameBits (left, inLeft));
        EXPECT_TRUE (sameBits (right, inRight));
    }
}

TEST (StereoChain, AllStagesOffLeaveTheSignalExact)
{
    // The engines' everyday case: only the master gain at 0 dB runs.
    Chain c (44100.0);
    // Forced, so that the first update applies every setting, even one equal to what the updater
    // assumes is already in place.
    c.update (everythingOff(), 120.0, true);

    for (int i = 0; i < NumChainPositions; ++i)
        EXPECT_EQ (c.chain.isBypassed (i), i != GainPos) << i;

    // Full-scale noise exercises many bit patterns, so a gain that is off by a rounding error or
    // still ramping would show in the comparison.
    const auto inLeft = makeNoise (2048, 1.0f, 8), inRight = makeNoise (2048, 1.0f, 9);
    auto left = inLeft, right = inRight;
    c.run (left, right);
    EXPECT_TRUE (sameBits (left, inLeft));
    EXPECT_TRUE (sameBits (right, inRight));
}

TEST (StereoChain, ConstructedSaturationStageClipsSoftly)
{
    // The waveshaper has its function from construction, so running it before an engine sets
    // one does not crash.
    StereoChain chain;
    EXPECT_EQ (chain.get<SaturationPos>().functionToUse (0.0f), 0.0f);
    // The tolerances leave room for a fast approximation of tanh, which drifts with the input:
    // 0.0001 at 0.5, but 0.002 at -2, where tanh is -0.9640.
    EXPECT_NEAR (chain.get<SaturationPos>().functionToUse (0.5f), std::tanh (0.5f), 1.0e-4f);
    EXPECT_NEAR (chain.get<SaturationPos>().functionToUse (-2.0f), -0.9640f, 0.002f);

    // A new chain has no stage bypassed, so the run below passes through all of them with nothing
    // but their construction and preparation behind them.
    for (int i = 0; i < NumChainPositions; ++i)
        EXPECT_FALSE (chain.isBypassed (i));

    chain.prepare (stereoSpec (48000.0, blockSize));
    auto left = makeSineSignal (440.0, 48000.0, 1024), right = left;
    runStereo (chain, left, right, blockSize);

    for (auto x : left)
        ASSERT_TRUE (std::isfinite (x));
}

//==============================================================================
TEST (StereoChain, DelayTimeFollowsTempoAndNoteDivision)
{
    struct Case { const char* label; bool sync; int division; double bpm; float timeMs; double expectedMs; };
    // A synced time is 60000 / bpm x quarter notes: 1/8 D at 100 BPM is 600 x 0.75 = 450 ms.
    // Results are held within 0.1 to 10000 ms, and a tempo below 1 counts as 1. So 1/8 at 0.25 BPM
    // gives 30000 ms, cut to 10000, while 1/32 T at 0.5 BPM gives 60000 / 12 = 5000 ms and shows
    // the tempo limit alone.
    const Case cases[] = {
        { "free time", false, 4, 120, 250.0f, 250.0 },
        { "free time below the minimum", false, 4, 120, 0.0f, 0.1 },
        { "free time above the maximum", false, 4, 120, 20000.0f, 10000.0 },
        { "1/4 at 120", true, 4, 120, 0.0f, 500.0 },
        { "1/1 at 120", true, 0, 120, 0.0f, 2000.0 },
        { "1/1 at 30", true, 0, 30, 0.0f, 8000.0 },
        { "1/2 D at 120", true, 2, 120, 0.0f, 1500.0 },
        { "1/4 T at 90", true, 6, 90, 0.0f, 60000.0 / 90.0 * 2.0 / 3.0 },
        { "1/8 D at 100", true, 8, 100, 0.0f, 450.0 },
        { "1/16 T at 150", true, 12, 150, 0.0f, 400.0 / 6.0 },
        { "1/32 at 120", true, 13, 120, 0.0f, 62.5 },
        { "division 20 is 1/32 T", true, 20, 120, 0.0f, 500.0 / 12.0 },
        { "negative division is 1/1", true, -3, 120, 0.0f, 2000.0 },
        { "tempo below 1 counts as 1", true, 7, 0.25, 0.0f, 10000.0 },
        { "1/32 T at tempo 0.5", true, 14, 0.5, 0.0f, 5000.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        EffectParams p;
        p.delaySync = c.sync;
        p.delayDivision = c.division;
        // Ignored while sync is on: the synced cases pass 0 here and still expect the time of
        // their note value.
        p.delayTimeMSecs = c.timeMs;
        EXPECT_NEAR (StereoChainUpdater::getDelayTimeMs (p, c.bpm), c.expectedMs, 1.0e-3);
    }

    // The division table itself: 15 entries in quarter notes, named by the delay-division list.
    const double quarters[] { 4, 2, 3, 4.0 / 3, 1, 1.5, 2.0 / 3, 0.5, 0.75, 1.0 / 3, 0.25, 0.375, 1.0 / 6, 0.125, 1.0 / 12 };

    // The local table must have as many entries as numDelayDivisions. If the division list grows,
    // extend it here too, or this loop reads past its end.
    for (int i = 0; i < StereoChain::numDelayDivisions; ++i)
        EXPECT_DOUBLE_EQ (StereoChain::getDivisionQuarterNotes (i), quarters[i]) << i;
}

TEST (StereoChain, DelayEchoArrivesAfterTheSyncedTimeInSamples)
{
    // The delay line reads the sample written d writes before the last, so an impulse comes
    // back d + 1 samples later.
    struct Case { double fs, bpm; bool sync; int division; float timeMs; int delaySamples; };
    // The tempos are picked so that every delay is a whole number of samples: 1/32 at 147 BPM and
    // 44.1 kHz is 44100 x 60 / 147 / 8 = 2250. A fractional delay would spread the impulse over
    // two samples and blur the peak.
    const Case cases[] = {
        { 48000, 120, true, 4, 0, 24000 },     // 1/4 = 500 ms
        { 44100, 120, true, 7, 0, 11025 },     // 1/8 = 250 ms
        { 96000, 90, true, 8, 0, 48000 },      // 1/8 D = 500 ms
        { 48000, 150, true, 12, 0, 3200 },     // 1/16 T = 66.7 ms
        { 44100, 147, true, 13, 0, 2250 },     // 1/32 = 51.02 ms
        { 48000, 120, false, 4, 125, 6000 },   // free time
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.fs << " Hz, " << c.bpm << " BPM, division " << c.division);
        Chain chain (c.fs);
        EffectParams p = everythingOff();
        // Full mix and no feedback leave one echo at about unit level, so the largest sample found
        // below has to be the echo and not the dry impulse or a repeat.
        p.delayMix = 1.0f;
        p.delayFeedbackPct = 0.0f;
        p.delaySync = c.sync;
        p.delayDivision = c.division;
        p.delayTimeMSecs = c.timeMs;

        // Let the 0.1 s time ramp settle over silence, then send one impulse.
        const auto settle = (size_t) (0.2 * c.fs) / blockSize * blockSize;
        // Four blocks beyond the expected echo leave space for one that comes late, so an error
        // shows as a wrong distance and not as a missing peak.
        Signal left (settle + (size_t) c.delaySamples + 4 * blockSize, 0.0f), right = left;
        // The settling time was cut to whole blocks, 37 x 256 = 9472 samples at 48 kHz, so the
        // impulse is the first sample of a block and still comes well after the 4800 samples of
        // the ramp.
        left[settle] = 1.0f;

        for (size_t start = 0; start < left.size(); start += blockSize)
        {
            chain.update (p, c.bpm);
            // The length need not be a multiple of the block size, as with a delay of 11025
            // samples, so the last block may be shorter.
            const auto n = std::min ((size_t) blockSize, left.size() - start);
            float* channels[] = { left.data() + start, right.data() + start };
            juce::dsp::AudioBlock<float> block (channels, 2, n);
            chain.chain.process (juce::dsp::ProcessContextReplacing<float> (block));
        }

        // The search goes by magnitude, so an inverted echo would be found as well and then fail
        // the check of its sign and level.
        const auto peak = std::max_element (left.begin(), left.end(), [] (float a, float b) { return std::abs (a) < std::abs (b); });
        EXPECT_EQ ((int) std::distance (left.begin(), peak) - (int) settle, c.delaySamples + 1);
        EXPECT_NEAR (*peak, 1.0f, 1.0e-3f);   // times in float ms may land a hair off the sample
    }
}

//==============================================================================
TEST (StereoChain, EqualizerGainAtCentreFrequencies)
{
    constexpr double fs = 48000.0;
    struct Case { const char* label; float lowGain, midFc, midGain, midQ, highGain; double probeHz, expectedDb; };
    // The probe sits on the centre frequency, where a peak filter has its full gain whatever its
    // Q. The 0.01 dB case shows that any gain other than zero switches the stage on, the last one
    // that 40 dB is held at 24.
    const Case cases[] = {
        { "mid boost", 0, 1000, 12, 2.0f, 0, 1000, 12.0 },
        { "mid cut", 0, 2000, -9, 1.0f, 0, 2000, -9.0 },
        { "barely on", 0, 1000, 0.01f, 0.707f, 0, 1000, 0.01 },
        { "gain clamped to 24 dB", 0, 500, 40, 1.0f, 0, 500, 24.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        Chain chain (fs);
        EffectParams p = everythingOff();
        p.eqLowGain = c.lowGain;
        p.eqMidFc = c.midFc;
        p.eqMidGain = c.midGain;
        p.eqMidQ = c.midQ;
        p.eqHighGain = c.highGain;
        chain.update (p);
        ASSERT_FALSE (chain.chain.isBypassed (EqualizerPos));
        EXPECT_NEAR (chain.gainDb (c.probeHz), c.expectedDb, 0.02);
    }

    // The shelves: full gain far into the shelf (the analytic response of the designs).
    Chain chain (fs);
    EffectParams p = everythingOff();
    p.eqLowFc = 200.0f; p.eqLowGain = 6.0f;
    p.eqHighFc = 4000.0f; p.eqHighGain = -6.0f;
    chain.update (p);

    // 40 Hz lies far below the low shelf's corner and 16 kHz far above the high shelf's, so each
    // probe sees one shelf nearly in full.
    for (const auto f : { 40.0, 16000.0 })
    {
        // Both shelves run in series, so their complex responses are multiplied before the
        // magnitude is taken. The small part the far shelf adds is then included in the expected
        // value.
        const auto expected = toDb (std::abs (Analytic::lowShelf (f, 200.0, 6.0, fs) * Analytic::highShelf (f, 4000.0, -6.0, fs)));
        EXPECT_NEAR (chain.gainDb (f), expected, 0.05) << f;
        // Checks the reference itself: without this an error shared by the formula and the filter
        // would go unnoticed.
        EXPECT_NEAR (expected, f < 1000.0 ? 6.0 : -6.0, 0.6) << f;
    }
}

TEST (StereoChain, LimiterHoldsItsCeiling)
{
    struct Case { double inDb, outDb; };

    // The ceiling is -10 dB: an input of -30 or -12 dB passes unchanged, while -6, 0 and 12 dB all
    // come out at -10.
    for (const auto c : { Case { -30, -30 }, { -12, -12 }, { -6, -10 }, { 0, -10 }, { 12, -10 } })
    {
        SCOPED_TRACE (c.inDb);
        Chain chain (48000.0);
        EffectParams p = everythingOff();
        p.limitOnOff = true;
        chain.update (p);
        ASSERT_FALSE (chain.chain.isBypassed (LimiterPos));

        // A constant signal makes the level equal to the sample value, so the last sample after
        // half a second gives the settled result without measuring a peak.
        Signal left (24000, (float) fromDb (c.inDb)), right = left;
        chain.run (left, right);
        EXPECT_NEAR (toDb (std::abs (left.back())), c.outDb, 1.0e-3);
        EXPECT_NEAR (toDb (std::abs (right.back())), c.outDb, 1.0e-3);
    }
}

TEST (StereoChain, CompressorRatio)
{
    // 24 dB over a -30 dB threshold, far past the 10 dB knee: out = threshold + 24 / ratio.
    struct Case { float ratio; double expectedDb; };

    // Ratio 4 gives -30 + 24 / 4 = -24 dB. Ratio 40 counts as 20, so it gives -30 + 1.2 = -28.8
    // dB, not the -29.4 dB that 40 itself would.
    for (const auto c : { Case { 1.0f, -6.0 }, { 2.0f, -18.0 }, { 4.0f, -24.0 }, { 8.0f, -27.0 }, { 40.0f, -28.8 } })
    {
        SCOPED_TRACE (c.ratio);
        Chain chain (48000.0);
        EffectParams p = everythingOff();
        p.compressorThreshold = -30.0f;
        p.compressorRatio = c.ratio;   // 40 is clamped to 20
        p.compressorAttack = 1.0f;
        p.compressorRelease = 20.0f;
        // Only a fully wet signal follows the ratio. Any dry share would lift the level above the
        // expected curve.
        p.compressorMix = 100.0f;
        chain.update (p);
        ASSERT_FALSE (chain.chain.isBypassed (CompressorPos));

        // Half a second is many times the attack of 1 ms, so the last sample shows the static
        // curve and not the gain still falling.
        Signal left (24000, (float) fromDb (-6.0)), right = left;
        chain.run (left, right);
        EXPECT_NEAR (toDb (left.back()), c.expectedDb, 1.0e-3);
    }
}

//==============================================================================
TEST (StereoChain, CutFilterSlopes)
{
    constexpr double fs = 48000.0, fc = 1000.0;

    for (const auto type : { lowPass, highPass })
    {
        for (const auto slope : { slope_12, slope_24, slope_36, slope_48 })
        {
            SCOPED_TRACE (testing::Message() << (type == lowPass ? "low-pass " : "high-pass ") << 12 * (slope + 1) << " dB/oct");
            Chain chain (fs);
            EffectParams p = everythingOff();
            p.filterOneType = type;
            p.filterOneSlope = slope;
            p.filterOneCutoff = (float) fc;

            // Let the 0.125 s cutoff ramp reach the target.
            for (int block = 0; block < 40; ++block)
                chain.update (p);

            // Exact equality is intended: the ramp has to land on the target itself, not close to
            // it. The 40 blocks are 10240 samples, beyond the 6000 of the ramp.
            ASSERT_EQ (chain.updater.getCurrentCutoff(), (float) fc);
            // The slope index counts sections from zero and each section is of second order:
            // slope_48 is index 3, so four sections and order 8.
            const auto order = 2 * (slope + 1);

            for (int section = 0; section < CutFilterStereo::numSections; ++section)
                EXPECT_EQ (chain.chain.get<FilterOnePos>().isBypassed (section), section > slope) << section;

            // At the cutoff -3 dB; an octave into the stop band 12 dB more per 12 dB of slope.
            const auto stopHz = type == lowPass ? 2.0 * fc : 0.5 * fc;
            // Two octaves into the pass band on the side away from the stop band, where the filter
            // should be close to 0 dB.
            const auto passHz = type == lowPass ? 0.25 * fc : 4.0 * fc;

            EXPECT_NEAR (chain.gainDb (fc), -3.0103, 0.05);
            EXPECT_NEAR (chain.gainDb (stopHz), butterworthDb (type == lowPass, order, stopHz, fc, fs), 0.1);
            EXPECT_NEAR (chain.gainDb (passHz), butterworthDb (type == lowPass, order, passHz, fc, fs), 0.05);
            // Ties the reference to the nominal slope: order 2 at 2 kHz gives -12.4 dB against
            // -12. The difference comes from the bilinear transform and from being only an octave
            // past the cutoff.
            EXPECT_NEAR (butterworthDb (type == lowPass, order, stopHz, fc, fs), -6.0 * order, 1.0);
        }
    }
}

TEST (StereoChain, CutFilterDesignsAreTheFrameworkButterworthSections)
{
    using Design = juce::dsp::FilterDesign<float>;

    for (const auto fs : { 44100.0, 48000.0, 96000.0 })
        for (const auto cutoff : { 20.0f, 440.0f, 5000.0f, 18000.0f })
            for (const auto slope : { slope_12, slope_24, slope_36, slope_48 })
                for (const auto isLowPass : { true, false })
                {
                    SCOPED_TRACE (testing::Message() << fs << " Hz, " << cutoff << " Hz, slope " << slope << (isLowPass ? " LP" : " HP"));
                    // Our design returns a fixed-size set by value, whereas the framework builds
                    // an array of reference-counted objects. The numbers must still be the same.
                    const auto ours = isLowPass ? StereoChain::makeLowPassCoefficients (cutoff, slope, fs)
                                                : StereoChain::makeHighPassCoefficients (cutoff, slope, fs);
                    const auto theirs = isLowPass ? Design::designIIRLowpassHighOrderButterworthMethod (cutoff, fs, 2 * (slope + 1))
                                                  : Design::designIIRHighpassHighOrderButterworthMethod (cutoff, fs, 2 * (slope + 1));
                    // Sets and sections match one to one, so an order of 8 must yield four sets,
                    // and in the same sequence as the framework's.
                    ASSERT_EQ (ours.numSets, theirs.size());

                    for (int i = 0; i < ours.numSets; ++i)
                    {
                        const auto* raw = theirs[i]->getRawCoefficients();

                        // A second-order section has five values once they are normalised: three
                        // for the feed-forward part and two for the feedback. They are compared
                        // exactly, so the arithmetic has to keep the framework's order of
                        // operations.
                        for (size_t k = 0; k < 5; ++k)
                            EXPECT_EQ (ours.sets[(size_t) i][k], raw[k]) << "set " << i << " coefficient " << k;
                    }
                }

    // A slope outside the enumeration, on either side, yields no sets at all instead of a design
    // for the nearest slope.
    EXPECT_EQ (StereoChain::makeLowPassCoefficients (1000.0f, 4, 48000.0).numSets, 0);
    EXPECT_EQ (StereoChain::makeHighPassCoefficients (1000.0f, -1, 48000.0).numSets, 0);
}

TEST (StereoChain, CutFilterSlopeChangesSwitchSectionsAtOnce)
{
    CutFilterStereo cut;
    // The steepest design has four sets, so it can serve every slope in the steps below.
    const auto design = StereoChain::makeLowPassCoefficients (800.0f, slope_48, 48000.0);

    struct Step { int slope; bool bypassed[4]; };
    // The steps go both up and down, so flags have to be cleared as well as set. A switch that
    // only ever bypassed further sections would fail at the third step.
    const Step steps[] = {
        { slope_48, { false, false, false, false } },
        { slope_12, { false, true, true, true } },
        { slope_36, { false, false, false, true } },
        { 5, { true, true, true, true } },   // outside the enumeration: everything bypassed
        { slope_24, { false, false, true, true } },
    };

    for (const auto& s : steps)
    {
        SCOPED_TRACE (s.slope);
        StereoChain::updateCutFilterStereo (cut, design, s.slope);

        for (int i = 0; i < CutFilterStereo::numSections; ++i)
            EXPECT_EQ (cut.isBypassed (i), s.bypassed[i]) << i;
    }

    // The last step was slope_24, so the first two sections are active and must hold the first two
    // sets of the design.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ (cut.getSection (i).getCoefficients(), design.sets[(size_t) i]) << i;
}

TEST (StereoChain, CutFilterStartsCleanAfterSittingOut)
{
    // Sections that sat out start again from a cleared state, not with memory of a signal from
    // before their pause: the output equals that of the same sections reset by hand.
    const auto design = [] (int slope) { return StereoChain::makeLowPassCoefficients (300.0f, slope, 48000.0); };

    // A pausedSlope of -1 means the pause is made by a bypass instead of a change of slope. The
    // list in restarted names the sections that sat out: at 12 dB section 0 keeps running and
    // keeps its memory, so resetting it by hand would wrongly alter the reference.
    struct Case { const char* label; bool contextBypassed; int pausedSlope; std::vector<int> restarted; };
    const Case cases[] = {
        { "stage flag", false, -1, { 0, 1, 2, 3 } },
        { "context bypassed", true, -1, { 0, 1, 2, 3 } },
        { "slope 48 to 12 and back", false, slope_12, { 1, 2, 3 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        std::vector<Signal> outputs;

        // The same sequence runs twice, without and with the manual reset. Equal outputs mean that
        // the chain had already cleared those sections itself.
        for (const auto resetByHand : { false, true })
        {
            Chain chain (48000.0);
            chain.runOnly (FilterOnePos);
            StereoChain::updateCutFilterStereo (chain.chain.get<FilterOnePos>(), design (slope_48), slope_48);

            // Fills the sections with the memory of a loud signal, so that any of it left after
            // the pause would show in the output.
            auto left = makeNoise (4096, 1.0f, 31), right = makeNoise (4096, 1.0f, 32);
            chain.run (left, right);

            // Pause for one block of a steady signal.
            if (c.pausedSlope >= 0)
                StereoChain::updateCutFilterStereo (chain.chain.get<FilterOnePos>(), design (c.pausedSlope), c.pausedSlope);
            else if (! c.contextBypassed)
                chain.chain.setBypassed (FilterOnePos, true);

            // The pause is one processed block, and the steady level differs from the noise before
            // and after it. A section that wrongly kept running would carry this signal into the
            // result.
            Signal steadyL (blockSize, 0.25f), steadyR = steadyL;
            float* channels[] = { steadyL.data(), steadyR.data() };
            juce::dsp::AudioBlock<float> block (channels, 2, blockSize);
            juce::dsp::ProcessContextReplacing<float> context (block);
            context.isBypassed = c.contextBypassed;
            chain.chain.process (context);

            // Resume.
            chain.chain.setBypassed (FilterOnePos, false);
            // The full slope is restored before the manual reset, so both runs have the same
            // active sections and differ in the reset alone.
            StereoChain::updateCutFilterStereo (chain.chain.get<FilterOnePos>(), design (slope_48), slope_48);

            if (resetByHand)
                for (auto section : c.restarted)
                    chain.chain.get<FilterOnePos>().getSection (section).reset();

            // Fresh seeds, the same in both runs, so any difference between the outputs can come
            // only from the state of the filters.
            auto afterL = makeNoise (blockSize, 1.0f, 33), afterR = makeNoise (blockSize, 1.0f, 34);
            chain.run (afterL, afterR);
            outputs.push_back (afterL);
        }

        EXPECT_EQ (outputs[0], outputs[1]);
    }
}

TEST (StereoChain, CutFilterStaysFiniteAtDegenerateCutoffs)
{
    // 0 Hz would give undefined coefficients, a cutoff above half the rate an unstable section.
    struct Case { const char* label; double fs; FilterType type; float cutoff; };
    const Case cases[] = {
        { "0 Hz low-pass", 48000, lowPass, 0.0f },
        { "0 Hz high-pass", 48000, highPass, 0.0f },
        { "20 kHz low-pass at 32 kHz", 32000, lowPass, 20000.0f },
        { "20 kHz high-pass at 32 kHz", 32000, highPass, 20000.0f },
        { "negative cutoff", 44100, lowPass, -50.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        Chain chain (c.fs);
        EffectParams p = everythingOff();
        p.filterOneType = c.type;
        p.filterOneSlope = slope_48;
        p.filterOneCutoff = c.cutoff;

        // 96000 samples are exactly 375 blocks of 256, so the loop below can use full blocks
        // throughout. Two seconds or more give an unstable section time to grow.
        auto left = makeNoise (96000, 0.5f, 21), right = makeNoise (96000, 0.5f, 22);

        for (size_t start = 0; start < left.size(); start += blockSize)
        {
            // Only the first block is forced. The later ones take the ordinary path, so the limits
            // on the cutoff have to hold in both.
            chain.update (p, 120.0, start == 0);
            float* channels[] = { left.data() + start, right.data() + start };
            juce::dsp::AudioBlock<float> block (channels, 2, blockSize);
            chain.chain.process (juce::dsp::ProcessContextReplacing<float> (block));
        }

        // Finds the first bad sample so that the message can tell where the filter ran away. Noise
        // of 0.5 stays well under the bound of 4 in a stable filter.
        const auto bad = std::find_if (left.begin(), left.end(), [] (float x) { return ! std::isfinite (x) || std::abs (x) > 4.0f; });
        EXPECT_EQ (bad, left.end()) << "at sample " << std::distance (left.begin(), bad);
    }
}

TEST (StereoChain, CutoffRampRedesignsEveryBlockUntilTheTarget)
{
    constexpr double fs = 48000.0;
    Chain chain (fs);
    EffectParams p = everythingOff();
    p.filterOneType = lowPass;
    p.filterOneCutoff = 2000.0f;
    chain.update (p, 120.0, true);

    // 30 blocks are 7680 samples, more than the 6000 of a ramp, so the cutoff rests at 2000 Hz
    // before the count begins.
    for (int block = 0; block < 30; ++block)
        chain.update (p);

    // A new target ramps over 0.125 s = 6000 samples: 24 blocks of 256 inside the ramp, each
    // with a new design, and the block that lands on the target.
    p.filterOneCutoff = 8000.0f;
    int changes = 0;
    auto last = chain.chain.get<FilterOnePos>().getSection (0).getCoefficients();

    // The k-th update stands at step 1 + 256 x (k - 1): the 24th at 5889 is still inside the ramp,
    // the 25th at 6145 is past its end. The 15 further blocks must leave the coefficients alone,
    // so the count also shows that the redesigning stops.
    for (int block = 0; block < 40; ++block)
    {
        chain.update (p);
        const auto now = chain.chain.get<FilterOnePos>().getSection (0).getCoefficients();
        changes += now != last ? 1 : 0;
        last = now;
    }

    EXPECT_EQ (changes, 25);
    EXPECT_EQ (chain.updater.getCurrentCutoff(), 8000.0f);
    // The snapshot keeps its default slope, so the last design must be the 12 dB one for exactly
    // 8000 Hz.
    EXPECT_EQ (last, StereoChain::makeLowPassCoefficients (8000.0f, slope_12, fs).sets[0]);
}

//==============================================================================
TEST (StereoChainUpdater, BypassRules)
{
    struct Case { const char* label; std::function<void (EffectParams&)> change; int position; bool bypassed; };
    // Every entry starts from the snapshot with all stages on and alters just what decides one
    // stage. The drive switch governs three stages at once: the gain before the clipper, the
    // clipper and the gain after it. A mix of zero or less counts as off, while the equalizer and
    // the distortion rest only when all their gains are zero.
    const Case cases[] = {
        { "drive off", [] (EffectParams& p) { p.driveOnOff = false; }, DrivePos, true },
        { "drive off: clipper", [] (EffectParams& p) { p.driveOnOff = false; }, SaturationPos, true },
        { "drive off: post-gain", [] (EffectParams& p) { p.driveOnOff = false; }, DriveOutPos, true },
        { "drive on", [] (EffectParams&) {}, SaturationPos, false },
        { "no cut filter", [] (EffectParams& p) { p.filterOneType = none; }, FilterOnePos, true },
        { "high-pass", [] (EffectParams& p) { p.filterOneType = highPass; }, FilterOnePos, false },
        { "chorus mix 0", [] (EffectParams& p) { p.chorusMix = 0.0f; }, ChorusPos, true },
        { "chorus mix negative", [] (EffectParams& p) { p.chorusMix = -0.5f; }, ChorusPos, true },
        { "phaser mix 0", [] (EffectParams& p) { p.phaserMix = 0.0f; }, PhaserPos, true },
        { "delay mix 0", [] (EffectParams& p) { p.delayMix = 0.0f; }, DelayPos, true },
        { "reverb mix 0", [] (EffectParams& p) { p.reverbMix = 0.0f; }, ReverbPos, true },
        { "convolution mix 0", [] (EffectParams& p) { p.convReverbMix = 0.0f; }, ConvReverbPos, true },
        { "eq all flat", [] (EffectParams& p) { p.eqLowGain = p.eqMidGain = p.eqHighGain = 0.0f; }, EqualizerPos, true },
        { "eq 0.01 dB on one band", [] (EffectParams& p) { p.eqLowGain = p.eqMidGain = 0.0f; p.eqHighGain = 0.01f; }, EqualizerPos, false },
        { "distortion all zero", [] (EffectParams& p) { p.distInputGain = p.distOutputGain = p.distFilterGain = 0.0f; }, DistortionPos, true },
        { "distortion filter gain only", [] (EffectParams& p) { p.distInputGain = p.distOutputGain = 0.0f; }, DistortionPos, false },
        { "master gain", [] (EffectParams& p) { p.masterGain = -100.0f; }, GainPos, false },
        { "limiter off", [] (EffectParams& p) { p.limitOnOff = false; }, LimiterPos, true },
        { "compressor mix 0", [] (EffectParams& p) { p.compressorMix = 0.0f; }, CompressorPos, true },
        { "compressor mix 1 %", [] (EffectParams& p) { p.compressorMix = 1.0f; }, CompressorPos, false },
    };

    // One chain serves all the cases, so the flags must follow the current snapshot whatever the
    // case before it left behind.
    Chain chain (48000.0);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        auto p = everythingOn();
        c.change (p);

        // From the opposite state, so the update really has to set the flag.
        chain.chain.setBypassed (c.position, ! c.bypassed);
        chain.update (p);
        EXPECT_EQ (chain.chain.isBypassed (c.position), c.bypassed);
    }
}

TEST (StereoChainUpdater, StageSettings)
{
    Chain chain (48000.0);

    struct DriveCase { float drive, postDb; };

    // The gain after the clipper is 6 dB minus the drive: 6 gives 0, 24 gives -18 and 0 gives +6,
    // so more drive mainly adds saturation and not level.
    for (const auto c : { DriveCase { 6.0f, 0.0f }, { 24.0f, -18.0f }, { 0.0f, 6.0f } })
    {
        SCOPED_TRACE (c.drive);
        auto p = everythingOn();
        p.drive = c.drive;
        chain.update (p);
        EXPECT_NEAR (chain.chain.get<DrivePos>().getGainDecibels(), c.drive, 1.0e-4);
        EXPECT_NEAR (chain.chain.get<DriveOutPos>().getGainDecibels(), c.postDb, 1.0e-4);
    }

    // Drive gains are only set while drive is on; a bypassed stage keeps its settings.
    auto p = everythingOn();
    p.driveOnOff = false;
    p.drive = 40.0f;
    chain.update (p);
    // 0 dB is what the last case above left in the stage. Had the update applied the new drive,
    // this would read 40.
    EXPECT_NEAR (chain.chain.get<DrivePos>().getGainDecibels(), 0.0f, 1.0e-4);

    // Out-of-range values: the effects processor limits them, the sampler passes them as the
    // preset holds them, except those that would make a stage run away.
    using Limits = StereoChainUpdater::Limits;

    struct LimitCase
    {
        Limits limits;
        float chorusMix, chorusRate, chorusDepth, convMix, ratio, threshold, compressorMix, eqGain, delayFeedback;
        float phaserFeedback, phaserCentre, roomSize;
    };

    // Both rows come from the same snapshot. A chorus mix of 3 becomes 1 in the first and stays 3
    // in the second, a ratio of 50 becomes 20 or stays 50, and the room size of 2 is brought down
    // to 1 in both.
    const LimitCase limitCases[] {
        { Limits::effectsProcessor, 1.0f, 10.0f, 0.0f, 100.0f, 20.0f, -60.0f, 100.0f, -24.0f, 99.0f, 1.0f, 20.0f, 1.0f },
        { Limits::sampler, 3.0f, 50.0f, -1.0f, 250.0f, 50.0f, -90.0f, 120.0f, -60.0f, 150.0f, 1.0f, 0.0f, 1.0f },
    };

    for (const auto& c : limitCases)
    {
        SCOPED_TRACE (c.limits == Limits::sampler ? "sampler" : "effects processor");
        // A new chain for each row, so a value left over from the other limits cannot pass for a
        // result.
        Chain limited (48000.0);
        p = everythingOn();
        p.chorusMix = 3.0f; p.chorusRate = 50.0f; p.chorusDepth = -1.0f;
        p.convReverbMix = 250.0f; p.convReverbIR = church;
        p.compressorRatio = 50.0f; p.compressorThreshold = -90.0f; p.compressorMix = 120.0f;
        p.eqMidGain = -60.0f; p.delayFeedbackPct = 150.0f;
        p.phaserFeedback = 1.5f; p.phaserCenterFreq = -100.0f; p.reverbSize = 2.0f;
        limited.update (p, 120.0, false, c.limits);

        const auto chorus = limited.chain.get<ChorusPos>().getParameters();
        EXPECT_EQ (chorus.mix, c.chorusMix);
        EXPECT_EQ (chorus.rate, c.chorusRate);
        EXPECT_EQ (chorus.depth, c.chorusDepth);
        // The updater hands over 250 under the sampler's limits, but the reverb itself stops at
        // 100, so both rows read 100 here.
        EXPECT_EQ (limited.chain.get<ConvReverbPos>().getParameters().mix, std::min (c.convMix, 100.0f)); // the reverb's own range
        EXPECT_EQ (limited.chain.get<ConvReverbPos>().getParameters().ir, church);
        EXPECT_EQ (limited.chain.get<CompressorPos>().getParams().ratio, c.ratio);
        EXPECT_EQ (limited.chain.get<CompressorPos>().getParams().threshold, c.threshold);
        EXPECT_EQ (limited.chain.get<CompressorPos>().getParams().mix, c.compressorMix);
        EXPECT_EQ (limited.chain.get<EqualizerPos>().getParameters().midGain, c.eqGain);
        EXPECT_EQ (limited.chain.get<ReverbPos>().getParameters().roomSize, c.roomSize);

        // Whatever came in, the sound stays finite and bounded.
        Signal left (48000, 0.0f), right (48000, 0.0f);
        // A single impulse is followed by a second of silence, so whatever sounds later comes from
        // the stages' own feedback. A loop that gains level on every pass would climb beyond the
        // bound of 100, which is +40 dB.
        left[0] = right[0] = 1.0f;
        limited.run (left, right);
        for (size_t i = 0; i < left.size(); ++i)
            ASSERT_TRUE (std::isfinite (left[i]) && std::abs (left[i]) < 100.0f) << i;
    }
}

TEST (StereoChainUpdater, MasterGainIsReappliedOnlyWhenChangedOrForced)
{
    Chain chain (48000.0);
    auto p = everythingOff();
    p.masterGain = -6.0f;
    chain.update (p);
    EXPECT_NEAR (chain.chain.get<GainPos>().getGainDecibels(), -6.0f, 1.0e-4);

    // Someone else moves the gain stage: an unchanged snapshot leaves it alone...
    chain.chain.get<GainPos>().setGainDecibels (3.0f);
    chain.update (p);
    EXPECT_NEAR (chain.chain.get<GainPos>().getGainDecibels(), 3.0f, 1.0e-4);

    // ...a forced update restores it...
    chain.update (p, 120.0, true);
    EXPECT_NEAR (chain.chain.get<GainPos>().getGainDecibels(), -6.0f, 1.0e-4);

    // ...and so does a change. -100 dB or less is silence.
    p.masterGain = -120.0f;
    chain.update (p);
    // Read as a linear gain, because silence has to be an exact zero and not just a very low
    // level.
    EXPECT_EQ (chain.chain.get<GainPos>().getGainLinear(), 0.0f);
}

//==============================================================================
TEST (StereoChain, MovingParametersNeverAllocateNorFree)
{
    Chain chain (48000.0);
    auto p = everythingOn();
    const auto irSize = [&chain] { return chain.chain.get<ConvReverbPos>().getCurrentIRSize(); };
    // Read before the first update asks for another response, so the first swap below also shows
    // as a change of length.
    auto playing = irSize();   // the response built by the preparation
    // Forced ahead of the counter, so whatever the first use of the settings sets up is not
    // counted.
    chain.update (p, 120.0, true);

    const auto noise = makeNoise (blockSize, 0.3f, 13);
    // The buffers are made before counting starts and are reused by every block.
    Signal left ((size_t) blockSize), right ((size_t) blockSize);

    // Each differs from the one before, so each swap shows as a new length; 9 is out of range
    // and plays the plate.
    const ImpulseResponse responses[] { room, hall, plate, church, gallery, (ImpulseResponse) 9 };
    int block = 0;

    // From here on the test's own code must not allocate either, which is why the loop copies into
    // ready buffers and builds its blocks on the stack.
    ScopedAllocationCounter counter;

    for (const auto response : responses)
    {
        p.convReverbIR = response;

        // Blocks keep coming, with every parameter moving, while the loader builds the new
        // response: at least 100 blocks, and until the chain plays it.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (60);
        int blocksOfThisResponse = 0;

        // Both conditions must be met to move on: 100 blocks played and a response of a new length
        // in use. A fast loader therefore still gets its 100 blocks of moving parameters, and a
        // slow one extends the loop.
        for (; blocksOfThisResponse < 100 || irSize() == playing; ++blocksOfThisResponse, ++block)
        {
            // Only leaves the loop. The check after it then reports which response failed to
            // arrive, so a stuck loader cannot hang the test.
            if (std::chrono::steady_clock::now() > deadline)
                break;

            // The moves repeat every 600 blocks, however long a response takes.
            const auto phase = block % 600;

            // Cutoff ramps to a new target every 30 blocks, type and slope move with it.
            p.filterOneCutoff = phase % 60 < 30 ? 300.0f + 40.0f * (float) (phase % 7) : 9000.0f;
            p.filterOneType = (phase / 90) % 2 == 0 ? lowPass : highPass;
            // The slope steps every 45 blocks and the type flips every 90, so they move together:
            // the low-pass runs at 12 and 24 dB, the high-pass at 36 and 48.
            p.filterOneSlope = (FilterSlope) ((phase / 45) % 4);

            // Tempo drifts every block; sync and division switch.
            p.delaySync = (phase / 50) % 2 == 1;
            p.delayDivision = (phase / 20) % 16;
            p.delayTimeMSecs = 50.0f + (float) phase;
            // Rises from 60 to 179.8 BPM over the 600 blocks, then jumps back, so the delay time
            // meets a slow drift and a sudden change.
            const auto tempo = 60.0 + 0.2 * phase;

            // Mixes, gains and dynamics move.
            p.convReverbMix = 10.0f + (float) (phase % 50);
            p.eqMidGain = -6.0f + (float) (phase % 13);
            p.masterGain = -6.0f + 0.01f * (float) phase;
            p.compressorRatio = 1.0f + (float) (phase % 10);
            p.chorusRate = 0.5f + 0.01f * (float) phase;
            p.reverbSize = (float) (phase % 100) / 100.0f;
            p.distInputGain = (float) (phase % 24);
            // Drive is off for the last 10 of every 150 blocks, so its three stages keep going in
            // and out of bypass.
            p.driveOnOff = phase % 150 < 140;

            // A forced update comes at phases 0, 200 and 400, because applying everything again
            // must not allocate either.
            chain.update (p, tempo, phase % 200 == 0);

            // The chain works in place, so the input has to be restored for each block. Otherwise
            // it would process its own output over and over.
            std::copy (noise.begin(), noise.end(), left.begin());
            std::copy (noise.begin(), noise.end(), right.begin());
            float* channels[] = { left.data(), right.data() };
            juce::dsp::AudioBlock<float> audio (channels, 2, (size_t) blockSize);
            chain.chain.process (juce::dsp::ProcessContextReplacing<float> (audio));

            // Leave the loader the processor between blocks.
            std::this_thread::yield();
        }

        // Compares lengths, which works only because neighbouring entries in the list differ in
        // length. Keep that in mind when adding or reordering responses.
        ASSERT_NE (irSize(), playing) << "response " << (int) response << " was not played within a minute";
        playing = irSize();
    }

    // Frees are counted separately, since dropping an old response or filter design on the audio
    // thread can stall it just as an allocation can.
    EXPECT_EQ (counter.getCount(), 0u);
    EXPECT_EQ (counter.getFreeCount(), 0u);

    for (auto x : left)
        ASSERT_TRUE (std::isfinite (x));
}
}
