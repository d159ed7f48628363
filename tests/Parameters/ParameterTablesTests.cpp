// SPDX-License-Identifier: GPL-3.0-or-later
#include "Parameters/Identifiers.h"
#include "Parameters/ParameterTables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace ParameterTablesTests
{
namespace
{
// Pins the parameter tables, which run in parallel: one enumerator picks the identifier, link
// name, kind, range, default and choice texts of a parameter. Some tests walk the 179 rows for
// rules that hold throughout; others compare chosen rows with values written out here, including
// rows that break the pattern. The last tests cover the helpers that turn link names into indices
// and identifiers, and the table for old numeric links. The tables are only read, so the tests do
// not depend on their order.
struct RowCase
{
    int index;
    const char* identifier;
    const char* linkName;
    ParamType kind;
};

// Rows whose enumerator, identifier or link name does not follow the usual spelling pattern,
// plus the first and last of each block.
const RowCase rowCases[] = {
    { lSynthMode, "synthMode", "Synth Mode", paramChoice },
    { lNumVoices, "numVoices", "Number of Voices", paramChoice },
    { lGlide, "glideTime", "Glide Time", paramFloat },
    { lDelayTimeMSec, "delayTimeMSec", "Delay Time", paramFloat },
    { lDelaySync, "delaySync", "Delay Sync", paramOnOff },
    { lConvReverbIR, "convReverbIR", "Convolution Reverb IR", paramChoice },
    { lCompressorKnee, "compressorKnee", "Compressor Knee", paramFloat },
    { lCompressorMakeup, "compressorMakeup", "Compressor make-up", paramFloat },
    { lArpGate, "arpGate", "Arp Gate", paramFloat },
    { lVisualEQEnabled, "visualEQEnabled", "Visual EQ Enabled", paramOnOff },
    { lFMAlgorithm, "fmAlgorithm", "FM Algorithm", paramChoice },
    { lFMOperator1Level, "fmOperator1Level", "FM Operator 1 Level", paramFloat },
    { lFMOperator3Waveform, "fmOperator3Waveform", "FM Operator 3 Waveform", paramChoice },
    { lFMOperator4EnvEnabled, "fmOperator4EnvEnabled", "FM Operator 4 Env Enabled", paramOnOff },
    { lFMMasterLevel, "fmMasterLevel", "FM Master Level", paramFloat },
    { lFMVelocitySensitivity, "fmVelocitySensitivity", "FM Velocity Sensitivity", paramOnOff },
    { lNoiseGateOnOff, "noiseGateOnOff", "Noise Gate On/Off", paramOnOff },
    { lDeEsserOnOff, "deEsserOnOff", "De-Esser On/Off", paramOnOff },
    { lMultibandCompressorHighRelease, "multibandCompressorHighRelease", "Multiband Compressor High Release", paramFloat },
    { lParametricEQQ, "parametricEQQ", "Parametric EQ Q", paramFloat },
    { lHighPassFilterSlope, "highPassFilterSlope", "High-Pass Filter Slope", paramChoice },
    { lAllPassFilterQ, "allPassFilterQ", "All-Pass Filter Q", paramChoice },
    { lFlangerDelayTime, "flangerDelay", "Flanger Delay", paramFloat },
    { lFlangerLfoShape, "flangerLfoShape", "Flanger LFO Shape", paramChoice },
    { lTremoloShape, "tremoloWaveform", "Tremolo Shape", paramChoice },
    { lAutoPanDepth, "autoPanDepth", "Auto Pan Depth", paramFloat },
};

// Fewer than two texts covers both forms found in the tables: a list with one empty text, and a
// list with nothing in it. The test below tells the two apart.
bool isRowWithoutUsableChoices (int index)
{
    return lTypes[(size_t) index] == paramChoice && lChoices[(size_t) index].size() < 2;
}
}

TEST (ParameterTables, RowsCarryTheirIdentifierLinkNameAndKind)
{
    // A row missing from or added to one table would shift those after it, and the first and last
    // rows of each block show where the shift begins.
    for (const auto& c : rowCases)
    {
        SCOPED_TRACE (c.identifier);
        EXPECT_EQ (instIDs[(size_t) c.index].toString(), c.identifier);
        EXPECT_EQ (linkIDs[(size_t) c.index], c.linkName);
        EXPECT_EQ (lTypes[(size_t) c.index], c.kind);
    }

    // The property identifiers and the shared identifier objects are the same names.
    EXPECT_EQ (instIDs[lFilterCutoff], IDs::filterCutoff);
    // The enumerator says shape while the identifier says waveform, so the one cannot be derived
    // from the other.
    EXPECT_EQ (instIDs[lTremoloShape], IDs::tremoloWaveform);
}

TEST (ParameterTables, LinkSlotsAfterTheParametersAreReadByEnumerator)
{
    // The parameters fill slots 0 to 178, and the extra link names follow from 179. The
    // enumerators lie one above the slot with their own text: lPresetSelect is 180, which reads "L
    // Out", and lMidiMonitor is 183, which reads as empty.
    EXPECT_EQ (linkIDs[179], "Preset Select");
    EXPECT_EQ (linkIDs[lPresetSelect], "L Out");
    EXPECT_EQ (linkIDs[lLOut], "R Out");
    EXPECT_EQ (linkIDs[lROut], "Midi Monitor");
    EXPECT_EQ (linkIDs[lMidiMonitor], "");
}

TEST (ParameterTables, IdentifiersAndLinkNamesAreUniqueAndKindsAsCounted)
{
    std::set<juce::String> identifiers, names;
    int counts[3] = {};

    for (int i = 0; i < lNumParams; ++i)
    {
        SCOPED_TRACE (i);
        // The insert reports false when the text is already in the set, so the trace names the
        // second of two equal rows.
        EXPECT_TRUE (identifiers.insert (instIDs[(size_t) i].toString()).second);
        EXPECT_TRUE (names.insert (linkIDs[(size_t) i]).second);
        EXPECT_TRUE (linkIDs[(size_t) i].isNotEmpty());
        // The kind serves as an array index, which relies on the three enumerators having the
        // values 0 to 2.
        ++counts[lTypes[(size_t) i]];
    }

    // Covers slots 179 to 182 against the same set, so an extra link name may not repeat a
    // parameter's either. Slot 183 is empty and stays out.
    for (int i = lNumParams; i < lMidiMonitor; ++i)
        EXPECT_TRUE (names.insert (linkIDs[(size_t) i]).second) << i;

    // The three counts add up to 179, the number of rows. A new parameter, or one that changes its
    // kind, has to be counted here too.
    EXPECT_EQ (counts[paramFloat], 138);
    EXPECT_EQ (counts[paramOnOff], 14);
    EXPECT_EQ (counts[paramChoice], 27);
}

TEST (ParameterTables, EveryRangeIsValidAndDefaultsAreTheRowsOwn)
{
    for (int i = 0; i < lNumParams; ++i)
    {
        SCOPED_TRACE (linkIDs[(size_t) i].toStdString());
        const auto& range = lParamRanges[(size_t) i];

        // Mapping to a proportion divides by the length of the range, so it must not be zero.
        EXPECT_LT (range.start, range.end);
        // An interval of 0 is valid and means that values do not snap.
        EXPECT_GE (range.interval, 0.0f);
        EXPECT_GT (range.skew, 0.0f);
        // The defaults exist as doubles and as floats; the two tables must agree to float
        // precision.
        EXPECT_FLOAT_EQ ((float) lParamDefaultValues[(size_t) i], lParamDefaults[(size_t) i]);

        // Every row from 73 on defaults to 0, whatever its range.
        if (i >= lFMAlgorithm)
        {
            EXPECT_EQ (lParamDefaultValues[(size_t) i], 0.0);
        }
    }
}

TEST (ParameterTables, DefaultsOutsideTheirRangesStayAsTheRowsGiveThem)
{
    // Code that reads a default cannot take it to lie within the row's range. The voice count's
    // 32, for instance, belongs to a choice row whose range ends at 1.
    const std::pair<int, float> cases[] = {
        { lFMOperator1Ratio, 0.0f }, { lNoiseGateRatio, 0.0f }, { lNoiseGateAttack, 0.0f },
        { lDeEsserFrequency, 0.0f }, { lHighPassFilterSlope, 0.0f }, { lBandPassFilterQ, 0.0f },
        { lFlangerRate, 0.0f }, { lFlangerDelayTime, 0.0f }, { lAutoPanRate, 0.0f },
        { lNumVoices, 32.0f }, { lDelayDivision, 4.0f }, { lArpOctaves, 1.0f },
    };

    for (auto [index, expected] : cases)
    {
        const auto& range = lParamRanges[(size_t) index];
        EXPECT_FLOAT_EQ (lParamDefaults[(size_t) index], expected) << linkIDs[(size_t) index];
        // Tests for strictly inside, so a default on a bound belongs in the list too: lArpOctaves
        // has 1, the very end of its range of 0 to 1.
        EXPECT_FALSE (range.start < expected && expected < range.end) << linkIDs[(size_t) index];
    }
}

TEST (ParameterTables, DefaultsThePresetBuilderWritesAreExactDoubles)
{
    const std::pair<int, double> cases[] = {
        { lDecay, 0.6 }, { lRelease, 0.05 }, { lEqLowQ, 0.707 }, { lPhaserRate, 0.48 },
        { lChorusRate, 0.25 }, { lCompressorKnee, 0.6 }, { lFilterCutoff, 20000.0 }, { lCompressorThreshold, -20.0 },
    };

    for (auto [index, expected] : cases)
        EXPECT_EQ (lParamDefaultValues[(size_t) index], expected) << linkIDs[(size_t) index];
}

TEST (ParameterTables, ChoiceRowsKeepTheUnitRangeAndDefaultsIndexTheirLists)
{
    for (int i = 0; i < lNumParams; ++i)
    {
        // These five choice rows are not held to the unit range.
        if (lTypes[(size_t) i] != paramChoice || i == lHighPassFilterSlope || i == lLowPassFilterSlope
            || i == lBandPassFilterQ || i == lNotchFilterQ || i == lAllPassFilterQ)
            continue;

        SCOPED_TRACE (linkIDs[(size_t) i].toStdString());
        const auto& range = lParamRanges[(size_t) i];
        // The range of a choice row says nothing about how many choices there are; that comes from
        // the list.
        EXPECT_EQ (range.start, 0.0f);
        EXPECT_EQ (range.end, 1.0f);
        EXPECT_EQ (range.interval, 0.0f);
    }

    struct Case { int index; int size; const char* defaultText; };
    const Case cases[] = {
        { lSynthMode, 3, "Poly" }, { lPitchBendRange, 13, "0" }, { lLfoType, 8, "Sine" },
        { lLfoRouting, 8, "None" }, { lFilterType, 3, "None" }, { lFilterSlope, 4, "12 dB/oct" },
        { lDelayDivision, 15, "1/4" }, { lConvReverbIR, 5, "Plate" }, { lArpMode, 5, "Up" },
        { lArpOctaves, 4, "2" }, { lArpSteps, 8, "2" }, { lArpPattern, 4, "Forward" },
        { lSynthWaveform, 4, "Sine" }, { lSynthUnison, 5, "1" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (linkIDs[(size_t) c.index].toStdString());
        const auto& list = lChoices[(size_t) c.index];
        ASSERT_EQ (list.size(), c.size);
        // The default is an index into the list, not the value shown: lArpOctaves holds 1, which
        // picks the second text, "2", and lDelayDivision holds 4, which picks the fifth, "1/4".
        EXPECT_EQ (list[(int) lParamDefaults[(size_t) c.index]], c.defaultText);
    }

    // The voice count's default, 32, is one past the last index of its 32 texts.
    EXPECT_EQ (lChoices[lNumVoices].size(), 32);
    EXPECT_EQ (lChoices[lNumVoices][31], "32");
    // StringArray gives an empty text for an index out of range, so looking up 32 directly would
    // not show "32"; that text is at 31.
    EXPECT_EQ (lParamDefaults[lNumVoices], 32.0f);
}

TEST (ParameterTables, RowsWithoutChoicesHoldOneEmptyTextUpToRow91AndNothingAfter)
{
    // The two sets together name the choice rows that offer nothing to choose from. A row belongs
    // to one of them at most, by the form its empty list takes.
    const std::set<int> oneEmptyText { lFMAlgorithm, lFMOperator1Waveform, lFMOperator2Waveform };
    const std::set<int> emptyList { lFMOperator3Waveform, lFMOperator4Waveform, lHighPassFilterSlope,
                                    lLowPassFilterSlope, lBandPassFilterQ, lNotchFilterQ,
                                    lAllPassFilterQ, lFlangerLfoShape, lTremoloShape };

    for (int i = 0; i < lNumParams; ++i)
    {
        SCOPED_TRACE (linkIDs[(size_t) i].toStdString());
        const bool withoutUsableChoices = isRowWithoutUsableChoices (i);
        // The sum is 1 when the row is in exactly one set, so a row that gains real choices must
        // also leave its set.
        EXPECT_EQ (withoutUsableChoices, oneEmptyText.count (i) + emptyList.count (i) == 1);

        // Rows of other kinds follow the same split at row 92. The arp gate and swing rows are
        // excepted because they carry texts, as checked after the loop.
        if (oneEmptyText.count (i) == 1 || (lTypes[(size_t) i] != paramChoice && i < 92 && i != lArpGate && i != lArpSwing))
        {
            // A list with one empty text has size 1, so isEmpty() is false for it; code that looks
            // for missing choices cannot rely on that call alone.
            EXPECT_EQ (lChoices[(size_t) i], juce::StringArray (juce::String()));
        }

        if (emptyList.count (i) == 1 || (lTypes[(size_t) i] != paramChoice && i >= 92))
        {
            EXPECT_TRUE (lChoices[(size_t) i].isEmpty());
        }
    }

    EXPECT_EQ (lChoices[lArpGate].size(), 5);
    EXPECT_EQ (lChoices[lArpSwing].size(), 11);
}

TEST (ParameterTables, RangesMapValuesAsDeclared)
{
    // Holds the range by reference, so the cases test the table entries themselves and not copies.
    struct Case { const char* label; const juce::NormalisableRange<float>& range; float value; float proportion; };
    // On a logarithmic scale the middle is the geometric mean, about 632.5 here, and not the
    // arithmetic 10010.
    const auto geometricMean = std::sqrt (20.0f * 20000.0f);
    // With a skew, the proportion is the linear one raised to the skew: 0.5 lies a sixteenth of
    // the way up the glide range, and 0.0625 to the power 0.25 is 0.5. The logarithmic range from
    // 20 to 20000 spans three decades, so 2000, two decades up, gives 2/3.
    const Case cases[] = {
        { "glide skew 0.25", lParamRanges[lGlide], 0.5f, 0.5f },
        { "envelope skew 0.4", lParamRanges[lAttack], 10.0f * std::pow (0.5f, 1.0f / 0.4f), 0.5f },
        { "linear percent", lParamRanges[lLfoDepth], 25.0f, 0.25f },
        { "gain skew 1.2 bottom", lParamRanges[lGain], -60.0f, 0.0f },
        { "gain skew 1.2 top", lParamRanges[lGain], 12.0f, 1.0f },
        { "logarithmic cutoff middle", lParamRanges[lFilterCutoff], geometricMean, 0.5f },
        { "logarithmic cutoff start", lParamRanges[lFilterCutoff], 20.0f, 0.0f },
        { "logarithmic cutoff end", lParamRanges[lFilterCutoff], 20000.0f, 1.0f },
        { "logarithmic phaser centre", lParamRanges[lPhaserCenterFreq], 200.0f, 1.0f / 3.0f },
        { "shared frequency range", frequencyRangeFloat, 2000.0f, 2.0f / 3.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        EXPECT_NEAR (c.range.convertTo0to1 (c.value), c.proportion, 1.0e-5f);
        // The tolerance grows with the value, to about 0.2 at 20000, because float rounding does
        // too. The fixed part keeps it above zero for small values.
        EXPECT_NEAR (c.range.convertFrom0to1 (c.proportion), c.value, std::abs (c.value) * 1.0e-5f + 1.0e-5f);
    }

    EXPECT_NEAR (frequencyRangeDouble.convertFrom0to1 (0.5), std::sqrt (20.0 * 20000.0), 1.0e-9);

    // A logarithmic range does not snap, and gives 0 rather than NaN for values it cannot take.
    EXPECT_EQ (lParamRanges[lFilterCutoff].snapToLegalValue (1234.5f), 1234.5f);
    EXPECT_EQ (frequencyRangeFloat.convertTo0to1 (0.0f), 0.0f);
    EXPECT_EQ (frequencyRangeFloat.convertTo0to1 (-5.0f), 0.0f);
    EXPECT_EQ (frequencyRangeFloat.convertTo0to1 (std::nanf ("")), 0.0f);

    // A stepped range snaps to start plus whole steps.
    EXPECT_FLOAT_EQ (lParamRanges[lSynthPhase].snapToLegalValue (90.4f), 90.0f);
    // With steps of 1, -12.6 goes to the nearest step, -13, and is not cut off towards zero.
    EXPECT_FLOAT_EQ (panRange.snapToLegalValue (-12.6f), -13.0f);
    EXPECT_FLOAT_EQ (tuneRange.end, 48.0f);
    EXPECT_FLOAT_EQ (doublePercentageRange.end, 200.0f);
    EXPECT_FLOAT_EQ (percentageRange.interval, 0.1f);
}

TEST (ParameterTables, LinkIndexLookUp)
{
    // The search compares link names exactly, case included, and gives -1 for identifiers and
    // layer links. An empty text is found, at the empty slot 183, so a result of 0 or more does
    // not prove that a parameter was named.
    const std::pair<const char*, int> cases[] = {
        { "Synth Mode", 0 }, { "Auto Pan Depth", 178 }, { "Preset Select", 179 }, { "L Out", 180 },
        { "Midi Monitor", 182 }, { "", 183 }, { "synthMode", -1 }, { "synth mode", -1 }, { "Layer 1 Gain", -1 },
    };

    for (auto [text, expected] : cases)
        EXPECT_EQ (getLinkIDIndex (text), expected) << text;
}

TEST (ParameterTables, LinkNamesAndIdentifiersRoundTripThroughTheHelpers)
{
    for (int i = 0; i < lNumParams; ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (getLinkIDIndex (linkIDs[(size_t) i]), i);
        EXPECT_EQ (linkIDToInstID (linkIDs[(size_t) i]), instIDs[(size_t) i].toString());
        // Identifiers pass through unchanged, so the conversion can be applied twice without harm.
        EXPECT_EQ (linkIDToInstID (instIDs[(size_t) i].toString()), instIDs[(size_t) i].toString());
        EXPECT_EQ (createID (instIDs[(size_t) i].toString()), instIDs[(size_t) i]);
    }

    // Texts that name no parameter come back as they are, which lets the extra link names and
    // layer links go through the same call.
    for (const char* passThrough : { "Preset Select", "L Out", "R Out", "Midi Monitor", "Layer 2 Gain", "unknown" })
        EXPECT_EQ (linkIDToInstID (passThrough), passThrough);
}

TEST (ParameterTables, LegacyNumericLinksNameCurrentLinkNames)
{
    // The old number is the index, so both the size and the order of this table are fixed. The
    // ASSERT also guards the reads up to 35 below.
    ASSERT_EQ (legacyLinkIDs.size(), 36u);
    EXPECT_EQ (legacyLinkIDs[2], "Attack");
    EXPECT_EQ (legacyLinkIDs[7], "LFO Rate");
    EXPECT_EQ (legacyLinkIDs[13], "Filter Cutoff");
    EXPECT_EQ (legacyLinkIDs[31], "");
    EXPECT_EQ (legacyLinkIDs[35], "Midi Monitor");

    for (size_t i = 0; i < legacyLinkIDs.size(); ++i)
    {
        // Slots without a name are skipped because the look-up would find the empty text at 183,
        // and the check would pass without showing anything.
        if (legacyLinkIDs[i].isNotEmpty())
        {
            EXPECT_GE (getLinkIDIndex (legacyLinkIDs[i]), 0) << legacyLinkIDs[i];
        }
    }
}
}
