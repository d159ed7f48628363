// SPDX-License-Identifier: GPL-3.0-or-later
#include "editors/Sections/SynthModuleSections.h"

#include "editors/Sections/ComponentRows.h"

#include "Parameters/Identifiers.h"
#include "Parameters/ParameterTables.h"
#include "Parameters/VUndoManager.h"

namespace SynthModuleSections
{
namespace
{
    using Row = PropertyRowRecipe;

    // Holds the recipes of the oscillator, LFO and arpeggiator rows and builds bound components
    // from them. Slider ranges and choice texts are read from the shared parameter tables by
    // parameter id, so the rows agree with those tables. Each recipe list is created once and
    // returned by reference, while each builder call makes new components for the tree it gets.
    // The combined components set works on its own copy of the recipes.
    const juce::NormalisableRange<float>& rangeOf (lIDs parameter) { return lParamRanges[(size_t) parameter]; }
    const juce::StringArray& choicesOf (lIDs parameter) { return lChoices[(size_t) parameter]; }
}

const std::vector<PropertyRowRecipe>& getOscillatorRows()
{
    // Built on first use. The "Phase" unit is outside ASCII, so it must go through
    // `CharPointer_UTF8`; a plain char literal would not be read as UTF-8 by `juce::String`.
    static const std::vector<PropertyRowRecipe> rows {
        Row::onOff ("Synth Enabled", IDs::synthEnabled),
        Row::choice ("Waveform", IDs::synthWaveform, choicesOf (lSynthWaveform)),
        Row::slider ("Pulse Width", IDs::synthPulseWidth, rangeOf (lSynthPulseWidth), "%"),
        Row::slider ("Detune", IDs::synthDetune, rangeOf (lSynthDetune), " cents"),
        Row::choice ("Unison", IDs::synthUnison, choicesOf (lSynthUnison)),
        Row::slider ("Spread", IDs::synthSpread, rangeOf (lSynthSpread), "%"),
        Row::slider ("Phase", IDs::synthPhase, rangeOf (lSynthPhase), juce::String (juce::CharPointer_UTF8 ("\xc2\xb0"))),
        Row::slider ("Pan", IDs::synthPan, rangeOf (lSynthPan), {}),
    };
    return rows;
}

const std::vector<PropertyRowRecipe>& getLFORows()
{
    // `createComponentsProperties` finds the depth row by its property, so the rows may be
    // reordered here without breaking it.
    static const std::vector<PropertyRowRecipe> rows {
        Row::choice ("LFO Type", IDs::lfoType, choicesOf (lLfoType)),
        Row::slider ("LFO Rate", IDs::lfoRate, rangeOf (lLfoRate), "Hz"),
        Row::slider ("LFO Depth", IDs::lfoDepth, rangeOf (lLfoDepth), "%"),
        Row::choice ("LFO Routing", IDs::lfoRouting, choicesOf (lLfoRouting)),
    };
    return rows;
}

const std::vector<PropertyRowRecipe>& getArpeggiatorRows()
{
    static const std::vector<PropertyRowRecipe> rows {
        Row::choice ("Arp Mode", IDs::arpMode, choicesOf (lArpMode)),
        Row::slider ("Arp Speed", IDs::arpSpeed, rangeOf (lArpSpeed), "Hz"),
        Row::choice ("Arp Octaves", IDs::arpOctaves, choicesOf (lArpOctaves)),
        Row::choice ("Arp Gate", IDs::arpGate, choicesOf (lArpGate)),
        Row::slider ("Arp Swing", IDs::arpSwing, rangeOf (lArpSwing), "%"),
        Row::choice ("Arp Steps", IDs::arpSteps, choicesOf (lArpSteps)),
        Row::choice ("Arp Pattern", IDs::arpPattern, choicesOf (lArpPattern)),
    };
    return rows;
}

juce::Array<juce::PropertyComponent*> createOscillatorProperties (const juce::ValueTree& tree)
{
    return createPropertyRows (getOscillatorRows(), tree, VUndoManager::get());
}

juce::Array<juce::PropertyComponent*> createLFOProperties (const juce::ValueTree& tree)
{
    return createPropertyRows (getLFORows(), tree, VUndoManager::get());
}

juce::Array<juce::PropertyComponent*> createArpeggiatorProperties (const juce::ValueTree& tree)
{
    return createPropertyRows (getArpeggiatorRows(), tree, VUndoManager::get());
}

juce::Array<juce::PropertyComponent*> createComponentsProperties()
{
    // `auto` makes a copy, not a reference. Clearing the unit below would otherwise not compile,
    // as the shared list is const.
    auto recipes = getLFORows();

    for (auto& recipe : recipes)
        if (recipe.property == IDs::lfoDepth)
            recipe.unit = {};

    // Appended after the LFO rows, giving 4 + 7 + 8 = 19 rows in the order LFO, arpeggiator,
    // oscillator.
    recipes.insert (recipes.end(), getArpeggiatorRows().begin(), getArpeggiatorRows().end());
    recipes.insert (recipes.end(), getOscillatorRows().begin(), getOscillatorRows().end());

    // The tree is created anew on each call, so values typed into an earlier set do not appear in
    // the next one.
    return createPropertyRows (recipes, juce::ValueTree (IDs::components), VUndoManager::get());
}

juce::Array<juce::PropertyComponent*> createSynthComponentProperties (const juce::ValueTree& element,
                                                                     ParameterConnectionManager* connectionManager,
                                                                     const std::vector<DynamicLayerEntry>& dynamicLayers)
{
    // The filter -1 admits every parameter kind, unlike the choice-only links of the FX page.
    return createComponentRows (element, -1, connectionManager, dynamicLayers);
}
}
