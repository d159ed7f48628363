// SPDX-License-Identifier: GPL-3.0-or-later
#include "editors/Synth/SynthLayerList.h"

#include "editors/Connections/ParameterConnectionManager.h"
#include "editors/Layers/LayerModules.h"
#include "editors/Sections/SynthModuleSections.h"

#include "Parameters/Identifiers.h"
#include "Parameters/InstrumentParameters.h"

// Keeps layer entries whose ValueTree handles point at the same nodes as the current preset when
// they are attached to it, so a module appended through such an entry lands in the preset too. A
// rebuild reads the list from the preset, adding and removing layers changes both sides, and
// adding a module also registers its connections and refills the layer's panel. Layers are
// addressed by position in this list, which differs from the child index in the preset when
// children of other types lie between them. The changingPreset flag is raised while LAYER children
// are added or removed here, so listeners can tell these changes from others.
SynthLayerList::LayerEntry::LayerEntry (const juce::String& id, const juce::String& name, const juce::ValueTree& layerState)
    : layerId (id), layerName (name), state (layerState), panel (name)
{
}

SynthLayerList::SynthLayerList (InstrumentParameters& instrumentToUse, ParameterConnectionManager& connections)
    : instrument (instrumentToUse), connectionManager (connections)
{
}

juce::ValueTree SynthLayerList::getPresetTree() const
{
    auto* preset = instrument.getCurrentPreset();
    return preset != nullptr ? preset->getPresetState() : juce::ValueTree();
}

void SynthLayerList::rebuild (const std::function<void (const juce::String&, const juce::Array<juce::ValueTree>&)>& showLayer)
{
    // Deleting an entry also deletes its property panel, so a pointer obtained from operator[]
    // must not be kept across a rebuild.
    for (int i = entries.size(); --i >= 0;)
        entries.remove (i);

    const auto preset = getPresetTree();

    for (int i = 0; i < preset.getNumChildren(); ++i)
    {
        const auto child = preset.getChild (i);

        if (! child.hasType (IDs::LAYER))
            continue;

        // The fallback counts children of every type, so an unnamed LAYER at child index 3 reads
        // as "layer_3" and "Layer 3". It goes into the entry only; the tree is not given the
        // property.
        const auto layerId = child.getProperty (IDs::layerId, "layer_" + juce::String (i)).toString();
        const auto layerName = child.getProperty (IDs::layerName, "Layer " + juce::String (i)).toString();
        entries.add (new LayerEntry (layerId, layerName, child));

        juce::Array<juce::ValueTree> modules;

        for (const auto& module : child)
            if (LayerModules::isModuleType (module.getType().toString()))
                modules.add (module);

        if (showLayer)
            showLayer (layerName, modules);

        if (layerId.startsWith ("layer_"))
        {
            // Keeps the counter above each number read: "layer_7" gives 7 and moves the counter to
            // 8. It never moves back, so a number is not handed out again after its layer is
            // removed.
            const auto number = layerId.substring (6).getIntValue();

            if (number >= nextLayerNumber)
                nextLayerNumber = number + 1;
        }
    }
}

void SynthLayerList::addLayer (const juce::String& name)
{
    const auto index = entries.size();
    const auto layerId = "layer_" + juce::String (nextLayerNumber++);

    juce::ValueTree layer (IDs::LAYER);
    layer.setProperty (IDs::layerId, layerId, nullptr);
    layer.setProperty (IDs::layerName, name, nullptr);
    layer.setProperty (IDs::layerIndex, index, nullptr);
    entries.add (new LayerEntry (layerId, name, layer));

    auto preset = getPresetTree();

    // The entry and the preset share one node after the append, so later edits through the entry
    // reach the preset. If the id is already taken there, the entry's tree stays detached.
    if (preset.isValid() && ! preset.getChildWithProperty (IDs::layerId, layerId).isValid())
    {
        // Listeners are called during appendChild, so the flag must be up before it; the setter
        // restores it on leaving the scope.
        const juce::ScopedValueSetter<bool> changing (changingPreset, true);
        preset.appendChild (layer, nullptr);
    }
}

