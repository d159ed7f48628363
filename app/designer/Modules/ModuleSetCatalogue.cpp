// SPDX-License-Identifier: GPL-3.0-or-later
#include "designer/Modules/ModuleSetCatalogue.h"

#include "designer/Components/ComponentCatalogue.h"

namespace ModuleSetCatalogue
{
namespace
{
    // Builds the list of module sets once and serves it from then on. A fixed table gives the sets
    // in display order; each is copied, its components are narrowed to those ComponentCatalogue
    // knows, and it is kept only if some remain. The order of sets, and of components within a
    // set, survives the filtering. The same component may appear in several sets, as chorusMix
    // does, because each set is filtered on its own.
    std::vector<ModuleSetInfo> makeCatalogue()
    {
        // The engine has no bit crusher: the bit crusher set names no preset property and is
        // left out below, as is any set left without a linkable control.
        const std::vector<ModuleSetInfo> all {
            { "Reverb Control Strip", "Reverb", "Complete reverb controls in vertical layout",
              { "reverbMix", "reverbSize", "reverbDamping" }, false },
            { "Delay Control Strip", "Delay", "Full delay controls with time sync",
              { "delayMix", "delayTimeMSec", "delayFeedbackPct", "delaySync", "delayDivision" }, false },
            { "Chorus Module", "Modulation", "Chorus with rate, depth and mix",
              { "chorusMix", "chorusRate", "chorusDepth" }, false },
            { "Compressor Panel", "Dynamics", "Full compressor with all controls",
              { "compressorThreshold", "compressorRatio", "compressorAttack", "compressorRelease", "compressorMakeup" }, true },
            { "3-Band EQ Panel", "EQ", "Low/Mid/High EQ in tabbed container",
              { "eqLowGain", "eqMidGain", "eqHighGain" }, true },
            { "Drive Section", "Distortion", "Drive and saturation controls",
              { "drive", "driveOnOff" }, false },
            { "Filter Module", "Filter", "Filter with cutoff and type selector",
              { "filterCutoff", "filterType" }, false },
            { "Master Section", "Master", "Output gain with limiter",
              { "gain", "limiterOnOff" }, true },
            { "Modulation FX Rack", "Modulation", "Chorus + Phaser in tabbed panel",
              { "chorusMix", "chorusRate", "chorusDepth", "phaserMix", "phaserRate" }, true },
            { "Time FX Rack", "Time Effects", "Delay + Reverb in tabbed panel",
              { "delayMix", "delayTimeMSec", "delayFeedbackPct", "delaySync", "delayDivision",
                "reverbMix", "reverbSize", "reverbDamping" }, true },
            { "Full FX Chain", "Complete", "All effects in organized tabbed layout",
              { "compressorThreshold", "compressorRatio", "drive", "filterCutoff", "chorusMix",
                "phaserMix", "delayMix", "reverbMix", "gain" }, true },
            { "Bit Crusher Module", "Lo-Fi", "Bit reduction and downsampling",
              { "bitcrusherBits", "bitcrusherDownsample", "bitcrusherMix" }, false },
            { "Tremolo Module", "Modulation", "Amplitude modulation with mix, rate, depth and waveform",
              { "tremoloMix", "tremoloRate", "tremoloDepth", "tremoloWaveform" }, false },
            { "Flanger Module", "Modulation", "Flanger with mix, rate, depth and feedback",
              { "flangerMix", "flangerRate", "flangerDepth", "flangerFeedback" }, false },
            { "Auto-Pan Module", "Modulation", "Auto-pan with mix, rate and depth",
              { "autoPanMix", "autoPanRate", "autoPanDepth" }, false },
        };

        std::vector<ModuleSetInfo> offered;

        // Taken by value because the table is const and the copy's component list is replaced
        // below.
        for (auto set : all)
        {
            juce::StringArray known;

            // Unknown names drop out singly and do not reject the set: if driveOnOff were unknown,
            // "Drive Section" would still be offered with drive alone.
            for (const auto& component : set.components)
                if (ComponentCatalogue::isKnownParameter (component))
                    known.add (component);

            // Replaced before the emptiness test, so that test, and the component count an item
            // displays, see only known parameters.
            set.components = known;

            // A set with nothing left would show as an item whose drag carries no components.
            // Name, category, description and the container flag play no part in the choice.
            if (! set.components.isEmpty())
                offered.push_back (set);
        }

        return offered;
    }
}

const std::vector<ModuleSetInfo>& get()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    // What ComponentCatalogue knows at that first call settles the contents; later calls do not
    // filter again.
    static const auto catalogue = makeCatalogue();
    return catalogue;
}
}
