// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Parameters/ParameterTables.h"
#include "Parameters/LayerLinks.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** The host parameters of the plug-ins: 240 in a fixed order that host sessions store.

    Indices 0 to 183 follow the parameter tables (0 to 178 name PRESET properties, 179 to 183
    are the face's link-only slots, 183 titled "Unused Slot" because its link text is empty);
    then seven per-layer parameters for each of eight layers. Identifiers and version hints
    never change once shipped: hosts store automation and values by them.

    The layout is built on the message thread; the helpers below are constant lookups that any
    thread may call, except where a comment says otherwise.
*/
namespace PluginParameters
{
    inline constexpr int numGlobal = NUMPARAMS;                 // 184
    inline constexpr int numLayers = 8;
    inline constexpr int numPerLayer = lNumLayerParams - 1;     // Key Range has no parameter
    inline constexpr int numParameters = numGlobal + numLayers * numPerLayer; // 240

    /** Identifier of the parameter at `index` (0 to 239). */
    const juce::String& getIdentifier (int index);

    /** Index of the parameter with this identifier, or -1. Message thread. */
    int indexOf (const juce::String& identifier);

    /** For a layer parameter index: which layer and which setting (`lLayerIDs`). */
    LayerLinkInfo getLayerInfo (int index);

    bool isLayerParameter (int index) noexcept;

    /** The range of a layer setting (`lLayerIDs`, Key Range excluded) as its host parameters
        and the face's layer-linked controls use it: the layer link table's range (0 to 1 for
        the pitch shift, although the layer stores semitones). */
    juce::NormalisableRange<float> getLayerRange (int kind);

    /** True for 0 to 178: the parameter names a property of the current preset. */
    bool isPresetProperty (int index) noexcept;

    /** The choice texts the parameter offers. Rows of the tables without usable choices get
        the whole numbers 0 to the end of their range (at least two), so no choice range is empty. */
    juce::StringArray getChoices (int index);

    /** The voice count is stored as 1 to 32 while its choices are listed from "1" at index 0. */
    inline float voicesToChoiceIndex (float voices) noexcept { return voices - 1.0f; }
    inline int choiceIndexToVoices (float index) noexcept { return juce::jlimit (1, 32, juce::roundToInt (index) + 1); }

    /** The number a PRESET property holds for the value (in its own units) of parameter
        `index` (0 to 178): the voice count for the voices' choice, 0 or 1 for a switch, the
        whole choice index for a choice, the value itself otherwise. Any thread. */
    double toPresetNumber (int index, float value) noexcept;

    /** The 240 parameters in order. */
    std::vector<std::unique_ptr<juce::RangedAudioParameter>> createParameters();

    /** The same parameters as the framework's layout. */
    juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
}
