// SPDX-License-Identifier: GPL-3.0-or-later
#include "editors/Connections/LayerModuleParameter.h"

#include "Parameters/Identifiers.h"
#include "Parameters/ParameterTables.h"

// Finds a module node by its ID inside one layer entry and overwrites a property it already has,
// with each check made before the tree is touched.
bool writeLayerModuleParameter (const juce::Array<juce::ValueTree>& layerEntries, int layerIndex,
                                const juce::String& parameterName, float value, const juce::String& moduleId)
{
    // The name must not be empty, because a juce::Identifier is built from it below.
    if (! juce::isPositiveAndBelow (layerIndex, layerEntries.size()) || parameterName.isEmpty())
        return false;

    // A ValueTree is a handle to shared data, so setting a property through this copy changes the
    // layer's own node. It stays invalid when no child matches.
    juce::ValueTree module;

    for (const auto& child : layerEntries.getReference (layerIndex))
    {
        if (child.getProperty (IDs::moduleId).toString() == moduleId)
        {
            module = child;
            break;
        }
    }

    if (! module.isValid())
        return false;

    const juce::Identifier property (parameterName);

    if (! module.hasProperty (property))
        return false;

    const auto index = getLinkIDIndex (parameterName);
    const auto isSwitch = juce::isPositiveAndBelow (index, (int) lNumParams) && lTypes[(size_t) index] == paramOnOff;

    module.setProperty (property, isSwitch ? juce::var (value > 0.5f) : juce::var ((double) value), nullptr);
    return true;
}
