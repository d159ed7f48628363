// SPDX-License-Identifier: GPL-3.0-or-later
#include "Parameters/ParameterTables.h"

#include "Parameters/Identifiers.h"
#include "Parameters/ValueToText.h"

#include <iterator>

namespace
{
// A compile-time description of a range, kept as plain numbers so the shared shapes below can be
// constexpr and the rows can write their own shape inline. makeRange turns it into the
// juce::NormalisableRange that ends up in the tables.
struct RangeShape
{
    // Rows fill these by position, so the order of the fields must not change. Values left out
    // keep these defaults: { 0.0f, 24.0f, 0.1f } sets start, end and interval and stays linear
    // with skew 1. An interval of 0 means that values are not snapped to steps.
    float start = 0.0f, end = 1.0f, interval = 0.0f, skew = 1.0f;
    // When true, makeRange uses start and end alone and ignores interval and skew.
    bool logarithmic = false;
};

// Names the display rule of a row; makeTextFunction maps each name to its function. The entries
// none and blank differ: none leaves the row with an empty function, while blank gives it a real
// one, blankValueToText. A new entry needs its own case in makeTextFunction, or its rows end up
// with the same result as none.
enum class Text { none, blank, onOff, dB, ratio, msOrS, frequency, percent, rateHz, plain, cents, degrees, pan, steps, ms };

// One line of the table in buildParameterTables. It exists only while the tables are being built:
// the loop there spreads its fields over separate arrays that share one index. Rows are written as
// positional braces, so the order of these fields is part of the table's format.
struct Row
{
    // A reference, so a row stores no identifier of its own and the one it names must outlive the
    // row.
    const juce::Identifier& id;
    // The display-style name stored in linkIDs, which getLinkIDIndex searches and linkIDToInstID
    // translates to the identifier above. It need not resemble that identifier: tremoloWaveform
    // has the link name "Tremolo Shape".
    const char* linkName;
    ParamType kind;
    // Held as a double because the tables keep it in two precisions. A default of 0.6 stays as
    // written in defaultValues but becomes about 0.60000002 as the float in defaults, so the two
    // should not be compared for equality.
    double defaultValue;
    RangeShape range;
    Text text;
};

// Ranges shared by many rows. `unit` is the framework's default range, 0 to 1.
constexpr RangeShape unit {};
// The fine step is needed for short times: the Release default of 0.05 lies 500 steps above the
// start, whereas a step of 0.1 could not represent it. The skew comes from a shared constant, so
// changing that constant bends every row that uses this shape.
constexpr RangeShape envelope { 0.0f, 10.0f, 0.0001f, adsrSkew };
// Linear, with halfway at 50. Values snap to tenths, so 33.33 becomes 33.3.
constexpr RangeShape percent { 0.0f, 100.0f, 0.1f };
// Linear and symmetric, so 0 sits exactly at the normalised position 0.5.
constexpr RangeShape bipolar { -100.0f, 100.0f, 0.1f };
// A skew below 1 gives the low end more of the travel. Halfway maps to 20 * 0.5^(1 / 0.4), about
// 3.54, instead of the 10 a linear range would give.
constexpr RangeShape rate { 0.0f, 20.0f, 0.001f, 0.4f };
// The same curve as rate, but it starts at 0.01, so a value brought into this range cannot be 0.
// The step is coarser too, 0.01 instead of 0.001.
constexpr RangeShape modRate { 0.01f, 20.0f, 0.01f, 0.4f };
// The interval and skew are written out here just to reach the fifth field, the logarithmic flag;
// makeRange does not pass them on.
constexpr RangeShape logFrequency { 20.0f, 20000.0f, 0.0f, 1.0f, true };
// The same ends as logFrequency but linear with a step of 0.1, so halfway is 10010. Exchanging the
// two shapes would move every normalised position between the ends.
constexpr RangeShape frequency01 { 20.0f, 20000.0f, 0.1f };
// A skew above 1 gives the upper end more of the travel: halfway is about -19.6 instead of the
// linear -24, and 0 sits at (60 / 72)^1.2, about 0.80.
constexpr RangeShape gain12 { -60.0f, 12.0f, 0.1f, 1.2f };
// The same bottom, step and skew as gain12 with a higher top, which moves 0 down to (60 /
// 100)^1.2, about 0.54 of the travel.
constexpr RangeShape gain40 { -60.0f, 40.0f, 0.1f, 1.2f };
// Symmetric and without skew, so 0 is at the exact middle, unlike in the two gain shapes above.
constexpr RangeShape gain60 { -60.0f, 60.0f, 0.1f };
// The step of 0.001 lets the EQ rows hold their default of 0.707 exactly as a step, 507 steps
// above 0.2. With the 0.1 step of q01 the same value would snap to 0.7.
constexpr RangeShape eqQ { 0.2f, 20.0f, 0.001f };
constexpr RangeShape q01 { 0.1f, 10.0f, 0.1f };

// Chooses the display function of one row while the tables are built, so later users find it in
// valueToText by index and never deal with the Text names.
ValueToTextFunction makeTextFunction (Text rule)
{
    // There is no default label on purpose of checking: compilers that warn about unhandled
    // enumerators can then point out a Text entry that was added without a case.
    switch (rule)
    {
        // An empty function, so whoever reads valueToText for such a row has to test the entry
        // before calling it.
        case Text::none:      return {};
        case Text::blank:     return blankValueToText;
        case Text::onOff:     return onOffValueToText;
        case Text::dB:        return dBValueToText;
        case Text::ratio:     return ratioValueToText;
        case Text::msOrS:     return mSecAndSecValueToText;
        case Text::frequency: return frequencyValueToText;
        case Text::percent:   return percentageValueToText;
        case Text::rateHz:    return lfoRateValueToText;
        case Text::plain:     return normalizedValueToText;
        case Text::cents:     return centsValueToText;
        case Text::degrees:   return degreesValueToText;
        case Text::pan:       return panValueToText;
        case Text::steps:     return pitchBendValueToText;
        case Text::ms:        return milliSecondsValueToText;
    }

    // Reached only by a value that matches no enumerator. Without this line such a value would run
    // off the end of a function that must return something, which is undefined behaviour.
    return {};
}

// Converts the constexpr shape to the framework's range type; buildParameterTables calls it once
// per row.
juce::NormalisableRange<float> makeRange (const RangeShape& shape)
{
    // This test has to come first, since a logarithmic shape also carries an interval and a skew
    // that the return below would accept, giving a linear range between the same ends.
    if (shape.logarithmic)
        return makeLogarithmicRange (shape.start, shape.end);

    // The braces call the constructor that takes start, end, interval and skew in this order. In
    // debug builds it asserts that end is above start, interval is not negative and skew is above
    // 0, so a new shape must keep to that.
    return { shape.start, shape.end, shape.interval, shape.skew };
}

// Makes the choice texts for a run of whole numbers. The text at position p is first + p, so a
// list that does not start at 0 has positions that differ from the numbers shown.
juce::StringArray numberTexts (int first, int last)
{
    juce::StringArray texts;

    // Both ends are included: 1 to 32 gives 32 texts and 0 to 12 gives 13. If first is above last,
    // the result is an empty list.
    for (int n = first; n <= last; ++n)
        texts.add (juce::String (n));

    return texts;
}

// Builds the choice texts apart from the rows, indexed by the parameter constants. These constants
// must agree with the row order in buildParameterTables, because the same index is used for both;
// nothing here checks that they do.
std::array<juce::StringArray, lNumParams> buildChoices()
{
    // Every element starts as an empty StringArray, which is what remains for the rows that
    // neither the loop nor the lists below fill.
    std::array<juce::StringArray, lNumParams> choices;

    // A row the lists below do not name holds one empty text up to row 91 and nothing from
    // row 92 on.
    for (size_t row = 0; row < choices.size(); ++row)
        if (row < 92)
            choices[row].add ({});

    // These assignments replace the whole array, including the empty text added by the loop. They
    // must stay after it: run first, each list of a row below 92 would gain an extra empty entry
    // at its end.
    choices[lSynthMode] = { "Mono", "Poly", "Mono Legato" };
    // Position and number differ by one here: position 0 reads "1" and position 31 reads "32".
    choices[lNumVoices] = numberTexts (1, 32);
    // Starts at 0, so position and number are the same: position 12 reads "12".
    choices[lPitchBendRange] = numberTexts (0, 12);
    choices[lLfoType] = { "Sine", "Saw", "Square", "Triangle", "Random", "Noise", "Sample & Hold", "Sine & Saw" };
    choices[lLfoRouting] = { "None", "Pitch", "Pan", "Filter", "Volume", "PWM", "Osc Mix", "Ring Mod" };
    choices[lFilterType] = { "None", "Low-pass", "High-pass" };
    choices[lFilterSlope] = { "12 dB/oct", "24 dB/oct", "36 dB/oct", "48 dB/oct" };
    // The order matters, because a choice is picked by position. Read as a position, the Delay
    // Division default of 4 gives "1/4"; a text inserted before it would make the same 4 mean "1/2
    // T" or the new text.
    choices[lDelayDivision] = { "1/1", "1/2", "1/2 D", "1/2 T", "1/4", "1/4 D", "1/4 T", "1/8",
                                "1/8 D", "1/8 T", "1/16", "1/16 D", "1/16 T", "1/32", "1/32 T" };
    choices[lConvReverbIR] = { "Plate", "Room", "Hall", "Church", "Gallery" };
    choices[lArpMode] = { "Up", "Down", "Up/Down", "Down/Up", "Random" };
    choices[lArpOctaves] = { "1", "2", "3", "4" };
    // A list does not by itself make a row a choice: the Arp Gate and Arp Swing rows are declared
    // paramFloat over 0 to 100, and their kind and range come from the row, not from here.
    choices[lArpGate] = { "25%", "50%", "75%", "90%", "100%" };
    choices[lArpSwing] = { "0%", "10%", "20%", "30%", "40%", "50%", "60%", "70%", "80%", "90%", "100%" };
    // Each text is 2 to the power of its position, so position 1 reads "2" and position 7 reads
    // "128".
    choices[lArpSteps] = { "1", "2", "4", "8", "16", "32", "64", "128" };
    choices[lArpPattern] = { "Forward", "Reverse", "Alternate", "Random" };
    choices[lSynthWaveform] = { "Sine", "Saw", "Square", "Triangle" };
    // The numbers are not evenly spaced: position 3 reads "4" but position 4 reads "8". Code that
    // needs the number cannot get it by adding 1 to the position.
    choices[lSynthUnison] = { "1", "2", "3", "4", "8" };

    return choices;
}

// Produces the complete tables in one pass: the rows are declared, checked for number, and spread
// by index over the parallel arrays, then the link names without a row are added. It is costly in
// strings and ranges, so getParameterTables runs it once and keeps the result.
ParameterTables buildParameterTables()
{
    // The position of a row is the parameter's index in every table, and the number after each row
    // repeats it. A row inserted in the middle shifts all later ones, so the parameter constants,
    // the limit of 92 in buildChoices and the fixed link positions 179 to 183 must be adapted with
    // it. As an inline shape, Glide Time's skew of 0.25 puts halfway at 8 * 0.5^4 = 0.5.
    const Row rows[] = {
        { IDs::synthMode, "Synth Mode", paramChoice, 1.0, unit, Text::blank }, // 0
        { IDs::numVoices, "Number of Voices", paramChoice, 32.0, unit, Text::blank }, // 1
        { IDs::glideTime, "Glide Time", paramFloat, 0.0, { 0.0f, 8.0f, 0.0001f, 0.25f }, Text::msOrS }, // 2
        { IDs::pitchBendRange, "Pitch Bend Range", paramChoice, 0.0, unit, Text::steps }, // 3
        { IDs::attack, "Attack", paramFloat, 0.0, envelope, Text::msOrS }, // 4
        { IDs::decay, "Decay", paramFloat, 0.6, envelope, Text::msOrS }, // 5
        { IDs::sustain, "Sustain", paramFloat, 1.0, { 0.0f, 1.0f, 0.01f }, Text::plain }, // 6
        { IDs::release, "Release", paramFloat, 0.05, envelope, Text::msOrS }, // 7
        { IDs::lfoType, "LFO Type", paramChoice, 0.0, unit, Text::blank }, // 8
        { IDs::lfoRate, "LFO Rate", paramFloat, 3.0, { 0.001f, 20.0f, 0.001f, 0.4f }, Text::rateHz }, // 9
        { IDs::lfoDepth, "LFO Depth", paramFloat, 0.0, percent, Text::percent }, // 10
        { IDs::lfoRouting, "LFO Routing", paramChoice, 0.0, unit, Text::blank }, // 11
        { IDs::driveOnOff, "Drive On/Off", paramOnOff, 0.0, unit, Text::onOff }, // 12
        { IDs::drive, "Drive", paramFloat, 0.0, { 0.0f, 24.0f, 0.1f }, Text::dB }, // 13
        { IDs::filterType, "Filter Type", paramChoice, 0.0, unit, Text::blank }, // 14
        { IDs::filterCutoff, "Filter Cutoff", paramFloat, 20000.0, logFrequency, Text::frequency }, // 15
        { IDs::filterSlope, "Filter Slope", paramChoice, 0.0, unit, Text::blank }, // 16
        { IDs::chorusMix, "Chorus Mix", paramFloat, 0.0, percent, Text::percent }, // 17
        { IDs::chorusRate, "Chorus Rate", paramFloat, 0.25, rate, Text::rateHz }, // 18
        { IDs::chorusDepth, "Chorus Depth", paramFloat, 50.0, percent, Text::percent }, // 19
        { IDs::phaserMix, "Phaser Mix", paramFloat, 0.0, percent, Text::percent }, // 20
        { IDs::phaserRate, "Phaser Rate", paramFloat, 0.48, rate, Text::rateHz }, // 21
        { IDs::phaserDepth, "Phaser Depth", paramFloat, 50.0, percent, Text::percent }, // 22
        { IDs::phaserFeedback, "Phaser Feedback", paramFloat, 58.0, bipolar, Text::plain }, // 23
        { IDs::phaserCenterFreq, "Phaser Center Frequency", paramFloat, 500.0, logFrequency, Text::frequency }, // 24
        { IDs::delayMix, "Delay Mix", paramFloat, 0.0, percent, Text::percent }, // 25
        { IDs::delayTimeMSec, "Delay Time", paramFloat, 500.0, { 0.0f, 3000.0f, 0.1f }, Text::ms }, // 26
        { IDs::delayFeedbackPct, "Delay Feedback", paramFloat, 25.0, percent, Text::percent }, // 27
        { IDs::delaySync, "Delay Sync", paramOnOff, 0.0, unit, Text::none }, // 28
        { IDs::delayDivision, "Delay Division", paramChoice, 4.0, unit, Text::none }, // 29
        { IDs::reverbMix, "Reverb Mix", paramFloat, 0.0, percent, Text::percent }, // 30
        { IDs::reverbSize, "Reverb Size", paramFloat, 50.0, percent, Text::percent }, // 31
        { IDs::reverbDamping, "Reverb Damping", paramFloat, 20.0, percent, Text::percent }, // 32
        { IDs::convReverbIR, "Convolution Reverb IR", paramChoice, 0.0, unit, Text::blank }, // 33
        { IDs::convReverbMix, "Convolution Reverb Mix", paramFloat, 0.0, percent, Text::percent }, // 34
        { IDs::eqLowFc, "EQ Low Fc", paramFloat, 125.0, { 20.0f, 1000.0f, 0.1f }, Text::frequency }, // 35
        { IDs::eqLowGain, "EQ Low Gain", paramFloat, 0.0, gain12, Text::dB }, // 36
        { IDs::eqLowQ, "EQ Low Q", paramFloat, 0.707, eqQ, Text::blank }, // 37
        { IDs::eqMidFc, "EQ Mid Fc", paramFloat, 1000.0, { 250.0f, 4000.0f, 0.1f }, Text::frequency }, // 38
        { IDs::eqMidGain, "EQ Mid Gain", paramFloat, 0.0, gain12, Text::dB }, // 39
        { IDs::eqMidQ, "EQ Mid Q", paramFloat, 0.707, eqQ, Text::blank }, // 40
        { IDs::eqHighFc, "EQ High Fc", paramFloat, 8000.0, { 2000.0f, 20000.0f, 0.1f }, Text::frequency }, // 41
        { IDs::eqHighGain, "EQ High Gain", paramFloat, 0.0, gain12, Text::dB }, // 42
        { IDs::eqHighQ, "EQ High Q", paramFloat, 0.707, eqQ, Text::blank }, // 43
        { IDs::distInputGain, "Distortion Input Gain", paramFloat, 0.0, gain40, Text::dB }, // 44
        { IDs::distOutputGain, "Distortion Output Gain", paramFloat, 0.0, gain40, Text::dB }, // 45
        { IDs::distFilterFrequency, "Distortion Filter Frequency", paramFloat, 7000.0, { 0.0f, 20000.0f, 0.1f }, Text::frequency }, // 46
        { IDs::distFilterGain, "Distortion Filter Gain", paramFloat, 0.0, gain40, Text::dB }, // 47
        { IDs::gain, "Gain", paramFloat, 0.0, gain12, Text::dB }, // 48
        { IDs::limiterOnOff, "Limiter On/Off", paramOnOff, 1.0, unit, Text::onOff }, // 49
        { IDs::compressorThreshold, "Compressor Threshold", paramFloat, -20.0, { -50.0f, 0.0f, 0.1f }, Text::dB }, // 50
        { IDs::compressorRatio, "Compressor Ratio", paramFloat, 1.0, { 1.0f, 30.0f, 0.1f }, Text::ratio }, // 51
        { IDs::compressorKnee, "Compressor Knee", paramFloat, 0.6, { 0.0f, 1.0f, 0.001f }, Text::plain }, // 52
        { IDs::compressorAttack, "Compressor Attack", paramFloat, 15.0, { 0.0f, 200.0f, 0.1f }, Text::ms }, // 53
        { IDs::compressorRelease, "Compressor Release", paramFloat, 50.0, { 5.0f, 5000.0f, 0.1f }, Text::ms }, // 54
        { IDs::compressorMakeup, "Compressor make-up", paramFloat, 0.0, { -20.0f, 50.0f, 0.1f }, Text::dB }, // 55
        { IDs::compressorMix, "Compressor Mix", paramFloat, 0.0, percent, Text::percent }, // 56
        { IDs::arpMode, "Arp Mode", paramChoice, 0.0, unit, Text::blank }, // 57
        { IDs::arpSpeed, "Arp Speed", paramFloat, 1.0, rate, Text::rateHz }, // 58
        { IDs::arpOctaves, "Arp Octaves", paramChoice, 1.0, unit, Text::blank }, // 59
        { IDs::arpGate, "Arp Gate", paramFloat, 0.8, percent, Text::percent }, // 60
        { IDs::arpSwing, "Arp Swing", paramFloat, 0.0, percent, Text::percent }, // 61
        { IDs::arpSteps, "Arp Steps", paramChoice, 1.0, unit, Text::blank }, // 62
        { IDs::arpPattern, "Arp Pattern", paramChoice, 0.0, unit, Text::blank }, // 63
        { IDs::synthEnabled, "Synth Enabled", paramOnOff, 0.0, unit, Text::onOff }, // 64
        { IDs::synthWaveform, "Synth Waveform", paramChoice, 0.0, unit, Text::blank }, // 65
        { IDs::synthPulseWidth, "Synth Pulse Width", paramFloat, 0.5, percent, Text::percent }, // 66
        { IDs::synthDetune, "Synth Detune", paramFloat, 0.0, bipolar, Text::cents }, // 67
        { IDs::synthUnison, "Synth Unison", paramChoice, 0.0, unit, Text::blank }, // 68
        { IDs::synthSpread, "Synth Spread", paramFloat, 0.0, percent, Text::percent }, // 69
        { IDs::synthPhase, "Synth Phase", paramFloat, 0.0, { 0.0f, 360.0f, 1.0f }, Text::degrees }, // 70
        { IDs::synthPan, "Synth Pan", paramFloat, 0.0, bipolar, Text::pan }, // 71
        { IDs::visualEQEnabled, "Visual EQ Enabled", paramOnOff, 0.0, unit, Text::onOff }, // 72
        { IDs::fmAlgorithm, "FM Algorithm", paramChoice, 0.0, unit, Text::blank }, // 73
        { IDs::fmOperator1Level, "FM Operator 1 Level", paramFloat, 0.0, { 0.0f, 1.0f, 0.01f }, Text::blank }, // 74
        { IDs::fmOperator2Level, "FM Operator 2 Level", paramFloat, 0.0, { 0.0f, 1.0f, 0.01f }, Text::blank }, // 75
        { IDs::fmOperator3Level, "FM Operator 3 Level", paramFloat, 0.0, { 0.0f, 1.0f, 0.01f }, Text::blank }, // 76
        { IDs::fmOperator4Level, "FM Operator 4 Level", paramFloat, 0.0, { 0.0f, 1.0f, 0.01f }, Text::blank }, // 77
        { IDs::fmOperator1Ratio, "FM Operator 1 Ratio", paramFloat, 0.0, { 0.1f, 10.0f, 0.01f }, Text::blank }, // 78
        { IDs::fmOperator2Ratio, "FM Operator 2 Ratio", paramFloat, 0.0, { 0.1f, 10.0f, 0.01f }, Text::blank }, // 79
        { IDs::fmOperator3Ratio, "FM Operator 3 Ratio", paramFloat, 0.0, { 0.1f, 10.0f, 0.01f }, Text::blank }, // 80
        { IDs::fmOperator4Ratio, "FM Operator 4 Ratio", paramFloat, 0.0, { 0.1f, 10.0f, 0.01f }, Text::blank }, // 81
        { IDs::fmOperator1Detune, "FM Operator 1 Detune", paramFloat, 0.0, bipolar, Text::blank }, // 82
        { IDs::fmOperator2Detune, "FM Operator 2 Detune", paramFloat, 0.0, bipolar, Text::blank }, // 83
        { IDs::fmOperator3Detune, "FM Operator 3 Detune", paramFloat, 0.0, bipolar, Text::blank }, // 84
        { IDs::fmOperator4Detune, "FM Operator 4 Detune", paramFloat, 0.0, bipolar, Text::blank }, // 85
        { IDs::fmOperator1Feedback, "FM Operator 1 Feedback", paramFloat, 0.0, { 0.0f, 1.0f, 0.01f }, Text::blank }, // 86
        { IDs::fmOperator2Feedback, "FM Operator 2 Feedback", paramFloat, 0.0, { 0.0f, 1.0f, 0.01f }, Text::blank }, // 87
        { IDs::fmOperator3Feedback, "FM Operator 3 Feedback", paramFloat, 0.0, { 0.0f, 1.0f, 0.01f }, Text::blank }, // 88
        { IDs::fmOperator4Feedback, "FM Operator 4 Feedback", paramFloat, 0.0, { 0.0f, 1.0f, 0.01f }, Text::blank }, // 89
        { IDs::fmOperator1Waveform, "FM Operator 1 Waveform", paramChoice, 0.0, unit, Text::blank }, // 90
        { IDs::fmOperator2Waveform, "FM Operator 2 Waveform", paramChoice, 0.0, unit, Text::none }, // 91
        { IDs::fmOperator3Waveform, "FM Operator 3 Waveform", paramChoice, 0.0, unit, Text::none }, // 92
        { IDs::fmOperator4Waveform, "FM Operator 4 Waveform", paramChoice, 0.0, unit, Text::none }, // 93
        { IDs::fmOperator1Attack, "FM Operator 1 Attack", paramFloat, 0.0, envelope, Text::none }, // 94
        { IDs::fmOperator2Attack, "FM Operator 2 Attack", paramFloat, 0.0, envelope, Text::none }, // 95
        { IDs::fmOperator3Attack, "FM Operator 3 Attack", paramFloat, 0.0, envelope, Text::none }, // 96
        { IDs::fmOperator4Attack, "FM Operator 4 Attack", paramFloat, 0.0, envelope, Text::none }, // 97
        { IDs::fmOperator1Decay, "FM Operator 1 Decay", paramFloat, 0.0, envelope, Text::none }, // 98
        { IDs::fmOperator2Decay, "FM Operator 2 Decay", paramFloat, 0.0, envelope, Text::none }, // 99
        { IDs::fmOperator3Decay, "FM Operator 3 Decay", paramFloat, 0.0, envelope, Text::none }, // 100
        { IDs::fmOperator4Decay, "FM Operator 4 Decay", paramFloat, 0.0, envelope, Text::none }, // 101
        { IDs::fmOperator1Sustain, "FM Operator 1 Sustain", paramFloat, 0.0, { 0.0f, 1.0f, 0.01f }, Text::none }, // 102
        { IDs::fmOperator2Sustain, "FM Operator 2 Sustain", paramFloat, 0.0, { 0.0f, 1.0f, 0.01f }, Text::none }, // 103
        { IDs::fmOperator3Sustain, "FM Operator 3 Sustain", paramFloat, 0.0, { 0.0f, 1.0f, 0.01f }, Text::none }, // 104
        { IDs::fmOperator4Sustain, "FM Operator 4 Sustain", paramFloat, 0.0, { 0.0f, 1.0f, 0.01f }, Text::none }, // 105
        { IDs::fmOperator1Release, "FM Operator 1 Release", paramFloat, 0.0, envelope, Text::none }, // 106
        { IDs::fmOperator2Release, "FM Operator 2 Release", paramFloat, 0.0, envelope, Text::none }, // 107
        { IDs::fmOperator3Release, "FM Operator 3 Release", paramFloat, 0.0, envelope, Text::none }, // 108
        { IDs::fmOperator4Release, "FM Operator 4 Release", paramFloat, 0.0, envelope, Text::none }, // 109
        { IDs::fmOperator1EnvEnabled, "FM Operator 1 Env Enabled", paramOnOff, 0.0, unit, Text::none }, // 110
        { IDs::fmOperator2EnvEnabled, "FM Operator 2 Env Enabled", paramOnOff, 0.0, unit, Text::none }, // 111
        { IDs::fmOperator3EnvEnabled, "FM Operator 3 Env Enabled", paramOnOff, 0.0, unit, Text::none }, // 112
        { IDs::fmOperator4EnvEnabled, "FM Operator 4 Env Enabled", paramOnOff, 0.0, unit, Text::none }, // 113
        { IDs::fmMasterLevel, "FM Master Level", paramFloat, 0.0, unit, Text::none }, // 114
        { IDs::fmGlobalFeedback, "FM Global Feedback", paramFloat, 0.0, unit, Text::none }, // 115
        { IDs::fmVelocitySensitivity, "FM Velocity Sensitivity", paramOnOff, 0.0, unit, Text::none }, // 116
        { IDs::expanderOnOff, "Expander On/Off", paramOnOff, 0.0, unit, Text::none }, // 117
        { IDs::expanderThreshold, "Expander Threshold", paramFloat, 0.0, unit, Text::none }, // 118
        { IDs::expanderRatio, "Expander Ratio", paramFloat, 0.0, unit, Text::none }, // 119
        { IDs::expanderAttack, "Expander Attack", paramFloat, 0.0, unit, Text::none }, // 120
        { IDs::expanderRelease, "Expander Release", paramFloat, 0.0, unit, Text::none }, // 121
        { IDs::expanderMix, "Expander Mix", paramFloat, 0.0, unit, Text::none }, // 122
        { IDs::noiseGateOnOff, "Noise Gate On/Off", paramOnOff, 0.0, { 0.0f, 1.0f, 0.1f }, Text::none }, // 123
        { IDs::noiseGateThreshold, "Noise Gate Threshold", paramFloat, 0.0, { -60.0f, 0.0f, 0.1f }, Text::none }, // 124
        { IDs::noiseGateRatio, "Noise Gate Ratio", paramFloat, 0.0, { 1.0f, 10.0f, 0.1f }, Text::none }, // 125
        { IDs::noiseGateAttack, "Noise Gate Attack", paramFloat, 0.0, { 0.1f, 100.0f, 0.1f }, Text::none }, // 126
        { IDs::noiseGateRelease, "Noise Gate Release", paramFloat, 0.0, { 1.0f, 1000.0f, 0.1f }, Text::none }, // 127
        { IDs::noiseGateHold, "Noise Gate Hold", paramFloat, 0.0, { 1.0f, 1000.0f, 0.1f }, Text::none }, // 128
        { IDs::deEsserOnOff, "De-Esser On/Off", paramOnOff, 0.0, { 0.0f, 1.0f, 0.1f }, Text::none }, // 129
        { IDs::deEsserFrequency, "De-Esser Frequency", paramFloat, 0.0, frequency01, Text::none }, // 130
        { IDs::deEsserAmount, "De-Esser Amount", paramFloat, 0.0, percent, Text::none }, // 131
        { IDs::deEsserMix, "De-Esser Mix", paramFloat, 0.0, percent, Text::none }, // 132
        { IDs::multibandCompressorOnOff, "Multiband Compressor On/Off", paramOnOff, 0.0, { 0.0f, 1.0f, 0.1f }, Text::none }, // 133
        { IDs::multibandCompressorLowThreshold, "Multiband Compressor Low Threshold", paramFloat, 0.0, { -60.0f, 0.0f, 0.1f }, Text::none }, // 134
        { IDs::multibandCompressorMidThreshold, "Multiband Compressor Mid Threshold", paramFloat, 0.0, { -60.0f, 0.0f, 0.1f }, Text::none }, // 135
        { IDs::multibandCompressorHighThreshold, "Multiband Compressor High Threshold", paramFloat, 0.0, { -60.0f, 0.0f, 0.1f }, Text::none }, // 136
        { IDs::multibandCompressorLowRatio, "Multiband Compressor Low Ratio", paramFloat, 0.0, { 1.0f, 10.0f, 0.1f }, Text::none }, // 137
        { IDs::multibandCompressorMidRatio, "Multiband Compressor Mid Ratio", paramFloat, 0.0, { 1.0f, 10.0f, 0.1f }, Text::none }, // 138
        { IDs::multibandCompressorHighRatio, "Multiband Compressor High Ratio", paramFloat, 0.0, { 1.0f, 10.0f, 0.1f }, Text::none }, // 139
        { IDs::multibandCompressorLowAttack, "Multiband Compressor Low Attack", paramFloat, 0.0, { 1.0f, 1000.0f, 0.1f }, Text::none }, // 140
        { IDs::multibandCompressorMidAttack, "Multiband Compressor Mid Attack", paramFloat, 0.0, { 1.0f, 1000.0f, 0.1f }, Text::none }, // 141
        { IDs::multibandCompressorHighAttack, "Multiband Compressor High Attack", paramFloat, 0.0, { 1.0f, 1000.0f, 0.1f }, Text::none }, // 142
        { IDs::multibandCompressorLowRelease, "Multiband Compressor Low Release", paramFloat, 0.0, { 1.0f, 1000.0f, 0.1f }, Text::none }, // 143
        { IDs::multibandCompressorMidRelease, "Multiband Compressor Mid Release", paramFloat, 0.0, { 1.0f, 1000.0f, 0.1f }, Text::none }, // 144
        { IDs::multibandCompressorHighRelease, "Multiband Compressor High Release", paramFloat, 0.0, { 1.0f, 1000.0f, 0.1f }, Text::none }, // 145
        { IDs::multibandCompressorMix, "Multiband Compressor Mix", paramFloat, 0.0, percent, Text::none }, // 146
        { IDs::parametricEQFc, "Parametric EQ Fc", paramFloat, 0.0, frequency01, Text::none }, // 147
        { IDs::parametricEQGain, "Parametric EQ Gain", paramFloat, 0.0, gain60, Text::none }, // 148
        { IDs::parametricEQQ, "Parametric EQ Q", paramFloat, 0.0, q01, Text::none }, // 149
        { IDs::graphicEQLow, "Graphic EQ Low", paramFloat, 0.0, gain60, Text::none }, // 150
        { IDs::graphicEQMid, "Graphic EQ Mid", paramFloat, 0.0, gain60, Text::none }, // 151
        { IDs::graphicEQHigh, "Graphic EQ High", paramFloat, 0.0, gain60, Text::none }, // 152
        { IDs::shelvingFiltersLowGain, "Shelving Filters Low Gain", paramFloat, 0.0, gain60, Text::none }, // 153
        { IDs::shelvingFiltersHighGain, "Shelving Filters High Gain", paramFloat, 0.0, gain60, Text::none }, // 154
        { IDs::highPassFilterCutoff, "High-Pass Filter Cutoff", paramFloat, 0.0, frequency01, Text::none }, // 155
        { IDs::highPassFilterSlope, "High-Pass Filter Slope", paramChoice, 0.0, { 1.0f, 48.0f, 0.1f }, Text::none }, // 156
        { IDs::lowPassFilterCutoff, "Low-Pass Filter Cutoff", paramFloat, 0.0, frequency01, Text::none }, // 157
        { IDs::lowPassFilterSlope, "Low-Pass Filter Slope", paramChoice, 0.0, { 1.0f, 48.0f, 0.1f }, Text::none }, // 158
        { IDs::bandPassFilterCutoff, "Band-Pass Filter Cutoff", paramFloat, 0.0, frequency01, Text::none }, // 159
        { IDs::bandPassFilterQ, "Band-Pass Filter Q", paramChoice, 0.0, q01, Text::none }, // 160
        { IDs::notchFilterCutoff, "Notch Filter Cutoff", paramFloat, 0.0, frequency01, Text::none }, // 161
        { IDs::notchFilterQ, "Notch Filter Q", paramChoice, 0.0, q01, Text::none }, // 162
        { IDs::allPassFilterCutoff, "All-Pass Filter Cutoff", paramFloat, 0.0, frequency01, Text::none }, // 163
        { IDs::allPassFilterQ, "All-Pass Filter Q", paramChoice, 0.0, q01, Text::none }, // 164
        { IDs::flangerMix, "Flanger Mix", paramFloat, 0.0, percent, Text::none }, // 165
        { IDs::flangerRate, "Flanger Rate", paramFloat, 0.0, modRate, Text::none }, // 166
        { IDs::flangerDepth, "Flanger Depth", paramFloat, 0.0, percent, Text::none }, // 167
        { IDs::flangerFeedback, "Flanger Feedback", paramFloat, 0.0, bipolar, Text::none }, // 168
        { IDs::flangerDelay, "Flanger Delay", paramFloat, 0.0, { 0.1f, 20.0f, 0.01f }, Text::none }, // 169
        { IDs::flangerLfoShape, "Flanger LFO Shape", paramChoice, 0.0, unit, Text::none }, // 170
        { IDs::flangerPhase, "Flanger Phase", paramFloat, 0.0, { 0.0f, 360.0f, 1.0f }, Text::none }, // 171
        { IDs::tremoloMix, "Tremolo Mix", paramFloat, 0.0, percent, Text::none }, // 172
        { IDs::tremoloRate, "Tremolo Rate", paramFloat, 0.0, modRate, Text::none }, // 173
        { IDs::tremoloDepth, "Tremolo Depth", paramFloat, 0.0, percent, Text::none }, // 174
        { IDs::tremoloWaveform, "Tremolo Shape", paramChoice, 0.0, unit, Text::none }, // 175
        { IDs::autoPanMix, "Auto Pan Mix", paramFloat, 0.0, percent, Text::none }, // 176
        { IDs::autoPanRate, "Auto Pan Rate", paramFloat, 0.0, modRate, Text::none }, // 177
        { IDs::autoPanDepth, "Auto Pan Depth", paramFloat, 0.0, percent, Text::none }, // 178
    };

    // The array is declared without a size so that this counts the rows really written. It stops
    // the build on a missing or extra row, but two swapped rows pass, so order has to be checked
    // by hand.
    static_assert (std::size (rows) == lNumParams, "one row per parameter");

    ParameterTables tables;
    // The texts depend on the parameter constants alone, so this could run before or after the
    // loop, which does not touch choices.
    tables.choices = buildChoices();

    for (int i = 0; i < lNumParams; ++i)
    {
        // The static_assert above makes this index valid for the whole loop.
        const auto& row = rows[i];

        // As the rows give them: a choice row keeps the framework's 0-to-1 range and a default
        // may lie outside its range; consumers bring such values into range before use.
        tables.defaultValues[(size_t) i] = row.defaultValue;
        // The explicit cast marks the loss of precision as intended; the full value stays in
        // defaultValues.
        tables.defaults[(size_t) i] = (float) row.defaultValue;
        // Row 15 becomes a logarithmic range here, row 0 the plain 0 to 1. The default is not
        // checked against the result: row 78 keeps its default of 0 although its range starts at
        // 0.1.
        tables.ranges[(size_t) i] = makeRange (row.range);
        tables.instIDs[(size_t) i] = row.id;
        tables.linkIDs[(size_t) i] = row.linkName;
        tables.types[(size_t) i] = row.kind;
        tables.valueToText[(size_t) i] = makeTextFunction (row.text);
    }

    // From here on the entries have a link name but no row, since the rows end at 178.
    // getLinkIDIndex can therefore return an index that is not a parameter, and must not be used
    // on the per-parameter tables without a check against lNumParams.
    tables.linkIDs[179] = "Preset Select";
    tables.linkIDs[180] = "L Out";
    tables.linkIDs[181] = "R Out";
    tables.linkIDs[182] = "Midi Monitor";
    tables.linkIDs[183] = {};

    // A separate numbering with its own order, not a subset at the same positions: "Glide Time" is
    // 1 here and 2 in linkIDs, "Preset Select" is 32 here and 179 there. An index from one list
    // must not be used in the other, and inserting a name here would shift all that follow.
    tables.legacyLinkIDs = { "Synth Mode", "Glide Time", "Attack", "Decay", "Sustain", "Release",
                             "LFO Type", "LFO Rate", "LFO Depth", "LFO Routing", "Drive On/Off", "Drive",
                             "Filter Type", "Filter Cutoff", "Filter Slope", "Chorus Mix", "Chorus Rate",
                             "Chorus Depth", "Phaser Mix", "Phaser Rate", "Phaser Depth", "Phaser Feedback",
                             "Phaser Center Frequency", "Delay Mix", "Delay Time", "Delay Feedback",
                             "Reverb Mix", "Reverb Size", "Reverb Damping", "Gain", "Limiter On/Off", juce::String(),
                             "Preset Select", "L Out", "R Out", "Midi Monitor" };

    return tables;
}
}

