// SPDX-License-Identifier: GPL-3.0-or-later
#include "Parameters/Identifiers.h"
#include "Parameters/ParameterTables.h"
#include "Parameters/PresetParameters.h"
#include "Parameters/ProjectTree.h"
#include "Parameters/TreeValues.h"
#include "WrapperTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace PresetParametersTests
{
using namespace WrapperTests;

namespace
{
    // Checks PresetParameters, which wraps a preset ValueTree, hands out its values as typed
    // copies and records, and tells listeners about changes. The tests build a tree with
    // makePreset, wrap it, then change it through a setter, through the tree itself or by undo.
    // copies() pairs properties with the getters that return them, and expectCopiesEqualTree walks
    // that table to see whether copies and tree still agree. RecordingListener turns callbacks
    // into short words, so a case can state the calls it expects as one string. expectLayersInStep
    // compares the layer wrappers with the LAYER children by position.
    juce::ValueTree makePreset (int numLayers)
    {
        auto preset = createPresetState ("Keys");

        // Layer i gets ID i and the name "Layer i", so makePreset (2) holds IDs 0 and 1.
        // Expectations such as "layerAdded 2,2" build on this numbering. The null undo manager
        // keeps the set-up out of the history.
        for (int i = 0; i < numLayers; ++i)
            preset.appendChild (createLayerState (i, "Layer " + juce::String (i)), nullptr);

        return preset;
    }

    /** Each atomic copy, as a getter hands it out, with how to compare it to the tree. */
    struct Copy
    {
        // Held by reference, so an entry must name an identifier that lives as long as the static
        // table, as those in IDs do. A temporary would leave it dangling.
        const juce::Identifier& id;
        // Returns float whatever the getter's own type is, so that enums, counts and switches fit
        // in one table with the real values.
        std::function<float (const PresetParameters&)> get;
        // Tells expectCopiesEqualTree how to convert the tree's value before comparing: real takes
        // it as it is, whole drops the fraction, onOff reads it as a bool giving 1 or 0. Entries
        // that name no kind are real.
        enum Kind { real, whole, onOff } kind = real;
    };

    // Built on the first call and shared by the tests after that. A property missing from this
    // table is not compared by expectCopiesEqualTree, so a new parameter needs a row here.
    const std::vector<Copy>& copies()
    {
        using P = const PresetParameters&;
        // LFO depth is the one row that rescales: the tree holds percent and the record 0 to 1, so
        // a stored 40 is read as 0.4 and multiplied by 100 to compare as 40 again.
        static const std::vector<Copy> all = {
            { IDs::synthMode, [] (P p) { return (float) p.getSynthMode(); }, Copy::whole },
            { IDs::numVoices, [] (P p) { return (float) p.getNumVoices(); }, Copy::whole },
            { IDs::glideTime, [] (P p) { return p.getGlideTime(); } },
            { IDs::pitchBendRange, [] (P p) { return p.getPitchBendRange(); } },
            { IDs::attack, [] (P p) { return p.getADSRParams().attack; } },
            { IDs::decay, [] (P p) { return p.getADSRParams().decay; } },
            { IDs::sustain, [] (P p) { return p.getADSRParams().sustain; } },
            { IDs::release, [] (P p) { return p.getADSRParams().release; } },
            { IDs::lfoType, [] (P p) { return (float) p.getLfoParameters().type; }, Copy::whole },
            { IDs::lfoRate, [] (P p) { return p.getLfoParameters().rate; } },
            { IDs::lfoDepth, [] (P p) { return p.getLfoParameters().depth * 100.0f; } },
            { IDs::lfoRouting, [] (P p) { return (float) p.getLfoParameters().routing; }, Copy::whole },
            { IDs::driveOnOff, [] (P p) { return (float) p.getDriveOnOff(); }, Copy::onOff },
            { IDs::drive, [] (P p) { return p.getDrive(); } },
            { IDs::filterType, [] (P p) { return (float) p.getFilterParameters().type; }, Copy::whole },
            { IDs::filterCutoff, [] (P p) { return p.getFilterParameters().cutoff; } },
            { IDs::filterSlope, [] (P p) { return (float) p.getFilterParameters().slope; }, Copy::whole },
            { IDs::chorusMix, [] (P p) { return p.getChorusParameters().mix; } },
            { IDs::chorusRate, [] (P p) { return p.getChorusParameters().rate; } },
            { IDs::chorusDepth, [] (P p) { return p.getChorusParameters().depth; } },
            { IDs::phaserMix, [] (P p) { return p.getPhaserParameters().mix; } },
            { IDs::phaserRate, [] (P p) { return p.getPhaserParameters().rate; } },
            { IDs::phaserDepth, [] (P p) { return p.getPhaserParameters().depth; } },
            { IDs::phaserFeedback, [] (P p) { return p.getPhaserParameters().feedback; } },
            { IDs::phaserCenterFreq, [] (P p) { return p.getPhaserParameters().centerFreq; } },
            { IDs::delayMix, [] (P p) { return p.getDelayParameters().mix; } },
            { IDs::delayTimeMSec, [] (P p) { return p.getDelayParameters().timeMSec; } },
            { IDs::delayFeedbackPct, [] (P p) { return p.getDelayParameters().feedback; } },
            { IDs::delaySync, [] (P p) { return (float) p.getDelayParameters().sync; }, Copy::onOff },
            { IDs::delayDivision, [] (P p) { return (float) p.getDelayParameters().division; }, Copy::whole },
            { IDs::reverbMix, [] (P p) { return p.getReverbParameters().mix; } },
            { IDs::reverbSize, [] (P p) { return p.getReverbParameters().size; } },
            { IDs::reverbDamping, [] (P p) { return p.getReverbParameters().damping; } },
            { IDs::convReverbIR, [] (P p) { return (float) p.getConvReverbParameters().ir; }, Copy::whole },
            { IDs::convReverbMix, [] (P p) { return p.getConvReverbParameters().mix; } },
            { IDs::eqLowFc, [] (P p) { return p.getEqualizerParameters().lowFc; } },
            { IDs::eqLowGain, [] (P p) { return p.getEqualizerParameters().lowGain; } },
            { IDs::eqLowQ, [] (P p) { return p.getEqualizerParameters().lowQ; } },
            { IDs::eqMidFc, [] (P p) { return p.getEqualizerParameters().midFc; } },
            { IDs::eqMidGain, [] (P p) { return p.getEqualizerParameters().midGain; } },
            { IDs::eqMidQ, [] (P p) { return p.getEqualizerParameters().midQ; } },
            { IDs::eqHighFc, [] (P p) { return p.getEqualizerParameters().highFc; } },
            { IDs::eqHighGain, [] (P p) { return p.getEqualizerParameters().highGain; } },
            { IDs::eqHighQ, [] (P p) { return p.getEqualizerParameters().highQ; } },
            { IDs::distInputGain, [] (P p) { return p.getDistortionParameters().inputGain_dB; } },
            { IDs::distOutputGain, [] (P p) { return p.getDistortionParameters().outputGain_dB; } },
            { IDs::distFilterFrequency, [] (P p) { return p.getDistortionParameters().filterFrequency; } },
            { IDs::distFilterGain, [] (P p) { return p.getDistortionParameters().filterGain_dB; } },
            { IDs::compressorThreshold, [] (P p) { return p.getCompressorParameters().threshold; } },
            { IDs::compressorRatio, [] (P p) { return p.getCompressorParameters().ratio; } },
            { IDs::compressorKnee, [] (P p) { return p.getCompressorParameters().knee; } },
            { IDs::compressorAttack, [] (P p) { return p.getCompressorParameters().attack; } },
            { IDs::compressorRelease, [] (P p) { return p.getCompressorParameters().release; } },
            { IDs::compressorMakeup, [] (P p) { return p.getCompressorParameters().makeup; } },
            { IDs::compressorMix, [] (P p) { return p.getCompressorParameters().mix; } },
            { IDs::flangerMix, [] (P p) { return p.getFlangerParameters().mix; } },
            { IDs::flangerRate, [] (P p) { return p.getFlangerParameters().rate; } },
            { IDs::flangerDepth, [] (P p) { return p.getFlangerParameters().depth; } },
            { IDs::flangerFeedback, [] (P p) { return p.getFlangerParameters().feedback; } },
            { IDs::flangerDelay, [] (P p) { return p.getFlangerParameters().delay; } },
            { IDs::tremoloMix, [] (P p) { return p.getTremoloParameters().mix; } },
            { IDs::tremoloRate, [] (P p) { return p.getTremoloParameters().rate; } },
            { IDs::tremoloDepth, [] (P p) { return p.getTremoloParameters().depth; } },
            { IDs::tremoloWaveform, [] (P p) { return (float) p.getTremoloParameters().waveform; }, Copy::whole },
            { IDs::autoPanMix, [] (P p) { return p.getAutoPanParameters().mix; } },
            { IDs::autoPanRate, [] (P p) { return p.getAutoPanParameters().rate; } },
            { IDs::autoPanDepth, [] (P p) { return p.getAutoPanParameters().depth; } },
            { IDs::gain, [] (P p) { return p.getGain(); } },
            { IDs::limiterOnOff, [] (P p) { return (float) p.getLimiterOnOff(); }, Copy::onOff },
            { IDs::arpMode, [] (P p) { return (float) p.getArpeggiatorParameters().mode; }, Copy::whole },
            { IDs::arpEnabled, [] (P p) { return (float) p.getArpEnabled(); }, Copy::onOff },
            { IDs::arpSpeed, [] (P p) { return p.getArpeggiatorParameters().speed; } },
            { IDs::arpOctaves, [] (P p) { return (float) p.getArpeggiatorParameters().octaves; }, Copy::whole },
            { IDs::synthEnabled, [] (P p) { return (float) p.getSynthParameters().enabled; }, Copy::onOff },
            { IDs::synthWaveform, [] (P p) { return (float) p.getSynthParameters().waveform; }, Copy::whole },
            { IDs::synthPulseWidth, [] (P p) { return p.getSynthParameters().pulseWidth; } },
            { IDs::visualEQEnabled, [] (P p) { return (float) p.getVisualEQEnabled(); }, Copy::onOff },
        };
        return all;
    }

    // Compares each row of copies() with what the tree holds at this moment. It works after any
    // kind of change because the expected value is worked out from the tree and not passed in by
    // the test.
    void expectCopiesEqualTree (const PresetParameters& preset)
    {
        for (const auto& copy : copies())
        {
            SCOPED_TRACE (copy.id.toString());
            const auto& tree = preset.presetState;
            // A property the tree lacks is expected to read as its default, so this also covers
            // presets that were never given the value.
            const auto fallback = PresetParameters::getDefaultValue (copy.id);
            auto expected = TreeValues::getFloat (tree, copy.id, fallback);

            // Whole values are cut toward zero, as a conversion from float to int does: 2.9 in the
            // tree is expected as 2, not 3.
            if (copy.kind == Copy::whole)
                expected = std::trunc (expected);
            else if (copy.kind == Copy::onOff)
                expected = TreeValues::getBool (tree, copy.id, fallback != 0.0f) ? 1.0f : 0.0f;

            // The tolerance is absolute and allows for the rounding of the LFO depth, which is
            // divided and multiplied by 100. For large values it means equality: near 9000
            // neighbouring floats are about 0.001 apart.
            EXPECT_NEAR (copy.get (preset), expected, 1.0e-4f);
        }
    }

    // Logs callbacks in the order they arrive. Tests clear calls before the action they look at,
    // so that joined() shows the calls of that action alone.
    struct RecordingListener : PresetParameters::Listener
    {
        void numVoicesChanged() override        { calls.add ("numVoices"); }
        void voiceParametersChanged() override  { calls.add ("voice"); }
        void layerParametersChanged() override  { calls.add ("layer"); }
        void sampleParametersChanged() override { calls.add ("sample"); }
        void sampleKeyRangeChanged() override   { calls.add ("sampleKeys"); }
        void sampleVelRangeChanged() override   { calls.add ("sampleVel"); }
        void sampleRootChanged() override       { calls.add ("sampleRoot"); }
        void layerNameChanged() override        { calls.add ("layerName"); }
        void layerKeyRangeChanged() override    { calls.add ("layerKeys"); }
        void layersOrderChanged() override      { calls.add ("order"); }
        void synthParametersChanged() override  { calls.add ("synth"); }
        // The index comes before the ID, here and in layerRemoved: "layerAdded 1,9" is the layer
        // with ID 9 at position 1. Tests use differing numbers so that swapped arguments show.
        void layerAdded (int index, int id) override   { calls.add ("layerAdded " + juce::String (index) + "," + juce::String (id)); }
        void layerRemoved (int index, int id) override { calls.add ("layerRemoved " + juce::String (index) + "," + juce::String (id)); }

        // Each pair holds the layer first and the sample second. "sampleAdded kick.wav 1,0 5,0"
        // therefore means layer index 1, sample index 0, then layer ID 5, sample ID 0.
        void sampleAdded (const juce::File& file, std::pair<int, int> i, std::pair<int, int> id) override
        {
            calls.add ("sampleAdded " + file.getFileName() + " " + juce::String (i.first) + "," + juce::String (i.second)
                       + " " + juce::String (id.first) + "," + juce::String (id.second));
        }

        // Records the two indices and leaves the IDs out, so a wrong ID in this callback would not
        // fail a test here.
        void sampleRemoved (std::pair<int, int> i, std::pair<int, int>) override
        {
            calls.add ("sampleRemoved " + juce::String (i.first) + "," + juce::String (i.second));
        }

        // Gives an empty string when nothing was called, which is why an expected "" in the case
        // tables stands for silence.
        juce::String joined() const { return calls.joinIntoString (" "); }
        juce::StringArray calls;
    };

    /** Layer wrapper i wraps LAYER i (other children are no layers) and knows its index.
        After a reorder the index properties wait for the rebuild. */
    void expectLayersInStep (const PresetParameters& preset, bool propertiesWritten = true)
    {
        const auto& tree = preset.presetState;
        // Counts LAYER children only, so it can differ from the child's index in the tree: with a
        // visualEQState child in front, tree child 1 is layer position 0.
        int position = 0;

        for (const auto& child : tree)
        {
            if (! child.hasType (IDs::LAYER))
                continue;

            SCOPED_TRACE (position);
            auto* layer = preset.getLayerParameters (position);
            // A failed ASSERT leaves this helper, not the test that called it. It stands before
            // the lines that follow the pointer, which would crash on null.
            ASSERT_NE (layer, nullptr);
            // ValueTree's == asks whether both refer to the same node, not whether the contents
            // match. A wrapper that held an equal copy would fail here, and edits through it would
            // not reach the preset.
            EXPECT_EQ (layer->layerState, child);
            EXPECT_EQ (layer->getLayerIndex(), position);
            // Callers pass false while the layerIndex properties may still hold the old order. The
            // wrapper's own index is checked in either case.
            if (propertiesWritten)
            {
                EXPECT_EQ ((int) child[IDs::layerIndex], position);
            }

            ++position;
        }

        // After the loop position is the number of layers in the tree, so these two lines catch
        // wrappers left over from removed layers, which the loop does not visit.
        EXPECT_EQ (preset.getNumLayers(), position);
        EXPECT_EQ (preset.getLayerParametersSize(), position);
    }
}

// The constructor fills in some of the values an older preset lacks, by writing them into the tree
// itself. The test's tree variable shares that node, so it can look for them there after
// construction.
TEST (PresetParameters, OlderPresetsAreCompletedAtConstruction)
{
    auto tree = makePreset (1);
    // Guards the test's premise: if createPresetState began to write flangerRate, the checks below
    // would pass without the constructor completing anything.
    ASSERT_FALSE (tree.hasProperty (IDs::flangerRate));
    // New presets do carry these two, so they are taken out by hand. One belongs to a group that
    // gets completed and the other to a group that does not.
    tree.removeProperty (IDs::eqMidQ, nullptr);
    tree.removeProperty (IDs::distFilterFrequency, nullptr);

    PresetParameters preset (tree, 0);

    EXPECT_EQ ((double) tree[IDs::flangerRate], 0.25);
    EXPECT_EQ ((double) tree[IDs::flangerDelay], 0.1);
    EXPECT_EQ ((double) tree[IDs::delayDivision], 4.0);
    EXPECT_NEAR ((double) tree[IDs::eqMidQ], 0.707, 1.0e-9);
    EXPECT_FALSE (tree.hasProperty (IDs::distFilterFrequency)) << "distortion is not completed";

    const auto flanger = preset.getFlangerParameters();
    EXPECT_EQ (flanger.mix, 0.0f);
    EXPECT_EQ (flanger.rate, 0.25f);
    EXPECT_EQ (flanger.depth, 0.0f);
    EXPECT_EQ (flanger.feedback, 0.0f);
    EXPECT_FLOAT_EQ (flanger.delay, 0.1f);
    // Since the tree still lacks the property, this value can come only from the getter's side,
    // unlike the flanger values above, which are in the tree by now.
    EXPECT_EQ (preset.getDistortionParameters().filterFrequency, DistortionParameters().filterFrequency)
        << "a missing property reads as its record's default";
    expectCopiesEqualTree (preset);
}

// Unlike the flanger group in the test above, these values are read through their defaults, so the
// records, the default table and the getters have to agree with each other.
TEST (PresetParameters, PropertiesANewPresetLacksReadAsTheirRecordDefaults)
{
    // A new instrument's preset does not carry the arpeggiator and synth values: they must
    // not read as 0 (an arpeggiator step every 1000 s, a pulse of width 0).
    auto instrument = createInstrumentState();
    auto tree = instrument.getChildWithName (IDs::PRESET);

    // The test means something only while these are absent from a new preset. If one were written
    // at creation, the getter would return a stored value and the default would go untested.
    for (const auto* id : { &IDs::arpMode, &IDs::arpSpeed, &IDs::arpOctaves, &IDs::synthEnabled,
                            &IDs::synthWaveform, &IDs::synthPulseWidth })
        ASSERT_FALSE (tree.hasProperty (*id)) << id->toString();

    PresetParameters preset (tree, 0);
    const ArpeggiatorParameters arp;
    const SynthParameters synth;

    EXPECT_EQ (preset.getArpeggiatorParameters().speed, arp.speed);
    // Ties the record's default to the entry in lParamDefaultValues. The two are separate
    // definitions, and a change to just one of them fails here.
    EXPECT_EQ (preset.getArpeggiatorParameters().speed, (float) lParamDefaultValues[lArpSpeed]);
    EXPECT_EQ (preset.getArpeggiatorParameters().octaves, arp.octaves);
    EXPECT_EQ (preset.getArpeggiatorParameters().mode, arp.mode);
    EXPECT_EQ (preset.getSynthParameters().pulseWidth, synth.pulseWidth);
    EXPECT_EQ (preset.getSynthParameters().enabled, synth.enabled);

    // Once written, the stored value wins.
    tree.setProperty (IDs::arpSpeed, 4.0, nullptr);
    // The tree was written directly, with no setter involved, so the wrapper has to notice the
    // change itself and refresh its copy before the getter is called.
    EXPECT_EQ (preset.getArpeggiatorParameters().speed, 4.0f);
    tree.removeProperty (IDs::arpSpeed, nullptr);
    // Removing the property must bring the default back. Keeping the earlier 4.0, or falling to 0,
    // would both be wrong.
    EXPECT_EQ (preset.getArpeggiatorParameters().speed, arp.speed);
    expectCopiesEqualTree (preset);
}

// Runs the setters one after another on the same preset. For each it checks the name of the undo
// step, the listener calls and the copies, and at the end it undoes the whole history.
TEST (PresetParameters, EverySetterWritesItsStepTellsItsListenersAndTheCopiesFollow)
{
    ScopedHistory desktop (true);

    // step is both the trace label and the exact undo description expected. calls is the joined
    // listener log, with one word for each callback.
    struct Case
    {
        const char* step;
        std::function<void (PresetParameters&)> apply;
        const char* calls;
    };

    // The number of words follows the properties written: setLfoParameters changes four and gives
    // "voice" four times, setArpeggiatorParameters changes three and gives "synth" three times. An
    // empty string marks setters whose values reach the getters without a callback. Each value has
    // to differ from the one stored, because ValueTree reports no change when an equal value is
    // written, and the expected words would then be missing.
    const Case cases[] = {
        { "Set Synth Mode", [] (auto& p) { p.setSynthMode (mono_legato); }, "numVoices" },
        { "Set Number of voices", [] (auto& p) { p.setNumVoices (8); }, "numVoices" },
        { "Set Glide Time", [] (auto& p) { p.setGlideTime (0.2f); }, "voice" },
        { "Set Pitch Bend Range", [] (auto& p) { p.setPitchBendRange (12.0f); }, "voice" },
        { "Set ADSR Parameters", [] (auto& p) { p.setADSRParams ({ 0.1f, 0.2f, 0.5f, 0.7f }); }, "" },
        { "Set LFO Parameters", [] (auto& p) { p.setLfoParameters ({ lfoSquare, 5.0f, 40.0f, lfoPan }); }, "voice voice voice voice" },
        { "Set Drive On/Off", [] (auto& p) { p.setDriveOnOff (true); }, "" },
        { "Set Drive", [] (auto& p) { p.setDrive (6.0f); }, "" },
        { "Set Filter Parameters", [] (auto& p) { p.setFilterParameters ({ highPass, 800.0f, slope_36 }); }, "" },
        { "Set Chorus Parameters", [] (auto& p) { p.setChorusParameters ({ 30.0f, 1.5f, 60.0f }); }, "" },
        { "Set Phaser Parameters", [] (auto& p) { p.setPhaserParameters ({ 20.0f, 0.7f, 40.0f, -30.0f, 900.0f }); }, "" },
        { "Set Delay Parameters", [] (auto& p) { p.setDelayParameters ({ 25.0f, 250.0f, 40.0f, true, 6 }); }, "" },
        { "Set Reverb Parameters", [] (auto& p) { p.setReverbParameters ({ 15.0f, 70.0f, 35.0f }); }, "" },
        { "Set Convolution Reverb Parameters", [] (auto& p) { p.setConvReverbParameters ({ church, 45.0f }); }, "" },
        { "Set Compressor Parameters", [] (auto& p) { p.setCompressorParameters ({ -12.0f, 4.0f, 0.3f, 5.0f, 80.0f, 3.0f, 50.0f }); }, "" },
        { "Set Flanger Parameters", [] (auto& p) { p.setFlangerParameters ({ 40.0f, 0.5f, 30.0f, 20.0f, 2.0f }); }, "" },
        { "Set Tremolo Parameters", [] (auto& p) { p.setTremoloParameters ({ 50.0f, 4.0f, 80.0f, 2 }); }, "" },
        { "Set Auto Pan Parameters", [] (auto& p) { p.setAutoPanParameters ({ 60.0f, 0.3f, 90.0f }); }, "" },
        { "Set Equalizer Parameters", [] (auto& p) { p.setEqualizerParameters ({ 100.0f, 3.0f, 1.0f, 1200.0f, -2.0f, 0.5f, 9000.0f, 4.0f, 0.9f }); }, "" },
        { "Set Distortion Parameters", [] (auto& p) { p.setDistortionParameters ({ 6.0f, -6.0f, 5000.0f, 2.0f }); }, "" },
        { "Set Gain", [] (auto& p) { p.setGain (-3.0f); }, "" },
        { "Set Limiter On/Off", [] (auto& p) { p.setLimiterOnOff (false); }, "" },
        { "Set Arp Params", [] (auto& p) { p.setArpeggiatorParameters ({ 2, 0.5f, 3 }); }, "synth synth synth" },
        { "Set Arp Enabled", [] (auto& p) { p.setArpEnabled (true); }, "synth" },
        { "Set Visual EQ Enabled", [] (auto& p) { p.setVisualEQEnabled (true); }, "" },
        { "Set Synth Params", [] (auto& p) { p.setSynthParameters ({ true, 3, 0.25f }); }, "synth synth synth" },
        { "Set Preset Name", [] (auto& p) { p.setPresetName ("Bright Keys"); }, "" },
    };

    auto tree = makePreset (1);
    PresetParameters preset (tree, 0);
    RecordingListener listener;
    preset.addListener (&listener);
    // Taken after construction, so it includes what the constructor filled in. Undo is expected to
    // return to that completed tree and not to the one makePreset built.
    const auto before = tree.createCopy();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.step);
        listener.calls.clear();
        c.apply (preset);
        // Checked after each setter and not once at the end, so a setter that failed to open its
        // own step would show the name of the one before it.
        EXPECT_EQ (VUndoManager::getInstance()->getUndoDescription(), c.step);
        EXPECT_EQ (listener.joined(), c.calls);
        // Compares the whole table and not just the group that was set, so a setter that also
        // writes into another group without refreshing that copy is caught.
        expectCopiesEqualTree (preset);
    }

    // Spot checks of the records against what was set.
    EXPECT_EQ (preset.getPresetName(), "Bright Keys");
    EXPECT_EQ (preset.getSynthMode(), mono_legato);
    EXPECT_FLOAT_EQ (preset.getLfoParameters().depth, 0.4f); // written in percent, read from 0 to 1
    EXPECT_EQ (preset.getFilterParameters().slope, slope_36);
    EXPECT_TRUE (preset.getDelayParameters().sync);
    EXPECT_EQ (preset.getDelayParameters().division, 6);
    EXPECT_EQ (preset.getConvReverbParameters().ir, church);
    EXPECT_FLOAT_EQ (preset.getCompressorParameters().mix, 50.0f);
    EXPECT_FALSE (preset.getLimiterOnOff());
    EXPECT_EQ (preset.getSynthParameters().waveform, 3);

    // Unwinds to the start of the history. The steps must together cover every change the setters
    // made to the tree, or the comparison below finds a difference.
    while (VUndoManager::getInstance()->canUndo())
        VUndoManager::undoLast();

    EXPECT_TRUE (tree.isEquivalentTo (before));
    // Undo changes the tree without going through the setters, so this shows that the copies
    // follow that path as well.
    expectCopiesEqualTree (preset);
}

