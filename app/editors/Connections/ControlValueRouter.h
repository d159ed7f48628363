// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "editors/Connections/ParameterConnectionManager.h"

#include <functional>
#include <set>

class PresetParameters;

/** Delivers the values of designed controls (a position from 0 to 1) to what their link
    names: a parameter of the current preset (by identifier, "filterCutoff", or by link name,
    "Filter Cutoff"), a module of a layer through a connection of the synth editor page
    ("layer_0_OSC_layer_1_synthWaveform"), or any other property of the preset.

    A "layer_" link whose connection is gone (connections live only as long as their page, so
    none survives a reload) and a "comp_" placeholder of a control not linked yet name nothing:
    their values are dropped, and each such link is logged once.

    Owned by whoever receives the design canvas's value reports. Message thread only.
*/
class ControlValueRouter
{
public:
    using LayerModuleWriter = std::function<bool (int layerIndex, const juce::String& parameterName, float value,
                                                  const juce::String& moduleId)>;

    /** What a link stands for: for a "layer_" link with a connection list, the connection it
        names; otherwise only `parameterID` = the link. An empty parameter id reads as the link. */
    static ConnectionInfo resolveConnection (const juce::String& link, const ParameterConnectionManager* connections);

    /** The first parameter number whose identifier equals the text, else the first link-name
        slot 0 to 183 that equals it, else -1. */
    static int findParameterPosition (const juce::String& parameterID);

    /** The position mapped to the parameter's own values: 0 or 1 for a switch, a rounded index
        for a choice (counted from the start of its range: 1 to 32 for the voice count), the parameter's range for a continuous one, unchanged for no parameter. */
    static float mapValue (int position, float value);

    /** The preset property the value goes to. */
    static juce::String getPropertyName (const juce::String& parameterID, int position);

    /** Maps and writes the value: into a layer module (`writeLayerModule`, when the link names
        a module and a writer is given), else onto the preset's tree without undo. Nothing is
        written without a preset or for a link that names nothing. True when written. */
    bool deliver (const juce::String& link, float value, PresetParameters* preset,
                  const ParameterConnectionManager* connections, const LayerModuleWriter& writeLayerModule);

private:
    void reportUnresolved (const juce::String& link);

    std::set<juce::String> reportedLinks;
};
