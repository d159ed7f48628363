// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "editors/Rows/CategorizedChoicePropertyComponent.h"
#include "editors/Rows/PropertyRowRecipe.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class ParameterConnectionManager;

/** The row builders of the synth editor page and its layer browsers: each takes a tree (a
    PRESET or a layer module node) and returns new rows bound to its properties with the
    program's undo history. The caller hands them to a property panel section, which owns
    them. The builders hold no state: two calls give two independent row sets. */
namespace SynthModuleSections
{
    /** "Synth Enabled", "Waveform", "Pulse Width", "Detune", "Unison", "Spread", "Phase", "Pan". */
    const std::vector<PropertyRowRecipe>& getOscillatorRows();
    /** "LFO Type", "LFO Rate", "LFO Depth", "LFO Routing". */
    const std::vector<PropertyRowRecipe>& getLFORows();
    /** "Arp Mode", "Arp Speed", "Arp Octaves", "Arp Gate", "Arp Swing", "Arp Steps", "Arp Pattern". */
    const std::vector<PropertyRowRecipe>& getArpeggiatorRows();

    juce::Array<juce::PropertyComponent*> createOscillatorProperties (const juce::ValueTree& tree);
    juce::Array<juce::PropertyComponent*> createLFOProperties (const juce::ValueTree& tree);
    juce::Array<juce::PropertyComponent*> createArpeggiatorProperties (const juce::ValueTree& tree);

    /** The LFO, arpeggiator and oscillator rows over a new detached tree "components" ("LFO
        Depth" without its unit): editing them changes no preset. */
    juce::Array<juce::PropertyComponent*> createComponentsProperties();

    /** The element rows with every parameter kind and the page's layer modules. */
    juce::Array<juce::PropertyComponent*> createSynthComponentProperties (const juce::ValueTree& element,
                                                                         ParameterConnectionManager* connectionManager,
                                                                         const std::vector<DynamicLayerEntry>& dynamicLayers);
}
