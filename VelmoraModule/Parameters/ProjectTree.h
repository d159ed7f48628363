// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** Builders of the instrument half of the project tree:

        VELMORA_STATE (velmoraVersion, eula)
          INSTRUMENT > PRESET > LAYER > SAMPLE
          GUI

    Each builder returns a new, free-standing node holding every default, with properties set
    in a fixed order (which is also their attribute order in a saved file) and no undo manager;
    the caller attaches it. The kind of each property is fixed here: int, double, bool or text.
    A tree read back from XML holds text instead, so read properties through TreeValues.

    Message thread (the tree is not thread-safe); the builders touch no file.
*/

/** The version of the program written into every new project. */
inline constexpr const char* currentVelmoraVersion = "2.5.0";

/** INSTRUMENT with its defaults, a fresh four-letter plug-in code, and one PRESET "Preset 1"
    that holds one LAYER 0 "Default Layer" (added to the preset before the preset is added). */
juce::ValueTree createInstrumentState();

/** PRESET with every voice, envelope, LFO and effect default, and no children. */
juce::ValueTree createPresetState (const juce::String& presetName);

/** LAYER covering keys 0 to 127; `layerID` starts equal to `layerIndex`. No children. */
juce::ValueTree createLayerState (int layerIndex, const juce::String& layerName);

/** SAMPLE for an audio file mapped to a key and velocity zone. Name, path and extension come
    from the file object alone: the file is not opened, so a missing file still gives a whole
    node. Length and end are placeholders (1024) until the audio is read. */
juce::ValueTree createSampleState (int sampleIndex, const juce::File& audioFile, int rootNote,
                                   int keyStart, int keyEnd, int velStart, int velEnd);

/** VELMORA_STATE with `velmoraVersion`, a new INSTRUMENT first and the given GUI branch
    second. The whole-project builders of GUITree.h pass their face; without one (an invalid
    tree) a bare GUI node keeps the root's shape of exactly one INSTRUMENT followed by one GUI. */
juce::ValueTree createProjectState (const juce::ValueTree& guiState = {});
