// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <array>

/** Per-layer link targets: a face control or host parameter names one setting of one layer
    of the current preset by the text "Layer " + layer index + " " + setting name, for example
    "Layer 2 Attack Pct". The names are stored in faces and host sessions: never change them.

    The tables are built on first use and never change; any thread may read them. The helpers
    build texts and so are for the message thread.
*/

/** Layer settings that can be linked. Key Range has a name but is never linked. */
enum lLayerIDs : int
{
    lLayerKeyRange = 0,
    lLayerGain,
    lLayerPan,
    lLayerAttackPct,
    lLayerDecayPct,
    lLayerSustainPct,
    lLayerReleasePct,
    lLayerPitchShift,
    lNumLayerParams
};

struct LayerLinkTables
{
    std::array<juce::String, lNumLayerParams> names;
    std::array<juce::NormalisableRange<float>, lNumLayerParams> ranges;
    std::array<double, lNumLayerParams> defaults;
    std::array<juce::String, lNumLayerParams> suffixes;
};

/** The process-wide tables; built on the first call (thread-safe), constant afterwards. */
const LayerLinkTables& getLayerLinkTables();

/** Names as they appear in link texts: "Key Range", "Gain", "Pan", "Attack Pct", ... */
inline const auto& layerParamString = getLayerLinkTables().names;

/** Ranges of the linked settings. Pitch Shift keeps the framework's 0-to-1 range, which the
    host parameters of stored sessions are built on. */
inline const auto& lLayerParamRanges = getLayerLinkTables().ranges;

/** Defaults of the linked settings (Key Range's is not used). */
inline const auto& defaultLayerValues = getLayerLinkTables().defaults;

/** Text shown after a value: " dB", " %", " semitones" or nothing. */
inline const auto& layerParamSuffixString = getLayerLinkTables().suffixes;

/** One parsed layer link: which setting (`lLayerIDs`, kept as int) of which layer. */
struct LayerLinkInfo
{
    int ID = lLayerGain;
    int layerIndex = 0;
};

/** "Layer " + index + " " + name, e.g. layer 2 and `lLayerGain` give "Layer 2 Gain". */
juce::String getLayerLinkID (int layerIndex, int layerParam);

/** The text a list shows for a link: layer name, ": ", setting name. The index is not used. */
juce::String getLayerDisplayID (const juce::String& layerName, int layerIndex, int layerParam);

/** Parses a layer link text. The layer is the integer between the first and the second blank;
    the setting is the first of Gain to Pitch Shift whose name equals the rest after the second
    blank, Gain when none does (so Key Range is never produced). The index is not range-checked:
    callers look the layer up and ignore indices their preset does not have. */
LayerLinkInfo getLayerLinkInfoFromID (const juce::String& linkID);
