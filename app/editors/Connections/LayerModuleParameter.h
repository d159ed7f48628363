// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** The receiving end of a layer connection: writes a control's value into one module node of
    one layer entry of the synth editor's layer list. Each layer entry is a tree whose children
    are its module nodes, told apart by `moduleId`.

    Returns false, changing nothing, for a layer index outside the list, a module id no child
    of the layer carries, or a parameter the module node does not carry. Otherwise sets the
    property without undo and returns true: a boolean (value above 0.5) when the parameter name
    is the link name of a switch, else the value as a number. The page forwards the value to
    its layer browsers and rebuilds that layer's panel after a true result.

    Message thread.
*/
bool writeLayerModuleParameter (const juce::Array<juce::ValueTree>& layerEntries, int layerIndex,
                                const juce::String& parameterName, float value, const juce::String& moduleId);
