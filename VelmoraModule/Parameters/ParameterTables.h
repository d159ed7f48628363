// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Parameters/Identifiers.h"

#include <juce_core/juce_core.h>

#include <array>
#include <functional>

// Identifiers.h comes first so that, in every file including this header, the identifiers
// are initialised before the tables below, which copy them during static initialisation.

/** The sound parameters of a preset, numbered, and the constant tables indexed by that
    number: PRESET property identifier, link name, kind, default, range, choice texts and
    value-to-text rule. The editors, the preset wrapper and the plug-in's host parameters all
    read them.

    The numbers, identifiers and link names are stored in projects, faces and host sessions:
    never renumber or rename, only append.

    The tables are built once, on first use (at the latest during static initialisation of any
    file that includes this header), and never change afterwards; any thread may read them,
    the audio thread included.
*/

/** Parameter numbers. 0 to 178 are parameters; `lNumParams` is their count and not an entry;
    180 to 183 exist only as link targets of the face. */
enum lIDs : int
{
    lSynthMode = 0,
    lNumVoices,
    lGlide,
    lPitchBendRange,
    lAttack,
    lDecay,
    lSustain,
    lRelease,
    lLfoType,
    lLfoRate,
    lLfoDepth,
    lLfoRouting,
    lDriveOnOff,
    lDrive,
    lFilterType,
    lFilterCutoff,
    lFilterSlope,
    lChorusMix,
    lChorusRate,
    lChorusDepth,
    lPhaserMix,
    lPhaserRate,
    lPhaserDepth,
    lPhaserFeedback,
    lPhaserCenterFreq,
    lDelayMix,
    lDelayTimeMSec,
    lDelayFeedbackPct,
    lDelaySync,
    lDelayDivision,
    lReverbMix,
    lReverbSize,
    lReverbDamping,
    lConvReverbIR,
    lConvReverbMix,
    lEqLowFc,
    lEqLowGain,
    lEqLowQ,
    lEqMidFc,
    lEqMidGain,
    lEqMidQ,
    lEqHighFc,
    lEqHighGain,
    lEqHighQ,
    lDistInputGain,
    lDistOutputGain,
    lDistFilterFrequency,
    lDistFilterGain,
    lGain,
    lLimiterOnOff,
    lCompressorThreshold,
    lCompressorRatio,
    lCompressorKnee,
    lCompressorAttack,
    lCompressorRelease,
    lCompressorMakeup,
    lCompressorMix,
    lArpMode,
    lArpSpeed,
    lArpOctaves,
    lArpGate,
    lArpSwing,
    lArpSteps,
    lArpPattern,
    lSynthEnabled,
    lSynthWaveform,
    lSynthPulseWidth,
    lSynthDetune,
    lSynthUnison,
    lSynthSpread,
    lSynthPhase,
    lSynthPan,
    lVisualEQEnabled,
    lFMAlgorithm,
    lFMOperator1Level,
    lFMOperator2Level,
    lFMOperator3Level,
    lFMOperator4Level,
    lFMOperator1Ratio,
    lFMOperator2Ratio,
    lFMOperator3Ratio,
    lFMOperator4Ratio,
    lFMOperator1Detune,
    lFMOperator2Detune,
    lFMOperator3Detune,
    lFMOperator4Detune,
    lFMOperator1Feedback,
    lFMOperator2Feedback,
    lFMOperator3Feedback,
    lFMOperator4Feedback,
    lFMOperator1Waveform,
    lFMOperator2Waveform,
    lFMOperator3Waveform,
    lFMOperator4Waveform,
    lFMOperator1Attack,
    lFMOperator2Attack,
    lFMOperator3Attack,
    lFMOperator4Attack,
    lFMOperator1Decay,
    lFMOperator2Decay,
    lFMOperator3Decay,
    lFMOperator4Decay,
    lFMOperator1Sustain,
    lFMOperator2Sustain,
    lFMOperator3Sustain,
    lFMOperator4Sustain,
    lFMOperator1Release,
    lFMOperator2Release,
    lFMOperator3Release,
    lFMOperator4Release,
    lFMOperator1EnvEnabled,
    lFMOperator2EnvEnabled,
    lFMOperator3EnvEnabled,
    lFMOperator4EnvEnabled,
    lFMMasterLevel,
    lFMGlobalFeedback,
    lFMVelocitySensitivity,
    lExpanderOnOff,
    lExpanderThreshold,
    lExpanderRatio,
    lExpanderAttack,
    lExpanderRelease,
    lExpanderMix,
    lNoiseGateOnOff,
    lNoiseGateThreshold,
    lNoiseGateRatio,
    lNoiseGateAttack,
    lNoiseGateRelease,
    lNoiseGateHold,
    lDeEsserOnOff,
    lDeEsserFrequency,
    lDeEsserAmount,
    lDeEsserMix,
    lMultibandCompressorOnOff,
    lMultibandCompressorLowThreshold,
    lMultibandCompressorMidThreshold,
    lMultibandCompressorHighThreshold,
    lMultibandCompressorLowRatio,
    lMultibandCompressorMidRatio,
    lMultibandCompressorHighRatio,
    lMultibandCompressorLowAttack,
    lMultibandCompressorMidAttack,
    lMultibandCompressorHighAttack,
    lMultibandCompressorLowRelease,
    lMultibandCompressorMidRelease,
    lMultibandCompressorHighRelease,
    lMultibandCompressorMix,
    lParametricEQFc,
    lParametricEQGain,
    lParametricEQQ,
    lGraphicEQLow,
    lGraphicEQMid,
    lGraphicEQHigh,
    lShelvingFiltersLowGain,
    lShelvingFiltersHighGain,
    lHighPassFilterCutoff,
    lHighPassFilterSlope,
    lLowPassFilterCutoff,
    lLowPassFilterSlope,
    lBandPassFilterCutoff,
    lBandPassFilterQ,
    lNotchFilterCutoff,
    lNotchFilterQ,
    lAllPassFilterCutoff,
    lAllPassFilterQ,
    lFlangerMix,
    lFlangerRate,
    lFlangerDepth,
    lFlangerFeedback,
    lFlangerDelayTime,
    lFlangerLfoShape,
    lFlangerPhase,
    lTremoloMix,
    lTremoloRate,
    lTremoloDepth,
    lTremoloShape,
    lAutoPanMix,
    lAutoPanRate,
    lAutoPanDepth,
    lNumParams,
    lPresetSelect = 180,
    lLOut,
    lROut,
    lMidiMonitor,
    NUMPARAMS
};

