// SPDX-License-Identifier: GPL-3.0-or-later
#include "Parameters/LayerLinks.h"

namespace
{
// Builds the tables of layer settings and turns layer links into text and back. Entry i of each
// table belongs to the setting numbered i in `lLayerIDs`, so all four lists must keep that order.
// Writing and parsing share the same names, so a text made by `getLayerLinkID` for Gain to Pitch
// Shift parses back to its layer and setting.
LayerLinkTables buildLayerLinkTables()
{
    LayerLinkTables tables;
    tables.names = { "Key Range", "Gain", "Pan", "Attack Pct", "Decay Pct", "Sustain Pct", "Release Pct", "Pitch Shift" };

    const juce::NormalisableRange<float> envelopePercent { 0.0f, 200.0f, 0.1f, 1.0f };
    // The fourth number is the skew: with 1.2, -30 dB lies halfway through the gain range but maps
    // to 0.5 ^ 1.2, about 0.44.
    tables.ranges = { juce::NormalisableRange<float> { 0.0f, 127.0f, 1.0f, 1.0f },
                      juce::NormalisableRange<float> { -60.0f, 0.0f, 0.1f, 1.2f },
                      juce::NormalisableRange<float> { -100.0f, 100.0f, 1.0f, 1.0f },
                      envelopePercent, envelopePercent, envelopePercent, envelopePercent,
                      juce::NormalisableRange<float> {} };

    tables.defaults = { 0.0, 0.0, 0.0, 100.0, 100.0, 100.0, 100.0, 0.0 };
    tables.suffixes = { juce::String(), " dB", juce::String(), " %", " %", " %", " %", " semitones" };
    return tables;
}

const juce::String& nameOf (int layerParam)
{
    // Static because a reference is returned; it must outlive the call.
    static const juce::String none;
    return juce::isPositiveAndBelow (layerParam, (int) lNumLayerParams) ? layerParamString[(size_t) layerParam] : none;
}
}

const LayerLinkTables& getLayerLinkTables()
{
    static const LayerLinkTables tables = buildLayerLinkTables();
    return tables;
}

juce::String getLayerLinkID (int layerIndex, int layerParam)
{
    jassert (juce::isPositiveAndBelow (layerParam, (int) lNumLayerParams));
    return "Layer " + juce::String (layerIndex) + " " + nameOf (layerParam);
}

juce::String getLayerDisplayID (const juce::String& layerName, int, int layerParam)
{
    jassert (juce::isPositiveAndBelow (layerParam, (int) lNumLayerParams));
    return layerName + ": " + nameOf (layerParam);
}

LayerLinkInfo getLayerLinkInfoFromID (const juce::String& linkID)
{
    LayerLinkInfo info;

    const auto firstBlank = linkID.indexOfChar (' ');

    // Without a blank the defaults stand: layer 0, Gain.
    if (firstBlank < 0)
        return info;

    // In "Layer 2 Attack Pct" the blanks are at 5 and 7, so the index text is "2" and the name is
    // all that follows position 7, inner blank included.
    const auto secondBlank = linkID.indexOfChar (firstBlank + 1, ' ');
    const auto indexText = secondBlank < 0 ? linkID.substring (firstBlank + 1)
                                           : linkID.substring (firstBlank + 1, secondBlank);
    info.layerIndex = indexText.getIntValue();

    if (secondBlank < 0)
        return info;

    const auto name = linkID.substring (secondBlank + 1);

    for (int param = lLayerGain; param < lNumLayerParams; ++param)
    {
        if (layerParamString[(size_t) param] == name)
        {
            info.ID = param;
            break;
        }
    }

    return info;
}
