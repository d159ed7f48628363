// SPDX-License-Identifier: GPL-3.0-or-later
#include "mapping/Properties/MappingSectionRows.h"

#include "mapping/Properties/CollapsibleSectionHeaderPropertyComponent.h"
#include "mapping/Properties/NameFilters.h"

#include "Parameters/Identifiers.h"
#include "Parameters/LayerLinks.h"
#include "Parameters/ParameterTables.h"
#include "Parameters/TreeValues.h"
#include "Parameters/VUndoManager.h"
#include "PluginInfo/PluginCodes.h"

namespace MappingSectionRows
{
namespace
{
    using Row = PropertyRowRecipe;

    // Builds the values that pair by index with numberTexts over the same bounds, both ends
    // included: (0, 12) gives 13 entries, with 0 at index 0. `asDouble` decides whether each var
    // holds an int or a double, so Number of Voices offers ints and Pitch Bend Range doubles;
    // juce::var::equalsWithSameType tells the two apart even where == does not.
    juce::Array<juce::var> numbersAsValues (int first, int last, bool asDouble)
    {
        juce::Array<juce::var> values;

        for (int i = first; i <= last; ++i)
            values.add (asDouble ? juce::var ((double) i) : juce::var (i));

        return values;
    }

    // Call it with the same bounds as numbersAsValues, since text i names value i. The index is
    // not the number: for (1, 32), index 0 reads "1".
    juce::StringArray numberTexts (int first, int last)
    {
        juce::StringArray texts;

        for (int i = first; i <= last; ++i)
            texts.add (juce::String (i));

        return texts;
    }

    // Fixes 0 to 100 in steps of 0.1 with a skew of 1, so the thumb moves evenly. A change here
    // reaches every row built through it; the layer and sample percentages have limits of their
    // own.
    Row percentSlider (const juce::String& label, const juce::Identifier& id)
    {
        return Row::slider (label, id, 0.0, 100.0, 0.1, 1.0, "%");
    }

    // The skew of 0.4 gives slow rates more of the travel: half way along is 20 * 0.5^(1 / 0.4),
    // about 3.5 Hz. LFO Rate is written out in the table instead, because its minimum is 0.001 and
    // not 0.
    Row rateSlider (const juce::String& label, const juce::Identifier& id)
    {
        return Row::slider (label, id, 0.0, 20.0, 0.001, 0.4, "Hz");
    }

