// SPDX-License-Identifier: GPL-3.0-or-later
#include "Parameters/ParameterTables.h"
#include "Parameters/ValueToText.h"

#include <gtest/gtest.h>

#include <limits>

namespace ValueToTextTests
{
TEST (ValueToText, RepresentativeParametersShowTheirRuleText)
{
    // The index selects from linkIDs and linkValueToTextFunctions alike, so both tables must keep
    // the order of the parameter enum.
    struct Case { int index; float value; const char* expected; };
    // The values sit around the points where a rule changes: 1000 stays in Hz while 1500 becomes
    // 1.5 kHz, 0.5 s shows as ms while 1.0 shows as s, and 0.5 is still "Off". Steps are cut
    // towards zero, so 7.9 gives 7 and -2.5 gives -2. An empty expected text means the row has a
    // function that returns nothing to show.
    const Case cases[] = {
        { lFilterCutoff, 1000.0f, "1000.0 Hz" },
        { lFilterCutoff, 1500.0f, "1.5 kHz" },
        { lEqLowFc, 125.0f, "125.0 Hz" },
        { lAttack, 0.5f, "500.0 ms" },
        { lAttack, 1.0f, "1.0 s" },
        { lGlide, 2.5f, "2.5 s" },
        { lSynthPan, -25.0f, "-25.0 L" },
        { lSynthPan, 0.0f, "Center" },
        { lSynthPan, 25.0f, "25.0 R" },
        { lPitchBendRange, 7.9f, "7 steps" },
        { lPitchBendRange, -2.5f, "-2 steps" },
        { lDriveOnOff, 0.5f, "Off" },
        { lLimiterOnOff, 0.51f, "On" },
        { lGain, -6.0f, "-6.0 dB" },
        { lCompressorThreshold, -20.0f, "-20.0 dB" },
        { lCompressorRatio, 4.0f, "4.00:1" },
        { lLfoDepth, 15.0f, "15.0 %" },
        { lLfoRate, 3.0f, "3.000 Hz" },
        { lChorusRate, 0.25f, "0.250 Hz" },
        { lSustain, 0.5f, "0.50" },
        { lPhaserFeedback, -58.0f, "-58.00" },
        { lSynthDetune, -12.5f, "-12.5 cents" },
        { lDelayTimeMSec, 500.0f, "500.0 ms" },
        { lSynthMode, 1.0f, "" },
        { lEqLowQ, 0.707f, "" },
        { lFMOperator1Level, 0.5f, "" },
        // Compressor times are milliseconds: the seconds rule would call 15 ms "15.0 s".
        { lCompressorAttack, 15.0f, "15.0 ms" },
        { lCompressorRelease, 1500.0f, "1500.0 ms" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (linkIDs[(size_t) c.index].toStdString() + " " + std::to_string (c.value));
        const auto& toText = linkValueToTextFunctions[(size_t) c.index];
        // Must stop the test, since the next line calls the function.
        ASSERT_TRUE (toText != nullptr);
        EXPECT_EQ (toText (c.value, 100), juce::String (c.expected));
    }

    // Kept out of the table because the degree sign is not ASCII and its two UTF-8 bytes have to
    // be decoded explicitly.
    EXPECT_EQ (linkValueToTextFunctions[lSynthPhase] (90.0f, 8), juce::String (juce::CharPointer_UTF8 ("90.0\xc2\xb0")));
}

TEST (ValueToText, RowsWithoutARuleLeaveTheTextToTheFramework)
{
    for (int i : { (int) lDelaySync, (int) lDelayDivision, (int) lFMOperator2Waveform, (int) lNoiseGateRatio, (int) lAutoPanDepth })
        EXPECT_TRUE (linkValueToTextFunctions[(size_t) i] == nullptr) << linkIDs[(size_t) i];

    // These rows do have a function, which returns an empty text; the rows after them have none at
    // all. Both loops rely on the enum order.
    for (int i = lFMAlgorithm; i <= lFMOperator1Waveform; ++i)
        EXPECT_EQ (linkValueToTextFunctions[(size_t) i] (0.3f, 10), "") << i;

    for (int i = lFMOperator2Waveform; i < lNumParams; ++i)
        EXPECT_TRUE (linkValueToTextFunctions[(size_t) i] == nullptr) << i;
}

TEST (ValueToText, ValuesAHostMightSendDoNotBreakTheRules)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const auto inf = std::numeric_limits<float>::infinity();

    // Converting NaN, infinity or a float beyond the range of int to int is undefined, so the rule
    // has to deal with them before it cuts off the fraction.
    EXPECT_EQ (pitchBendValueToText (nan, 0), "0 steps");
    EXPECT_EQ (pitchBendValueToText (inf, 0), "0 steps");
    // Finite but far too large for an int, so the text stops at the limit of 1000000000.
    EXPECT_EQ (pitchBendValueToText (3.0e12f, 0), "1000000000 steps");
    // Negative zero compares equal to zero and must not land on the left side.
    EXPECT_EQ (panValueToText (-0.0f, 0), "Center");
    EXPECT_EQ (onOffValueToText (nan, 0), "Off");
}
}
