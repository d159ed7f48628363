// SPDX-License-Identifier: GPL-3.0-or-later
#include "DSP/DspTestSupport.h"
#include "DSP/VisualEQProcessor.h"
#include "DSP/VisualEQTestSupport.h"
#include "Parameters/Identifiers.h"
#include "Sampler/SamplerTestSupport.h"
#include "Support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>

namespace VisualEQTests
{
using namespace Velmora::DSP;
using namespace Velmora::Testing;

namespace
{
    // Measures the visual EQ's processors from outside: a test sets one up, runs sine, constant or
    // noise blocks through it in place and compares the level or the samples with figures worked
    // out beforehand. BlockProcess functions let the same measuring helpers drive the whole
    // VisualEQProcessor or a single section. Sections are prepared at 48 kHz and 256 samples
    // before their first block. The last two tests edit the bands while blocks run, first in turn
    // on one thread, then from two threads at once, and count allocations inside processBlock.
    EQBandParameters eqBand (EQBandType type, double frequency, double gain, double q = 1.0)
    {
        EQBandParameters p;
        p.type = type;
        p.frequency = frequency;
        p.gain = gain;
        p.q = q;
        return p;
    }

    // The function holds a reference, so eq must outlive it. Filter state carries over from one
    // measurement to the next; the settling time of the measuring helper covers that.
    BlockProcess through (VisualEQProcessor& eq)
    {
        return [&eq] (juce::AudioBuffer<float>& block) { eq.processBlock (block); };
    }

    // Takes any type with a matching processBlock, which lets a section be measured without the
    // mode and switches of the whole EQ. The processor must outlive the result here too.
    template <typename Processor>
    BlockProcess throughProcessor (Processor& processor)
    {
        return [&processor] (juce::AudioBuffer<float>& block) { processor.processBlock (block); };
    }

    // The phase counts from offset: passing b * eqBlockSize for block b joins the blocks into one
    // unbroken sine, while a constant 0 would make the phase jump at block borders for tones that
    // do not fit 256 samples.
    juce::AudioBuffer<float> makeSineBlock (double frequency, float amplitude, int numChannels = 2, int offset = 0)
    {
        juce::AudioBuffer<float> block (numChannels, eqBlockSize);

        for (int ch = 0; ch < numChannels; ++ch)
            for (int i = 0; i < eqBlockSize; ++i)
                block.setSample (ch, i, amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * frequency * (offset + i) / eqSampleRate));

        return block;
    }
}