// The limit has to hold in the tree and in the copy. If just the getter limited the value, a saved
// preset could still carry a count outside 1 to 32.
TEST (PresetParameters, VoiceCountIsLimitedToOneToThirtyTwo)
{
    struct Case { int input, stored; };
    // Covers each limit from both sides: 0 becomes 1 while 1 stays, and 32 stays while 33 becomes
    // 32. Values far outside, such as -5 and 1000, land on the same limits.
    const Case cases[] = { { -5, 1 }, { 0, 1 }, { 1, 1 }, { 16, 16 }, { 32, 32 }, { 33, 32 }, { 1000, 32 } };

    auto tree = makePreset (1);
    PresetParameters preset (tree, 0);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.input);
        preset.setNumVoices (c.input);
        EXPECT_EQ ((int) tree[IDs::numVoices], c.stored);
        EXPECT_EQ (preset.getNumVoices(), c.stored);
    }
}

// Writes to the tree directly, as loading or undo would, and checks which callbacks follow. The
// wrapper has to take each change from the tree's own notification.
TEST (PresetParameters, TreeChangesRefreshTheirGroupAndTellOnlyWhatTheEngineNeeds)
{
    auto tree = makePreset (1);
    PresetParameters preset (tree, 0);
    RecordingListener listener;
    preset.addListener (&listener);
    // Added before the cases so that there is a sample to change. The call it logs is cleared when
    // the loop starts.
    preset.getLayerParameters (0)->addSample (juce::File ("/s/a.wav"), 60, 36, 48);
    // ValueTree variables are handles to shared nodes, so writing through layer and sample below
    // changes the preset itself.
    auto layer = tree.getChild (0);
    auto sample = layer.getChild (0);

    struct Case { const char* label; std::function<void()> change; const char* calls; };
    // A change with its own callback gives two words, the specific one first and the general one
    // after it: new sample keys give "sampleKeys sample". Properties without their own callback,
    // such as rrGroup and layerGain, give just the general word. The text "12" has to arrive as
    // the number 12, because values loaded from a file are strings.
    const Case cases[] = {
        { "attack: no call, copy at once", [&] { tree.setProperty (IDs::attack, 0.3, nullptr); }, "" },
        { "lfo depth in percent", [&] { tree.setProperty (IDs::lfoDepth, 50.0, nullptr); }, "voice" },
        { "numVoices from a file as text", [&] { tree.setProperty (IDs::numVoices, "12", nullptr); }, "numVoices" },
        { "metadata changes nothing", [&] { tree.setProperty (IDs::presetTags, "warm", nullptr); }, "" },
        { "sample velocity", [&] { sample.setProperty (IDs::velEnd, 100, nullptr); }, "sampleVel sample" },
        { "sample keys", [&] { sample.setProperty (IDs::keyStart, 30, nullptr); }, "sampleKeys sample" },
        { "sample root", [&] { sample.setProperty (IDs::rootNote, 62, nullptr); }, "sampleRoot sample" },
        { "sample other", [&] { sample.setProperty (IDs::rrGroup, 2, nullptr); }, "sample" },
        { "layer gain", [&] { layer.setProperty (IDs::layerGain, -6.0, nullptr); }, "layer" },
        { "layer name", [&] { layer.setProperty (IDs::layerName, "Pad", nullptr); }, "layerName layer" },
        { "layer keys", [&] { layer.setProperty (IDs::keyEnd, 100, nullptr); }, "layerKeys layer" },
        { "visual EQ settings child", [&] { tree.getOrCreateChildWithName (IDs::visualEQState, nullptr).setProperty ("enabled", false, nullptr); }, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        listener.calls.clear();
        // Standard output is captured around the change because a velocity change prints a line.
        // GoogleTest allows one capture at a time, so it is ended before the next case begins.
        testing::internal::CaptureStdout();
        c.change();
        const auto printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ (listener.joined(), c.calls);
        // Compares two bools, so the line must appear for the velocity case and must not appear
        // for the others. The label decides which is which, so renaming that case means changing
        // this line too.
        EXPECT_EQ (juce::String (printed).contains ("Preset velocity changed"), juce::String (c.label) == "sample velocity");
        expectCopiesEqualTree (preset);
    }

    // expectCopiesEqualTree derives its expectations from the tree, so these compare a few copies
    // with fixed numbers: 50 percent reads as 0.5 and the text "12" as 12.
    EXPECT_FLOAT_EQ (preset.getADSRParams().attack, 0.3f);
    EXPECT_FLOAT_EQ (preset.getLfoParameters().depth, 0.5f);
    EXPECT_EQ (preset.getNumVoices(), 12);
}

// The steps build on one another: each starts from the layer order the one before it left, so
// adding or moving a step changes the names expected by the later ones.
TEST (PresetParameters, LayerWrappersStayInStepWithTheTree)
{
    ScopedHistory desktop (true);

    struct Step
    {
        const char* label;
        std::function<void (PresetParameters&)> apply;
        juce::StringArray names; // layer names in tree order afterwards
        const char* lastCall;    // the last listener call at once, or empty for none at all
        const char* undoStep;    // the step recorded, or empty
    };

    auto um = [] { return VUndoManager::get(); };
    // The tree's child 0 is the visualEQState node, so inserting at child 2 puts "Mid" between
    // Layer 0 (child 1) and Layer 1 (child 2). The callback reports layer index 1, not child index
    // 2. The refused moves try the first layer upward, the last of four downward, and index 7,
    // which does not exist.
    const Step steps[] = {
        { "add", [] (auto& p) { p.addLayer(); }, { "Layer 0", "Layer 1", "Default Layer" }, "layerAdded 2,2", "Add Layer" },
        { "insert in the middle", [&] (auto& p) { p.presetState.addChild (createLayerState (9, "Mid"), 2, um()); }, { "Layer 0", "Mid", "Layer 1", "Default Layer" }, "layerAdded 1,9", "" },
        { "remove the first", [] (auto& p) { p.removeLayer (0); }, { "Mid", "Layer 1", "Default Layer" }, "layerRemoved 0,0", "Remove Layer" },
        { "undo puts it back first", [] (auto&) { VUndoManager::undoLast(); }, { "Layer 0", "Mid", "Layer 1", "Default Layer" }, "layerAdded 0,0", "" },
        { "move up", [] (auto& p) { p.moveLayerUp (2); }, { "Layer 0", "Layer 1", "Mid", "Default Layer" }, "", "Move Layer Up" },
        { "move down", [] (auto& p) { p.moveLayerDown (0); }, { "Layer 1", "Layer 0", "Mid", "Default Layer" }, "", "Move Layer Down" },
        { "refused moves", [] (auto& p) { p.moveLayerUp (0); p.moveLayerDown (3); p.moveLayerUp (7); }, { "Layer 1", "Layer 0", "Mid", "Default Layer" }, "", "" },
    };

    auto tree = makePreset (2);
    tree.addChild (juce::ValueTree (IDs::visualEQState), 0, nullptr); // not a layer
    PresetParameters preset (tree, 0);
    RecordingListener listener;
    preset.addListener (&listener);

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.label);
        listener.calls.clear();
        // Counted before the transaction below is opened, so that the check for refused moves
        // would also notice a step left behind by an empty transaction.
        const auto stepsBefore = ScopedHistory::steps().size();
        // Gives the direct tree edit a step of its own. Without this it could join the step before
        // it, and an undo would then take back both.
        VUndoManager::newTransaction ("test step");
        step.apply (preset);

        // Read from the wrappers and not from the tree. A wrapper list in the wrong order is found
        // here even when the tree is right.
        juce::StringArray names;
        for (auto* layer : preset.getAllLayerParameters())
            names.add (layer->getLayerName());

        EXPECT_EQ (names, step.names);
        const bool moved = juce::String (step.label).contains ("move");
        expectLayersInStep (preset, ! moved);

        if (juce::String (step.lastCall).isEmpty())
        {
            EXPECT_TRUE (listener.calls.isEmpty()) << listener.joined();
        }
        else
        {
            // Looks at the last call only, since a step may cause others on the way there.
            EXPECT_EQ (listener.calls[listener.calls.size() - 1], step.lastCall);
        }

        if (juce::String (step.undoStep).isNotEmpty())
        {
            EXPECT_EQ (VUndoManager::getInstance()->getUndoDescription(), step.undoStep);
        }
        else if (moved)
        {
            // Of the steps above, just the refused moves get here: a move that does nothing must
            // not leave the user an undo step without effect.
            EXPECT_EQ (ScopedHistory::steps().size(), stepsBefore);
        }
    }

    // The moves are followed by one rebuild on the message thread.
    listener.calls.clear();
    // Runs the pending messages. Two accepted moves came before this, and the layersOrderChanged()
    // they lead to has not been logged until now.
    pumpMessages();
    // The size is checked first because the log may be empty, and then there is no last entry to
    // compare.
    EXPECT_EQ (listener.calls.size() > 0 ? listener.calls[listener.calls.size() - 1] : juce::String(), "order");
    // indexOf finds the first "order". When that is also the last entry there is exactly one, so
    // two moves led to a single rebuild.
    EXPECT_EQ (listener.calls.indexOf ("order"), listener.calls.size() - 1);
    // With the rebuild done, the layerIndex properties are compared too, which is the default of
    // this helper.
    expectLayersInStep (preset);
}

