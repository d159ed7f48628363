// SPDX-License-Identifier: GPL-3.0-or-later
#include "Parameters/EffectParamsSnapshot.h"
#include "Parameters/Identifiers.h"
#include "Parameters/ProjectTree.h"
#include "WrapperTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace EffectParamsSnapshotTests
{
using namespace WrapperTests;

// Checks how properties stored in a preset's tree become a plain EffectParams value. The tests
// write properties into a tree, wrap it in a PresetParameters and compare fields of the struct
// that make returns, while fill does the same work on a struct the caller already owns. Together
// they pin down which fields are scaled from percent, which pass through unchanged, which are left
// untouched, and that taking a snapshot costs no allocation.
TEST (EffectParamsSnapshot, WithoutAPresetEveryFieldKeepsItsDefault)
{
    // A null preset is a valid argument and yields the struct's defaults.
    const auto snapshot = EffectParamsSnapshot::make (nullptr);
    EXPECT_EQ (snapshot.filterOneCutoff, 0.0f);
    // Non-zero defaults such as this one tell a properly initialised struct from a merely zeroed
    // one.
    EXPECT_EQ (snapshot.eqLowFc, 125.0f);
    EXPECT_EQ (snapshot.eqMidQ, 0.707f);
    EXPECT_EQ (snapshot.distFilterFrequency, 7000.0f);
    EXPECT_EQ (snapshot.delayDivision, 4);
    EXPECT_EQ (snapshot.masterGain, 0.0f);
    EXPECT_FALSE (snapshot.limitOnOff);
    EXPECT_EQ (snapshot.chorusMix, 0.0f);
    EXPECT_EQ (snapshot.tremoloMix, 0.0f);
    EXPECT_EQ (snapshot.arpSpeed, 1.0f);
}

// Runs a table of stored value, field reader and expected result through make. A stored chorusMix
// of 40 must come out as 0.4: unscaled it would be 40, and scaled twice it would be 0.004.
TEST (EffectParamsSnapshot, PercentagesBecomeProportionsExactlyOnce)
{
    struct Case
    {
        // Held by reference, so the identifier must outlive the table; the IDs constants do.
        const juce::Identifier& property;
        // A var lets one column hold doubles, ints and bools.
        juce::var stored;
        // Integer and bool fields are cast to float here so that a single comparison serves all
        // rows; true reads as 1.0f.
        std::function<float (const EffectParams&)> field;
        float expected;
    };

    // Not every percentage is scaled: delayFeedbackPct, convReverbMix and compressorMix keep their
    // 0 to 100 form, so 30 stays 30 there while a delayMix of 30 becomes 0.3. Signs survive
    // scaling, as with phaserFeedback, where -50 becomes -0.5.
    const Case cases[] = {
        { IDs::chorusMix, 40.0, [] (const EffectParams& p) { return p.chorusMix; }, 0.4f },
        { IDs::chorusDepth, 20.0, [] (const EffectParams& p) { return p.chorusDepth; }, 0.2f },
        { IDs::chorusRate, 3.0, [] (const EffectParams& p) { return p.chorusRate; }, 3.0f },
        { IDs::phaserMix, 50.0, [] (const EffectParams& p) { return p.phaserMix; }, 0.5f },
        { IDs::phaserDepth, 70.0, [] (const EffectParams& p) { return p.phaserDepth; }, 0.7f },
        { IDs::phaserFeedback, -50.0, [] (const EffectParams& p) { return p.phaserFeedback; }, -0.5f },
        { IDs::phaserCenterFreq, 900.0, [] (const EffectParams& p) { return p.phaserCenterFreq; }, 900.0f },
        { IDs::delayMix, 30.0, [] (const EffectParams& p) { return p.delayMix; }, 0.3f },
        { IDs::delayFeedbackPct, 30.0, [] (const EffectParams& p) { return p.delayFeedbackPct; }, 30.0f },
        { IDs::delayTimeMSec, 250.0, [] (const EffectParams& p) { return p.delayTimeMSecs; }, 250.0f },
        { IDs::reverbMix, 60.0, [] (const EffectParams& p) { return p.reverbMix; }, 0.6f },
        { IDs::reverbSize, 80.0, [] (const EffectParams& p) { return p.reverbSize; }, 0.8f },
        { IDs::reverbDamping, 10.0, [] (const EffectParams& p) { return p.reverbDamping; }, 0.1f },
        { IDs::convReverbMix, 70.0, [] (const EffectParams& p) { return p.convReverbMix; }, 70.0f },
        { IDs::compressorMix, 80.0, [] (const EffectParams& p) { return p.compressorMix; }, 80.0f },
        { IDs::flangerMix, 90.0, [] (const EffectParams& p) { return p.flangerMix; }, 0.9f },
        { IDs::flangerDepth, 45.0, [] (const EffectParams& p) { return p.flangerDepth; }, 0.45f },
        { IDs::flangerFeedback, -100.0, [] (const EffectParams& p) { return p.flangerFeedback; }, -1.0f },
        { IDs::flangerDelay, 0.3, [] (const EffectParams& p) { return p.flangerDelay; }, 0.3f },
        { IDs::tremoloMix, 100.0, [] (const EffectParams& p) { return p.tremoloMix; }, 1.0f },
        { IDs::tremoloDepth, 25.0, [] (const EffectParams& p) { return p.tremoloDepth; }, 0.25f },
        { IDs::tremoloWaveform, 2, [] (const EffectParams& p) { return (float) p.tremoloWaveform; }, 2.0f },
        { IDs::autoPanMix, 35.0, [] (const EffectParams& p) { return p.autoPanMix; }, 0.35f },
        { IDs::autoPanDepth, 65.0, [] (const EffectParams& p) { return p.autoPanDepth; }, 0.65f },
        { IDs::autoPanRate, 2.0, [] (const EffectParams& p) { return p.autoPanRate; }, 2.0f },
        { IDs::drive, 12.0, [] (const EffectParams& p) { return p.drive; }, 12.0f },
        { IDs::driveOnOff, true, [] (const EffectParams& p) { return (float) p.driveOnOff; }, 1.0f },
        { IDs::filterType, 2, [] (const EffectParams& p) { return (float) p.filterOneType; }, 2.0f },
        { IDs::filterCutoff, 1500.0, [] (const EffectParams& p) { return p.filterOneCutoff; }, 1500.0f },
        { IDs::filterSlope, 3, [] (const EffectParams& p) { return (float) p.filterOneSlope; }, 3.0f },
        { IDs::delaySync, true, [] (const EffectParams& p) { return (float) p.delaySync; }, 1.0f },
        { IDs::delayDivision, 7, [] (const EffectParams& p) { return (float) p.delayDivision; }, 7.0f },
        { IDs::convReverbIR, 3, [] (const EffectParams& p) { return (float) p.convReverbIR; }, 3.0f },
        { IDs::eqMidQ, 2.5, [] (const EffectParams& p) { return p.eqMidQ; }, 2.5f },
        { IDs::eqHighGain, -6.0, [] (const EffectParams& p) { return p.eqHighGain; }, -6.0f },
        { IDs::distFilterFrequency, 3000.0, [] (const EffectParams& p) { return p.distFilterFrequency; }, 3000.0f },
        { IDs::gain, -9.0, [] (const EffectParams& p) { return p.masterGain; }, -9.0f },
        { IDs::limiterOnOff, false, [] (const EffectParams& p) { return (float) p.limitOnOff; }, 0.0f },
        { IDs::compressorRelease, 120.0, [] (const EffectParams& p) { return p.compressorRelease; }, 120.0f },
        { IDs::attack, 0.5, [] (const EffectParams& p) { return p.attack; }, 0.5f },
        { IDs::sustain, 0.25, [] (const EffectParams& p) { return p.sustain; }, 0.25f },
    };

    auto tree = createPresetState ("Snapshot");
    // Built once, before the cases write their properties, so each later write to the tree has to
    // be visible through it.
    PresetParameters preset (tree, 0);

    // Properties pile up in the shared tree from case to case, which is harmless because each case
    // reads only its own field.
    for (const auto& c : cases)
    {
        // All rows fail on the same two lines, so the trace names the property at fault.
        SCOPED_TRACE (c.property.toString());
        tree.setProperty (c.property, c.stored, nullptr);
        // Compares with a small tolerance because scaling to a proportion can round.
        EXPECT_FLOAT_EQ (c.field (EffectParamsSnapshot::make (&preset)), c.expected);

        // The same value read back from a file arrives as text.
        tree.setProperty (c.property, c.stored.toString(), nullptr);
        // The text form must convert to the same number before scaling. A bool turns into "1" or
        // "0", so driveOnOff still has to read as 1.0f.
        EXPECT_FLOAT_EQ (c.field (EffectParamsSnapshot::make (&preset)), c.expected);
    }
}

// Stores voice properties and expects make to ignore them, then checks that fill does not
// overwrite them either.
TEST (EffectParamsSnapshot, VoiceFieldsAreLeftToTheEngineThatNeedsThem)
{
    auto tree = createPresetState ("Voice");
    tree.setProperty (IDs::lfoRate, 7.0, nullptr);
    tree.setProperty (IDs::lfoDepth, 50.0, nullptr);
    tree.setProperty (IDs::lfoRouting, 1, nullptr);
    tree.setProperty (IDs::arpEnabled, true, nullptr);
    // Differs from the default of 1, so a conversion that did read this property would be noticed.
    tree.setProperty (IDs::arpSpeed, 3.0, nullptr);
    tree.setProperty (IDs::synthEnabled, true, nullptr);
    PresetParameters preset (tree, 0);

    const auto snapshot = EffectParamsSnapshot::make (&preset);
    // Serves as the reference, so the test need not repeat the default numbers.
    const EffectParams defaults;
    EXPECT_EQ (snapshot.lfoRate, defaults.lfoRate);
    EXPECT_EQ (snapshot.lfoDepth, defaults.lfoDepth);
    EXPECT_EQ (snapshot.lfoRouting, defaults.lfoRouting);
    EXPECT_EQ (snapshot.arpEnabled, defaults.arpEnabled);
    EXPECT_EQ (snapshot.arpSpeed, defaults.arpSpeed);
    EXPECT_EQ (snapshot.synthEnabled, defaults.synthEnabled);

    // Filling leaves what the caller set in those fields alone.
    EffectParams mine;
    // 4 is neither the default 1 nor the stored 3, so both a reset and an overwrite by fill would
    // show.
    mine.arpSpeed = 4.0f;
    EffectParamsSnapshot::fill (preset, mine);
    EXPECT_EQ (mine.arpSpeed, 4.0f);
}

TEST (EffectParamsSnapshot, TakingOneNeitherAllocatesNorFrees)
{
    // The tree and preset are built outside the measured lambda, so their own allocations are not
    // counted.
    auto tree = createPresetState ("Audio");
    PresetParameters preset (tree, 0);
    EXPECT_EQ (allocationsOnAudioThread ([&]
    {
        // Many repeats also expose an allocation that happens only on some calls.
        for (int i = 0; i < 1000; ++i)
            juce::ignoreUnused (EffectParamsSnapshot::make (&preset));
    }), 0u);
}
}
