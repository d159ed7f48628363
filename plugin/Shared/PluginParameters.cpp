// SPDX-License-Identifier: GPL-3.0-or-later
#include "Shared/PluginParameters.h"

#include <array>
#include <map>

namespace PluginParameters
{
namespace
{
    // Slot 183 of the link table is empty, but a host needs a title and an identifier of its
    // own for every parameter: the slot keeps the name it was first shipped with, so sessions
    // that stored it by that identifier still find it.
    const juce::String unusedSlotName { "Unused Slot" };

    // Both arrays are indexed by parameter index, and the map leads back from identifier to index,
    // so the three must be filled together.
    struct Names
    {
        std::array<juce::String, numParameters> identifiers;
        std::array<juce::String, numParameters> names;
        std::map<juce::String, int> indexOfIdentifier;
    };

    const Names& getNames()
    {
        // Built on the first call and constant afterwards; the language makes other threads wait
        // while the initialiser runs.
        static const Names names = [] {
            Names n;

            for (int i = 0; i < numGlobal; ++i)
            {
                // 179 to 182 are named by their link texts, which serve as identifiers too.
                const auto& link = linkIDs[(size_t) i];
                n.names[(size_t) i] = link.isNotEmpty() ? link : unusedSlotName;
                // Slots below `lNumParams` have an identifier separate from their title. From
                // there on the title serves as both, so changing a link text there also changes
                // what host sessions look up.
                n.identifiers[(size_t) i] = i < lNumParams ? instIDs[(size_t) i].toString() : n.names[(size_t) i];
            }

            for (int layer = 0; layer < numLayers; ++layer)
                for (int k = 1; k <= numPerLayer; ++k)
                {
                    // Layers count from 0 and k from 1: layer 2 with k = 3 lands on 184 + 14 + 3 -
                    // 1 = 200.
                    const auto index = (size_t) (numGlobal + layer * numPerLayer + k - 1);
                    n.identifiers[index] = getLayerLinkID (layer, k);
                    n.names[index] = n.identifiers[index];
                }

            // Runs after both loops because it needs every identifier. `emplace` keeps an existing
            // entry, so if two parameters shared an identifier the lower index would be found.
            for (int i = 0; i < numParameters; ++i)
                n.indexOfIdentifier.emplace (n.identifiers[(size_t) i], i);

            return n;
        }();

        return names;
    }

    int defaultChoiceIndex (int index, int numChoices)
    {
        auto chosen = (int) lParamDefaults[(size_t) index];

        // The table holds the voices' default as a count, not a choice index: a default of 8
        // voices becomes index 7.
        if (index == lNumVoices)
            chosen = (int) voicesToChoiceIndex (lParamDefaults[(size_t) index]);

        // Needs at least one choice, or the limits would cross; `getChoices` returns two or more
        // for a preset property.
        return juce::jlimit (0, numChoices - 1, chosen);
    }