static_assert (lNumParams == 179 && lAutoPanDepth == 178, "parameter numbers are stored: do not move them");
static_assert (lMidiMonitor == 183 && NUMPARAMS == 184, "link slots are stored: do not move them");

/** Kind of a parameter, as stored in `lTypes`. */
enum ParamType : int
{
    paramFloat = 0,
    paramOnOff = 1,
    paramChoice = 2
};

/** Turns a value into display text; the second argument, a maximum length, is ignored by
    every rule of this module. May be empty: the consumer then uses the framework's text. */
using ValueToTextFunction = std::function<juce::String (float value, int maximumStringLength)>;

/** All tables of the module, built together from one row per parameter. */
struct ParameterTables
{
    std::array<juce::Identifier, lNumParams> instIDs;
    std::array<juce::String, NUMPARAMS> linkIDs;
    std::array<ParamType, lNumParams> types;
    std::array<double, lNumParams> defaultValues;
    std::array<float, lNumParams> defaults;
    std::array<juce::NormalisableRange<float>, lNumParams> ranges;
    std::array<juce::StringArray, lNumParams> choices;
    std::array<ValueToTextFunction, lNumParams> valueToText;
    std::array<juce::String, 36> legacyLinkIDs;
};

/** The process-wide tables; built on the first call (thread-safe), constant afterwards. */
const ParameterTables& getParameterTables();