// Covers two rules: a preset keeps at least one layer, and a new layer's ID differs from those in
// use even after a removal has left a gap.
TEST (PresetParameters, TheLastLayerIsNeverRemovedAndNewLayersGetUnusedIDs)
{
    auto tree = makePreset (1);
    PresetParameters preset (tree, 0);

    preset.removeLayer (0);
    EXPECT_EQ (preset.getNumLayers(), 1);

    preset.addLayer();  // ID 1
    preset.addLayer();  // ID 2
    // Takes away ID 0 and leaves IDs 1 and 2. Using the layer count as the next ID would now give
    // two layers the ID 2.
    preset.removeLayer (0);
    preset.addLayer();  // the count is 2, and 2 is taken

    EXPECT_EQ (preset.getLayerParameters (0)->getLayerID(), 1);
    EXPECT_EQ (preset.getLayerParameters (1)->getLayerID(), 2);
    EXPECT_EQ (preset.getLayerParameters (2)->getLayerID(), 3);
    // An index past the end gives a null pointer, which expectLayersInStep relies on when wrappers
    // are missing.
    EXPECT_EQ (preset.getLayerParameters (3), nullptr);
}

TEST (PresetParameters, AddedSamplesReachThePresetListenersOnlyWithAFile)
{
    auto tree = makePreset (2);
    // Makes the ID differ from the index, which is 1, so that the log can show which of the two
    // was passed.
    tree.getChild (1).setProperty (IDs::layerID, 5, nullptr);
    PresetParameters preset (tree, 0);
    RecordingListener listener;
    preset.addListener (&listener);

    auto* layer = preset.getLayerParameters (1);
    layer->addSample (juce::File ("/s/kick.wav"), 60, 0, 127);
    EXPECT_EQ (listener.joined(), "sampleAdded kick.wav 1,0 5,0");

    // A sample without a path reaches the layer's listeners but not the preset's.
    struct LayerSpy : LayerParameters::Listener
    {
        // Overrides the layer's version of the callback, which carries no file. That is how the
        // test can see that the layer reported the sample while the preset stayed silent.
        void sampleAdded (std::pair<int, int>, std::pair<int, int>) override { ++added; }
        int added = 0;
    } spy;
    layer->addListener (&spy);
    listener.calls.clear();

    // Built with a normal path that is then emptied, so the sample differs from a usual one in
    // this property alone.
    auto pathless = createSampleState (1, juce::File ("/s/x.wav"), 60, 0, 127, 0, 127);
    pathless.setProperty (IDs::sampleFilePath, "", nullptr);
    tree.getChild (1).appendChild (pathless, nullptr);
    EXPECT_EQ (spy.added, 1);
    EXPECT_TRUE (listener.calls.isEmpty());

    layer->removeSample (0);
    // The removed sample is the one with a file, at index 0. The pathless one behind it stays in
    // the layer.
    EXPECT_EQ (listener.calls[listener.calls.size() - 1], "sampleRemoved 1,0");
    // The spy is a local that goes away before the preset does, so it has to be taken off the
    // layer first. Otherwise the layer would keep a pointer to a dead object.
    layer->removeListener (&spy);
}

