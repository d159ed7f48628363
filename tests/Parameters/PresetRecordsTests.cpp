// SPDX-License-Identifier: GPL-3.0-or-later
#include "Parameters/PresetRecords.h"

#include <gtest/gtest.h>

#include <type_traits>

namespace PresetRecordsTests
{
// Pins down the default values of the parameter records and the voice count of each synth mode,
// and checks that the effect snapshot can be copied as plain data.
TEST (PresetRecords, DefaultsTheEnginesRelyOn)
{
    const EqualizerParameters eq;
    EXPECT_FLOAT_EQ (eq.lowFc, 125.0f);
    EXPECT_FLOAT_EQ (eq.midFc, 1000.0f);
    EXPECT_FLOAT_EQ (eq.highFc, 8000.0f);

    // The first pair is written out as std::pair so that the compiler can deduce the type of the
    // list; the shorter braces after it follow that type.
    for (auto [gain, q] : { std::pair { eq.lowGain, eq.lowQ }, { eq.midGain, eq.midQ }, { eq.highGain, eq.highQ } })
    {
        EXPECT_FLOAT_EQ (gain, 0.0f);
        EXPECT_FLOAT_EQ (q, 0.707f);
    }

    const DelayParameters delay;
    EXPECT_FLOAT_EQ (delay.timeMSec, 500.0f);
    EXPECT_FLOAT_EQ (delay.feedback, 25.0f);
    EXPECT_FALSE (delay.sync);
    EXPECT_EQ (delay.division, 4);

    EXPECT_EQ (SynthModeVoices[mono], 1);
    EXPECT_EQ (SynthModeVoices[poly], 32);
    EXPECT_EQ (SynthModeVoices[mono_legato], 1);

    const kvo::ADSRParameters adsr;
    EXPECT_FLOAT_EQ (adsr.attack, 0.01f);
    EXPECT_FLOAT_EQ (adsr.sustain, 1.0f);
    EXPECT_FLOAT_EQ (adsr.release, 0.1f);
}

TEST (PresetRecords, SnapshotIsPlainDataForTheAudioThread)
{
    // Fails at compile time if a member such as a string or vector is added, whose copy could
    // allocate on the audio thread.
    static_assert (std::is_trivially_copyable_v<EffectParams>);
    static_assert (std::is_trivially_copyable_v<CompressorParameters>);

    EffectParams a;
    a.delayDivision = 7;
    a.arpSpeed = 3.0f;
    EffectParams b;
    b = a;
    EXPECT_EQ (b.delayDivision, 7);
    EXPECT_FLOAT_EQ (b.arpSpeed, 3.0f);
    EXPECT_FLOAT_EQ (EffectParams().eqHighQ, 0.707f);
}
}