    // Makes the rows in recipe order with plain new, and nothing here owns them. A caller must add
    // each one to a panel or delete it, as PropertiesMenu does with the rows of a folded
    // sub-section.
    juce::Array<juce::PropertyComponent*> build (const std::vector<PropertyRowRecipe>& recipes, const juce::ValueTree& tree)
    {
        juce::Array<juce::PropertyComponent*> rows;

        for (const auto& recipe : recipes)
        {
            // A header is bound to no property, so it gets neither the tree nor the undo history.
            // Its onToggle stays empty here; until a caller sets it, a click turns the arrow but
            // hides nothing.
            if (recipe.kind == Row::Kind::header)
                rows.add (new CollapsibleSectionHeaderPropertyComponent (recipe.label));
            else
                rows.add (createPropertyRow (recipe, tree, VUndoManager::getInstance()));
        }

        return rows;
    }
}

// "Plug-In Name" has to stay first: PropertiesMenu takes the first built row as its plug-in name
// row, and another row there would be mistaken for it or leave that pointer null. Each lambda
// makes a new filter on every call.
std::vector<PropertyRowRecipe> getPluginSettingsRows()
{
    return { Row::validatedText ("Plug-In Name", IDs::instrumentName, 30, [] { return new PluginNameFilter(); }),
             Row::validatedText ("Company Name", IDs::companyName, 30, [] { return new CompanyNameFilter(); }),
             Row::text ("Unique Code", IDs::uniqueCode, VelmoraPluginInfo::codeCharacters) };
}

// Shared by the preset table and PropertiesMenu::setAllSectionsCollapsed, which stores the folded
// state under these titles. A title typed straight into the table would not be reached when all
// sections are folded or opened at once.
juce::StringArray getPresetSubsectionTitles()
{
    return { "SAMPLER & GLOBAL", "SYNTH OSCILLATOR", "FX" };
}

// The order of the recipes decides what folds: a sub-section is its header and every row up to the
// next header. "Preset Name" stands before the first header, so it stays visible whatever is
// folded, and moving a row past a header changes which title hides it.
std::vector<PropertyRowRecipe> getPresetSettingsRows()
{
    // Used by position below. StringArray returns an empty string for an index out of range, so a
    // shortened list would give an untitled header rather than an error.
    const auto titles = getPresetSubsectionTitles();

    // The numbers of a slider or block are minimum, maximum, step and skew. With a JUCE skew
    // factor, half of the travel gives min + (max - min) * 0.5^(1 / skew). Filter Cutoff at 0.25
    // gives 20 + 19980 * 0.0625, about 1269 Hz, so low frequencies get more room. Gain, -60 to 12
    // at 1.2, gives about -19.6 dB instead of the even -24, which leaves more room for the loud
    // end.
    return {
        Row::text ("Preset Name", IDs::presetName, 30),

        Row::header (titles[0]),
        Row::choice ("Synth Mode", IDs::synthMode, lChoices[lSynthMode]),
        Row::choice ("Number of Voices", IDs::numVoices, numberTexts (1, 32), numbersAsValues (1, 32, false)),
        Row::slider ("Glide Time", IDs::glideTime, 0.0, 8.0, 0.0001, 0.25, "secs"),
        Row::choice ("Pitch Bend Range", IDs::pitchBendRange, numberTexts (0, 12), numbersAsValues (0, 12, true)),
        Row::block ("Attack (secs)", IDs::attack, 0.0, 10.0, 0.0001, 0.4),
        Row::block ("Decay (secs)", IDs::decay, 0.0, 10.0, 0.0001, 0.4),
        Row::block ("Sustain (level)", IDs::sustain, 0.0, 1.0, 0.01, 1.0),
        Row::block ("Release (secs)", IDs::release, 0.0, 10.0, 0.0001, 0.4),
        Row::choice ("LFO Type", IDs::lfoType, lChoices[lLfoType]),
        Row::slider ("LFO Rate", IDs::lfoRate, 0.001, 20.0, 0.001, 0.4, "Hz"),
        percentSlider ("LFO Depth", IDs::lfoDepth),
        Row::choice ("LFO Routing", IDs::lfoRouting, lChoices[lLfoRouting]),

        Row::header (titles[1]),
        Row::onOff ("Synth Enabled", IDs::synthEnabled),
        Row::choice ("Waveform", IDs::synthWaveform, lChoices[lSynthWaveform]),
        percentSlider ("Pulse Width", IDs::synthPulseWidth),
        Row::choice ("Arp Mode", IDs::arpMode, lChoices[lArpMode]),
        rateSlider ("Arp Speed", IDs::arpSpeed),
        Row::choice ("Arp Octaves", IDs::arpOctaves, lChoices[lArpOctaves]),

        Row::header (titles[2]),
        Row::onOff ("Drive On/Off", IDs::driveOnOff),
        Row::slider ("Drive", IDs::drive, 0.0, 24.0, 0.1, 1.0, "dB"),
        Row::choice ("Filter Type", IDs::filterType, lChoices[lFilterType]),
        Row::choice ("Filter Slope", IDs::filterSlope, lChoices[lFilterSlope]),
        Row::slider ("Filter Cutoff", IDs::filterCutoff, 20.0, 20000.0, 0.1, 0.25, "Hz"),
        percentSlider ("Chorus Mix", IDs::chorusMix),
        rateSlider ("Chorus Rate", IDs::chorusRate),
        percentSlider ("Chorus Depth", IDs::chorusDepth),
        percentSlider ("Phaser Mix", IDs::phaserMix),
        rateSlider ("Phaser Rate", IDs::phaserRate),
        percentSlider ("Phaser Depth", IDs::phaserDepth),
        Row::slider ("Phaser Feedback", IDs::phaserFeedback, -100.0, 100.0, 0.1, 1.0, "%"),
        Row::slider ("Phaser Center Hz", IDs::phaserCenterFreq, 20.0, 20000.0, 0.1, 0.25, "Hz"),
        percentSlider ("Delay Mix", IDs::delayMix),
        Row::slider ("Delay Time", IDs::delayTimeMSec, 0.0, 3000.0, 0.1, 1.0, "mSecs"),
        percentSlider ("Delay Feedback", IDs::delayFeedbackPct),
        percentSlider ("Reverb Mix", IDs::reverbMix),
        percentSlider ("Reverb Size", IDs::reverbSize),
        percentSlider ("Reverb Damping", IDs::reverbDamping),
        Row::choice ("Convolution Reverb Impulse Response", IDs::convReverbIR, lChoices[lConvReverbIR]),
        percentSlider ("Convolution Reverb Mix", IDs::convReverbMix),
        Row::slider ("EQ Low Fc", IDs::eqLowFc, 20.0, 1000.0, 0.1, 1.0, "Hz"),
        Row::slider ("EQ Low Gain", IDs::eqLowGain, -60.0, 12.0, 0.1, 1.2, "dB"),
        Row::slider ("EQ Low Q", IDs::eqLowQ, 0.2, 20.0, 0.001, 1.0, {}),
        Row::slider ("EQ Mid Fc", IDs::eqMidFc, 250.0, 4000.0, 0.1, 1.0, "Hz"),
        Row::slider ("EQ Mid Gain", IDs::eqMidGain, -60.0, 12.0, 0.1, 1.2, "dB"),
        Row::slider ("EQ Mid Q", IDs::eqMidQ, 0.2, 20.0, 0.001, 1.0, {}),
        Row::slider ("EQ High Fc", IDs::eqHighFc, 2000.0, 20000.0, 0.1, 1.0, "Hz"),
        Row::slider ("EQ High Gain", IDs::eqHighGain, -60.0, 12.0, 0.1, 1.2, "dB"),
        Row::slider ("EQ High Q", IDs::eqHighQ, 0.2, 20.0, 0.001, 1.0, {}),
        Row::slider ("Distortion Input Gain", IDs::distInputGain, -60.0, 40.0, 0.1, 1.2, "dB"),
        Row::slider ("Distortion Output Gain", IDs::distOutputGain, -60.0, 40.0, 0.1, 1.2, "dB"),
        Row::slider ("Distortion Filter Frequency", IDs::distFilterFrequency, 0.0, 20000.0, 0.1, 1.0, "Hz"),
        Row::slider ("Distortion Filter Gain", IDs::distFilterGain, -60.0, 40.0, 0.1, 1.2, "dB"),
        Row::slider ("Gain", IDs::gain, -60.0, 12.0, 0.1, 1.2, " dB"),
        Row::onOff ("Limiter On/Off", IDs::limiterOnOff),
        Row::slider ("Compressor Threshold", IDs::compressorThreshold, -50.0, 0.0, 0.1, 1.0, "dB"),
        Row::slider ("Compressor Ratio", IDs::compressorRatio, 1.0, 30.0, 0.1, 1.0, {}),
        Row::slider ("Compressor Knee", IDs::compressorKnee, 0.0, 1.0, 0.001, 1.0, {}),
        Row::slider ("Compressor Attack", IDs::compressorAttack, 0.0, 200.0, 0.1, 1.0, "mSecs"),
        Row::slider ("Compressor Release", IDs::compressorRelease, 5.0, 5000.0, 0.1, 1.0, "mSecs"),
        Row::slider ("Compressor Makeup", IDs::compressorMakeup, -20.0, 50.0, 0.1, 1.0, "dB"),
        percentSlider ("Compressor Mix", IDs::compressorMix),
    };
}

// Apart from the name and Pitch Shift, the limits come from the shared lLayerParamRanges table, so
// a change there reaches these rows without an edit here.
std::vector<PropertyRowRecipe> getLayerSettingsRows()
{
    const auto& ranges = lLayerParamRanges;
    // One range serves both keyStart and keyEnd, so the two ends have the same limits and step.
    const auto& keys = ranges[lLayerKeyRange];

    return {
        Row::text ("Layer Name", IDs::layerName, 30),
        Row::range ("Key Range", IDs::keyStart, IDs::keyEnd, keys.start, keys.end, keys.interval, keys.skew),
        Row::slider ("Layer Gain", IDs::layerGain, ranges[lLayerGain], "dB"),
        Row::slider ("Layer Pan", IDs::layerPan, ranges[lLayerPan], {}),
        Row::slider ("Attack (%)", IDs::attackPct, ranges[lLayerAttackPct], "%"),
        Row::slider ("Decay (%)", IDs::decayPct, ranges[lLayerDecayPct], "%"),
        Row::slider ("Sustain (%)", IDs::sustainPct, ranges[lLayerSustainPct], "%"),
        Row::slider ("Release (%)", IDs::releasePct, ranges[lLayerReleasePct], "%"),
        // The layer's shift is in semitones, as the host parameter that drives it (-48 to 48).
        Row::slider ("Pitch Shift", IDs::pitchShift, tuneRange, " semitones"),
    };
}

std::vector<PropertyRowRecipe> getSampleSettingsRows (double sampleLength)
{
    // A negative length counts as 0, which keeps the maximum of the position sliders from falling
    // below their minimum. At 0 those sliders have a single possible value.
    const auto length = juce::jmax (0.0, sampleLength);

    // Sample Gain covers the same -60 to 12 dB as the preset's Gain, but its skew of 0.75 puts
    // about -31.4 dB at half travel where 1.2 puts -19.6, so equal thumb positions do not mean
    // equal gains.
    return {
        Row::slider ("Root Note", IDs::rootNote, 0.0, 127.0, 1.0, 1.0, {}),
        Row::range ("Key Range", IDs::keyStart, IDs::keyEnd, 0.0, 127.0, 1.0, 1.0),
        Row::range ("Velocity Range", IDs::velStart, IDs::velEnd, 0.0, 127.0, 1.0, 1.0),
        Row::slider ("Sample Start", IDs::sampleStart, 0.0, length, 1.0, 1.0, "smpls"),
        Row::slider ("Sample End", IDs::sampleEnd, 0.0, length, 1.0, 1.0, "smpls"),
        Row::choice ("Loop Mode", IDs::loopMode, { "No loop", "Forward" }),
        Row::slider ("Loop Start", IDs::loopStart, 0.0, length, 1.0, 1.0, "smpls"),
        Row::slider ("Loop End", IDs::loopEnd, 0.0, length, 1.0, 1.0, "smpls"),
        Row::slider ("Loop Fade", IDs::loopFade, 0.0, 100.0, 0.1, 1.0, "%"),
        Row::onOff ("One Shot", IDs::oneShot),
        Row::slider ("Sample Gain", IDs::sampleGain, -60.0, 12.0, 0.1, 0.75, "dB"),
        Row::slider ("Sample Pan", IDs::samplePan, -100.0, 100.0, 1.0, 1.0, {}),
        Row::slider ("Sample Tune", IDs::sampleTune, -48.0, 48.0, 1.0, 1.0, "st."),
        Row::slider ("Fade-in Seconds", IDs::sampleFadein, 0.0, 1.0, 0.0001, 0.35, "secs"),
        Row::slider ("Fade-out Seconds", IDs::sampleFadeout, 0.0, 1.0, 0.0001, 0.35, "secs"),
        Row::block ("Decay (%)", IDs::decayPct, 0.0, 100.0, 1.0, 1.0),
        Row::block ("Sustain (%)", IDs::sustainPct, 0.0, 100.0, 1.0, 1.0),
    };
}

juce::Array<juce::PropertyComponent*> createPluginSettingsRows (const juce::ValueTree& instrument)
{
    return build (getPluginSettingsRows(), instrument);
}

// The rows come back as one flat list with the headers among them, each header still open. Folding
// is applied afterwards, in PropertiesMenu::addPresetSection.
juce::Array<juce::PropertyComponent*> createPresetSettingsRows (const juce::ValueTree& preset)
{
    return build (getPresetSettingsRows(), preset);
}

// The limits do not depend on the node, so an invalid tree gives the same set of rows and the
// section keeps its shape when there is no layer.
juce::Array<juce::PropertyComponent*> createLayerSettingsRows (const juce::ValueTree& layer)
{
    return build (getLayerSettingsRows(), layer);
}

// The length is read once, while the rows are built, so the slider limits are a snapshot.
// PropertiesMenu rebuilds when IDs::sampleLength changes; without that the sliders would keep the
// old maximum.
juce::Array<juce::PropertyComponent*> createSampleSettingsRows (const juce::ValueTree& sample)
{
    return build (getSampleSettingsRows (TreeValues::getDouble (sample, IDs::sampleLength)), sample);
}
}
