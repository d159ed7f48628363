// SPDX-License-Identifier: GPL-3.0-or-later
#include "editors/FxPanel/FXEditorSections.h"

#include "Parameters/Identifiers.h"

namespace FXEditorSections
{
namespace
{
    // A property missing from the tree reads as zero, so isActive() treats an effect that the
    // preset never mentions as unused.
    float readFloat (const juce::ValueTree& tree, const juce::Identifier& id)
    {
        return static_cast<float> (tree.getProperty (id, 0.0f));
    }

    bool readBool (const juce::ValueTree& tree, const juce::Identifier& id)
    {
        return static_cast<bool> (tree.getProperty (id, false));
    }

    int readInt (const juce::ValueTree& tree, const juce::Identifier& id)
    {
        return static_cast<int> (tree.getProperty (id, 0));
    }

    // Negative, so it can never equal a section index; openSectionForParameter() tests for kind <
    // 0.
    constexpr int noSection = -1;
}

// The titles stand in the order of the section kinds, as do the tables in getRows(). They are also
// the keys under which FXEditorPanel remembers open sections, so they must stay distinct, and a
// renamed one loses its remembered state. A kind out of range gives an empty title.
juce::String getTitle (int kind)
{
    static const char* const titles[numKinds] { "DRIVE", "FILTER", "CHORUS", "PHASER", "DELAY", "REVERB",
                                                "CONVOLUTION REVERB", "EQUALIZER", "DISTORTION", "LIMITER",
                                                "COMPRESSOR", "OUTPUT GAIN" };

    return juce::isPositiveAndBelow (kind, (int) numKinds) ? titles[kind] : "";
}

// Decides whether a section starts open when no state is remembered for its title. Effects with an
// on/off switch follow it, those with a mix count as active above 0, and gain-based ones when a
// gain differs from 0.
bool isActive (int kind, const juce::ValueTree& presetState)
{
    if (! presetState.isValid())
        return false;

    const auto& p = presetState;

    switch (kind)
    {
        case drive:             return readBool (p, IDs::driveOnOff);
        // The first filter type, index 0, counts as no filter.
        case filter:            return readInt (p, IDs::filterType) != 0;
        case chorus:            return readFloat (p, IDs::chorusMix) > 0.0f;
        case phaser:            return readFloat (p, IDs::phaserMix) > 0.0f;
        case delay:             return readFloat (p, IDs::delayMix) > 0.0f;
        case reverb:            return readFloat (p, IDs::reverbMix) > 0.0f;
        case convolutionReverb: return readFloat (p, IDs::convReverbMix) > 0.0f;
        // Tests for unequal rather than greater, because a cut is active too: a low gain of -3
        // with the others at 0 opens the section. Frequencies and Q values alone do not.
        case equalizer:         return readFloat (p, IDs::eqLowGain) != 0.0f || readFloat (p, IDs::eqMidGain) != 0.0f
                                       || readFloat (p, IDs::eqHighGain) != 0.0f;
        // As with the equalizer, only the gains count; a changed filter frequency alone leaves the
        // section closed.
        case distortion:        return readFloat (p, IDs::distInputGain) != 0.0f || readFloat (p, IDs::distOutputGain) != 0.0f
                                       || readFloat (p, IDs::distFilterGain) != 0.0f;
        case limiter:           return readBool (p, IDs::limiterOnOff);
        case compressor:        return readFloat (p, IDs::compressorMix) > 0.0f;
        // Active for each valid tree, whatever the gain is.
        case outputGain:        return true;
        default:                return false;
    }
}

// Gives the rows in display order, each with its control type, label, parameter number and unit
// suffix. The returned reference stays valid for the rest of the run because the tables are
// static.
const std::vector<Row>& getRows (int kind)
{
    using K = RowKind;

    // Indexed by section kind, so a new kind needs its rows at the matching position here and its
    // title at the same position in getTitle(). Only slider rows pass their suffix on to the
    // control; the others leave it empty.
    static const std::vector<Row> tables[numKinds] {
        { { K::toggle, "Enabled", lDriveOnOff, "" },
          { K::slider, "Drive", lDrive, "dB" } },
        { { K::choice, "Filter Type", lFilterType, "" },
          { K::choice, "Filter Slope", lFilterSlope, "" },
          { K::slider, "Filter Cutoff", lFilterCutoff, "Hz" } },
        { { K::slider, "Mix", lChorusMix, "%" },
          { K::slider, "Rate", lChorusRate, "Hz" },
          { K::slider, "Depth", lChorusDepth, "%" } },
        { { K::slider, "Mix", lPhaserMix, "%" },
          { K::slider, "Rate", lPhaserRate, "Hz" },
          { K::slider, "Depth", lPhaserDepth, "%" },
          { K::slider, "Feedback", lPhaserFeedback, "%" },
          { K::slider, "Center Hz", lPhaserCenterFreq, "Hz" } },
        { { K::slider, "Mix", lDelayMix, "%" },
          { K::slider, "Time", lDelayTimeMSec, "mSecs" },
          { K::slider, "Feedback", lDelayFeedbackPct, "%" },
          { K::toggle, "Sync", lDelaySync, "" },
          { K::choice, "Division", lDelayDivision, "" } },
        { { K::slider, "Mix", lReverbMix, "%" },
          { K::slider, "Size", lReverbSize, "%" },
          { K::slider, "Damping", lReverbDamping, "%" } },
        { { K::choice, "Impulse Response", lConvReverbIR, "" },
          { K::slider, "Mix", lConvReverbMix, "%" } },
        { { K::slider, "Low Fc", lEqLowFc, "Hz" },
          { K::slider, "Low Gain", lEqLowGain, "dB" },
          { K::slider, "Low Q", lEqLowQ, "" },
          { K::slider, "Mid Fc", lEqMidFc, "Hz" },
          { K::slider, "Mid Gain", lEqMidGain, "dB" },
          { K::slider, "Mid Q", lEqMidQ, "" },
          { K::slider, "High Fc", lEqHighFc, "Hz" },
          { K::slider, "High Gain", lEqHighGain, "dB" },
          { K::slider, "High Q", lEqHighQ, "" } },
        { { K::slider, "Input Gain", lDistInputGain, "dB" },
          { K::slider, "Output Gain", lDistOutputGain, "dB" },
          { K::slider, "Filter Frequency", lDistFilterFrequency, "Hz" },
          { K::slider, "Filter Gain", lDistFilterGain, "dB" } },
        { { K::toggle, "Enabled", lLimiterOnOff, "" } },
        { { K::slider, "Threshold", lCompressorThreshold, "dB" },
          { K::slider, "Ratio", lCompressorRatio, "" },
          { K::slider, "Knee", lCompressorKnee, "dB" },
          { K::slider, "Attack", lCompressorAttack, "ms" },
          { K::slider, "Release", lCompressorRelease, "ms" },
          { K::slider, "Makeup", lCompressorMakeup, "dB" },
          { K::slider, "Mix", lCompressorMix, "%" } },
        { { K::slider, "Output Gain", lGain, "dB" } },
    };

    // Static because the function returns a reference, and a local vector would be gone by the
    // time the caller read it.
    static const std::vector<Row> none;
    return juce::isPositiveAndBelow (kind, (int) numKinds) ? tables[kind] : none;
}

// Finds the section by looking for keywords anywhere in the name, ignoring case. The specific
// effects have to come before the short or general words, or those would claim their parameters.
int findKindForParameter (const juce::String& parameterID)
{
    const auto has = [&parameterID] (const char* keyword) { return parameterID.containsIgnoreCase (keyword); };

    // Tested in this order: the first match decides ("distFilterFrequency" is a filter row,
    // "visualEQEnabled" an equalizer one, "distInputGain" an output gain one).
    if (has ("drive"))                                    return drive;
    if (has ("filter") || has ("cutoff"))                 return filter;
    if (has ("chorus"))                                   return chorus;
    // Must precede the "eq" test: a name such as "phaserCenterFreq" contains "eq" in its last
    // letters and would otherwise open the equalizer.
    if (has ("phaser"))                                   return phaser;
    if (has ("delay"))                                    return delay;
    // A name such as "convReverbMix" holds both words; excluding "conv" here lets it reach the
    // convolution section on the next test.
    if (has ("reverb") && ! has ("conv"))                 return reverb;
    if (has ("conv"))                                     return convolutionReverb;
    if (has ("eq"))                                       return equalizer;
    if (has ("visualeq") || has ("visual eq"))            return noSection;
    if (has ("distortion"))                               return distortion;
    if (has ("limiter"))                                  return limiter;
    if (has ("compressor"))                               return compressor;
    // These effects have no section in this panel. Ruling them out before the last test keeps a
    // name such as "tremoloOutput" from opening the output gain section.
    if (has ("flanger") || has ("tremolo"))               return noSection;
    if (has ("autopan") || has ("auto pan"))              return noSection;
    // Comes last because both words are general: "compressorGain" has already gone to the
    // compressor, and only names that nothing above has claimed arrive here.
    if (has ("gain") || has ("output"))                   return outputGain;

    return noSection;
}
}