// The map joins the key ranges of the samples in both layers into one flag per MIDI note, 0 to
// 127.
TEST (PresetParameters, MappedNotesCoverEverySampleKeyRangeInsideTheMidiRange)
{
    auto tree = makePreset (2);
    PresetParameters preset (tree, 0);
    preset.getLayerParameters (0)->addSample (juce::File ("/s/a.wav"), 60, 36, 48);
    // These two ranges reach past the ends on purpose. Of 120 to 140 just 120 to 127 may be
    // marked, and of -5 to 2 just 0 to 2. Using the bounds unchecked as indices would write
    // outside the 128 flags.
    preset.getLayerParameters (1)->addSample (juce::File ("/s/b.wav"), 60, 120, 140);
    preset.getLayerParameters (1)->addSample (juce::File ("/s/c.wav"), 60, -5, 2);

    const auto mapped = preset.getMidiNotesHasSamplesMapped();
    ASSERT_EQ (mapped.size(), 128u);

    for (int note = 0; note < 128; ++note)
    {
        SCOPED_TRACE (note);
        // Spells out the union of the three ranges. Both ends count as mapped: 36 and 48 are set,
        // 35 and 49 are not.
        EXPECT_EQ (mapped[(size_t) note], (note >= 36 && note <= 48) || note >= 120 || note <= 2);
    }
}

