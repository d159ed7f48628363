// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "editors/Rows/CategorizedChoicePropertyComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

class InstrumentParameters;
class ParameterConnectionManager;

/** The synth editor page's list of layers, mirrored into the current preset: one entry per
    layer with its id ("layer_" + number), its name, its LAYER tree (the preset's own child
    when the entry was read from the preset) and a property panel of its modules.

    Layers are removed through the preset's own layer removal, so a removal is one undo step
    and a preset never loses its last layer. Module nodes added here carry a `moduleId` that
    is unique within their layer, so a connection names exactly one module.

    Owned by the synth editor page. Message thread only.
*/
class SynthLayerList
{
public:
    struct LayerEntry
    {
        LayerEntry (const juce::String& id, const juce::String& name, const juce::ValueTree& layerState);

        juce::String layerId;
        juce::String layerName;
        juce::ValueTree state;
        juce::PropertyPanel panel;

        JUCE_DECLARE_NON_COPYABLE (LayerEntry)
    };

    enum class Removal { removed, refused, ignored };

    SynthLayerList (InstrumentParameters& instrument, ParameterConnectionManager& connections);

    /** Reads the entries from the current preset's LAYER children (ids "layer_" + child index
        and names "Layer " + child index where they carry none) and tells `showLayer` each
        layer's name and module nodes. Without a current preset the list stays empty. */
    void rebuild (const std::function<void (const juce::String& name, const juce::Array<juce::ValueTree>& modules)>& showLayer);

    /** Appends a layer "layer_" + the next number, also to the preset unless a child there
        already carries that id. */
    void addLayer (const juce::String& name);

    /** Removes the layer at the index; `refused` when it is the preset's last layer. */
    Removal removeLayer (int index);

    /** Appends a module node to the layer, registers one connection per module property and
        refreshes the layer's panel; returns the node (invalid for an index outside the list). */
    juce::ValueTree addLayerModule (int index, const juce::String& moduleType);

    /** Rebuilds the panel of the layer at the index: one open section per module ("OSC 1"). */
    void refreshLayerPanel (int index);

    /** The layers and their modules as the link rows offer them. */
    std::vector<DynamicLayerEntry> getLayerModuleList() const;

    juce::Array<juce::ValueTree> getLayerTrees() const;
    int size() const noexcept { return entries.size(); }
    LayerEntry* operator[] (int index) const noexcept { return entries[index]; }

    /** True while the list itself changes the preset's children. */
    bool isChangingPreset() const noexcept { return changingPreset; }

private:
    juce::ValueTree getPresetTree() const;

    InstrumentParameters& instrument;
    ParameterConnectionManager& connectionManager;
    juce::OwnedArray<LayerEntry> entries;
    int nextLayerNumber = 1;
    bool changingPreset = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SynthLayerList)
};
