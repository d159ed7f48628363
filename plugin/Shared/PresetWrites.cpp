// SPDX-License-Identifier: GPL-3.0-or-later
#include "Shared/PresetWrites.h"

#include "Parameters/Identifiers.h"

namespace PresetWrites
{
namespace
{
    // Drops the fraction towards zero, so 2.9 becomes 2. fieldValue uses it for choice parameters,
    // while the synth mode is rounded instead.
    int truncated (float value) noexcept { return (int) value; }

    /** The parameters of one record setter, in the order it writes them. */
    std::vector<int> groupOf (int index)
    {
        // True when the changed parameter is one of the listed ones. Any member then selects the
        // same full list, so a change of lDecay returns all four envelope parameters.
        const auto in = [index] (std::initializer_list<int> members)
        {
            for (auto member : members)
                if (member == index)
                    return true;

            return false;
        };

        if (in ({ lAttack, lDecay, lSustain, lRelease }))                 return { lAttack, lDecay, lSustain, lRelease };
        if (in ({ lLfoType, lLfoRate, lLfoDepth, lLfoRouting }))          return { lLfoType, lLfoRate, lLfoDepth, lLfoRouting };
        if (in ({ lFilterType, lFilterCutoff, lFilterSlope }))            return { lFilterType, lFilterCutoff, lFilterSlope };
        if (in ({ lChorusMix, lChorusRate, lChorusDepth }))               return { lChorusMix, lChorusRate, lChorusDepth };
        if (in ({ lPhaserMix, lPhaserRate, lPhaserDepth, lPhaserFeedback, lPhaserCenterFreq }))
            return { lPhaserMix, lPhaserRate, lPhaserDepth, lPhaserFeedback, lPhaserCenterFreq };
        if (in ({ lDelayMix, lDelayTimeMSec, lDelayFeedbackPct }))        return { lDelayMix, lDelayTimeMSec, lDelayFeedbackPct };
        if (in ({ lReverbMix, lReverbSize, lReverbDamping }))             return { lReverbMix, lReverbSize, lReverbDamping };
        if (in ({ lConvReverbIR, lConvReverbMix }))                       return { lConvReverbIR, lConvReverbMix };
        // A range test instead of a list: it holds only while the equaliser indices stay
        // contiguous from lEqLowFc to lEqHighQ.
        if (index >= lEqLowFc && index <= lEqHighQ)
            return { lEqLowFc, lEqLowGain, lEqLowQ, lEqMidFc, lEqMidGain, lEqMidQ, lEqHighFc, lEqHighGain, lEqHighQ };
        if (index >= lDistInputGain && index <= lDistFilterGain)
            return { lDistInputGain, lDistOutputGain, lDistFilterFrequency, lDistFilterGain };
        // The mix has the highest index of this range but is written first, so the returned order
        // must not be derived from the index order.
        if (index >= lCompressorThreshold && index <= lCompressorMix)
            return { lCompressorMix, lCompressorThreshold, lCompressorRatio, lCompressorKnee,
                     lCompressorAttack, lCompressorRelease, lCompressorMakeup };
        // These stand alone: a change writes just the one field.
        if (in ({ lSynthMode, lNumVoices, lGlide, lDriveOnOff, lDrive, lGain, lLimiterOnOff }))
            return { index };

        return {};
    }

    /** The value a record field holds for parameter `index`, in the kind its setter writes. */
    juce::var fieldValue (int index, float value)
    {
        // These cases come before the type table because their fields need another kind or unit
        // than their parameter type alone would give.
        switch (index)
        {
            case lSynthMode:    return juce::roundToInt (value);
            case lNumVoices:    return PluginParameters::choiceIndexToVoices (value);
            case lDriveOnOff:
            case lLimiterOnOff: return value != 0.0f;
            default:            break;
        }

        if (lTypes[(size_t) index] == paramChoice)
            return truncated (value);

        return (double) value;
    }
}

bool changesThePreset (int index) noexcept
{
    if (PluginParameters::isLayerParameter (index))
        return true;

    // Both ends count, 0 and lCompressorMix. The three exclusions lie inside that range but belong
    // to no group in groupOf, so they would produce no write.
    return juce::isPositiveAndNotGreaterThan (index, (int) lCompressorMix)
        && index != lPitchBendRange && index != lDelaySync && index != lDelayDivision;
}

std::vector<Write> forParameter (int index, const ParameterValue& valueOf, bool keepDelaySync)
{
    std::vector<Write> writes;

    if (! PluginParameters::isPresetProperty (index))
        return writes;

    // Reads every member through valueOf, not only the changed one, so valueOf must already give
    // the new value of `index`. Each write points into instIDs rather than copying the identifier.
    for (auto member : groupOf (index))
        writes.push_back ({ &instIDs[(size_t) member], fieldValue (member, valueOf (member)) });

    // A change of lDelayMix gives five writes: mix, time, feedback, then sync off and division 4.
    // With keepDelaySync only the first three remain.
    if (! keepDelaySync && (index == lDelayMix || index == lDelayTimeMSec || index == lDelayFeedbackPct))
    {
        writes.push_back ({ &IDs::delaySync, false });
        writes.push_back ({ &IDs::delayDivision, 4 });
    }

    return writes;
}

void apply (const std::vector<Write>& writes, juce::ValueTree& preset)
{
    for (const auto& write : writes)
        preset.setProperty (*write.property, write.value, nullptr);
}
}