// Swapping the tree sends no callbacks, so code that calls loadState has to refresh its listeners
// by other means.
TEST (PresetParameters, LoadStateSwapsTheTreeSilently)
{
    auto first = makePreset (1);
    auto second = makePreset (3);
    second.setProperty (IDs::gain, -12.0, nullptr);
    PresetParameters preset (first, 0);
    RecordingListener listener;
    preset.addListener (&listener);

    preset.loadState (second);

    EXPECT_TRUE (listener.calls.isEmpty());
    EXPECT_FLOAT_EQ (preset.getGain(), -12.0f);
    expectLayersInStep (preset);

    // The old tree is still alive in this test, and the wrapper must have stopped listening to it:
    // neither the copy nor the log may react.
    first.setProperty (IDs::gain, 1.0, nullptr);
    EXPECT_FLOAT_EQ (preset.getGain(), -12.0f);
    second.setProperty (IDs::glideTime, 0.5, nullptr);
    // Shows two things at once: the new tree is being listened to, and the earlier write to the
    // old one logged nothing, as "voice" is the sole entry.
    EXPECT_EQ (listener.joined(), "voice");
}

// The getters are meant to be called while audio is being rendered, where an allocation can take
// too long and cause a dropout.
TEST (PresetParameters, RecordGettersNeitherAllocateNorLock)
{
    auto tree = makePreset (1);
    PresetParameters preset (tree, 0);
    // Being volatile, it forces the results to be used, so the compiler cannot drop the getter
    // calls that are being measured.
    volatile float sink = 0;
    // Fetched before the measurement because the first call builds the static vector, and those
    // allocations would be counted against the getters.
    const auto& all = copies();

    const auto allocations = allocationsOnAudioThread ([&]
    {
        for (int i = 0; i < 100; ++i)
        {
            for (const auto& copy : all)
                sink = sink + copy.get (preset);

            // Takes in the layer count and the layer lookup as well, which are not part of the
            // copies table.
            sink = sink + (float) preset.getNumLayers() + (float) (preset.getLayerParameters (0) != nullptr);
        }
    });

    EXPECT_EQ (allocations, 0u);
}
}
