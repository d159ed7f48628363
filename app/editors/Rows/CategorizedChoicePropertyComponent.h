// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

class ParameterConnectionManager;

/** A module of a layer that a link can target directly. */
struct DynamicModuleEntry
{
    juce::String moduleType;       // "OSC", "LFO", "ARP" or another type (offers nothing)
    juce::String moduleName;
    juce::String moduleInstanceID;
};

/** A layer of the synth editor with its modules, offered under "--- DYNAMIC LAYERS ---". */
struct DynamicLayerEntry
{
    juce::String layerName;
    int layerIndex = 0;
    std::vector<DynamicModuleEntry> modules;
};

/** The link row: a button showing what a designed control is linked to, and a categorised
    menu of every engine parameter ("Sampler", "Synth", "FX"), the layer modules, "Preset
    Select" and "No Link".

    The value holds the link text: empty, a parameter identifier ("filterCutoff"), a link name
    ("Filter Cutoff", understood but never written here), a layer connection id
    ("layer_0_OSC_layer_1_synthWaveform"), or "L Out", which "Preset Select" writes.

    The creator sets `connectionManager`, `componentID` and `dynamicLayers` right after
    construction. Panels rebuild their rows often, so the menu, shown asynchronously, acts on
    the row only while the row still exists.

    Message thread only.
*/
class CategorizedChoicePropertyComponent : public juce::PropertyComponent,
                                           private juce::Value::Listener
{
public:
    /** `kindFilter` -1 offers every parameter; 0, 1 or 2 only those of that kind. */
    CategorizedChoicePropertyComponent (const juce::Value& valueToControl, const juce::String& name, int kindFilter);
    ~CategorizedChoicePropertyComponent() override;

    void refresh() override;
    void resized() override;

    /** Builds the menu for the current value and shows it under the button. */
    void showPopup();

    /** The menu as `showPopup` shows it; its items act through their actions. */
    juce::PopupMenu createLinkMenu();

    /** Adds the item of one parameter, unless the kind filter or an empty name rules it out. */
    void addParameterMenuItem (juce::PopupMenu& menu, int parameterIndex, const juce::String& current);

    /** What the button shows for a link text. */
    static juce::String getButtonTextFor (const juce::String& linkText);

    juce::TextButton& getButton() noexcept { return button; }

    /** The text "Preset Select" stores: the link every preset-selecting drop-down carries. */
    static juce::String getPresetSelectLink();

    ParameterConnectionManager* connectionManager = nullptr;
    juce::String componentID;
    std::vector<DynamicLayerEntry> dynamicLayers;

    /** Called with the new value text whenever the value becomes a link; by default appends a
        short "Connection" node for `componentID` to the connection manager's list. */
    std::function<void (const juce::String&)> onLinkChosen;

private:
    void valueChanged (juce::Value&) override;
    void appendShortConnection (const juce::String& text);

    juce::Value value;
    juce::TextButton button;
    int kindFilter;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CategorizedChoicePropertyComponent)
};