/** The PRESET property identifier of each parameter. */
inline const auto& instIDs = getParameterTables().instIDs;

/** Link names: slots 0 to 178 name the parameters; 179 "Preset Select", 180 "L Out",
    181 "R Out", 182 "Midi Monitor", 183 the empty text. Looked up by enumerator, so
    `linkIDs[lPresetSelect]` is "L Out": stored faces rely on exactly these texts. */
inline const auto& linkIDs = getParameterTables().linkIDs;

/** Kind of each parameter. */
inline const auto& lTypes = getParameterTables().types;

/** Defaults as the host parameters use them (32-bit). Some lie outside their ranges (every row
    from 73 on defaults to 0, below a noise-gate ratio's 1; `numVoices` 32 is one past its last
    choice index): a consumer brings such a default into range before use. */
inline const auto& lParamDefaults = getParameterTables().defaults;

/** The same defaults in 64-bit, as the tree builders write them (0.6 stays 0.6 in a file). */
inline const auto& lParamDefaultValues = getParameterTables().defaultValues;

/** Range of each parameter. A choice row keeps the framework's range 0 to 1; its values are
    indices into its choice list (`numVoices` stores the voice count, 1 to 32). */
inline const auto& lParamRanges = getParameterTables().ranges;

/** Choice texts. A row without choices holds one empty text up to row 91 and none from
    row 92 on. */
inline const auto& lChoices = getParameterTables().choices;

/** Value-to-text rule of each parameter; empty where the framework's text is used. */
inline const auto& linkValueToTextFunctions = getParameterTables().valueToText;

/** The link names that older projects stored as numbers ("2" meant "Attack"); entry 31 is empty. */
inline const auto& legacyLinkIDs = getParameterTables().legacyLinkIDs;

/** A logarithmic range: proportion p maps to start * (end / start)^p. It does not snap. */
template <typename Value>
juce::NormalisableRange<Value> makeLogarithmicRange (Value start, Value end)
{
    return { start, end,
             [] (Value rangeStart, Value rangeEnd, Value proportion)
             {
                 return rangeStart * std::pow (rangeEnd / rangeStart, proportion);
             },
             [] (Value rangeStart, Value rangeEnd, Value value)
             {
                 // Written so that NaN and values at or below the start give 0 instead of NaN.
                 if (! (value > rangeStart))
                     return Value (0);

                 if (! (value < rangeEnd))
                     return Value (1);

                 return std::log10 (value / rangeStart) / std::log10 (rangeEnd / rangeStart);
             } };
}

/** Shared ranges. */
inline const juce::NormalisableRange<float> percentageRange { 0.0f, 100.0f, 0.1f, 1.0f };
inline const juce::NormalisableRange<float> doublePercentageRange { 0.0f, 200.0f, 0.1f, 1.0f };
inline const juce::NormalisableRange<float> panRange { -100.0f, 100.0f, 1.0f, 1.0f };
inline const juce::NormalisableRange<float> tuneRange { -48.0f, 48.0f, 1.0f, 1.0f };
inline const juce::NormalisableRange<float> frequencyRangeFloat = makeLogarithmicRange (20.0f, 20000.0f);
inline const juce::NormalisableRange<double> frequencyRangeDouble = makeLogarithmicRange (20.0, 20000.0);

/** Skew of the envelope time ranges. */
constexpr float adsrSkew = 0.4f;

/** The first slot 0 to 183 of `linkIDs` equal to the text, else -1. The empty text finds
    slot 183. */
int getLinkIDIndex (const juce::String& linkID);

/** The PRESET identifier named by a link: the text itself when it is a parameter identifier,
    the identifier of the parameter whose link name it is ("Delay Mix" gives "delayMix"), else
    the text unchanged (layer links and the special links pass through). */
juce::String linkIDToInstID (const juce::String& linkID);

/** The framework identifier of a text. The text must not be empty. */
juce::Identifier createID (const juce::String& name);
