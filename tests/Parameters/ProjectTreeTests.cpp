// SPDX-License-Identifier: GPL-3.0-or-later
#include "Parameters/Identifiers.h"
#include "Parameters/ProjectTree.h"

#include "TreePropertyExpectations.h"

#include <gtest/gtest.h>

#include <set>

namespace ProjectTreeTests
{
using namespace Velmora::Testing;

// Builds default value trees through the `create...State` functions and compares them with the
// values a new project, preset, layer or sample starts with. Whole property lists go to
// `expectProperties`, one row per property with its name, kind and value, while single values and
// child counts are checked directly on the tree. The nesting runs from project to instrument to
// preset to layer, and only `createProjectState` is checked for building that whole chain. The
// tests share no state, so their order doesn't matter. A default changed in a `create...State`
// function has to be changed in its row here too.
TEST (ProjectTree, NewProjectHasOneInstrumentWithOnePresetAndOneLayer)
{
    const auto project = createProjectState();

    EXPECT_TRUE (project.hasType (IDs::VELMORA_STATE));
    EXPECT_EQ (project[IDs::velmoraVersion].toString(), "2.5.0");
    // `hasProperty` is needed because reading a missing property also gives an empty string, so a
    // text comparison could not tell absent from empty.
    EXPECT_FALSE (project.hasProperty (IDs::eula));
    // An assertion, since `getChild` past the end returns an invalid tree and each check below
    // would then fail for the same single cause.
    ASSERT_EQ (project.getNumChildren(), 2);
    EXPECT_TRUE (project.getChild (0).hasType (IDs::INSTRUMENT));
    EXPECT_TRUE (project.getChild (1).hasType (IDs::GUI));

    const auto instrument = project.getChild (0);
    // The code differs from call to call, so it is read back and used as its own expected value.
    // Its row below therefore says nothing about the content; length and letters are checked in
    // `EveryInstrumentGetsItsOwnFourLetterCode`.
    const auto code = instrument[IDs::uniqueCode].toString();
    expectProperties (instrument, { { "instrumentName", Kind::Text, "DefaultInstrument" },
                                    { "companyName", Kind::Text, "MyCompany" },
                                    { "uniqueCode", Kind::Text, code },
                                    { "selectedPresetIndex", Kind::Int, 0 },
                                    { "selectedPreset", Kind::Text, "" },
                                    { "encryptedSamples", Kind::Bool, false } });

    ASSERT_EQ (instrument.getNumChildren(), 1);
    const auto preset = instrument.getChild (0);
    EXPECT_TRUE (preset.hasType (IDs::PRESET));
    EXPECT_EQ (preset[IDs::presetName].toString(), "Preset 1");

    ASSERT_EQ (preset.getNumChildren(), 1);
    const auto layer = preset.getChild (0);
    EXPECT_TRUE (layer.hasType (IDs::LAYER));
    EXPECT_EQ (layer[IDs::layerName].toString(), "Default Layer");
    // The casts convert whatever kind is stored, so these three lines check values only. The kinds
    // of the same properties are covered by the layer test. Keys 0 to 127 are the whole MIDI note
    // range.
    EXPECT_EQ ((int) layer[IDs::layerIndex], 0);
    EXPECT_EQ ((int) layer[IDs::keyStart], 0);
    EXPECT_EQ ((int) layer[IDs::keyEnd], 127);
    EXPECT_EQ (layer.getNumChildren(), 0);
}

TEST (ProjectTree, PresetHoldsEveryDefaultWithItsKindInOrder)
{
    // A name other than "Preset 1" shows that the argument reaches the tree.
    const auto preset = createPresetState ("Warm Pad");

    // The kind matters as much as the value: some switch-like settings are stored as doubles, such
    // as `limiterOnOff` with 1.0 and `delaySync` with 0.0, while `driveOnOff` is a bool. Changing
    // one to the kind its name suggests breaks its row.
    expectProperties (preset, {
        { "presetName", Kind::Text, "Warm Pad" },
        { "synthMode", Kind::Int, 1 }, { "numVoices", Kind::Int, 32 },
        { "glideTime", Kind::Double, 0.0 }, { "pitchBendRange", Kind::Double, 0.0 },
        { "attack", Kind::Double, 0.0 }, { "decay", Kind::Double, 0.6 },
        { "sustain", Kind::Double, 1.0 }, { "release", Kind::Double, 0.05 },
        { "lfoType", Kind::Int, 0 }, { "lfoRate", Kind::Double, 3.0 },
        { "lfoDepth", Kind::Double, 0.0 }, { "lfoRouting", Kind::Int, 0 },
        { "driveOnOff", Kind::Bool, false }, { "drive", Kind::Double, 0.0 },
        { "filterType", Kind::Int, 0 }, { "filterCutoff", Kind::Double, 20000.0 }, { "filterSlope", Kind::Int, 0 },
        { "chorusMix", Kind::Double, 0.0 }, { "chorusRate", Kind::Double, 0.25 }, { "chorusDepth", Kind::Double, 50.0 },
        { "phaserMix", Kind::Double, 0.0 }, { "phaserRate", Kind::Double, 0.48 }, { "phaserDepth", Kind::Double, 50.0 },
        { "phaserFeedback", Kind::Double, 58.0 }, { "phaserCenterFreq", Kind::Double, 500.0 },
        { "delayMix", Kind::Double, 0.0 }, { "delayTimeMSec", Kind::Double, 500.0 },
        { "delayFeedbackPct", Kind::Double, 25.0 }, { "delaySync", Kind::Double, 0.0 },
        { "delayDivision", Kind::Double, 4.0 },
        { "reverbMix", Kind::Double, 0.0 }, { "reverbSize", Kind::Double, 50.0 }, { "reverbDamping", Kind::Double, 20.0 },
        { "convReverbIR", Kind::Double, 0.0 }, { "convReverbMix", Kind::Double, 0.0 },
        { "eqLowFc", Kind::Double, 125.0 }, { "eqLowGain", Kind::Double, 0.0 }, { "eqLowQ", Kind::Double, 0.707 },
        { "eqMidFc", Kind::Double, 1000.0 }, { "eqMidGain", Kind::Double, 0.0 }, { "eqMidQ", Kind::Double, 0.707 },
        { "eqHighFc", Kind::Double, 8000.0 }, { "eqHighGain", Kind::Double, 0.0 }, { "eqHighQ", Kind::Double, 0.707 },
        { "distInputGain", Kind::Double, 0.0 }, { "distOutputGain", Kind::Double, 0.0 },
        { "distFilterFrequency", Kind::Double, 7000.0 }, { "distFilterGain", Kind::Double, 0.0 },
        { "gain", Kind::Double, 0.0 }, { "limiterOnOff", Kind::Double, 1.0 },
        { "compressorThreshold", Kind::Double, -20.0 }, { "compressorRatio", Kind::Double, 1.0 },
        { "compressorKnee", Kind::Double, 0.6 }, { "compressorAttack", Kind::Double, 15.0 },
        { "compressorRelease", Kind::Double, 50.0 }, { "compressorMakeup", Kind::Double, 0.0 },
        { "compressorMix", Kind::Double, 0.0 },
    });

    // `createPresetState` adds no layer of its own. The "Default Layer" in the first test is put
    // there while the instrument or project is built.
    EXPECT_EQ (preset.getNumChildren(), 0);
}

TEST (ProjectTree, LayerHoldsItsDefaultsAndIdentityEqualsIndex)
{
    // Index 3 instead of 0 separates a value taken from the argument from a zero default: both
    // `layerIndex` and `layerID` have to come out as 3.
    expectProperties (createLayerState (3, "Strings"), {
        { "layerIndex", Kind::Int, 3 }, { "layerID", Kind::Int, 3 }, { "layerName", Kind::Text, "Strings" },
        { "keyStart", Kind::Int, 0 }, { "keyEnd", Kind::Int, 127 },
        { "layerGain", Kind::Double, 0.0 }, { "layerPan", Kind::Double, 0.0 },
        { "attackPct", Kind::Double, 100.0 }, { "decayPct", Kind::Double, 100.0 },
        { "sustainPct", Kind::Double, 100.0 }, { "releasePct", Kind::Double, 100.0 },
    });
}

TEST (ProjectTree, SampleTakesNameAndExtensionFromTheFileWithoutOpeningIt)
{
    // `getChildFile` only puts a path together, so it yields a full path and a file name although
    // neither the folder nor the file is there.
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile ("no-such-folder/Kick.WAV");
    // The precondition of the whole test: with a real file at this path, the values below could
    // have been read from it.
    ASSERT_FALSE (file.exists());

    // The arguments map to index 2, root note 36, keys 30 to 40 and velocities 1 to 100, and the
    // index serves as `sampleID` as well. The length of 1024 and the matching `sampleEnd` of
    // 1024.0 are set without any audio being read. The extension keeps its dot and its capitals,
    // ".WAV".
    expectProperties (createSampleState (2, file, 36, 30, 40, 1, 100), {
        { "sampleIndex", Kind::Int, 2 }, { "sampleID", Kind::Int, 2 },
        { "sampleName", Kind::Text, "Kick.WAV" }, { "sampleFilePath", Kind::Text, file.getFullPathName() },
        { "hasBeenCopied", Kind::Bool, false }, { "sampleLength", Kind::Int, 1024 },
        { "rootNote", Kind::Int, 36 }, { "keyStart", Kind::Int, 30 }, { "keyEnd", Kind::Int, 40 },
        { "velStart", Kind::Int, 1 }, { "velEnd", Kind::Int, 100 },
        { "sampleStart", Kind::Double, 0.0 }, { "sampleEnd", Kind::Double, 1024.0 },
        { "loopMode", Kind::Int, 0 }, { "loopStart", Kind::Double, 0.0 }, { "loopEnd", Kind::Double, 0.0 },
        { "loopFade", Kind::Double, 0.0 }, { "oneShot", Kind::Bool, false },
        { "sampleGain", Kind::Double, 0.0 }, { "samplePan", Kind::Double, 0.0 }, { "sampleTune", Kind::Double, 0.0 },
        { "sampleFadein", Kind::Double, 0.01 }, { "sampleFadeout", Kind::Double, 0.01 },
        { "decayPct", Kind::Double, 100.0 }, { "sustainPct", Kind::Double, 100.0 },
        { "sampleFileExtension", Kind::Text, ".WAV" }, { "sampleIsEncrypted", Kind::Bool, false },
        { "sampleEncryptionKey", Kind::Text, "none" }, { "sampleReversed", Kind::Bool, false },
    });
}

TEST (ProjectTree, EveryInstrumentGetsItsOwnFourLetterCode)
{
    // A set drops duplicates, so its size at the end is the number of different codes drawn.
    std::set<juce::String> codes;

    for (int i = 0; i < 8; ++i)
    {
        const auto code = createInstrumentState()[IDs::uniqueCode].toString();
        SCOPED_TRACE (code.toStdString());
        // Needed beside the letter check, because `containsOnly` is also true for an empty string.
        EXPECT_EQ (code.length(), 4);
        EXPECT_TRUE (code.containsOnly ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
        codes.insert (code);
    }

    // Eight draws from 52*51*50*49 codes: all equal would mean the code is not drawn per call.
    EXPECT_GT (codes.size(), 1u);
}

TEST (ProjectTree, ProjectKeepsAGivenFaceAsItsSecondChild)
{
    juce::ValueTree face (IDs::GUI);
    // The property marks this tree as different from the empty GUI node made by default.
    face.setProperty ("guiW", 1000, nullptr);

    const auto project = createProjectState (face);
    ASSERT_EQ (project.getNumChildren(), 2);
    // `ValueTree` equality compares the underlying node, not the content, so this holds only if
    // the given tree itself was inserted. A copy with the same `guiW` would fail.
    EXPECT_EQ (project.getChild (1), face);
    // Without an argument the second child is still a GUI node, but one without properties.
    EXPECT_EQ (createProjectState().getChild (1).getNumProperties(), 0);
}
}