//==============================================================================
TEST (ParametricEQ, EachBandTypeShapesTheSpectrumAroundItsFrequency)
{
    // The bounds are tight where theory gives an exact value, such as a bell's centre, and wide
    // where only the shape matters: a shelf at its own frequency just has to lie between nothing
    // and its plateau. At 12 dB per octave a pass filter would be about 36 dB down after three
    // octaves, inside the -60 to -30 window. The notch's floor of -400 dB leaves room for a tiny
    // numeric residue.
    struct Case { const char* label; EQBandType type; double gain; double probeHz; double minDb; double maxDb; };

    // One band at 1 kHz, Q 1, measured with sines at 48 kHz.
    const Case cases[] = {
        { "bell boost at its centre", EQBandType::Bell, 6.0, 1000.0, 5.95, 6.05 },
        { "bell cut at its centre", EQBandType::Bell, -6.0, 1000.0, -6.05, -5.95 },
        { "bell boost two octaves away", EQBandType::Bell, 6.0, 250.0, 0.0, 1.5 },
        { "low shelf plateau", EQBandType::LowShelf, 6.0, 30.0, 5.7, 6.05 },
        { "low shelf at its frequency", EQBandType::LowShelf, 6.0, 1000.0, 0.5, 5.5 },
        { "low shelf high above", EQBandType::LowShelf, 6.0, 15000.0, -0.05, 0.3 },
        { "high shelf plateau", EQBandType::HighShelf, -6.0, 20000.0, -6.05, -5.5 },
        { "high shelf at its frequency", EQBandType::HighShelf, -6.0, 1000.0, -5.5, -0.5 },
        { "high shelf far below", EQBandType::HighShelf, -6.0, 30.0, -0.3, 0.05 },
        { "low-pass at its frequency (gain Q)", EQBandType::LowPass, 0.0, 1000.0, -0.05, 0.05 },
        { "low-pass three octaves up", EQBandType::LowPass, 0.0, 8000.0, -60.0, -30.0 },
        { "high-pass at its frequency (gain Q)", EQBandType::HighPass, 0.0, 1000.0, -0.05, 0.05 },
        { "high-pass three octaves down", EQBandType::HighPass, 0.0, 125.0, -60.0, -30.0 },
        { "notch at its centre", EQBandType::Notch, 0.0, 1000.0, -400.0, -40.0 },
        { "notch two octaves away", EQBandType::Notch, 0.0, 4000.0, -0.5, 0.0 },
        { "band-pass at its centre", EQBandType::BandPass, 0.0, 1000.0, -0.05, 0.05 },
        { "band-pass a decade up", EQBandType::BandPass, 0.0, 10000.0, -25.0, -15.0 },
        { "tilt as a low shelf: plateau", EQBandType::Tilt, 6.0, 30.0, 5.7, 6.05 },
        { "tilt as a low shelf: high above", EQBandType::Tilt, 6.0, 15000.0, -0.05, 0.3 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // A new processor for each case keeps bands and filter state of the previous case out of
        // the measurement.
        VisualEQProcessor eq;
        eq.prepare (eqSampleRate, eqBlockSize);
        ASSERT_EQ (eq.getParametricEQ().addBand (eqBand (c.type, 1000.0, c.gain)), 0);

        // The helper discards half a second and then measures whole periods: at 250 Hz that is 25
        // periods, or 4800 samples. Whole periods keep the projection free of leakage.
        const auto gain = measureBlockGainDb (through (eq), c.probeHz);
        EXPECT_GE (gain, c.minDb);
        EXPECT_LE (gain, c.maxDb);
    }
}

TEST (ParametricEQ, BandsActInSeriesAndDisabledBandsAreSkipped)
{
    VisualEQProcessor eq;
    eq.prepare (eqSampleRate, eqBlockSize);
    auto& parametric = eq.getParametricEQ();
    parametric.addBand (eqBand (EQBandType::Bell, 1000.0, 6.0));
    parametric.addBand (eqBand (EQBandType::Bell, 1000.0, 6.0));
    // Gains in series multiply, so their dB values add: 6 + 6 = 12 dB. Bands running in parallel
    // would give another figure.
    EXPECT_NEAR (measureBlockGainDb (through (eq), 1000.0), 12.0, 0.05);

    // This is a copy, so the change takes effect only through setBandParameters.
    auto second = parametric.getBandParameters (1);
    second.enabled = false;
    parametric.setBandParameters (1, second);
    EXPECT_NEAR (measureBlockGainDb (through (eq), 1000.0), 6.0, 0.05);
}

TEST (ParametricEQ, RemovingABandLeavesTheOthersInOrder)
{
    VisualEQProcessor eq;
    eq.prepare (eqSampleRate, eqBlockSize);
    auto& parametric = eq.getParametricEQ();
    parametric.addBand (eqBand (EQBandType::Bell, 300.0, 6.0, 4.0));
    parametric.addBand (eqBand (EQBandType::Bell, 1000.0, -9.0, 4.0));
    parametric.addBand (eqBand (EQBandType::Bell, 5000.0, 3.0, 4.0));
    // The result is dropped on purpose; the run leaves state in each filter, which a removal could
    // otherwise mix up unnoticed.
    measureBlockGainDb (through (eq), 1000.0);   // every band has run

    // The later bands move down by one, so the -9 dB band goes from index 1 to 0 and the next band
    // added gets index 2.
    parametric.removeBand (0);
    ASSERT_EQ (parametric.getNumBands(), 2);
    EXPECT_EQ (parametric.getBandParameters (0).gain, -9.0);

    // A band added after a removal reuses the free filter slot and starts clean.
    EXPECT_EQ (parametric.addBand (eqBand (EQBandType::Bell, 300.0, -3.0, 4.0)), 2);

    struct Probe { double hz; double expectedDb; };

    // Each probe sits on one band's centre, and Q 4 keeps the bands narrow enough to tell apart.
    // At 300 Hz the new -3 dB must show, not the +6 dB of the removed band.
    for (auto probe : { Probe { 300.0, -3.0 }, Probe { 1000.0, -9.0 }, Probe { 5000.0, 3.0 } })
    {
        SCOPED_TRACE (probe.hz);
        EXPECT_NEAR (measureBlockGainDb (through (eq), probe.hz), probe.expectedDb, 0.3);   // neighbours add a little
    }
}

TEST (ParametricEQ, KeepsItsListWithinLimitsAndIgnoresBadIndexes)
{
    // No prepare here: the list and its limits must work before any sample rate has been set.
    ParametricEQ parametric;
    EXPECT_EQ (parametric.getNumBands(), 0);
    EXPECT_EQ (parametric.addBand (eqBand (EQBandType::Bell, 100000.0, 60.0, 0.0)), 0);

    const auto limited = parametric.getBandParameters (0);
    EXPECT_EQ (limited.frequency, 20000.0);
    EXPECT_EQ (limited.gain, 24.0);
    EXPECT_EQ (limited.q, 0.1);

    // NaN compares false with everything, so limiting to a range cannot be relied on to catch it;
    // the frequency must fall back to 1000 Hz. The q of 20 is an ordinary number and is limited to
    // 10.
    parametric.setBandParameters (0, eqBand (EQBandType::Notch, std::nan (""), -1.0, 20.0));
    EXPECT_EQ (parametric.getBandParameters (0).type, EQBandType::Notch);
    EXPECT_EQ (parametric.getBandParameters (0).frequency, 1000.0) << "a non-finite value takes the default";
    EXPECT_EQ (parametric.getBandParameters (0).q, 10.0);

    // The list has one band, so 5, -1 and 3 all miss it. None of the three calls may add, change
    // or remove anything.
    parametric.setBandParameters (5, eqBand (EQBandType::LowPass, 500.0, 0.0));
    parametric.setBandParameters (-1, eqBand (EQBandType::LowPass, 500.0, 0.0));
    parametric.removeBand (3);
    EXPECT_EQ (parametric.getNumBands(), 1);
    // Reading outside the list yields default parameters instead of a failure, so a caller cannot
    // tell a bad index from a default band.
    EXPECT_TRUE (parametric.getBandParameters (7) == EQBandParameters {});

    // The assertion also ends the loop: if addBand refused too early, the count would stop growing
    // and the loop would never finish.
    while (parametric.getNumBands() < ParametricEQ::MaxBands)
        ASSERT_GE (parametric.addBand ({}), 0);

    EXPECT_EQ (parametric.addBand ({}), -1) << "a full list refuses more bands";

    parametric.clearBands();
    EXPECT_EQ (parametric.getNumBands(), 0);
}

//==============================================================================
TEST (GraphicEQ, BandsCutAndBoostAtTheirFrequenciesAndNearZeroBandsAreSkipped)
{
    // The tolerance is taken on both sides, so the distant probe accepts 0 to 0.6 dB: the skirt of
    // a boost may add a little but must not cut.
    struct Case { const char* label; double gain; double probeHz; double expectedDb; double tolerance; };
    const Case cases[] = {
        { "boost at centre", 9.0, 1000.0, 9.0, 0.05 },
        { "cut at centre", -9.0, 1000.0, -9.0, 0.05 },
        { "boost three octaves away", 9.0, 8000.0, 0.3, 0.3 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        GraphicEQ graphic;
        graphic.prepare (eqSampleRate, eqBlockSize);
        graphic.addBand ({ 1000.0, c.gain, 1.0 });
        EXPECT_NEAR (measureBlockGainDb (throughProcessor (graphic), c.probeHz), c.expectedDb, c.tolerance);
    }

    // A gain of 0.005 dB either way must count as zero and leave the samples as they were. The 0.5
    // dB case guards the other side, since a processor that did nothing would pass the first
    // three.
    struct SkipCase { double gain; bool passesUntouched; };

    for (auto c : { SkipCase { 0.005, true }, SkipCase { -0.005, true }, SkipCase { 0.0, true }, SkipCase { 0.5, false } })
    {
        SCOPED_TRACE (c.gain);
        GraphicEQ graphic;
        graphic.prepare (eqSampleRate, eqBlockSize);
        graphic.addBand ({ 1000.0, c.gain, 1.0 });

        auto block = makeSineBlock (1000.0, 0.5f);
        // The copy has its own samples and must be taken first, because processBlock overwrites
        // its argument.
        const auto input = block;
        graphic.processBlock (block);
        EXPECT_EQ (sameSamples (block, input), c.passesUntouched);
    }
}

//==============================================================================
TEST (DynamicEQ, BandReactsToTheLevelInItsBand)
{
    // Amplitude 1.0 is 0 dB and 0.001 is -60 dB. Compressing a 0 dB tone above -30 dB at ratio 4
    // asks for 30 x 0.75 = 22.5 dB of cut, which the limit shortens to 12. The gate case lies 40
    // dB under its threshold and ends at the same limit.
    struct Case
    {
        const char* label;
        DynamicEQMode mode;
        double threshold, ratio;
        double toneHz, amplitude;
        double minDb, maxDb;
    };

    // Band at 1 kHz, Q 1, maxGain 12 dB. Loud tones drive the gain into its limit, which
    // makes the result exact despite the per-sample envelope.
    const Case cases[] = {
        { "compress: loud tone in band", DynamicEQMode::Compress, -30.0, 4.0, 1000.0, 1.0, -12.05, -11.95 },
        { "compress: quiet tone in band", DynamicEQMode::Compress, -20.0, 4.0, 1000.0, 0.001, -0.01, 0.01 },
        { "compress: loud tone far out of band", DynamicEQMode::Compress, -30.0, 4.0, 100.0, 1.0, -1.5, 0.01 },
        { "expand: loud tone in band", DynamicEQMode::Expand, -30.0, 2.0, 1000.0, 1.0, 11.95, 12.05 },
        { "expand: quiet tone in band", DynamicEQMode::Expand, -20.0, 2.0, 1000.0, 0.001, -0.01, 0.01 },
        { "gate: quiet tone cut by at most maxGain", DynamicEQMode::Gate, -20.0, 4.0, 1000.0, 0.001, -12.05, -11.95 },
        { "gate: loud tone left open", DynamicEQMode::Gate, -30.0, 4.0, 1000.0, 1.0, -0.01, 0.01 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        DynamicEQ dynamic;
        dynamic.prepare (eqSampleRate, eqBlockSize);

        // Frequency, Q and maxGain keep their defaults, and the expected ranges count on these
        // being 1 kHz, 1 and 12 dB.
        DynamicEQBandParameters p;
        p.mode = c.mode;
        p.threshold = c.threshold;
        p.ratio = c.ratio;
        ASSERT_EQ (dynamic.addBand (p), 0);

        const auto gain = measureBlockGainDb (throughProcessor (dynamic), c.toneHz, c.amplitude);
        EXPECT_GE (gain, c.minDb);
        EXPECT_LE (gain, c.maxDb);

        // The 100 Hz tone is left out because the band's gain acts around 1 kHz: what the band
        // reports and what happens to a tone far away need not agree. The reported value is
        // signed, so a cut reads about -12 and an expansion about +12.
        if (c.toneHz == 1000.0)
        {
            EXPECT_NEAR (dynamic.getGainReduction (0), gain, 0.1) << "the reported gain is the applied one";
        }
    }
}

TEST (DynamicEQ, AFreshBandLeavesQuietInputAlone)
{
    // The envelope starts at silence: a band must not cut a tone far below its threshold
    // while the envelope falls from some arbitrary start level.
    DynamicEQ dynamic;
    dynamic.prepare (eqSampleRate, eqBlockSize);
    dynamic.addBand ({});   // compress above -20 dB

    auto block = makeSineBlock (1000.0, 0.01f);   // -40 dB
    const auto input = block;
    dynamic.processBlock (block);

    // The very first block is checked sample by sample without any settling, as a wrong start
    // level would show here and fade later. The tolerance is a ten-thousandth of the tone's peak.
    for (int i = 0; i < eqBlockSize; ++i)
        ASSERT_NEAR (block.getSample (0, i), input.getSample (0, i), 1.0e-6f) << "sample " << i;
}

//==============================================================================
TEST (MultibandDynamics, BandsBelowThresholdSumBackToAFlatResponse)
{
    // Splitting into n bands takes n - 1 crossovers, so the last entries of the shorter cases do
    // not matter; the table just gives all three a value.
    struct Case { const char* label; int numBands; std::array<double, 3> crossovers; };
    const Case cases[] = {
        { "one band", 1, { 1000.0, 1000.0, 1000.0 } },
        { "two bands", 2, { 1000.0, 1000.0, 1000.0 } },
        { "three bands, every crossover at 1 kHz (the initial settings)", 3, { 1000.0, 1000.0, 1000.0 } },
        { "three bands, spread", 3, { 250.0, 2500.0, 1000.0 } },
        { "four bands, spread", 4, { 150.0, 1000.0, 6000.0 } },
        { "four bands, crossovers out of order", 4, { 6000.0, 150.0, 1000.0 } },
    };

    DynamicsBandParameters quiet;
    quiet.threshold = 0.0;   // the -20 dB test tones stay far below the threshold and its knee

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        MultibandDynamics multiband;
        multiband.prepare (eqSampleRate, eqBlockSize);
        multiband.setNumBands (c.numBands);

        // The frequencies are set one at a time, so even a sorted set can pass through an unsorted
        // stage on the way. The last case stays unsorted, and its bands must still add up flat.
        for (int i = 0; i < 3; ++i)
            multiband.setCrossoverFrequency (i, c.crossovers[(size_t) i]);

        // Bands not in use get the quiet settings as well, so no case depends on the default
        // threshold.
        for (int band = 0; band < MultibandDynamics::MaxBands; ++band)
            multiband.setBandParameters (band, quiet);

        // The probes lie on crossovers, between them and beyond them. Errors in phase between
        // neighbouring bands show most at a crossover, where both contribute about equally.
        for (auto hz : { 60.0, 150.0, 400.0, 1000.0, 2500.0, 6000.0, 15000.0 })
        {
            SCOPED_TRACE (hz);
            EXPECT_NEAR (measureBlockGainDb (throughProcessor (multiband), hz, 0.1, 0.3), 0.0, 0.05);
        }
    }
}

TEST (MultibandDynamics, BandCompressorFollowsItsStaticCurve)
{
    // Above the threshold the excess is divided by the ratio: -8 dB is 12 dB over -20, and 12 / 4
    // = 3 gives -17 dB.
    struct Case
    {
        const char* label;
        double inputDb;
        DynamicsBandParameters parameters;
        // In a soft knee the cut grows with the square of the distance from the knee's lower edge.
        // At the threshold with a 6 dB knee that distance is 3 dB, so the change is (1/4 - 1) x 3
        // x 3 / (2 x 6) = -0.5625 dB, hence -20.5625.
        double expectedDb;
    };

    auto band = [] (double knee, double ratio = 4.0)
    {
        DynamicsBandParameters p;
        p.threshold = -20.0;
        p.ratio = ratio;
        p.knee = knee;
        return p;
    };

    // Make-up gain applies below the threshold as well, so a -30 dB input shows it alone: -30 + 3
    // = -27 dB, and with the automatic amount -30 + 7.5 = -22.5 dB.
    auto withMakeup = band (0.0);
    withMakeup.makeupGain = 3.0;
    auto withAutoMakeup = band (0.0);
    withAutoMakeup.autoMakeup = true;   // + 20 x 0.75 x 0.5 = 7.5 dB
    // Tested at -8 dB, where an active band would give -17, so an unchanged level proves the
    // bypass.
    auto disabled = band (0.0);
    disabled.enabled = false;

    // One band, so a constant level passes straight to the compressor (threshold -20 dB).
    const Case cases[] = {
        { "below threshold", -30.0, band (0.0), -30.0 },
        { "above threshold, ratio 4", -8.0, band (0.0), -17.0 },
        { "ratio 1 leaves the level", -8.0, band (0.0, 1.0), -8.0 },
        { "in the middle of a 6 dB knee", -20.0, band (6.0), -20.5625 },
        { "make-up gain", -30.0, withMakeup, -27.0 },
        { "automatic make-up", -30.0, withAutoMakeup, -22.5 },
        { "disabled band passes", -8.0, disabled, -8.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        MultibandDynamics multiband;
        multiband.prepare (eqSampleRate, eqBlockSize);
        multiband.setNumBands (1);
        multiband.setBandParameters (0, c.parameters);

        // A constant has no ripple for the envelope to follow, so after a second the output sits
        // on the static curve and one sample is enough to read it. An input of -8 dB becomes a
        // level of about 0.398.
        const auto level = (float) juce::Decibels::decibelsToGain (c.inputDb);
        const auto out = settleConstant (throughProcessor (multiband), level, 1.0);
        EXPECT_NEAR (juce::Decibels::gainToDecibels (out, -200.0f), c.expectedDb, 0.01);
    }
}

TEST (MultibandDynamics, MutedBandIsRemovedFromTheSum)
{
    MultibandDynamics multiband;
    multiband.prepare (eqSampleRate, eqBlockSize);
    multiband.setNumBands (2);
    multiband.setCrossoverFrequency (0, 1000.0);

    // The threshold of 0 dB rules out compression of the test tones, so any loss measured below
    // comes from the split and the mute. Mute is turned on only after band 0 has received its
    // settings.
    DynamicsBandParameters p;
    p.threshold = 0.0;
    multiband.setBandParameters (0, p);
    p.mute = true;
    multiband.setBandParameters (1, p);

    EXPECT_NEAR (measureBlockGainDb (throughProcessor (multiband), 100.0), 0.0, 0.2);
    // The tone lies more than three octaves above the crossover. The muted band is gone, but the
    // low band's slope still lets a trace through, so the test asks for less than -35 dB and not
    // for silence.
    EXPECT_LT (measureBlockGainDb (throughProcessor (multiband), 10000.0), -35.0);

    // These settings still have mute on. As the only band it takes the whole signal, with no
    // neighbour to leak, so the output must be exactly zero. A run of 0.01 s comes to two blocks.
    auto silenced = p;
    multiband.setNumBands (1);
    multiband.setBandParameters (0, silenced);
    EXPECT_EQ (settleConstant (throughProcessor (multiband), 0.5f, 0.01), 0.0f);
}

TEST (MultibandDynamics, AFreshBandLeavesQuietInputAlone)
{
    MultibandDynamics multiband;
    multiband.prepare (eqSampleRate, eqBlockSize);
    multiband.setNumBands (1);   // compress above -20 dB

    juce::AudioBuffer<float> block (2, eqBlockSize);
    juce::FloatVectorOperations::fill (block.getWritePointer (0), 0.01f, eqBlockSize);   // -40 dB
    juce::FloatVectorOperations::fill (block.getWritePointer (1), 0.01f, eqBlockSize);
    multiband.processBlock (block);

    // One band means no crossover that could shift the signal, so output can be compared with
    // input directly. Checking starts at the first sample, where an envelope starting too high
    // would cause a dip.
    for (int i = 0; i < eqBlockSize; ++i)
        ASSERT_NEAR (block.getSample (0, i), 0.01f, 1.0e-7f) << "sample " << i;
}

//==============================================================================
TEST (TransientShaper, ShapesTheAttackAndTheSustainOfAnOnset)
{
    struct Case
    {
        const char* label;
        TransientShaperParameters parameters;
        double onsetGainMin, onsetGainMax;     // 2 ms after the onset
        double steadyGainMin, steadyGainMax;   // 1 s after it
    };

    auto shaper = [] (double attack, double sustain, double outputGain = 0.0)
    {
        TransientShaperParameters p;
        p.attack = attack;
        p.sustain = sustain;
        p.outputGain = outputGain;
        return p;
    };

    // Attack settings must leave the steady gain at 1 and sustain settings must leave the onset
    // near 1, which shows that the two controls act on different phases. The output gain of 6.0206
    // dB is a factor of 2 and has to appear at both probes.
    const Case cases[] = {
        { "neutral", shaper (0.0, 0.0), 0.999, 1.001, 0.999, 1.001 },
        { "attack +100 triples the onset", shaper (100.0, 0.0), 2.9, 3.0, 0.999, 1.001 },
        { "attack -100 silences the onset", shaper (-100.0, 0.0), 0.0, 0.1, 0.999, 1.001 },
        { "sustain +100 doubles the body", shaper (0.0, 100.0), 0.999, 1.1, 1.99, 2.0 },
        { "sustain -100 leaves a fifth of the body", shaper (0.0, -100.0), 0.9, 1.001, 0.199, 0.201 },
        { "output gain", shaper (0.0, 0.0, 6.0206), 1.99, 2.01, 1.99, 2.01 },
    };

    constexpr float level = 0.5f;
    // At 48 kHz the silence lasts 0.1 s, the onset probe comes 96 samples or 2 ms after the step,
    // and the steady probe one second after it.
    constexpr int silence = 4800, onsetProbe = silence + 96, steadyProbe = silence + 48000;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        TransientShaper transient;
        transient.prepare (eqSampleRate, eqBlockSize);
        transient.setParameters (c.parameters);

        juce::AudioBuffer<float> block (2, eqBlockSize);
        // No accepted range reaches below 0, so a probe that was never hit fails the test.
        double onsetGain = -1.0, steadyGain = -1.0;

        // The loop must include the block that contains steadyProbe, sample 52800: the last block
        // starts at 52736. The step itself falls at sample 192 of block 18, so it is met in the
        // middle of a block.
        for (int start = 0; start <= steadyProbe; start += eqBlockSize)
        {
            for (int i = 0; i < eqBlockSize; ++i)
                for (int ch = 0; ch < 2; ++ch)
                    block.setSample (ch, i, start + i < silence ? 0.0f : level);

            transient.processBlock (block);

            for (int i = 0; i < eqBlockSize; ++i)
            {
                if (start + i == onsetProbe)
                    onsetGain = block.getSample (0, i) / level;

                // The onset was read from channel 0 and the body is read from channel 1, so both
                // channels are covered.
                if (start + i == steadyProbe)
                    steadyGain = block.getSample (1, i) / level;
            }
        }

        EXPECT_GE (onsetGain, c.onsetGainMin);
        EXPECT_LE (onsetGain, c.onsetGainMax);
        EXPECT_GE (steadyGain, c.steadyGainMin);
        EXPECT_LE (steadyGain, c.steadyGainMax);
        // The level follows the input and not the shaped output: with sustain +100 the output is
        // near 1.0, yet 0.5 is expected.
        EXPECT_NEAR (transient.getSustainLevel(), level, 0.01);
    }
}

TEST (VisualEQProcessors, NeedingTwoChannelsLeaveAMonoBufferUntouched)
{
    VisualEQProcessor eq;
    eq.prepare (eqSampleRate, eqBlockSize);

    // The thresholds of -60 dB and the strong shaper settings would clearly change a tone of
    // amplitude 0.9. Without them an untouched buffer could simply mean that there was nothing to
    // do.
    DynamicEQBandParameters dynamicBand;
    dynamicBand.threshold = -60.0;
    eq.getDynamicEQ().addBand (dynamicBand);
    DynamicsBandParameters loud;
    loud.threshold = -60.0;

    // All bands are set, so the test does not depend on how many are active by default.
    for (int band = 0; band < MultibandDynamics::MaxBands; ++band)
        eq.getMultibandDynamics().setBandParameters (band, loud);

    TransientShaperParameters shaper;
    shaper.attack = 100.0;
    shaper.outputGain = 6.0;
    eq.getTransientShaper().setParameters (shaper);

    struct Case { const char* label; VisualEQMode mode; };

    for (auto c : { Case { "dynamic EQ", VisualEQMode::DynamicEQ }, Case { "multiband dynamics", VisualEQMode::MultibandDynamics },
                    Case { "transient shaper", VisualEQMode::TransientShaper } })
    {
        SCOPED_TRACE (c.label);
        // A section needs both its mode and its switch to run, and these three switches start off.
        // The equality check means something only once both are set.
        eq.setMode (c.mode);
        eq.setDynamicEQEnabled (true);
        eq.setMultibandEnabled (true);
        eq.setTransientShaperEnabled (true);

        auto block = makeSineBlock (1000.0, 0.9f, 1);
        const auto input = block;
        eq.processBlock (block);
        EXPECT_TRUE (sameSamples (block, input));
    }
}

//==============================================================================
TEST (VisualEQProcessor, DisabledPassesBlocksUntouchedAndFeedsNoAnalyser)
{
    VisualEQProcessor eq;
    eq.prepare (eqSampleRate, eqBlockSize);
    // A 12 dB boost on the very frequency of the test tone, so a block processed by mistake cannot
    // pass as unchanged.
    eq.getParametricEQ().addBand (eqBand (EQBandType::Bell, 1000.0, 12.0));
    eq.setEnabled (false);

    // Forty blocks make 10240 samples of continuous sine, room for two frames of 4096 points.
    for (int b = 0; b < 40; ++b)
    {
        auto block = makeSineBlock (1000.0, 0.5f, 2, b * eqBlockSize);
        const auto input = block;
        eq.processBlock (block);
        ASSERT_TRUE (sameSamples (block, input));
    }

    EXPECT_FALSE (eq.getPreAnalyzer().isNextBlockReady());
    EXPECT_FALSE (eq.getPostAnalyzer().isNextBlockReady());
    // With nothing analysed, the reading stays at the floor value even at the tone's frequency.
    EXPECT_EQ (eq.getPostAnalyzer().getMagnitudeAtFrequency (1000.0), SpectrumAnalyzer::minDB);
}

TEST (VisualEQProcessor, InitialSettingsPassTheSignalAndAnalyseItBeforeAndAfter)
{
    VisualEQProcessor eq;
    // These values are read before prepare, so they are the ones set on construction; the sample
    // rate of 44100 and block size of 512 are placeholders until prepare replaces them.
    EXPECT_TRUE (eq.isEnabled());
    EXPECT_EQ (eq.getMode(), VisualEQMode::ParametricEQ);
    EXPECT_TRUE (eq.isParametricEQEnabled());
    EXPECT_TRUE (eq.isAnalyzerEnabled());
    EXPECT_FALSE (eq.isGraphicEQEnabled() || eq.isDynamicEQEnabled() || eq.isMultibandEnabled() || eq.isTransientShaperEnabled());
    EXPECT_EQ (eq.getSampleRate(), 44100.0);
    EXPECT_EQ (eq.getBlockSize(), 512);

    eq.prepare (eqSampleRate, eqBlockSize);

    // The parametric section is on but has no bands, so it must hand the samples through exactly
    // while 51200 of them pass both analysers.
    for (int b = 0; b < 200; ++b)
    {
        auto block = makeSineBlock (1000.0, 0.5f, 2, b * eqBlockSize);
        const auto input = block;
        eq.processBlock (block);
        ASSERT_TRUE (sameSamples (block, input));
    }

    // Nothing changes the signal between the two analysers, so both must show the same tone. A
    // sine of 0.5 peaks near -6 dB; the limit of -20 leaves room for the window and for a tone
    // between two bins, while 5 kHz must stay far below.
    for (auto* analyser : { &eq.getPreAnalyzer(), &eq.getPostAnalyzer() })
    {
        EXPECT_TRUE (analyser->isNextBlockReady());
        EXPECT_GT (analyser->getInterpolatedMagnitude (1000.0), -20.0f);
        EXPECT_LT (analyser->getMagnitudeAtFrequency (5000.0), -60.0f);
    }
}

TEST (VisualEQProcessor, ModeAndSwitchesSelectWhichProcessorsRun)
{
    // In the single modes the other sections are mostly switched on too, which shows that the mode
    // alone keeps them out. In full mode the gains add in dB: 6 + 4 - 12 = -2, without the graphic
    // EQ 6 - 12 = -6, and without the dynamic EQ 6 + 4 = 10.
    struct Case
    {
        const char* label;
        VisualEQMode mode;
        bool parametricOn, graphicOn, dynamicOn;
        double expectedDb;
    };

    // Parametric +6 dB and graphic +4 dB at 1 kHz; a dynamic band that gates the quiet tone
    // by its 12 dB limit.
    const Case cases[] = {
        { "parametric mode", VisualEQMode::ParametricEQ, true, true, true, 6.0 },
        { "parametric mode, parametric off", VisualEQMode::ParametricEQ, false, true, true, 0.0 },
        { "graphic mode", VisualEQMode::GraphicEQ, true, true, true, 4.0 },
        { "graphic mode, graphic off", VisualEQMode::GraphicEQ, true, false, true, 0.0 },
        { "dynamic mode", VisualEQMode::DynamicEQ, true, true, true, -12.0 },
        { "multiband mode (nothing above threshold)", VisualEQMode::MultibandDynamics, true, true, true, 0.0 },
        { "full, all on", VisualEQMode::Full, true, true, true, -2.0 },
        { "full, graphic off", VisualEQMode::Full, true, false, true, -6.0 },
        { "full, dynamic off", VisualEQMode::Full, true, true, false, 10.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        VisualEQProcessor eq;
        eq.prepare (eqSampleRate, eqBlockSize);
        eq.getParametricEQ().addBand (eqBand (EQBandType::Bell, 1000.0, 6.0));
        eq.getGraphicEQ().addBand ({ 1000.0, 4.0, 1.0 });

        DynamicEQBandParameters gate;
        gate.mode = DynamicEQMode::Gate;
        // With 0 dB as threshold the gate stays shut even after the boosts: the tone enters at -40
        // dB and reaches at most -30.
        gate.threshold = 0.0;
        eq.getDynamicEQ().addBand (gate);

        eq.setMode (c.mode);
        eq.setParametricEQEnabled (c.parametricOn);
        eq.setGraphicEQEnabled (c.graphicOn);
        eq.setDynamicEQEnabled (c.dynamicOn);
        // Switched on in every case, and harmless: at -30 dB or less the tone stays under the
        // default threshold of -20 dB, and the bands add up flat.
        eq.setMultibandEnabled (true);

        EXPECT_NEAR (measureBlockGainDb (through (eq), 1000.0, 0.01), c.expectedDb, 0.1);
    }
}

TEST (VisualEQProcessor, FullModeRunsTheEQsBeforeTheDynamicEQ)
{
    // The parametric cut brings the tone below the gate's threshold only when it runs first:
    // -24 dB from the bell, then -12 dB from the closed gate.
    VisualEQProcessor eq;
    eq.prepare (eqSampleRate, eqBlockSize);
    eq.getParametricEQ().addBand (eqBand (EQBandType::Bell, 1000.0, -24.0));

    DynamicEQBandParameters gate;
    gate.mode = DynamicEQMode::Gate;
    gate.threshold = -30.0;
    eq.getDynamicEQ().addBand (gate);

    eq.setMode (VisualEQMode::Full);
    eq.setDynamicEQEnabled (true);

    // Amplitude 0.3 is about -10.5 dB, above the gate's threshold of -30. After the bell it is
    // about -34.5 dB, so the gate closes and the total is -24 - 12 = -36 dB. In the other order
    // the gate would stay open and the result would be near -24.
    EXPECT_NEAR (measureBlockGainDb (through (eq), 1000.0, 0.3), -36.0, 0.1);
}

TEST (VisualEQProcessor, LoadStateReadsOnlyTheEnabledSwitch)
{
    // An empty var stored as a property is not the same as no property at all, so present decides
    // whether anything is written.
    struct Case { const char* label; juce::var value; bool present; bool expected; };
    const Case cases[] = {
        { "absent", {}, false, true },
        { "false", false, true, false },
        { "true", true, true, true },
        { "text 0 from a file", "0", true, false },
        { "text 1 from a file", "1", true, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        juce::ValueTree state (IDs::visualEQState);
        // A mode in the state must be ignored; the check at the end expects the initial mode.
        state.setProperty ("mode", 5, nullptr);

        if (c.present)
            state.setProperty ("enabled", c.value, nullptr);

        VisualEQProcessor eq;
        // Starts from the opposite of the expected value, so a load that does nothing fails. For
        // the absent case this means that a missing property turns the EQ on and does not keep the
        // current setting.
        eq.setEnabled (! c.expected);
        eq.loadState (state);
        EXPECT_EQ (eq.isEnabled(), c.expected);
        EXPECT_EQ (eq.getMode(), VisualEQMode::ParametricEQ);
    }
}

//==============================================================================
namespace
{
    /** Every section of the visual EQ with bands in use, for the real-time tests. */
    void setUpFullSuite (VisualEQProcessor& eq)
    {
        eq.prepare (eqSampleRate, eqBlockSize);
        eq.setMode (VisualEQMode::Full);
        eq.setGraphicEQEnabled (true);
        eq.setDynamicEQEnabled (true);
        eq.setMultibandEnabled (true);
        eq.setTransientShaperEnabled (true);

        for (int i = 0; i < 6; ++i)
            eq.getParametricEQ().addBand (eqBand (static_cast<EQBandType> (i), 100.0 * (i + 1), 3.0));

        // The frequencies go up in octaves from 31.25 Hz to 31.25 x 512 = 16000 Hz, with
        // alternating gains so that no band falls into the near-zero range that is skipped.
        for (int i = 0; i < 10; ++i)
            eq.getGraphicEQ().addBand ({ 31.25 * std::pow (2.0, i), i % 2 == 0 ? 2.0 : -2.0, 1.4 });

        // Together with the expander this makes two dynamic bands. editBands picks its band with
        // step % 2 and counts on both being there.
        eq.getDynamicEQ().addBand ({});
        DynamicEQBandParameters expander;
        expander.mode = DynamicEQMode::Expand;
        expander.frequency = 4000.0;
        eq.getDynamicEQ().addBand (expander);

        auto& multiband = eq.getMultibandDynamics();
        multiband.setNumBands (4);
        multiband.setCrossoverFrequency (0, 200.0);
        multiband.setCrossoverFrequency (1, 2000.0);
        multiband.setCrossoverFrequency (2, 8000.0);

        TransientShaperParameters shaper;
        shaper.attack = 50.0;
        shaper.sustain = -30.0;
        eq.getTransientShaper().setParameters (shaper);

        // The 64 frames match the range from which the threaded test reads, edits % 64.
        eq.getPostAnalyzer().enableSpectrogram (true, 64);
    }

    /** One round of edits as the designer makes them, driven by `step`. */
    void editBands (VisualEQProcessor& eq, int step, std::mt19937& rng)
    {
        // The step decides which band and which kind of edit comes next, and the generator
        // supplies the values.
        std::uniform_real_distribution<double> unit (0.0, 1.0);
        auto& parametric = eq.getParametricEQ();

        // The modulo keeps the index inside the list, and the check keeps it from dividing by
        // zero.
        if (parametric.getNumBands() > 0)
            parametric.setBandParameters (step % parametric.getNumBands(),
                                          eqBand (static_cast<EQBandType> (step % 8), 20.0 + 15000.0 * unit (rng),
                                                  -24.0 + 48.0 * unit (rng), 0.2 + 5.0 * unit (rng)));

        // Removal stops at two bands and adding stops at twelve, so the list keeps changing length
        // without running empty or full. The random factor is below 1, so the index stays below
        // the count.
        if (step % 7 == 0 && parametric.getNumBands() > 2)
            parametric.removeBand ((int) (unit (rng) * parametric.getNumBands()));

        if (step % 5 == 0 && parametric.getNumBands() < 12)
            parametric.addBand (eqBand (EQBandType::Bell, 50.0 + 5000.0 * unit (rng), 6.0 * unit (rng)));

        auto& graphic = eq.getGraphicEQ();
        // There is no check for an empty list here: setUpFullSuite must have added its ten bands
        // first. With ten bands, step % 10 also gives each band back its own octave while the gain
        // moves between -12 and +12 dB.
        graphic.setBandParameters (step % graphic.getNumBands(), { 31.25 * std::pow (2.0, step % 10), -12.0 + 24.0 * unit (rng), 1.4 });

        auto& dynamic = eq.getDynamicEQ();
        // Reads the band, changes three fields and writes it back, so its other settings stay as
        // they were.
        auto dynamicBand = dynamic.getBandParameters (step % 2);
        dynamicBand.threshold = -40.0 * unit (rng);
        dynamicBand.frequency = 200.0 + 8000.0 * unit (rng);
        dynamicBand.mode = static_cast<DynamicEQMode> (step % 3);
        dynamic.setBandParameters (step % 2, dynamicBand);

        auto& multiband = eq.getMultibandDynamics();
        // The number of bands runs from 1 to 4, and the band edited below is step % 4, which is
        // the last active one: step 6 gives three bands and edits index 2. Crossovers are drawn
        // without sorting, so they can end up in any order.
        multiband.setNumBands (1 + step % 4);
        multiband.setCrossoverFrequency (step % 3, 100.0 + 10000.0 * unit (rng));
        DynamicsBandParameters band;
        band.threshold = -30.0 * unit (rng);
        band.ratio = 1.0 + 10.0 * unit (rng);
        band.autoMakeup = step % 2 == 0;
        multiband.setBandParameters (step % 4, band);

        TransientShaperParameters shaper;
        shaper.attack = -100.0 + 200.0 * unit (rng);
        shaper.sustain = -100.0 + 200.0 * unit (rng);
        shaper.attackTime = 1.0 + 20.0 * unit (rng);
        eq.getTransientShaper().setParameters (shaper);

        // Changing the frame size in mid-stream is the hard case for the analyser. Even multiples
        // of 97 choose 4096 and odd ones 1024, so every hit changes the size.
        if (step % 97 == 0)
            eq.getPreAnalyzer().setFFTSize (step % 2 == 0 ? FFTSize::Size4096 : FFTSize::Size1024);

        if (step % 131 == 0)
            eq.getPostAnalyzer().setWindowType (static_cast<WindowType> (step % 6));

        // The mode alternates: step 53 selects multiband dynamics and step 106 goes back to the
        // full chain, so sections stop and later resume with old state.
        if (step % 53 == 0)
            eq.setMode (step % 2 == 0 ? VisualEQMode::Full : VisualEQMode::MultibandDynamics);
    }
}

TEST (VisualEQProcessor, ProcessesWithoutAllocatingWhileBandsMove)
{
    VisualEQProcessor eq;
    setUpFullSuite (eq);

    std::mt19937 rng (7);
    const auto noise = makeNoise (eqBlockSize, 0.5f);
    juce::AudioBuffer<float> block (2, eqBlockSize);
    // Half of the largest frame size, so the buffer is long enough whichever size editBands
    // selects.
    std::vector<float> magnitudes (SpectrumAnalyzer::MaxFFTSize / 2);
    std::size_t allocations = 0;

    for (int step = 0; step < 600; ++step)
    {
        editBands (eq, step, rng);

        // Twenty loud blocks alternate with twenty quiet ones at a twentieth of the level. Each
        // stretch lasts about 107 ms and moves the dynamics sections across their thresholds in
        // both directions.
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < eqBlockSize; ++i)
                block.setSample (ch, i, noise[(size_t) i] * (step % 40 < 20 ? 1.0f : 0.05f));

        {
            // The scope covers processBlock alone. Edits and analyser reads outside it may
            // allocate, as they do not belong to the audio path.
            ScopedAllocationCounter counter;
            eq.processBlock (block);
            allocations += counter.getCount();
        }

        // A NaN or infinity in a recursive filter tends to stay there, so checking after each
        // block names the step that caused it.
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < eqBlockSize; ++i)
                ASSERT_TRUE (std::isfinite (block.getSample (ch, i))) << "step " << step;

        eq.getPostAnalyzer().getMagnitudes (magnitudes.data(), (int) magnitudes.size());
    }

    EXPECT_EQ (allocations, 0u);
}

TEST (VisualEQProcessor, MessageThreadEditsNeverDisturbTheAudioThread)
{
    VisualEQProcessor eq;
    setUpFullSuite (eq);

    std::atomic<bool> audioDone { false };
    std::atomic<int> blocksProcessed { 0 };
    std::atomic<std::size_t> audioAllocations { 0 };
    std::atomic<bool> outputFinite { true };

    // This thread plays the audio callback: 3000 blocks, or 16 seconds of sound, processed as fast
    // as they will go while the test's own thread edits.
    std::thread audioThread ([&]
    {
        const auto noise = makeNoise (eqBlockSize, 0.5f, 99);
        juce::AudioBuffer<float> block (2, eqBlockSize);
        std::size_t allocations = 0;

        for (int b = 0; b < 3000; ++b)
        {
            for (int ch = 0; ch < 2; ++ch)
                juce::FloatVectorOperations::copy (block.getWritePointer (ch), noise.data(), eqBlockSize);

            {
                ScopedAllocationCounter counter;
                eq.processBlock (block);
                allocations += counter.getCount();
            }

            // Bad samples only set a flag. A fatal assertion would return from this function
            // before audioDone is set, and the edit loop below would never end.
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < eqBlockSize; ++i)
                    if (! std::isfinite (block.getSample (ch, i)))
                        outputFinite = false;

            ++blocksProcessed;
        }

        audioAllocations = allocations;
        // Set last, after the allocation count is stored, because it ends the edit loop.
        audioDone = true;
    });

    std::mt19937 rng (11);
    std::vector<float> magnitudes (1024), frequencies (128);
    generateLogFrequencies (frequencies.data(), (int) frequencies.size());
    int edits = 0;

    // Editing lasts exactly as long as the processing, so the number of edits varies between runs.
    // The reads of spectra and gain reduction stand in for a display that polls while audio runs.
    while (! audioDone.load())
    {
        editBands (eq, edits++, rng);
        eq.getPreAnalyzer().getLogMagnitudes (magnitudes.data(), frequencies.data(), (int) frequencies.size());
        eq.getPostAnalyzer().getMagnitudes (magnitudes.data(), (int) magnitudes.size());
        eq.getPostAnalyzer().getSpectrogramFrame (edits % 64);
        eq.getDynamicEQ().getGainReduction (0);
        eq.getMultibandDynamics().getGainReduction (edits % 4);

        // A frame is fetched only when one is reported ready, while the audio thread may be
        // completing the next.
        if (eq.getPostAnalyzer().isNextBlockReady())
            eq.getPostAnalyzer().fetchNextBlock();

        // Gives the audio thread a turn now and then, which matters when both share one core.
        if (edits % 500 == 0)
            std::this_thread::yield();
    }

    // The thread uses eq and the local variables by reference, so it must have ended before the
    // results are read and eq is measured from here.
    audioThread.join();

    EXPECT_EQ (blocksProcessed.load(), 3000);
    EXPECT_GT (edits, 100) << "the edits must overlap the processing";
    EXPECT_TRUE (outputFinite.load());
    EXPECT_EQ (audioAllocations.load(), 0u);

    // After the storm the last settings are the ones in force.
    eq.setMode (VisualEQMode::ParametricEQ);
    // By now the list holds between 2 and 12 bands with random settings. One of them left over, or
    // an edit that got lost, would move the result away from 6 dB. The other sections are still
    // switched on, but parametric mode leaves them out.
    eq.getParametricEQ().clearBands();
    eq.getParametricEQ().addBand (eqBand (EQBandType::Bell, 1000.0, 6.0));
    EXPECT_NEAR (measureBlockGainDb (through (eq), 1000.0), 6.0, 0.05);
}
}