    juce::NormalisableRange<float> layerRange (int k)
    {
        // Entry 0 of the table belongs to the setting without a parameter, so `createParameters`
        // asks for 1 to 7 only.
        return lLayerParamRanges[(size_t) k];
    }
}

juce::NormalisableRange<float> getLayerRange (int kind)
{
    // A kind outside the table gets the nearest entry's range instead of reading past the end.
    return layerRange (juce::jlimit (0, (int) lNumLayerParams - 1, kind));
}

const juce::String& getIdentifier (int index)
{
    jassert (juce::isPositiveAndBelow (index, numParameters));
    // Debug builds stop on a bad index; release builds answer with the nearest parameter, so -1
    // yields the first identifier and 240 the last.
    return getNames().identifiers[(size_t) juce::jlimit (0, numParameters - 1, index)];
}

int indexOf (const juce::String& identifier)
{
    const auto& map = getNames().indexOfIdentifier;
    const auto found = map.find (identifier);
    return found != map.end() ? found->second : -1;
}

bool isLayerParameter (int index) noexcept
{
    return index >= numGlobal && index < numParameters;
}

bool isPresetProperty (int index) noexcept
{
    return juce::isPositiveAndBelow (index, (int) lNumParams);
}

LayerLinkInfo getLayerInfo (int index)
{
    jassert (isLayerParameter (index));
    // Reverses the index formula used in `getNames`: 200 gives offset 16, hence setting 16 % 7 + 1
    // = 3 of layer 16 / 7 = 2. The index must be a layer parameter's, since nothing is clamped
    // here.
    const auto offset = index - numGlobal;
    return { offset % numPerLayer + 1, offset / numPerLayer };
}

juce::StringArray getChoices (int index)
{
    if (! isPresetProperty (index))
        return {};

    // Empty texts are removed from a copy just to count the usable ones. The full row is returned,
    // so each text keeps the position that stored choice indices refer to.
    auto choices = lChoices[(size_t) index];
    choices.removeEmptyStrings();

    if (choices.size() >= 2)
        return lChoices[(size_t) index];

    juce::StringArray placeholders;
    // A range ending at 5 gives "0" to "5". An end below 1 still gives "0" and "1", and the list
    // stops at "127" however far the range goes.
    const auto last = juce::jlimit (1, 127, (int) std::floor (lParamRanges[(size_t) index].end));

    for (int n = 0; n <= last; ++n)
        placeholders.add (juce::String (n));

    return placeholders;
}

double toPresetNumber (int index, float value) noexcept
{
    // Tested before the type switch, which would return the bare choice index: index 7 has to come
    // out as 8 voices.
    if (index == lNumVoices)
        return choiceIndexToVoices (value);

    if (! isPresetProperty (index))
        return value;

    switch (lTypes[(size_t) index])
    {
        case paramOnOff:  return value != 0.0f ? 1.0 : 0.0;
        // The cast drops the fraction, so 2.9 gives 2.
        case paramChoice: return (double) (int) value;
        case paramFloat:
        default:          return value;
    }
}

std::vector<std::unique_ptr<juce::RangedAudioParameter>> createParameters()
{
    // Position in this vector is the parameter's index, so the order of the two loops below must
    // match the one `getNames` uses.
    std::vector<std::unique_ptr<juce::RangedAudioParameter>> layout;
    layout.reserve ((size_t) numParameters);
    const auto& names = getNames();

    for (int i = 0; i < numGlobal; ++i)
    {
        const auto& id = names.identifiers[(size_t) i];
        const auto& name = names.names[(size_t) i];
        const juce::ParameterID parameterID { id, i + 1 };
        // Link-only slots have no row in the type table, so they are treated as floats and reach
        // the last branch.
        const auto kind = i < lNumParams ? lTypes[(size_t) i] : paramFloat;

        if (kind == paramOnOff)
        {
            layout.push_back (std::make_unique<juce::AudioParameterBool> (parameterID, name, lParamDefaults[(size_t) i] != 0.0f));
        }
        else if (kind == paramChoice)
        {
            const auto choices = getChoices (i);
            layout.push_back (std::make_unique<juce::AudioParameterChoice> (parameterID, name, choices,
                                                                      defaultChoiceIndex (i, choices.size())));
        }
        else if (i < lNumParams)
        {
            auto attributes = juce::AudioParameterFloatAttributes().withLabel (name);

            // An empty function leaves the framework's own number formatting in place.
            if (const auto& toText = linkValueToTextFunctions[(size_t) i])
                attributes = attributes.withStringFromValueFunction (toText);

            layout.push_back (std::make_unique<juce::AudioParameterFloat> (parameterID, name, lParamRanges[(size_t) i],
                                                                     lParamDefaults[(size_t) i], attributes));
        }
        else
        {
            layout.push_back (std::make_unique<juce::AudioParameterFloat> (parameterID, name, juce::NormalisableRange<float> (0.0f, 1.0f),
                                                                     0.0f, juce::AudioParameterFloatAttributes().withLabel (name)));
        }
    }

    for (int layer = 0; layer < numLayers; ++layer)
        for (int k = 1; k <= numPerLayer; ++k)
        {
            const auto index = numGlobal + layer * numPerLayer + k - 1;
            const auto& id = names.identifiers[(size_t) index];
            // Version hints step by 10 per layer while k stays at 7 or below, so they run from
            // 1001 to 1077 without repeating, clear of the 1 to 184 used above. The same k picks
            // both the range and the default.
            layout.push_back (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 1000 + 10 * layer + k }, id,
                                                                     layerRange (k), (float) defaultLayerValues[(size_t) k],
                                                                     juce::AudioParameterFloatAttributes().withLabel (id)));
        }

    return layout;
}

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    auto parameters = createParameters();
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    // The parameters are held by unique pointers, so they have to be moved into the layout; the
    // vector keeps only null pointers.
    layout.add (std::make_move_iterator (parameters.begin()), std::make_move_iterator (parameters.end()));
    return layout;
}
}
