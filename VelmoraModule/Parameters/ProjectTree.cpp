// SPDX-License-Identifier: GPL-3.0-or-later
#include "Parameters/ProjectTree.h"

#include "Parameters/Identifiers.h"
#include "Parameters/ParameterTables.h"
#include "PluginInfo/PluginInfo.h"

namespace
{
// Reads one row of the default table as an int. The cast drops any fraction (2.9 would become 2),
// so only rows holding whole numbers belong here. The return type matters as much as the value:
// setProperty takes the kind of the property from its argument.
int defaultInt (lIDs index)
{
    return static_cast<int> (lParamDefaultValues[(size_t) index]);
}

// The double counterpart of defaultInt: the return type makes the stored property a double even
// where the default is a whole number.
double defaultDouble (lIDs index)
{
    return lParamDefaultValues[(size_t) index];
}
}

juce::ValueTree createInstrumentState()
{
    juce::ValueTree instrument (IDs::INSTRUMENT);
    instrument.setProperty (IDs::instrumentName, "DefaultInstrument", nullptr);
    instrument.setProperty (IDs::companyName, "MyCompany", nullptr);
    instrument.setProperty (IDs::uniqueCode, VelmoraPluginInfo::Data::getRandomAUCode(), nullptr);
    // Index 0 matches the single PRESET appended below.
    instrument.setProperty (IDs::selectedPresetIndex, 0, nullptr);
    instrument.setProperty (IDs::selectedPreset, juce::String(), nullptr);
    instrument.setProperty (IDs::encryptedSamples, false, nullptr);

    // A ValueTree is a handle to a shared node, so the layer added through `preset` is part of
    // what the instrument then receives.
    auto preset = createPresetState ("Preset 1");
    preset.appendChild (createLayerState (0, "Default Layer"), nullptr);
    instrument.appendChild (preset, nullptr);
    return instrument;
}

// Takes its values from the default table, first row by row where kinds differ, then in one loop
// over a run of doubles. That loop includes both ends: rows 17 to 56 give 40 properties. A row
// inserted between them is written to every new preset as a double, so an int or bool setting
// needs its own line outside the run.
juce::ValueTree createPresetState (const juce::String& presetName)
{
    juce::ValueTree preset (IDs::PRESET);
    preset.setProperty (IDs::presetName, presetName, nullptr);

    // Selections and counts are ints and the drive switch a bool; every other value, the
    // delay and limiter switches included, is a double. Stored files carry these kinds.
    preset.setProperty (IDs::synthMode, defaultInt (lSynthMode), nullptr);
    preset.setProperty (IDs::numVoices, defaultInt (lNumVoices), nullptr);

    // One index picks both the name from instIDs and the value from the defaults, so the two
    // tables must keep the same row order. The order of this list is also the order of the
    // attributes.
    for (auto index : { lGlide, lPitchBendRange, lAttack, lDecay, lSustain, lRelease })
        preset.setProperty (instIDs[(size_t) index], defaultDouble (index), nullptr);

    preset.setProperty (IDs::lfoType, defaultInt (lLfoType), nullptr);
    preset.setProperty (IDs::lfoRate, defaultDouble (lLfoRate), nullptr);
    preset.setProperty (IDs::lfoDepth, defaultDouble (lLfoDepth), nullptr);
    preset.setProperty (IDs::lfoRouting, defaultInt (lLfoRouting), nullptr);
    // The comparison turns the number into a bool: 0.0 gives false, anything else true.
    preset.setProperty (IDs::driveOnOff, lParamDefaultValues[lDriveOnOff] != 0.0, nullptr);
    preset.setProperty (IDs::drive, defaultDouble (lDrive), nullptr);
    preset.setProperty (IDs::filterType, defaultInt (lFilterType), nullptr);
    preset.setProperty (IDs::filterCutoff, defaultDouble (lFilterCutoff), nullptr);
    preset.setProperty (IDs::filterSlope, defaultInt (lFilterSlope), nullptr);

    // chorusMix (17) to compressorMix (56) are consecutive rows, all doubles.
    for (int index = lChorusMix; index <= lCompressorMix; ++index)
        preset.setProperty (instIDs[(size_t) index], lParamDefaultValues[(size_t) index], nullptr);

    return preset;
}