// The one access point to the tables, also used by the two lookups below. The reference stays
// valid until static objects are destroyed at exit, and being const it can be read from several
// threads without a lock.
const ParameterTables& getParameterTables()
{
    // A local static is built at the first call, and the language makes other threads wait until
    // it is complete. That first call allocates strings and ranges, so it should happen before a
    // time-critical thread asks for the tables.
    static const ParameterTables tables = buildParameterTables();
    return tables;
}

// Finds the position of a link name by comparing from the start, so the first match wins. The
// comparison is exact and case-sensitive: "Compressor make-up" gives 55, while "Compressor Makeup"
// gives -1.
int getLinkIDIndex (const juce::String& linkID)
{
    const auto& names = getParameterTables().linkIDs;

    // Goes over the full list, including the names after the last parameter, so "L Out" gives 180.
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == linkID)
            return (int) i;

    // Not a valid index; callers have to test for it before using the result.
    return -1;
}

// Accepts either kind of name and returns the instance ID where it can. "LFO Rate" is found at 9
// and becomes the text of IDs::lfoRate; passing that result in again returns it unchanged, so a
// repeated conversion does no harm.
juce::String linkIDToInstID (const juce::String& linkID)
{
    const auto& tables = getParameterTables();

    // Instance IDs are tried first, so a text that is already one is never looked up as a link
    // name and would win over an equal link name of another row.
    for (const auto& id : tables.instIDs)
        if (id.toString() == linkID)
            return linkID;

    const auto index = getLinkIDIndex (linkID);

    // The upper limit shuts out the names without a row: "Midi Monitor" is found at 182 but has no
    // instance ID, so it falls through to the return below.
    if (index >= 0 && index < lNumParams)
        return tables.instIDs[(size_t) index].toString();

    // An unknown name comes back as it was given, with no sign of failure. A caller that must tell
    // a known name from an unknown one needs getLinkIDIndex or its own check.
    return linkID;
}

// Makes an identifier from a name known at run time. JUCE keeps identifier texts in a shared pool,
// so equal names give identifiers that compare equal by pointer; the pool lookup takes a lock and
// may allocate, which makes this unsuitable for the audio thread.
juce::Identifier createID (const juce::String& name)
{
    // An identifier needs a text, so the caller must pass a name that is not empty. The assertion
    // reports a breach in debug builds and does not stop the call in release builds.
    jassert (name.isNotEmpty());
    return juce::Identifier (name);
}
