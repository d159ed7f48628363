// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <vector>

/** The modules a synth layer can hold ("OSC", "LFO", "ARP"): their properties with defaults,
    the suffixes that name their connections, and the row names that stand for them.
    Shared by the layer browser and the synth editor page; constant tables, any thread. */
namespace LayerModules
{
    struct Property
    {
        juce::Identifier id;
        juce::var defaultValue;
        juce::String suffix;   // appended to the module id to name the control of a connection
    };

    /** The properties of a module type in the order they are written; empty for other types. */
    const std::vector<Property>& getProperties (const juce::String& moduleType);

    bool isModuleType (const juce::String& type);

    /** A new node of the type with `moduleId`, `layerId` and then the type's defaults, written
        without undo. Another type gets only the two ids. */
    juce::ValueTree createModule (const juce::String& moduleType, const juce::String& moduleId, const juce::var& layerId);

    /** The property a module row stands for ("Arp Gate" and "Gate" give arpGate); a name
        outside the table is lower-cased with its blanks removed. */
    juce::String parameterForRowName (const juce::String& rowName);
}