juce::ValueTree createLayerState (int layerIndex, const juce::String& layerName)
{
    juce::ValueTree layer (IDs::LAYER);
    layer.setProperty (IDs::layerIndex, layerIndex, nullptr);
    layer.setProperty (IDs::layerID, layerIndex, nullptr);
    layer.setProperty (IDs::layerName, layerName, nullptr);
    // Both ends count: 0 to 127 is all 128 MIDI notes.
    layer.setProperty (IDs::keyStart, 0, nullptr);
    layer.setProperty (IDs::keyEnd, 127, nullptr);
    // The decimal point is needed here and below: a plain 0 would store an int.
    layer.setProperty (IDs::layerGain, 0.0, nullptr);
    layer.setProperty (IDs::layerPan, 0.0, nullptr);
    layer.setProperty (IDs::attackPct, 100.0, nullptr);
    layer.setProperty (IDs::decayPct, 100.0, nullptr);
    layer.setProperty (IDs::sustainPct, 100.0, nullptr);
    layer.setProperty (IDs::releasePct, 100.0, nullptr);
    return layer;
}

// Stores the root note and the zone as given, with no check of range or order, so the caller must
// pass valid limits.
juce::ValueTree createSampleState (int sampleIndex, const juce::File& audioFile, int rootNote,
                                   int keyStart, int keyEnd, int velStart, int velEnd)
{
    juce::ValueTree sample (IDs::SAMPLE);
    sample.setProperty (IDs::sampleIndex, sampleIndex, nullptr);
    sample.setProperty (IDs::sampleID, sampleIndex, nullptr);
    // The name keeps its extension: for "kick.wav" this stores "kick.wav", and sampleFileExtension
    // below gets ".wav", dot included.
    sample.setProperty (IDs::sampleName, audioFile.getFileName(), nullptr);
    sample.setProperty (IDs::sampleFilePath, audioFile.getFullPathName(), nullptr);
    sample.setProperty (IDs::hasBeenCopied, false, nullptr);
    // The same placeholder as sampleEnd, here an int and there a double; change both together.
    sample.setProperty (IDs::sampleLength, 1024, nullptr);
    sample.setProperty (IDs::rootNote, rootNote, nullptr);
    sample.setProperty (IDs::keyStart, keyStart, nullptr);
    sample.setProperty (IDs::keyEnd, keyEnd, nullptr);
    sample.setProperty (IDs::velStart, velStart, nullptr);
    sample.setProperty (IDs::velEnd, velEnd, nullptr);
    sample.setProperty (IDs::sampleStart, 0.0, nullptr);
    sample.setProperty (IDs::sampleEnd, 1024.0, nullptr);
    // 0 is LoopMode's no_loop, which goes with the empty loop range set below.
    sample.setProperty (IDs::loopMode, 0, nullptr);
    sample.setProperty (IDs::loopStart, 0.0, nullptr);
    sample.setProperty (IDs::loopEnd, 0.0, nullptr);
    sample.setProperty (IDs::loopFade, 0.0, nullptr);
    sample.setProperty (IDs::oneShot, false, nullptr);
    sample.setProperty (IDs::sampleGain, 0.0, nullptr);
    sample.setProperty (IDs::samplePan, 0.0, nullptr);
    sample.setProperty (IDs::sampleTune, 0.0, nullptr);
    sample.setProperty (IDs::sampleFadein, 0.01, nullptr);
    sample.setProperty (IDs::sampleFadeout, 0.01, nullptr);
    // A sample has only these two of a layer's four percentages, under the same identifiers, so
    // the node's type tells which level a value belongs to.
    sample.setProperty (IDs::decayPct, 100.0, nullptr);
    sample.setProperty (IDs::sustainPct, 100.0, nullptr);
    sample.setProperty (IDs::sampleFileExtension, audioFile.getFileExtension(), nullptr);
    sample.setProperty (IDs::sampleIsEncrypted, false, nullptr);
    sample.setProperty (IDs::sampleEncryptionKey, "none", nullptr);
    sample.setProperty (IDs::sampleReversed, false, nullptr);
    return sample;
}

juce::ValueTree createProjectState (const juce::ValueTree& guiState)
{
    juce::ValueTree root (IDs::VELMORA_STATE);
    root.setProperty (IDs::velmoraVersion, currentVelmoraVersion, nullptr);
    root.appendChild (createInstrumentState(), nullptr);
    // The given branch is attached, not copied: later edits through the caller's handle show in
    // the project. It must have no parent yet, as a node can sit in only one tree.
    root.appendChild (guiState.isValid() ? guiState : juce::ValueTree (IDs::GUI), nullptr);
    return root;
}
