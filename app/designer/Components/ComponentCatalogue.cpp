// SPDX-License-Identifier: GPL-3.0-or-later
#include "designer/Components/ComponentCatalogue.h"

#include "Parameters/ParameterTables.h"

#include <algorithm>

namespace ComponentCatalogue
{
namespace
{
    // Builds the list of ready-made effect controls that the designer offers, grouped under
    // coloured category headers. The full table is written out first, then filtered through
    // isKnownParameter, which compares an id with the entries of instIDs; what survives keeps the
    // order of the table. get() runs this work on its first call and hands out the stored result
    // afterwards, so callers share one list and the filter is not applied again. To offer a new
    // control, add a row whose third field is spelled exactly like an id in instIDs, otherwise it
    // is silently dropped.
    std::vector<Category> makeCatalogue()
    {
        // The engine has no bit crusher: the Lo-Fi entries name no preset property, and
        // are left out below with every other entry that would link nothing.
        const std::vector<Category> all {
            { "Reverb", juce::Colour (0xff64b4dc), {
                { "Reverb Mix", "Reverb", "reverbMix", "knob", "Controls reverb wet/dry" },
                { "Reverb Size", "Reverb", "reverbSize", "knob", "Room size control" },
                { "Reverb Damping", "Reverb", "reverbDamping", "knob", "High frequency damping" } } },
            { "Delay", juce::Colour (0xffb48cc8), {
                { "Delay Mix", "Delay", "delayMix", "knob", "Delay wet/dry mix" },
                { "Delay Time", "Delay", "delayTimeMSec", "knob", "Delay time in ms" },
                { "Delay Feedback", "Delay", "delayFeedbackPct", "knob", "Feedback amount" },
                { "Delay Sync", "Delay", "delaySync", "button", "Tempo sync on/off" },
                { "Delay Division", "Delay", "delayDivision", "dropdown", "Tempo sync note division" } } },
            { "Modulation", juce::Colour (0xff8cc8a0), {
                { "Chorus Mix", "Chorus", "chorusMix", "knob", "Chorus wet/dry" },
                { "Chorus Rate", "Chorus", "chorusRate", "knob", "LFO rate" },
                { "Chorus Depth", "Chorus", "chorusDepth", "knob", "Modulation depth" },
                { "Phaser Mix", "Phaser", "phaserMix", "knob", "Phaser wet/dry" },
                { "Phaser Rate", "Phaser", "phaserRate", "knob", "Sweep rate" } } },
            { "Filter & EQ", juce::Colour (0xffdcb464), {
                { "Filter Cutoff", "Filter", "filterCutoff", "knob", "Filter frequency" },
                { "Filter Type", "Filter", "filterType", "button", "Filter mode selector" },
                { "EQ Low", "Equalizer", "eqLowGain", "knob", "Low band gain" },
                { "EQ Mid", "Equalizer", "eqMidGain", "knob", "Mid band gain" },
                { "EQ High", "Equalizer", "eqHighGain", "knob", "High band gain" },
                { "Visual EQ", "Visual EQ", "visualEQEnabled", "visualeq", "Interactive Visual EQ canvas" },
                { "Visual EQ Enable", "Visual EQ", "visualEQEnabled", "button", "Enable visual EQ & shaping" } } },
            { "Distortion", juce::Colour (0xffff8c50), {
                { "Drive Amount", "Distortion", "drive", "knob", "Drive/saturation" },
                { "Drive Enable", "Distortion", "driveOnOff", "button", "Enable/disable" } } },
            { "Lo-Fi", juce::Colour (0xffb464b4), {
                { "Bit Depth", "Bit Crusher", "bitcrusherBits", "knob", "Bit reduction" },
                { "Downsample", "Bit Crusher", "bitcrusherDownsample", "knob", "Sample rate reduction" },
                { "Bit Crusher Mix", "Bit Crusher", "bitcrusherMix", "knob", "Wet/dry mix" } } },
            { "Tremolo", juce::Colour (0xff78b48c), {
                { "Flanger Mix", "Flanger", "flangerMix", "knob", "Flanger wet/dry mix" },
                { "Tremolo Rate", "Tremolo", "tremoloRate", "knob", "LFO speed" },
                { "Tremolo Depth", "Tremolo", "tremoloDepth", "knob", "Modulation amount" },
                { "Tremolo Mix", "Tremolo", "tremoloMix", "knob", "Tremolo wet/dry mix" },
                { "Tremolo Shape", "Tremolo", "tremoloWaveform", "dropdown", "Waveform type" },
                { "Flanger Rate", "Flanger", "flangerRate", "knob", "Flanger modulation rate" },
                { "Flanger Depth", "Flanger", "flangerDepth", "knob", "Flanger depth" },
                { "Flanger Feedback", "Flanger", "flangerFeedback", "knob", "Flanger feedback" },
                { "Auto-Pan Mix", "Auto-Pan", "autoPanMix", "knob", "Pan wet/dry mix" },
                { "Auto-Pan Rate", "Auto-Pan", "autoPanRate", "knob", "Pan modulation speed" },
                { "Auto-Pan Depth", "Auto-Pan", "autoPanDepth", "knob", "Pan modulation depth" } } },
            { "Master", juce::Colour (0xffc8c8c8), {
                { "Master Gain", "Master", "gain", "fader", "Output level" },
                { "Limiter", "Master", "limiterOnOff", "button", "Limiter on/off" } } },
        };

        // Filled in table order, which is also the order in which the tab adds its headers and
        // entries.
        std::vector<Category> offered;

        for (const auto& category : all)
        {
            // Copying the whole category brings its name and colour along; the entries are then
            // emptied and refilled with those that pass the filter. The table itself is const and
            // stays untouched.
            auto kept = category;
            kept.entries.clear();

            // Entries are tested one by one and need not have distinct parameters: the two Visual
            // EQ rows both link to visualEQEnabled and differ in their component type, so they are
            // kept or dropped together.
            for (const auto& entry : category.entries)
                if (isKnownParameter (entry.parameterId))
                    kept.entries.push_back (entry);

            // A category whose entries were all dropped gets no header. With none of the three
            // bitcrusher ids in instIDs, for example, the Lo-Fi copy ends up with zero entries and
            // is not added.
            if (! kept.entries.empty())
                offered.push_back (kept);
        }

        return offered;
    }
}

// Linear search that stops at the first hit. The comparison is on the whole string and is
// case-sensitive, so "reverbmix" or "reverbMix " does not match "reverbMix".
bool isKnownParameter (const juce::String& parameterId)
{
    return std::any_of (instIDs.begin(), instIDs.end(),
                        [&parameterId] (const juce::Identifier& id) { return id.toString() == parameterId; });
}

const std::vector<Category>& get()
{
    // A function-local static is initialised once, on the first call, and C++ makes that
    // initialisation thread-safe. The returned reference stays valid until static objects are
    // destroyed at exit.
    static const auto catalogue = makeCatalogue();
    return catalogue;
}
}