SynthLayerList::Removal SynthLayerList::removeLayer (int index)
{
    auto* entry = entries[index];

    if (entry == nullptr)
        return Removal::ignored;

    auto* preset = instrument.getCurrentPreset();

    // An entry whose tree is not a child of the current preset skips this block and is dropped
    // from the list alone.
    if (preset != nullptr && entry->state.getParent() == preset->getPresetState())
    {
        // The preset's removal is given a position among LAYER children only. With children OTHER,
        // LAYER a, LAYER b, entry b gets position 1 although its child index is 2.
        int position = 0;

        for (const auto& child : preset->getPresetState())
        {
            if (child == entry->state)
                break;

            if (child.hasType (IDs::LAYER))
                ++position;
        }

        {
            const juce::ScopedValueSetter<bool> changing (changingPreset, true);
            preset->removeLayer (position);
        }

        // A node that still has a parent was not taken out, so the entry stays and the list keeps
        // matching the preset.
        if (entry->state.getParent().isValid())
            return Removal::refused;
    }

    entries.remove (index);
    return Removal::removed;
}

juce::ValueTree SynthLayerList::addLayerModule (int index, const juce::String& moduleType)
{
    auto* entry = entries[index];

    if (entry == nullptr)
        return {};

    // The first module of a type keeps the plain id (OSC_layer_1); later ones are numbered on,
    // so that every connection names exactly one module of the layer.
    const auto baseId = moduleType + "_" + entry->layerId;
    auto moduleId = baseId;

    // Tries suffixes from 2 until one is free: with OSC_layer_1 and OSC_layer_1_2 present, the
    // next module becomes OSC_layer_1_3.
    for (int n = 2; entry->state.getChildWithProperty (IDs::moduleId, moduleId).isValid(); ++n)
        moduleId = baseId + "_" + juce::String (n);

    auto module = LayerModules::createModule (moduleType, moduleId, entry->layerId);
    entry->state.appendChild (module, nullptr);

    // The node id is passed with each property, because the property name alone would not tell two
    // modules of one type apart.
    for (const auto& property : LayerModules::getProperties (moduleType))
        connectionManager.addConnection (index, property.id.toString(), moduleId, moduleId + property.suffix);

    refreshLayerPanel (index);
    return module;
}

void SynthLayerList::refreshLayerPanel (int index)
{
    auto* entry = entries[index];

    if (entry == nullptr)
        return;

    entry->panel.clear();

    for (int i = 0; i < entry->state.getNumChildren(); ++i)
    {
        const auto child = entry->state.getChild (i);
        // The number is the position among all children of the layer, not a count per type: OSC,
        // LFO, OSC gives "OSC 1", "LFO 2", "OSC 3".
        const auto title = child.getType().toString() + " " + juce::String (i + 1);

        if (child.hasType (IDs::OSC))
            entry->panel.addSection (title, SynthModuleSections::createOscillatorProperties (child), true);
        else if (child.hasType (IDs::LFO))
            entry->panel.addSection (title, SynthModuleSections::createLFOProperties (child), true);
        else if (child.hasType (IDs::ARP))
            entry->panel.addSection (title, SynthModuleSections::createArpeggiatorProperties (child), true);
    }
}

std::vector<DynamicLayerEntry> SynthLayerList::getLayerModuleList() const
{
    std::vector<DynamicLayerEntry> list;

    for (int i = 0; i < entries.size(); ++i)
    {
        const auto* entry = entries.getUnchecked (i);
        DynamicLayerEntry layer;
        layer.layerName = entry->layerName;
        layer.layerIndex = i;

        for (int c = 0; c < entry->state.getNumChildren(); ++c)
        {
            const auto child = entry->state.getChild (c);
            const auto type = child.getType().toString();

            // Uses the same child position as the panel titles, so a module carries the same label
            // in both places. The stored moduleId, not this label, identifies it.
            if (LayerModules::isModuleType (type))
                layer.modules.push_back ({ type, type + " " + juce::String (c + 1), child.getProperty (IDs::moduleId).toString() });
        }

        list.push_back (std::move (layer));
    }

    return list;
}

juce::Array<juce::ValueTree> SynthLayerList::getLayerTrees() const
{
    // The array holds handles to the live nodes, not copies, so a change made through them changes
    // the layers.
    juce::Array<juce::ValueTree> trees;

    for (const auto* entry : entries)
        trees.add (entry->state);

    return trees;
}
