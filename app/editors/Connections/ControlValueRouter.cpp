// SPDX-License-Identifier: GPL-3.0-or-later
#include "editors/Connections/ControlValueRouter.h"

#include "Parameters/ParameterTables.h"
#include "Parameters/PresetParameters.h"

#include <cmath>

namespace
{
    // Turns a control's position from 0 to 1 into a stored parameter value and picks where it
    // goes. deliver() runs the whole path: it resolves the link, finds the parameter's position,
    // maps the value, names the property, and then writes to a layer module or to the preset. The
    // static steps keep no state; the one thing remembered between calls is the set of links
    // already logged.
    bool namesNothing (const juce::String& propertyName)
    {
        return propertyName.isEmpty() || propertyName.startsWith ("layer_") || propertyName.startsWith ("comp_");
    }
}

ConnectionInfo ControlValueRouter::resolveConnection (const juce::String& link, const ParameterConnectionManager* connections)
{
    ConnectionInfo info;
    info.parameterID = link;

    if (link.startsWith ("layer_") && connections != nullptr)
        info = connections->getConnection (link);

    // A lookup that finds nothing returns an empty record. The link then stands in for the
    // parameter ID, still starts with "layer_", and is turned away later by namesNothing().
    if (info.parameterID.isEmpty())
        info.parameterID = link;

    return info;
}

int ControlValueRouter::findParameterPosition (const juce::String& parameterID)
{
    for (int i = 0; i < (int) lNumParams; ++i)
        if (instIDs[(size_t) i].toString() == parameterID)
            return i;

    return getLinkIDIndex (parameterID);
}

float ControlValueRouter::mapValue (int position, float value)
{
    // Position -1, or a link-name slot beyond the parameter table, has no type or range to map
    // with.
    if (! juce::isPositiveAndBelow (position, (int) lNumParams))
        return value;

    switch (lTypes[(size_t) position])
    {
        case paramOnOff:
            return value > 0.5f ? 1.0f : 0.0f;

        case paramChoice:
        {
            const auto count = lChoices[(size_t) position].size();

            // A single choice leaves nothing to scale, so the value is fixed at 0.
            if (count <= 1)
                return 0.0f;

            // Halves go to the even neighbour. A choice stores its index, except the voice
            // count, which stores the count itself (the first text, "1", is one voice).
            const auto index = std::nearbyint ((double) value * (count - 1));
            // With 4 choices, 0.5 gives 1.5, which rounds to index 2. With 32 voice counts, 0.5
            // gives 15.5, which rounds to 16 and is stored as 17.
            return (float) (juce::jlimit (0.0, (double) (count - 1), index) + (position == lNumVoices ? 1.0 : 0.0));
        }

        case paramFloat:
        default:
            return lParamRanges[(size_t) position].convertFrom0to1 (juce::jlimit (0.0f, 1.0f, value));
    }
}

juce::String ControlValueRouter::getPropertyName (const juce::String& parameterID, int position)
{
    // Both ways of writing a parameter end at one property: "Filter Cutoff" and "filterCutoff"
    // share a position and so its identifier.
    if (juce::isPositiveAndBelow (position, (int) lNumParams))
        return instIDs[(size_t) position].toString();

    return parameterID;
}

bool ControlValueRouter::deliver (const juce::String& link, float value, PresetParameters* preset,
                                  const ParameterConnectionManager* connections, const LayerModuleWriter& writeLayerModule)
{
    const auto info = resolveConnection (link, connections);
    const auto position = findParameterPosition (info.parameterID);
    const auto mapped = mapValue (position, value);
    const auto propertyName = getPropertyName (info.parameterID, position);

    if (preset == nullptr)
        return false;

    // A link to a module ends here whatever the writer returns; a refused write does not fall
    // through to the preset.
    if (info.moduleInstanceID.isNotEmpty() && writeLayerModule)
    {
        auto layerID = info.layerID;

        // Layer IDs are accepted with or without the prefix: "layer_0" and "0" both give index 0.
        if (layerID.startsWith ("layer_"))
            layerID = layerID.replace ("layer_", {});

        return writeLayerModule (layerID.getIntValue(), propertyName, mapped, info.moduleInstanceID);
    }

    if (namesNothing (propertyName))
    {
        reportUnresolved (link);
        return false;
    }

    preset->getPresetState().setProperty (propertyName, (double) mapped, nullptr);
    return true;
}

void ControlValueRouter::reportUnresolved (const juce::String& link)
{
    // insert() reports true just for a link not yet in the set, which keeps a moving control from
    // filling the log.
    if (reportedLinks.insert (link).second)
        juce::Logger::writeToLog ("Control link " + link.quoted()
                                  + " names no connected parameter (unlinked, or its connection is gone); its values are not written");
}
