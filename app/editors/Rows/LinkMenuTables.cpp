// SPDX-License-Identifier: GPL-3.0-or-later
#include "editors/Rows/LinkMenuTables.h"

#include "editors/Layers/LayerModules.h"

#include "Parameters/ParameterTables.h"

namespace
{
    // Both ends are included, and a first above last gives an empty list. The ranges follow the
    // numeric order of the parameter numbers, so one inserted between two ends joins that category
    // without an edit here, and moving an end changes what the category offers.
    std::vector<int> numbersFromTo (int first, int last)
    {
        std::vector<int> numbers;

        for (int i = first; i <= last; ++i)
            numbers.push_back (i);

        return numbers;
    }

    std::vector<int> dynamicsParameters()
    {
        // Two ranges are joined so that numbers lying between lCompressorMix and lExpanderOnOff,
        // if there are some, stay out of the category.
        auto numbers = numbersFromTo (lCompressorThreshold, lCompressorMix);
        const auto rest = numbersFromTo (lExpanderOnOff, lMultibandCompressorMix);
        numbers.insert (numbers.end(), rest.begin(), rest.end());
        return numbers;
    }
}

const std::vector<LinkMenuCategory>& getLinkMenuCategories()
{
    // Built once, on the first call, and then shared, so the returned reference stays valid for
    // later callers. The first text must match a top menu name in createLinkMenu exactly, or the
    // category is never shown; categories appear there in the order given here.
    static const std::vector<LinkMenuCategory> categories {
        { "Sampler", "Voices & Pitch", { lSynthMode, lNumVoices, lGlide, lPitchBendRange } },
        { "Sampler", "Envelope", { lAttack, lDecay, lSustain, lRelease } },
        { "Synth", "Oscillator", numbersFromTo (lSynthEnabled, lSynthPan) },
        { "Synth", "LFO", { lLfoType, lLfoRate, lLfoDepth, lLfoRouting } },
        { "Synth", "Arpeggiator", numbersFromTo (lArpMode, lArpPattern) },
        { "FX", "Drive & Distortion", { lDriveOnOff, lDrive, lDistInputGain, lDistOutputGain, lDistFilterFrequency, lDistFilterGain } },
        { "FX", "Filter", { lFilterType, lFilterCutoff, lFilterSlope, lHighPassFilterCutoff, lHighPassFilterSlope,
                            lLowPassFilterCutoff, lLowPassFilterSlope, lBandPassFilterCutoff, lBandPassFilterQ,
                            lNotchFilterCutoff, lNotchFilterQ, lAllPassFilterCutoff, lAllPassFilterQ } },
        { "FX", "EQ", { lEqLowFc, lEqLowGain, lEqLowQ, lEqMidFc, lEqMidGain, lEqMidQ, lEqHighFc, lEqHighGain, lEqHighQ,
                        lParametricEQFc, lParametricEQGain, lParametricEQQ, lGraphicEQLow, lGraphicEQMid, lGraphicEQHigh,
                        lShelvingFiltersLowGain, lShelvingFiltersHighGain, lVisualEQEnabled } },
        { "FX", "Modulation", { lChorusMix, lChorusRate, lChorusDepth, lPhaserMix, lPhaserRate, lPhaserDepth,
                                lPhaserFeedback, lPhaserCenterFreq, lFlangerMix, lFlangerRate, lFlangerDepth,
                                lFlangerFeedback, lFlangerDelayTime, lTremoloMix, lTremoloRate, lTremoloDepth,
                                lTremoloShape, lAutoPanMix, lAutoPanRate, lAutoPanDepth } },
        { "FX", "Time & Space", numbersFromTo (lDelayMix, lConvReverbMix) },
        { "FX", "Dynamics", dynamicsParameters() },
        { "FX", "Output", { lGain, lLimiterOnOff } },
    };

    return categories;
}

juce::StringArray getLayerModuleParameterIDs (const juce::String& moduleType)
{
    juce::StringArray ids;

    // The order of the module's properties becomes the order of the menu items. Each identifier
    // also ends the connection text that createLinkMenu compares with the stored link, so renaming
    // a property changes which links are ticked.
    for (const auto& property : LayerModules::getProperties (moduleType))
        ids.add (property.id.toString());

    return ids;
}
