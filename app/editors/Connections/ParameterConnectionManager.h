// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Parameters/Identifiers.h"

#include <juce_data_structures/juce_data_structures.h>

#include <functional>

/** What `ParameterConnectionManager::getConnection` finds; the empty record means "none". */
struct ConnectionInfo
{
    juce::String guiComponentID;
    juce::String parameterID;
    juce::String layerID;
    juce::String moduleInstanceID;
    bool connectionActive = false;
};

/** The connections of one editor page: what drives which engine parameter, either a global
    parameter of the current preset or a parameter of one module inside one layer.

    The list is the in-memory tree "ParameterConnections" with one "Connection" child per
    connection. It is never saved and starts empty with its page; link rows append short nodes
    (`guiComponentID`, `parameterID`, `connectionActive`) to `connections` directly.

    Message thread only; the tree has no lock.
*/
class ParameterConnectionManager final : private juce::ValueTree::Listener
{
public:
    ParameterConnectionManager();
    ~ParameterConnectionManager() override;

    /** "layer_" + layer index + "_" + (module instance id, or "global" when empty) + "_" +
        parameter id, e.g. layer 0, module "OSC_layer_1", `synthWaveform` gives
        "layer_0_OSC_layer_1_synthWaveform". Replaces the first node with the same id (at most
        one) and appends the new one at the end, without undo. Returns the id. */
    juce::String addConnection (int layerIndex, const juce::String& parameterID,
                                const juce::String& moduleInstanceID, const juce::String& componentID);

    /** The first active node whose `connectionID` equals the id (a node without one reads as
        the empty id); the empty record when none does. Inactive nodes are skipped. */
    ConnectionInfo getConnection (const juce::String& connectionID) const;

    /** Called once for every change of a node's `connectionActive` or `parameterID`. */
    std::function<void()> onConnectionChanged;

    juce::ValueTree connections { IDs::ParameterConnections };

private:
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterConnectionManager)
};
