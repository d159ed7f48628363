// SPDX-License-Identifier: GPL-3.0-or-later
#include "editors/SynthPanel/SynthEditorSections.h"

#include "Parameters/Identifiers.h"

namespace SynthEditorSections
{
// Holds the fixed description of the panel's sections as lookups by kind: a title, a default open
// state and a table of rows, plus a keyword search that leads from a parameter name back to a
// kind. SynthEditorPanel loops over the kinds to build its sections and turns each table row into
// a component. Titles and tables are arrays indexed by kind, so their order must match the order
// of the kinds. A kind out of range gives an empty title or an empty table.
juce::String getTitle (int kind)
{
    static const char* const titles[numKinds] { "CORE", "OSCILLATOR", "ENVELOPE", "LFO",
                                                "ARPEGGIATOR", "FILTER", "EFFECTS", "OUTPUT" };

    return juce::isPositiveAndBelow (kind, (int) numKinds) ? titles[kind] : "";
}

// Only a default: a state remembered under the section's title overrides it when the panel is
// built.
bool startsOpen (int kind)
{
    return kind == core || kind == oscillator;
}

const std::vector<Row>& getRows (int kind)
{
    using K = RowKind;

    // Built once on the first call, so returned references stay valid for the life of the program.
    // "Synth Enabled" has to remain the first CORE row, because the panel inserts the hybrid rows
    // after index 0. The range or choice texts of a row are looked up through its parameter, while
    // the property names the value in the preset tree.
    static const std::vector<Row> tables[numKinds] {
        { { K::powerToggle, "Synth Enabled", IDs::synthEnabled, lSynthEnabled, "" },
          { K::choice, "Synth Mode", IDs::synthMode, lSynthMode, "" },
          { K::choice, "Number of Voices", IDs::numVoices, lNumVoices, "", ChoiceValues::indexPlusOne },
          { K::slider, "Glide Time", IDs::glideTime, lGlide, "s" },
          { K::choice, "Pitch Bend Range", IDs::pitchBendRange, lPitchBendRange, "" } },
        { { K::choice, "Waveform", IDs::synthWaveform, lSynthWaveform, "" },
          { K::slider, "Pulse Width", IDs::synthPulseWidth, lSynthPulseWidth, "%" } },
        { { K::envelope, "Attack", IDs::attack, lAttack, "" },
          { K::envelope, "Decay", IDs::decay, lDecay, "" },
          { K::envelope, "Sustain", IDs::sustain, lSustain, "" },
          { K::envelope, "Release", IDs::release, lRelease, "" } },
        { { K::choice, "LFO Type", IDs::lfoType, lLfoType, "" },
          { K::slider, "Rate", IDs::lfoRate, lLfoRate, "Hz" },
          { K::slider, "Depth", IDs::lfoDepth, lLfoDepth, "%" },
          { K::choice, "Destination", IDs::lfoRouting, lLfoRouting, "" } },
        { { K::powerToggle, "Enabled", IDs::arpEnabled, lArpMode, "" },
          { K::choice, "Mode", IDs::arpMode, lArpMode, "" },
          { K::slider, "Speed", IDs::arpSpeed, lArpSpeed, "Hz" },
          { K::choice, "Octaves", IDs::arpOctaves, lArpOctaves, "" } },
        { { K::choice, "Filter Type", IDs::filterType, lFilterType, "" },
          { K::choice, "Slope", IDs::filterSlope, lFilterSlope, "" },
          { K::slider, "Cutoff", IDs::filterCutoff, lFilterCutoff, "Hz" } },
        { { K::powerToggle, "Drive Enabled", IDs::driveOnOff, lDriveOnOff, "" },
          { K::slider, "Drive Amount", IDs::drive, lDrive, "dB" },
          { K::slider, "Chorus Mix", IDs::chorusMix, lChorusMix, "%" },
          { K::slider, "Chorus Rate", IDs::chorusRate, lChorusRate, "Hz" },
          { K::slider, "Delay Mix", IDs::delayMix, lDelayMix, "%" },
          { K::slider, "Delay Time", IDs::delayTimeMSec, lDelayTimeMSec, "ms" },
          { K::powerToggle, "Delay Sync", IDs::delaySync, lDelaySync, "" },
          { K::choice, "Delay Division", IDs::delayDivision, lDelayDivision, "" },
          { K::slider, "Reverb Mix", IDs::reverbMix, lReverbMix, "%" },
          { K::slider, "Reverb Size", IDs::reverbSize, lReverbSize, "%" } },
        { { K::slider, "Output Gain", IDs::gain, lGain, "dB" },
          { K::powerToggle, "Limiter", IDs::limiterOnOff, lLimiterOnOff, "" } },
    };

    // Gives an invalid kind something lasting to refer to, as the function returns a reference.
    static const std::vector<Row> none;
    return juce::isPositiveAndBelow (kind, (int) numKinds) ? tables[kind] : none;
}

int findKindForParameter (const juce::String& parameterID)
{
    // The keywords are matched anywhere in the lower-cased name, so a keyword added below must be
    // written in lower case.
    const auto id = parameterID.toLowerCase();
    const auto hasAny = [&id] (std::initializer_list<const char*> keywords)
    {
        for (const auto* keyword : keywords)
            if (id.contains (keyword))
                return true;

        return false;
    };

    // The first match decides: "arpMode" contains "mode" and so opens CORE.
    if (hasAny ({ "voice", "glide", "pitch", "mode" }))        return core;
    // Order matters here too: "lfoWaveform" would match "wave" and give OSCILLATOR before "lfo" is
    // tried.
    if (hasAny ({ "osc", "wave", "pulse", "synth" }))          return oscillator;
    // Tested before the filter words, so a name such as "filterAttack" gives ENVELOPE.
    if (hasAny ({ "attack", "decay", "sustain", "release" }))  return envelope;
    if (hasAny ({ "lfo" }))                                    return lfo;
    if (hasAny ({ "arp" }))                                    return arpeggiator;
    if (hasAny ({ "filter", "cutoff", "slope" }))              return filter;
    // "delayTimeMSec" passes the envelope test, since "delay" does not contain "decay", and ends
    // up here.
    if (hasAny ({ "drive", "chorus", "delay", "reverb" }))     return effects;
    if (hasAny ({ "gain", "limiter", "output" }))              return output;

    // Callers must check for this value before using the result as a section index.
    return -1;
}
}
