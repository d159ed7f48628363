// SPDX-License-Identifier: GPL-3.0-or-later
#include "editors/Layers/LayerModules.h"

#include "Parameters/Identifiers.h"

namespace LayerModules
{
// The tables are function-local statics, built on the first call and kept until the program ends,
// so a caller may hold on to the returned reference.
const std::vector<Property>& getProperties (const juce::String& moduleType)
{
    // The type of a default counts as well as its value: 0 and 1 are stored in the tree as
    // integers, 0.5 as a double and true as a bool.
    static const std::vector<Property> oscillator {
        { IDs::synthEnabled, true, "_enabled" },     { IDs::synthWaveform, 0, "_waveform" },
        { IDs::synthPulseWidth, 0.5, "_pulseWidth" }, { IDs::synthDetune, 0.0, "_detune" },
        { IDs::synthUnison, 1, "_unison" },          { IDs::synthSpread, 0.0, "_spread" },
        { IDs::synthPhase, 0.0, "_phase" },          { IDs::synthPan, 0.0, "_pan" },
    };
    static const std::vector<Property> lfo {
        { IDs::lfoType, 0, "_type" },     { IDs::lfoRate, 1.0, "_rate" },
        { IDs::lfoDepth, 0.5, "_depth" }, { IDs::lfoRouting, 0, "_routing" },
    };
    static const std::vector<Property> arpeggiator {
        { IDs::arpMode, 0, "_mode" },       { IDs::arpSpeed, 4.0, "_speed" }, { IDs::arpOctaves, 1, "_octaves" },
        { IDs::arpGate, 0, "_gate" },       { IDs::arpSwing, 0.0, "_swing" }, { IDs::arpSteps, 8, "_steps" },
        { IDs::arpPattern, 0, "_pattern" },
    };
    // The function returns a reference, so an unknown type needs a lasting empty table to refer
    // to.
    static const std::vector<Property> none;

    if (moduleType == IDs::OSC.toString()) return oscillator;
    if (moduleType == IDs::LFO.toString()) return lfo;
    if (moduleType == IDs::ARP.toString()) return arpeggiator;
    return none;
}

// Keep this list in step with getProperties: a type added there but not here would get its
// defaults and still not count as a module.
bool isModuleType (const juce::String& type)
{
    return type == IDs::OSC.toString() || type == IDs::LFO.toString() || type == IDs::ARP.toString();
}

juce::ValueTree createModule (const juce::String& moduleType, const juce::String& moduleId, const juce::var& layerId)
{
    // A juce::Identifier must not be made from an empty string, so an empty type becomes a node
    // called MODULE, which matches no table.
    juce::ValueTree module { juce::Identifier (moduleType.isNotEmpty() ? moduleType : juce::String ("MODULE")) };
    module.setProperty (IDs::moduleId, moduleId, nullptr);
    module.setProperty (IDs::layerId, layerId, nullptr);

    for (const auto& property : getProperties (moduleType))
        module.setProperty (property.id, property.defaultValue, nullptr);

    return module;
}

// The match is exact, case included: "Arp Gate" gives "arpGate", while "arp gate" misses the table
// and comes out of the fallback as "arpgate".
juce::String parameterForRowName (const juce::String& rowName)
{
    struct Entry
    {
        // A row has one or two names; the search skips the nullptr that fills an unused second
        // place.
        const char* names[2];
        const char* property;
    };

    static const Entry table[] = {
        { { "Waveform", nullptr }, "synthWaveform" },       { { "Pulse Width", nullptr }, "synthPulseWidth" },
        { { "Level", nullptr }, "synthLevel" },             { { "Detune", nullptr }, "synthDetune" },
        { { "Unison", nullptr }, "synthUnison" },           { { "Spread", nullptr }, "synthSpread" },
        { { "Phase", nullptr }, "synthPhase" },             { { "Pan", nullptr }, "synthPan" },
        { { "Synth Enabled", nullptr }, "synthEnabled" },   { { "Mode", "Arp Mode" }, "arpMode" },
        { { "Speed", "Arp Speed" }, "arpSpeed" },           { { "Octaves", "Arp Octaves" }, "arpOctaves" },
        { { "Gate", "Arp Gate" }, "arpGate" },              { { "Swing", "Arp Swing" }, "arpSwing" },
        { { "Steps", "Arp Steps" }, "arpSteps" },           { { "Pattern", "Arp Pattern" }, "arpPattern" },
        { { "Type", "LFO Type" }, "lfoType" },              { { "Rate", "LFO Rate" }, "lfoRate" },
        { { "Depth", "LFO Depth" }, "lfoDepth" },           { { "Routing", "LFO Routing" }, "lfoRouting" },
    };

    for (const auto& entry : table)
        for (const auto* name : entry.names)
            if (name != nullptr && rowName == name)
                return entry.property;

    return rowName.toLowerCase().removeCharacters (" ");
}
}
