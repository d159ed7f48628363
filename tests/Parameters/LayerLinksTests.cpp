// SPDX-License-Identifier: GPL-3.0-or-later
#include "Parameters/LayerLinks.h"

#include <gtest/gtest.h>

namespace LayerLinksTests
{
// Pins the layer parameter tables and the texts that name a layer setting as a link target. The
// first test compares the tables, which share one enumerator as index, with a row written out per
// parameter. The others build link texts and parse them back, then feed the parser texts it cannot
// fully read.
TEST (LayerLinks, TablesHoldNamesRangesDefaultsAndSuffixes)
{
    struct Case { int param; const char* name; float start, end, interval, skew; double def; const char* suffix; };
    const Case cases[] = {
        { lLayerKeyRange, "Key Range", 0.0f, 127.0f, 1.0f, 1.0f, 0.0, "" },
        { lLayerGain, "Gain", -60.0f, 0.0f, 0.1f, 1.2f, 0.0, " dB" },
        { lLayerPan, "Pan", -100.0f, 100.0f, 1.0f, 1.0f, 0.0, "" },
        { lLayerAttackPct, "Attack Pct", 0.0f, 200.0f, 0.1f, 1.0f, 100.0, " %" },
        { lLayerDecayPct, "Decay Pct", 0.0f, 200.0f, 0.1f, 1.0f, 100.0, " %" },
        { lLayerSustainPct, "Sustain Pct", 0.0f, 200.0f, 0.1f, 1.0f, 100.0, " %" },
        { lLayerReleasePct, "Release Pct", 0.0f, 200.0f, 0.1f, 1.0f, 100.0, " %" },
        { lLayerPitchShift, "Pitch Shift", 0.0f, 1.0f, 0.0f, 1.0f, 0.0, " semitones" },
    };

    // The table above has eight rows, so a ninth parameter stops the build here and its row is not
    // forgotten.
    static_assert (lNumLayerParams == 8);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto& range = lLayerParamRanges[(size_t) c.param];
        EXPECT_EQ (layerParamString[(size_t) c.param], c.name);
        EXPECT_EQ (range.start, c.start);
        EXPECT_EQ (range.end, c.end);
        EXPECT_FLOAT_EQ (range.interval, c.interval);
        EXPECT_FLOAT_EQ (range.skew, c.skew);
        EXPECT_EQ (defaultLayerValues[(size_t) c.param], c.def);
        EXPECT_EQ (layerParamSuffixString[(size_t) c.param], c.suffix);
        EXPECT_GE (c.def, range.start);
        EXPECT_LE (c.def, range.end);
    }
}

TEST (LayerLinks, LinkTextsRoundTripForEveryLinkableSetting)
{
    // Runs past 9 so that two-digit layer numbers are parsed as well.
    for (int layer = 0; layer < 12; ++layer)
    {
        // Starts at Gain because Key Range does not survive parsing: its name is read as Gain.
        for (int param = lLayerGain; param < lNumLayerParams; ++param)
        {
            const auto text = getLayerLinkID (layer, param);
            SCOPED_TRACE (text.toStdString());
            const auto info = getLayerLinkInfoFromID (text);
            EXPECT_EQ (info.ID, param);
            EXPECT_EQ (info.layerIndex, layer);
        }
    }

    EXPECT_EQ (getLayerLinkID (2, lLayerGain), "Layer 2 Gain");
    EXPECT_EQ (getLayerLinkID (3, lLayerAttackPct), "Layer 3 Attack Pct");
    // The display text carries the layer's name instead of its number, so the 4 leaves no trace in
    // it.
    EXPECT_EQ (getLayerDisplayID ("Strings", 4, lLayerPan), "Strings: Pan");
    EXPECT_EQ (getLayerDisplayID ("Pad", 0, lLayerReleasePct), "Pad: Release Pct");
}

TEST (LayerLinks, ParsingFallsBackToGainAndLayerZero)
{
    struct Case { const char* text; int param; int layer; };
    // The two halves fall back separately: Layer 9 Volume keeps its 9 and becomes Gain, while
    // Layer x Pan keeps Pan and becomes layer 0. Names must match in case, and a negative number
    // comes through unclamped.
    const Case cases[] = {
        { "Layer 3 Release Pct", lLayerReleasePct, 3 },
        { "Layer 3 Key Range", lLayerGain, 3 },
        { "Layer 9 Volume", lLayerGain, 9 },
        { "Layer 1 pan", lLayerGain, 1 },
        { "Layer 12", lLayerGain, 12 },
        { "Layer -1 Pan", lLayerPan, -1 },
        { "Layer x Pan", lLayerPan, 0 },
        { "Layer  Pan", lLayerPan, 0 },
        { "Layer", lLayerGain, 0 },
        { "", lLayerGain, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        const auto info = getLayerLinkInfoFromID (c.text);
        EXPECT_EQ (info.ID, c.param);
        EXPECT_EQ (info.layerIndex, c.layer);
    }

    const LayerLinkInfo fresh;
    EXPECT_EQ (fresh.ID, lLayerGain);
    EXPECT_EQ (fresh.layerIndex, 0);
}
}
