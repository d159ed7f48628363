// SPDX-License-Identifier: GPL-3.0-or-later
// The shared processor in this process: parameters, preset binding, state, meters and analyser.
// The container is put where a plug-in without a bundle looks last: the application-data folder.
#include "PluginTestSupport.h"
#include "Sampler/SamplerTestSupport.h"
#include "Shared/PluginIdentity.h"
#include "Shared/PluginEditor.h"
#include "Shared/PluginProcessor.h"
#include "Support/AllocationCounter.h"
#include "Support/GrowthRatio.h"
#include "Support/MessagePump.h"
#include "Support/TestEnvironment.h"

#include "GUI/FontLibrary.h"
#include "Utils/FolderListing.h"
#include "Utils/Platform.h"

#include <VelmoraBinaryData.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <stdexcept>
#include <functional>
#include <future>
#include <set>
#include <thread>

// While this is true, getPluginIdentity throws instead of returning the identity. It is
// process-wide and starts false, so a test that sets it has to put it back before another test
// builds a processor.
bool Velmora::Testing::identityReadFails = false;

// The identity of this test process: the instrument template's defaults.
VelmoraPluginInfo::Data& getPluginIdentity()
{
    // The check comes before the static record is touched, so the switch works whether or not the
    // identity was read before. A call that throws here leaves the record alone, and the next
    // successful call still initialises it.
    if (Velmora::Testing::identityReadFails)
        throw std::runtime_error ("identity record unreadable");

    static VelmoraPluginInfo::Data identity;
    // A function-local static runs its initialiser once, even when several threads arrive
    // together, and some tests here build processors on worker threads. The record is declared
    // first because the lambda fills it in.
    static const bool initialised = [] {
        const auto code = VelmoraPluginInfo::Data::fourCharCode ("Vlmo");
        identity.init ("Velmora", "Thornquill", code, code);
        return true;
    }();

    juce::ignoreUnused (initialised);
    return identity;
}

namespace PluginProcessorTests
{
using namespace Velmora::Testing;

namespace
{
    // Gives each test one container path that SetUp and TearDown clear. A test that constructs the
    // processor directly therefore runs without instrument data, while one that calls load() gets
    // a freshly written container. The static helpers speak in a parameter's own units and convert
    // to and from the 0 to 1 form that hosts use.
    class ProcessorTest : public ::testing::Test
    {
    protected:
        // The two folder names repeat the manufacturer and plug-in name that getPluginIdentity
        // sets. Change one without the other and the processor looks in a different folder from
        // the one the tests write to.
        const juce::File container = Velmora::Platform::getFolder (Velmora::Platform::Folder::userApplicationData)
                                         .getChildFile ("Thornquill/Velmora/PluginData.rom");

        void SetUp() override { container.deleteFile(); }
        void TearDown() override { container.deleteFile(); }

        // Writes the container first because the processor searches for it while it is being
        // constructed. A failed write is reported, but the test goes on with whatever the
        // constructor found. Each call writes the same path again, so a second load() in a test
        // decides what processors built afterwards will read.
        std::unique_ptr<VelmorAudioProcessor> load (const juce::ValueTree& project = makeTestProject(),
                                                    PluginVariant variant = PluginVariant::instrument)
        {
            EXPECT_TRUE (writeContainer (container, project));
            return std::make_unique<VelmorAudioProcessor> (variant);
        }

        /** A project whose effect template runs no engine: its input passes unchanged. */
        static juce::ValueTree projectWithoutInstrument()
        {
            auto project = makeTestProject();
            project.removeChild (project.getChildWithName (IDs::INSTRUMENT), nullptr);
            return project;
        }

        // The identifier has to be one the processor lists. EXPECT is used because the ASSERT
        // macros return without a value and so do not compile in a function that returns a
        // reference.
        static juce::RangedAudioParameter& param (VelmorAudioProcessor& p, const juce::String& id)
        {
            auto* parameter = p.parameters.getParameter (id);
            EXPECT_NE (parameter, nullptr) << id;
            return *parameter;
        }

        // Reads the parameter in its own units. For a choice that is the index, not the text: a
        // voice count showing "32" reads as 31, because the list starts at "1".
        static float valueOf (VelmorAudioProcessor& p, const juce::String& id)
        {
            auto& parameter = param (p, id);
            return parameter.convertFrom0to1 (parameter.getValue());
        }

        // Takes the route of a host change: the value is converted to 0 to 1 and the parameter's
        // listeners are notified, which is what carries it into the preset. For a choice the value
        // is an index, so 31 on the voice count selects "32".
        static void set (VelmorAudioProcessor& p, const juce::String& id, float value)
        {
            auto& parameter = param (p, id);
            parameter.setValueNotifyingHost (parameter.convertTo0to1 (value));
        }

        // A ValueTree is a handle on shared data, so the result shows later writes to the preset
        // as well. Take createCopy() when a snapshot is needed for comparison. Without a current
        // preset the result is an invalid tree.
        static juce::ValueTree presetTree (VelmorAudioProcessor& p)
        {
            auto* preset = p.getCurrentPreset();
            return preset != nullptr ? preset->getPresetState() : juce::ValueTree();
        }

        // A new AudioBuffer does not clear its samples, so each channel is filled explicitly. The
        // level is easy to predict: 1.0 reads as 0 dB and 0.5 as about -6.02 dB.
        static juce::AudioBuffer<float> constant (int channels, int samples, float value)
        {
            juce::AudioBuffer<float> buffer (channels, samples);

            for (int c = 0; c < channels; ++c)
                juce::FloatVectorOperations::fill (buffer.getWritePointer (c), value, samples);

            return buffer;
        }
    };

    // Counts value changes as a host would hear them and ignores changes of the processor's
    // details. The count is a plain int, so use it only where the notifications arrive on the
    // test's own thread.
    struct NotificationCounter : juce::AudioProcessorListener
    {
        int changes = 0;
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++changes; }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    };
}

//==============================================================================
TEST_F (ProcessorTest, ParametersAreListedInOrderWithIdentifiersNamesAndHints)
{
    // No container is written, which shows that the list hosts see does not depend on instrument
    // data.
    VelmorAudioProcessor processor (PluginVariant::instrument);
    const auto& list = processor.getParameters();
    // The total is 184 single parameters followed by 8 layers of 7: 184 + 56 = 240. The loop below
    // and the layer indices in the table rest on this split.
    ASSERT_EQ (list.size(), 240);

    std::set<juce::String> identifiers;

    for (int i = 0; i < list.size(); ++i)
    {
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (list[i]);
        ASSERT_NE (parameter, nullptr);
        SCOPED_TRACE (i);

        // Hosts need an identifier and a title for every parameter, the empty link slot too.
        EXPECT_TRUE (parameter->getParameterID().isNotEmpty());
        EXPECT_TRUE (parameter->getName (100).isNotEmpty());

        // Hosts print the label after a value: the float parameters carry their name there.
        if (dynamic_cast<juce::AudioParameterFloat*> (parameter) != nullptr)
        {
            EXPECT_EQ (parameter->getLabel(), parameter->getName (100));
        }
        // insert().second is false when the identifier is already in the set, so a repeat is
        // caught at the later of the two positions.
        EXPECT_TRUE (identifiers.insert (parameter->getParameterID()).second) << "duplicate identifier";

        // Below 184 the hint is the index plus one, and this offset is not used. From 184 on, each
        // layer has its own block of ten: index 214 has offset 30, which is layer 4, position 2,
        // giving 1000 + 40 + 2 + 1 = 1043. The last parameter, 239, has offset 55, layer 7,
        // position 6, and so 1077.
        const auto layerOffset = i - 184;
        const auto hint = i < 184 ? i + 1 : 1000 + 10 * (layerOffset / 7) + layerOffset % 7 + 1;
        EXPECT_EQ (parameter->getVersionHint(), hint);
    }

    // Sample rows around the places where the order could shift: the last effect parameter, the
    // link slots from 179 to 183, and the first and last entry of a layer. Index 214 is 184 + 4 ×
    // 7 + 2, the third parameter of layer 4.
    struct Expected { int index; const char* id; const char* name; };
    const Expected expected[] = {
        { 0, "synthMode", "Synth Mode" },
        { 1, "numVoices", "Number of Voices" },
        { 25, "delayMix", "Delay Mix" },
        { 178, "autoPanDepth", "Auto Pan Depth" },
        { 179, "Preset Select", "Preset Select" },
        { 180, "L Out", "L Out" },
        { 182, "Midi Monitor", "Midi Monitor" },
        { 183, "Unused Slot", "Unused Slot" },
        { 184, "Layer 0 Gain", "Layer 0 Gain" },
        { 190, "Layer 0 Pitch Shift", "Layer 0 Pitch Shift" },
        { 214, "Layer 4 Attack Pct", "Layer 4 Attack Pct" },
        { 239, "Layer 7 Pitch Shift", "Layer 7 Pitch Shift" },
    };

    for (const auto& e : expected)
    {
        SCOPED_TRACE (e.id);
        // The cast needs no check here, because the loop above has already asserted it for the
        // whole list.
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (list[e.index]);
        EXPECT_EQ (parameter->getParameterID(), juce::String (e.id));
        EXPECT_EQ (parameter->getName (100), juce::String (e.name));
    }

    // The layer pitch shift keeps the layer table's range 0 to 1, although the layer stores
    // semitones; the layer gain runs from -60 to 0 dB.
    const auto& pitch = param (processor, "Layer 3 Pitch Shift").getNormalisableRange();
    EXPECT_FLOAT_EQ (pitch.start, 0.0f);
    EXPECT_FLOAT_EQ (pitch.end, 1.0f);
    EXPECT_FLOAT_EQ (valueOf (processor, "Layer 3 Pitch Shift"), 0.0f);

    const auto& gain = param (processor, "Layer 3 Gain").getNormalisableRange();
    EXPECT_FLOAT_EQ (gain.start, -60.0f);
    EXPECT_FLOAT_EQ (gain.end, 0.0f);
}

// With n choices the index runs from 0 to n - 1. A list with a single entry would give a range of
// zero width, with nothing to divide by when an index is normalised. That is why at least two
// entries are required and the conversions are checked for finite results in both directions.
TEST_F (ProcessorTest, ChoiceParametersHaveUsableChoicesAndDefaults)
{
    VelmorAudioProcessor processor (PluginVariant::instrument);

    for (auto* p : processor.getParameters())
    {
        auto* choice = dynamic_cast<juce::AudioParameterChoice*> (p);

        if (choice == nullptr)
            continue;

        SCOPED_TRACE (choice->getParameterID());
        EXPECT_GE (choice->choices.size(), 2);
        EXPECT_TRUE (juce::isPositiveAndBelow (choice->getIndex(), choice->choices.size()));

        // Besides both ends and the default, 0.37 tries a position between steps: with 32 choices
        // it lies at 0.37 × 31 = 11.47. The cast to the base class is needed because
        // AudioParameterChoice makes getDefaultValue private.
        for (const auto normalised : { 0.0f, 0.37f, 1.0f, static_cast<juce::AudioProcessorParameter*> (choice)->getDefaultValue() })
        {
            EXPECT_TRUE (std::isfinite (normalised));
            EXPECT_TRUE (std::isfinite (choice->convertFrom0to1 (normalised)));
        }

        EXPECT_TRUE (std::isfinite (choice->convertTo0to1 ((float) choice->getIndex())));
    }

    // Rows of the tables without choices of their own.
    for (const auto* id : { "fmAlgorithm", "fmOperator1Waveform", "fmOperator4Waveform", "highPassFilterSlope",
                            "lowPassFilterSlope", "bandPassFilterQ", "notchFilterQ", "allPassFilterQ",
                            "flangerLfoShape", "tremoloWaveform" })
    {
        SCOPED_TRACE (id);
        auto* choice = dynamic_cast<juce::AudioParameterChoice*> (&param (processor, id));
        ASSERT_NE (choice, nullptr);
        EXPECT_GE (choice->choices.size(), 2);
        EXPECT_FALSE (choice->choices.contains ({}));
    }

    // The voice count's list starts at "1": the default of 32 voices is its last entry.
    auto* voices = dynamic_cast<juce::AudioParameterChoice*> (&param (processor, "numVoices"));
    ASSERT_NE (voices, nullptr);
    EXPECT_EQ (voices->choices.size(), 32);
    EXPECT_EQ (voices->getCurrentChoiceName(), "32");
}

//==============================================================================
TEST_F (ProcessorTest, HostChangesWriteTheirGroupOrNothing)
{
    struct Case
    {
        const char* label;
        const char* parameter;
        float value;
        std::vector<std::pair<const char*, double>> written; // empty: the preset stays as it was
        int layer = -1; // the properties are the layer's
    };

    // Values are in the parameter's units, so choices are given as indices: voice index 0 stores
    // the count 1 and index 31 stores 32. Where a parameter belongs to a group, moving it writes
    // the whole group from the parameters' current values, which is why one change can list
    // several properties. Rows with an empty list check that the change stays out of the preset.
    const Case cases[] = {
        { "fewest voices", "numVoices", 0.0f, { { "numVoices", 1.0 } } },
        { "most voices: the last choice, \"32\"", "numVoices", 31.0f, { { "numVoices", 32.0 } } },
        { "delay mix turns sync off and sets division 4", "delayMix", 40.0f,
          { { "delayMix", 40.0 }, { "delayTimeMSec", 500.0 }, { "delayFeedbackPct", 25.0 }, { "delaySync", 0.0 }, { "delayDivision", 4.0 } } },
        { "lfo depth in percent, with its group", "lfoDepth", 25.0f,
          { { "lfoType", 0.0 }, { "lfoRate", 3.0 }, { "lfoDepth", 25.0 }, { "lfoRouting", 0.0 } } },
        { "attack with the other envelope times", "attack", 2.0f,
          { { "attack", 2.0 }, { "decay", 0.6 }, { "sustain", 1.0 }, { "release", 0.05 } } },
        { "reverb: the stored mix as the parameter limits it", "reverbSize", 30.0f,
          { { "reverbMix", 100.0 }, { "reverbSize", 30.0 }, { "reverbDamping", 20.0 } } },
        { "pitch bend range", "pitchBendRange", 7.0f, {} },
        { "delay sync", "delaySync", 0.0f, {} },
        { "delay division", "delayDivision", 2.0f, {} },
        { "arpeggiator mode", "arpMode", 2.0f, {} },
        { "flanger mix", "flangerMix", 30.0f, {} },
        { "visual EQ switch", "visualEQEnabled", 1.0f, {} },
        { "a link-only slot", "L Out", 0.5f, {} },
        { "third layer pan", "Layer 2 Pan", 50.0f, { { "layerPan", 50.0 } }, 2 },
        { "first layer pitch", "Layer 0 Pitch Shift", 0.5f, { { "pitchShift", 0.5 } }, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // A new processor for each case keeps the group written by one row from showing up in the
        // next.
        auto processor = load();
        processor->getInstrumentParameters()->selectPreset (1);

        // The snapshot is taken after the selection, because selecting already writes limited
        // values back into the preset: the stored reverb mix of 150 is 100 by now. It has to be a
        // copy, since the tree itself follows the change made on the next line.
        const auto before = presetTree (*processor).createCopy();
        set (*processor, c.parameter, c.value);
        const auto after = presetTree (*processor);

        if (c.written.empty())
        {
            EXPECT_TRUE (after.isEquivalentTo (before));
            continue;
        }

        // The number in a layer parameter's name is the position of the layer among the preset's
        // children, so "Layer 2 Pan" lands in child 2, the third layer.
        const auto target = c.layer >= 0 ? after.getChild (c.layer) : after;
        const auto was = c.layer >= 0 ? before.getChild (c.layer) : before;

        // The tolerance absorbs the step from float to double: 0.6f widens to about 0.60000002,
        // which is not the double 0.6.
        for (const auto& [property, expected] : c.written)
            EXPECT_NEAR ((double) target[juce::Identifier (property)], expected, 1.0e-6) << property;

        // Nothing outside the group moved.
        for (int i = 0; i < was.getNumProperties(); ++i)
        {
            const auto name = was.getPropertyName (i);
            const auto inGroup = std::any_of (c.written.begin(), c.written.end(),
                                              [&name] (const auto& w) { return name.toString() == w.first; });

            if (! inGroup)
            {
                EXPECT_EQ (was[name], target[name]) << name.toString();
            }
        }
    }
}

// The processor lists parameters for eight layers whatever the preset holds. The first preset has
// no child at positions 2 and 7, so these changes have no layer to go to and must leave the whole
// tree as it was, without creating layers.
TEST_F (ProcessorTest, LayerParametersForMissingLayersChangeNothing)
{
    auto processor = load();
    ASSERT_EQ (processor->getInstrumentParameters()->getSelectedPresetIndex(), 0);

    const auto before = presetTree (*processor).createCopy();
    set (*processor, "Layer 2 Pan", 40.0f);
    set (*processor, "Layer 7 Gain", -20.0f);
    EXPECT_TRUE (presetTree (*processor).isEquivalentTo (before));
}

// Uses three presets: the first, "Bright" at 1 and a twin at 2. The twin already stores the reverb
// mix as the parameter limits it, 100 instead of 150. After "Bright" is selected the parameters
// therefore hold what the twin asks for, which is what the later check for zero notifications
// relies on.
TEST_F (ProcessorTest, SelectingAPresetSyncsItsEffectParametersAndWritesThemBackSnapped)
{
    auto project = makeTestProject();
    auto instrument = project.getChildWithName (IDs::INSTRUMENT);
    auto twin = instrument.getChild (1).createCopy();
    twin.setProperty (IDs::presetName, "Bright Twin", nullptr);
    twin.setProperty (IDs::reverbMix, 100.0, nullptr);
    instrument.appendChild (twin, nullptr);

    // Its delay differs from the first preset's: taken back, it keeps its tempo sync.
    for (auto preset : { instrument.getChild (1), twin })
        preset.setProperty (IDs::delayMix, 30.0, nullptr);

    auto processor = load (project);
    // Registered after load(), so changes made during construction are not counted.
    NotificationCounter counter;
    processor->addListener (&counter);

    // Taken before the selection and read after it. The handle shares the preset's data, so the
    // written-back values show up in it.
    const auto bright = processor->getInstrumentParameters()->getAllPresets()[1]->getPresetState();

    processor->getInstrumentParameters()->selectPreset (1);
    EXPECT_GT (counter.changes, 0);

    // The listed values follow the preset, and the preset takes them back as the ranges
    // limit them: the stored reverb mix of 150 becomes 100.
    EXPECT_FLOAT_EQ (valueOf (*processor, "reverbMix"), 100.0f);
    EXPECT_DOUBLE_EQ ((double) bright[IDs::reverbMix], 100.0);
    EXPECT_FLOAT_EQ (valueOf (*processor, "lfoDepth"), 50.0f);
    EXPECT_DOUBLE_EQ ((double) bright[IDs::lfoDepth], 50.0);
    EXPECT_FLOAT_EQ (valueOf (*processor, "chorusRate"), 0.75f);
    EXPECT_FLOAT_EQ (valueOf (*processor, "delayMix"), 30.0f);
    EXPECT_DOUBLE_EQ ((double) bright[IDs::delayMix], 30.0);

    // Voices, delay sync and division, the arpeggiator and the layers keep their values, and
    // the preset keeps its own.
    EXPECT_FLOAT_EQ (valueOf (*processor, "numVoices"), 31.0f);
    EXPECT_FLOAT_EQ (valueOf (*processor, "delaySync"), 0.0f);
    EXPECT_FLOAT_EQ (valueOf (*processor, "delayDivision"), 4.0f);
    EXPECT_EQ ((int) bright[IDs::numVoices], 8);
    EXPECT_TRUE ((bool) bright[IDs::delaySync]);
    EXPECT_EQ ((int) bright[IDs::delayDivision], 7);

    // A preset whose listed values the parameters already hold tells the host nothing.
    counter.changes = 0;
    processor->getInstrumentParameters()->selectPreset (2);
    EXPECT_EQ (counter.changes, 0);

    // Back to the first preset: the parameters follow.
    processor->getInstrumentParameters()->selectPreset (0);
    EXPECT_FLOAT_EQ (valueOf (*processor, "reverbMix"), 0.0f);
    EXPECT_FLOAT_EQ (valueOf (*processor, "lfoDepth"), 0.0f);

    // The counter is declared after the processor and is destroyed before it, so it has to be
    // taken off the listener list first.
    processor->removeListener (&counter);
}

// The test runs on the message thread and dispatches nothing between the join and the first check.
// The parameter has changed by then, but the write to the tree is still waiting, so the old value
// 0 must be there. Only pumping the loop lets 12 through.
TEST_F (ProcessorTest, ChangesFromAnotherThreadReachThePresetOnTheMessageThread)
{
    auto processor = load();
    auto& parameter = param (*processor, "drive");
    const auto target = parameter.convertTo0to1 (12.0f);

    std::thread host ([&] { parameter.setValueNotifyingHost (target); });
    host.join();

    // The tree is only ever written on the message thread.
    EXPECT_DOUBLE_EQ ((double) presetTree (*processor)[IDs::drive], 0.0);

    EXPECT_TRUE (pumpMessagesUntil ([&] { return (double) presetTree (*processor)[IDs::drive] == 12.0; }));
    EXPECT_DOUBLE_EQ ((double) presetTree (*processor)[IDs::drive], 12.0);
}

TEST_F (ProcessorTest, ChangesFromAnotherThreadReachTheEngineAtTheNextBlockAndThenThePreset)
{
    // The engine plays from the preset's atomic copies: the next block already reads the host's
    // value, the tree follows on the message thread, and then both say the same.
    struct Case
    {
        const char* label;
        const char* parameter;
        float value;
        // Reads the value the engine plays from, in the engine's units. These can differ from the
        // parameter's and the tree's: voice index 7 is 8 in both copy and tree, while an LFO depth
        // of 40 stays 40 in the tree and is 0.4 in the copy.
        std::function<float (PresetParameters&)> copy;
        float expectedCopy;
        const char* property;
        double stored;
        int layer = -1;
        int preset = 0;
    };

    // The last two numbers of a row are the layer and the preset. The delay row needs preset 1
    // because that one stores tempo sync as on. The test waits for the property to differ from its
    // earlier value, so a property already at its target would never end the wait.
    const Case cases[] = {
        { "delay mix turns sync off", "delayMix", 40.0f, [] (PresetParameters& p) { return p.getDelayParameters().sync ? 1.0f : 0.0f; }, 0.0f, "delaySync", 0.0, -1, 1 },
        { "float", "drive", 12.0f, [] (PresetParameters& p) { return p.getDrive(); }, 12.0f, "drive", 12.0 },
        { "switch", "driveOnOff", 1.0f, [] (PresetParameters& p) { return p.getDriveOnOff() ? 1.0f : 0.0f; }, 1.0f, "driveOnOff", 1.0 },
        { "choice", "filterType", 2.0f, [] (PresetParameters& p) { return (float) p.getFilterParameters().type; }, 2.0f, "filterType", 2.0 },
        { "voices from their choice", "numVoices", 7.0f, [] (PresetParameters& p) { return (float) p.getNumVoices(); }, 8.0f, "numVoices", 8.0 },
        { "lfo depth in percent", "lfoDepth", 40.0f, [] (PresetParameters& p) { return p.getLfoParameters().depth; }, 0.4f, "lfoDepth", 40.0 },
        { "layer pan", "Layer 0 Pan", -30.0f, [] (PresetParameters& p) { return p.getLayerParameters (0)->getLayerPan(); }, -30.0f, "layerPan", -30.0, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        auto processor = load();
        processor->getInstrumentParameters()->selectPreset (c.preset);
        processor->prepareToPlay (48000.0, 512);
        auto* preset = processor->getCurrentPreset();
        ASSERT_NE (preset, nullptr);

        auto tree = c.layer >= 0 ? presetTree (*processor).getChild (c.layer) : presetTree (*processor);
        const juce::Identifier property (c.property);
        // A var holds the value itself, so this stays the old value while the tree handle follows
        // the preset.
        const auto before = tree[property];
        auto& parameter = param (*processor, c.parameter);

        std::thread host ([&] { parameter.setValueNotifyingHost (parameter.convertTo0to1 (c.value)); });
        host.join();

        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        // Called on the message thread but without dispatching messages, so the new value can only
        // have reached the copies through the block itself.
        processor->processBlock (buffer, midi);

        EXPECT_FLOAT_EQ (c.copy (*preset), c.expectedCopy) << "the block after the change plays it";
        EXPECT_EQ (tree[property], before) << "the tree is written on the message thread only";

        // An assertion, because the checks that follow mean nothing if the tree was never written.
        ASSERT_TRUE (pumpMessagesUntil ([&] { return tree[property] != before; }, 5000));
        EXPECT_DOUBLE_EQ ((double) tree[property], c.stored);
        // Read a second time after the tree was written. The late write must not disturb the copy:
        // with 40 stored, the LFO depth has to remain 0.4 and must not become 40 or fall back to
        // the old value.
        EXPECT_FLOAT_EQ (c.copy (*preset), c.expectedCopy);
    }
}

//==============================================================================
TEST_F (ProcessorTest, StateRoundTripRestoresThePresetAndTheParameters)
{
    juce::MemoryBlock saved;
    std::vector<float> values;

    {
        // The source lives in its own scope and is gone before the restore, so the block of bytes
        // and the container are all the second instance has to work from. The changes cover a
        // grouped value, a layer value, a choice and a slot that no preset stores, which only the
        // parameter list can bring back.
        auto processor = load();
        processor->getInstrumentParameters()->selectPreset (1);
        set (*processor, "delayMix", 33.0f);
        set (*processor, "Layer 1 Gain", -12.0f);
        set (*processor, "synthMode", 0.0f);
        set (*processor, "L Out", 0.25f);
        processor->getStateInformation (saved);

        for (auto* p : processor->getParameters())
            values.push_back (p->getValue());
    }

    // The first eight bytes are the framework's header: four identifying bytes and a four-byte
    // length. The XML text comes after them, so a useful state has to be longer than that.
    ASSERT_GT (saved.getSize(), 8u);
    EXPECT_EQ (juce::String::fromUTF8 (static_cast<const char*> (saved.getData()), 4), "VC2!");

    const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("Velmora_Plugin_State"));
    EXPECT_NE (xml->getChildByName ("VELMORA_STATE"), nullptr);

    // A fresh instance over the same container.
    auto restored = load();
    // Called on the message thread, where the restore takes effect before the call returns. The
    // checks below can therefore follow without pumping messages.
    restored->setStateInformation (saved.getData(), (int) saved.getSize());

    EXPECT_EQ (restored->getInstrumentParameters()->getSelectedPresetIndex(), 1);
    EXPECT_EQ (presetTree (*restored)[IDs::presetName].toString(), "Bright");

    const auto& list = restored->getParameters();
    ASSERT_EQ ((size_t) list.size(), values.size());

    for (int i = 0; i < list.size(); ++i)
        EXPECT_FLOAT_EQ (list[i]->getValue(), values[(size_t) i]) << list[i]->getName (100);

    const auto preset = presetTree (*restored);
    EXPECT_DOUBLE_EQ ((double) preset[IDs::delayMix], 33.0);
    EXPECT_EQ ((int) preset[IDs::synthMode], 0);
    EXPECT_NEAR ((double) preset.getChild (1)[IDs::layerGain], -12.0, 1.0e-4);
    EXPECT_DOUBLE_EQ ((double) preset[IDs::reverbMix], 100.0);
    // "Bright" stores sync as on. Moving the delay mix before the save wrote the delay group,
    // which turned it off, and the restored session has to repeat that.
    EXPECT_FALSE ((bool) preset[IDs::delaySync]);
    EXPECT_EQ ((int) preset[IDs::numVoices], 8) << "a parameter the session never moved is not written";
}

// Restoring looks at the saved position first and accepts it if the preset there has the saved
// name. Otherwise it searches by name. A name alone could not tell the three "Bright" presets
// apart, and a position alone would pick the wrong preset after the order changed.
TEST_F (ProcessorTest, RestoringPicksTheSavedPositionAmongPresetsOfTheSameName)
{
    auto project = makeTestProject();
    auto instrument = project.getChildWithName (IDs::INSTRUMENT);

    for (int i = 0; i < 2; ++i)
    {
        auto twin = instrument.getChild (1).createCopy();
        twin.setProperty (IDs::reverbMix, 10.0 + i, nullptr);
        instrument.appendChild (twin, nullptr);   // "Bright" at 1, 2 and 3
    }

    struct Case { const char* label; int selected; std::function<void (juce::ValueTree&)> reexport; int expected; };
    // In the last row the order Warm, Bright, Bright, Bright becomes Bright, Warm, Bright, Bright.
    // Saved position 1 now holds "Warm", so the name decides, and the first match is at 0.
    const Case cases[] = {
        { "the saved position holds the name", 2, [] (juce::ValueTree&) {}, 2 },
        { "the last of three", 3, [] (juce::ValueTree&) {}, 3 },
        { "moved by a new export: the name finds it",
          1, [] (juce::ValueTree& i) { i.moveChild (1, 0, nullptr); }, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        juce::MemoryBlock saved;

        {
            auto processor = load (project);
            processor->getInstrumentParameters()->selectPreset (c.selected);
            processor->getStateInformation (saved);
        }

        auto exported = project.createCopy();
        auto exportedInstrument = exported.getChildWithName (IDs::INSTRUMENT);
        // The handle points into the exported copy, so the edit lands in the tree that load()
        // writes next. The project itself stays unchanged for the following cases.
        c.reexport (exportedInstrument);

        auto restored = load (exported);
        restored->setStateInformation (saved.getData(), (int) saved.getSize());
        EXPECT_EQ (restored->getInstrumentParameters()->getSelectedPresetIndex(), c.expected);
    }
}

TEST_F (ProcessorTest, ARestoredSessionWritesIntoThePresetOnlyWhatItChanged)
{
    // Voices, glide, the arpeggiator and the layers keep their parameters' values when a
    // preset is selected. A restored session, on the message thread or on the host's, writes
    // into the preset only what it changed, never those values nor the ones it kept.
    auto project = makeTestProject();
    auto instrument = project.getChildWithName (IDs::INSTRUMENT);
    // The stored values are chosen to differ from what the parameters hold, 5 against 1 for the
    // arpeggiator speed and -9 against 0 for the layer gain. If a restore wrote parameter values
    // it should leave alone, the preset would show it.
    instrument.getChild (1).setProperty (IDs::arpSpeed, 5.0, nullptr);
    instrument.getChild (1).getChild (0).setProperty (IDs::layerGain, -9.0, nullptr);
    instrument.getChild (1).setProperty (IDs::delayMix, 30.0, nullptr);   // differs from the first preset's

    juce::MemoryBlock saved;

    {
        auto processor = load (project);
        processor->getInstrumentParameters()->selectPreset (1);
        // Confirms the starting point: the saved state carries 1 and 0 for these two parameters
        // although the selected preset stores 5 and -9.
        EXPECT_FLOAT_EQ (valueOf (*processor, "arpSpeed"), 1.0f);
        EXPECT_FLOAT_EQ (valueOf (*processor, "Layer 0 Gain"), 0.0f);
        processor->getStateInformation (saved);
    }

    for (const bool onHostThread : { false, true })
    {
        SCOPED_TRACE (onHostThread ? "restored on the host's thread" : "restored on the message thread");
        auto restored = load (project);

        if (onHostThread)
            std::thread ([&] { restored->setStateInformation (saved.getData(), (int) saved.getSize()); }).join();
        else
            restored->setStateInformation (saved.getData(), (int) saved.getSize());

        // On the message thread the restore is already applied and the condition holds at the
        // first look. From the other thread it waits for the message loop. The result is not used,
        // because the assertion below reports a failure in both cases.
        pumpMessagesUntil ([&] { return restored->getInstrumentParameters()->getSelectedPresetIndex() == 1; });
        ASSERT_EQ (restored->getInstrumentParameters()->getSelectedPresetIndex(), 1);

        const auto preset = presetTree (*restored);
        EXPECT_EQ ((int) preset[IDs::numVoices], 8);
        EXPECT_DOUBLE_EQ ((double) preset[IDs::arpSpeed], 5.0);
        EXPECT_DOUBLE_EQ ((double) preset.getChild (0)[IDs::layerGain], -9.0);
        EXPECT_TRUE ((bool) preset[IDs::delaySync]) << "a delay value the session kept leaves the sync";
        EXPECT_EQ ((int) preset[IDs::delayDivision], 7);
    }
}

// The program name follows a chain: the preset's name, then the instrument's, then the plug-in's
// own. Each step removes the source before it, and both templates have to give the same answers.
TEST_F (ProcessorTest, TheOneProgramIsNamedInBothTemplates)
{
    for (const auto variant : { PluginVariant::instrument, PluginVariant::effect })
    {
        SCOPED_TRACE (variant == PluginVariant::instrument ? "instrument" : "effect");

        {
            auto processor = load (makeTestProject(), variant);
            ASSERT_EQ (processor->getNumPrograms(), 1);
            EXPECT_EQ (processor->getProgramName (0), "Warm");

            processor->getInstrumentParameters()->selectPreset (1);
            EXPECT_EQ (processor->getProgramName (0), "Bright");
        }

        // Nameless presets fall back to the instrument's name; no container to the plug-in's.
        auto project = makeTestProject();
        auto instrument = project.getChildWithName (IDs::INSTRUMENT);
        instrument.setProperty (IDs::instrumentName, "Studio Keys", nullptr);
        instrument.getChild (0).setProperty (IDs::presetName, "", nullptr);
        EXPECT_EQ (load (project, variant)->getProgramName (0), "Studio Keys");

        // The load() just above wrote a container again. Unless it is deleted, the next processor
        // would find "Studio Keys" and never reach the last step of the chain.
        container.deleteFile();
        VelmorAudioProcessor bare (variant);
        EXPECT_TRUE (bare.getProgramName (0).isNotEmpty());
        EXPECT_EQ (bare.getProgramName (0), bare.getName());
    }
}

TEST_F (ProcessorTest, ConstructionSaveAndRestoreOnAWorkerNeverWaitForTheMessageThread)
{
    // A host builds the plug-in and saves and restores it on a worker while its UI thread (here
    // the message thread) waits for that worker without dispatching anything.
    juce::MemoryBlock brightState;

    {
        auto source = load();
        source->getInstrumentParameters()->selectPreset (1);
        set (*source, "delayMix", 44.0f);
        source->getStateInformation (brightState);
    }

    ASSERT_TRUE (writeContainer (container, makeTestProject()));

    // Another instance keeps the message thread's timers busy flushing parameters.
    auto neighbour = load();

    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE (round);
        std::unique_ptr<VelmorAudioProcessor> processor;
        juce::MemoryBlock before, afterRestore;

        // launch::async forces a real thread. With the default policy the work could be deferred,
        // and it would then not run at all while the test only polls with a timeout.
        auto worker = std::async (std::launch::async, [&]
        {
            processor = std::make_unique<VelmorAudioProcessor> (PluginVariant::instrument);
            processor->getStateInformation (before);
            processor->setStateInformation (brightState.getData(), (int) brightState.getSize());
            processor->getStateInformation (afterRestore);
        });

        // These changes are made on the message thread without dispatching, so the neighbour has
        // parameter updates to flush while the worker is running.
        for (int i = 0; i < 20; ++i)
            set (*neighbour, "gain", (float) -i);

        // Blocks the message thread for up to 20 seconds without dispatching, like a host's UI
        // thread waiting for its worker. A worker that needs this thread cannot finish in that
        // time, and the wait ends in a timeout.
        const auto finished = worker.wait_for (std::chrono::seconds (20)) == std::future_status::ready;
        EXPECT_TRUE (finished) << "the worker waited for the message thread";

        // If the worker is stuck, dispatching now gives it what it waits for, so the failure is
        // reported and the test can go on. Otherwise the future's destructor, which joins the
        // thread, would block forever.
        while (worker.wait_for (std::chrono::milliseconds (0)) != std::future_status::ready)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

        ASSERT_NE (processor, nullptr);

        // The save made before the restore is the loaded instrument; the one after it, what
        // the host gave, even before the message thread applied it.
        const auto beforeTree = juce::ValueTree::fromXml (*juce::AudioProcessor::getXmlFromBinary (before.getData(), (int) before.getSize()));
        EXPECT_EQ ((int) beforeTree.getChildWithName (IDs::VELMORA_STATE).getChildWithName (IDs::INSTRUMENT)[IDs::selectedPresetIndex], 0);
        // The 240 parameters plus the node with the instrument's state make 241 children.
        EXPECT_EQ (beforeTree.getNumChildren(), 241);

        const auto afterTree = juce::ValueTree::fromXml (*juce::AudioProcessor::getXmlFromBinary (afterRestore.getData(), (int) afterRestore.getSize()));
        // Preset 1 is already in this save although the message thread has not run since the
        // restore. A host that saves straight after loading must get back what it loaded.
        EXPECT_EQ ((int) afterTree.getChildWithName (IDs::VELMORA_STATE).getChildWithName (IDs::INSTRUMENT)[IDs::selectedPresetIndex], 1);

        // The message thread applies it at its next turn.
        pumpMessagesUntil ([&] { return processor->getInstrumentParameters()->getSelectedPresetIndex() == 1; });
        EXPECT_EQ (processor->getInstrumentParameters()->getSelectedPresetIndex(), 1);
        EXPECT_NEAR (valueOf (*processor, "delayMix"), 44.0f, 0.01f);
        EXPECT_NEAR ((double) presetTree (*processor)[IDs::delayMix], 44.0, 0.01);

        // And a save from a worker now carries the applied state.
        juce::MemoryBlock later;
        std::async (std::launch::async, [&] { processor->getStateInformation (later); }).wait();
        const auto laterTree = juce::ValueTree::fromXml (*juce::AudioProcessor::getXmlFromBinary (later.getData(), (int) later.getSize()));
        EXPECT_EQ ((int) laterTree.getChildWithName (IDs::VELMORA_STATE).getChildWithName (IDs::INSTRUMENT)[IDs::selectedPresetIndex], 1);
        EXPECT_NEAR ((double) savedParameter (laterTree, "delayMix"), 44.0, 0.01);
    }
}

TEST_F (ProcessorTest, BuiltOnAHostThreadNothingOfItRunsOnTheMessageThreadBeforeItIsWhole)
{
    // A host builds instances on a thread of its own while the message thread runs its loop,
    // where the framework's timers fire. With no other timer due, the framework's timer thread
    // counts a new timer's first interval from its own last turn, so a timer started during
    // construction may fire at once, while the host's thread is still building what it reads
    // (the thread sanitizer names such a race). Once the processor is whole, its parameter
    // state flushes host changes into its tree there as usual.
    struct Case
    {
        const char* label;
        PluginVariant variant;
        bool withData;
    };

    const Case cases[] = {
        { "instrument with its data", PluginVariant::instrument, true },
        { "effect with its data", PluginVariant::effect, true },
        { "instrument without data", PluginVariant::instrument, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        ASSERT_TRUE (c.withData ? writeContainer (container, makeTestProject()) : container.deleteFile());

        // The overlap between the timer thread and the construction depends on timing, so each
        // case is tried several times.
        for (int round = 0; round < 8; ++round)
        {
            SCOPED_TRACE (round);
            std::unique_ptr<VelmorAudioProcessor> processor;
            // Set only after the pointer has been assigned. The message thread polls this flag and
            // leaves the pointer alone until the host thread has been joined.
            std::atomic<bool> built { false };

            std::thread host ([&] {
                processor = std::make_unique<VelmorAudioProcessor> (c.variant);
                built = true;
            });

            const auto finished = pumpMessagesUntil ([&] { return built.load(); }, 60000);
            // The join comes before the assertion. A failed assertion returns from the test, and
            // destroying a std::thread that is still joinable ends the process.
            host.join();
            ASSERT_TRUE (finished);

            // A normalised value that changes with the round: 0, 0.25, 0.5, 0.75 and then again
            // from 0.
            const auto value = (float) (round % 4) * 0.25f;
            param (*processor, "gain").setValueNotifyingHost (value);
            // The parameter state keeps one child per parameter with "id" and "value" properties.
            // The value is stored in the parameter's units, so the comparison below converts the
            // normalised value first.
            const auto tree = processor->parameters.state.getChildWithProperty ("id", "gain");
            ASSERT_TRUE (tree.isValid());
            EXPECT_TRUE (pumpMessagesUntil ([&] { return std::abs ((float) tree["value"] - param (*processor, "gain").convertFrom0to1 (value)) < 1.0e-4f; }))
                << "the parameter state's tree follows the host once the processor is whole";

            processor.reset();
            juce::MessageManager::getInstance()->runDispatchLoopUntil (150); // the timer thread idles again
        }
    }
}

// Restores on a separate thread and sorts the notifications by the thread they arrive on. Those
// made inside the load are allowed, and those made later on the message thread are counted and
// must be zero. It is run with a whole state and with one that carries a single parameter value.
TEST_F (ProcessorTest, ARestoreOnAHostThreadReachesTheHostOnlyThroughTheLoad)
{
    // The framework's wrapper reads every parameter once the host's state load returns and
    // reports them itself; nothing may reach the host from the plug-in's own thread later,
    // while the host may still be inside that load.
    juce::MemoryBlock saved, reduced;

    {
        auto source = load();
        source->getInstrumentParameters()->selectPreset (1);
        set (*source, "delayMix", 44.0f);
        source->getStateInformation (saved);

        // A state that gives one value only: the others are the saved preset's.
        auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
        ASSERT_NE (xml, nullptr);

        // The successor is read before the removal, because removeChildElement with true deletes
        // the element and its link with it. Only parameters other than the delay mix are dropped.
        // The instrument's node stays, so the reduced state still says which preset is selected.
        for (auto* child = xml->getFirstChildElement(); child != nullptr;)
        {
            auto* next = child->getNextElement();

            if (child->hasTagName ("PARAM") && child->getStringAttribute ("id") != "delayMix")
                xml->removeChildElement (child, true);

            child = next;
        }

        juce::AudioProcessor::copyXmlToBinary (*xml, reduced);
    }

    float brightReverb = 0.0f;
    {
        // Finds out what the reverb mix becomes when the preset is simply selected. Both restores
        // have to arrive at this value, the reduced one without having it among its parameters.
        auto reference = load();
        reference->getInstrumentParameters()->selectPreset (1);
        brightReverb = valueOf (*reference, "reverbMix");
    }

    struct HostSide : juce::AudioProcessorListener
    {
        std::atomic<int> changesLater { 0 }, gesturesLater { 0 };
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { count (changesLater); }
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { count (gesturesLater); }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

        static void count (std::atomic<int>& n)
        {
            // The loader thread is not the message thread, so its notifications pass uncounted.
            if (juce::MessageManager::existsAndIsCurrentThread())
                ++n;
        }
    };

    for (const auto* block : { &saved, &reduced })
    {
        SCOPED_TRACE (block == &saved ? "whole state" : "one value");
        auto processor = load();
        HostSide host;
        processor->addListener (&host);

        // The join is followed by checks before any message is dispatched, so the parameter values
        // must come from the load itself and not from work left for the message thread.
        std::thread loader ([&] { processor->setStateInformation (block->getData(), (int) block->getSize()); });
        loader.join();

        // Every parameter holds its restored value as the load returns.
        EXPECT_NEAR (valueOf (*processor, "delayMix"), 44.0f, 0.01f);
        EXPECT_NEAR (valueOf (*processor, "reverbMix"), brightReverb, 0.01f);

        // The message thread selects the preset and writes the values into it, silently: nothing
        // reaches the host then or in the while after.
        pumpMessagesUntil ([&] { return processor->getInstrumentParameters()->getSelectedPresetIndex() == 1; });
        juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
        EXPECT_EQ (processor->getInstrumentParameters()->getSelectedPresetIndex(), 1);
        EXPECT_NEAR ((double) presetTree (*processor)[IDs::delayMix], 44.0, 0.01);
        EXPECT_NEAR (valueOf (*processor, "delayMix"), 44.0f, 0.01f);
        EXPECT_NEAR (valueOf (*processor, "reverbMix"), brightReverb, 0.01f);
        EXPECT_EQ (host.changesLater.load(), 0);
        EXPECT_EQ (host.gesturesLater.load(), 0);

        processor->removeListener (&host);
    }
}

// Feeds each damaged block to a working processor and checks that it is refused as a whole:
// preset, tree and parameter values stay as they were. The same processor then has to render, save
// and accept a good state, so a refusal must not leave anything half changed.
TEST_F (ProcessorTest, DamagedStateIsRefusedAndThePluginKeepsWorking)
{
    juce::MemoryBlock good;

    {
        auto processor = load();
        processor->getInstrumentParameters()->selectPreset (1);
        set (*processor, "delayMix", 60.0f);
        processor->getStateInformation (good);
    }

    // Builds the framework's header by hand so that the stated length can disagree with the text.
    // The broken XML row, for example, claims 40 bytes for a text of 32. The text is written
    // without its terminating zero.
    auto withLength = [] (const char* text, juce::uint32 claimed) {
        juce::MemoryOutputStream out;
        out.write ("VC2!", 4);
        out.writeInt ((int) claimed);
        out.write (text, std::strlen (text));
        return out.getMemoryBlock();
    };

    auto truncated = good;
    // The header is kept and still states the full length, while the data ends halfway through.
    truncated.setSize (good.getSize() / 2);

    juce::MemoryBlock noise (4096);
    // The fixed seed gives the same noise in each run, so a failure can be repeated.
    juce::Random random (42);
    random.fillBitsRandomly (noise.getData(), noise.getSize());

    juce::MemoryBlock other;
    juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("SomeoneElses_State"), other);

    // What hosts were seen to hand back from damaged or hostile project files.
    const auto text = [] (const std::string& s) { return s.c_str(); };
    // Puts each element inside the one before it: a depth of 3 gives <a><a><a></a></a></a> within
    // the root. The root has the right name, so these texts cannot be refused for belonging to
    // another plug-in.
    const auto nested = [] (int depth)
    {
        std::string d;
        for (int i = 0; i < depth; ++i) d += "<a>";
        for (int i = 0; i < depth; ++i) d += "</a>";
        return "<Velmora_Plugin_State>" + d + "</Velmora_Plugin_State>";
    };
    // Kept in named strings because text() returns a pointer into its argument. A temporary would
    // be gone after the full expression.
    const std::string deep = nested (30000);
    const std::string processingInstruction = "<Velmora_Plugin_State><a> <?x?>y</a></Velmora_Plugin_State>";
    // The two bytes begin a three-byte UTF-8 sequence, and the closing quote stands where the
    // third should be.
    const std::string badUtf8 = "<Velmora_Plugin_State><PARAM id=\"gain\" value=\"\xe2\x82\"/></Velmora_Plugin_State>";

    struct Case { const char* label; juce::MemoryBlock data; };
    const Case cases[] = {
        { "empty", {} },
        { "noise", noise },
        { "length past the end", withLength ("<Velmora_Plugin_State/>", 0x7fffffff) },
        { "broken XML", withLength ("<Velmora_Plugin_State><PARAM id=", 40) },
        { "half a state", truncated },
        { "another plug-in", other },
        { "text after a processing instruction", withLength (text (processingInstruction), (juce::uint32) processingInstruction.size()) },
        { "invalid UTF-8", withLength (text (badUtf8), (juce::uint32) badUtf8.size()) },
        { "30,000 nested elements", withLength (text (deep), (juce::uint32) deep.size()) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        auto processor = load();
        // Moves one value first, so a refused state that reset the parameters would show up in the
        // comparison.
        set (*processor, "gain", -6.0f);
        const auto before = presetTree (*processor).createCopy();

        std::vector<float> values;
        for (auto* p : processor->getParameters())
            values.push_back (p->getValue());

        processor->setStateInformation (c.data.getData(), (int) c.data.getSize());

        // The good state selects preset 1 and the damaged ones must leave 0, so the index shows
        // whether anything was taken over, such as the first half of the truncated state. The
        // parameter values are compared exactly, because a refused state should not have passed
        // through any conversion.
        EXPECT_EQ (processor->getInstrumentParameters()->getSelectedPresetIndex(), 0);
        EXPECT_TRUE (presetTree (*processor).isEquivalentTo (before));

        for (int i = 0; i < processor->getParameters().size(); ++i)
            EXPECT_EQ (processor->getParameters()[i]->getValue(), values[(size_t) i]);

        // Still a working plug-in: it renders and saves.
        processor->prepareToPlay (48000.0, 256);
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        processor->processBlock (buffer, midi);

        juce::MemoryBlock after;
        processor->getStateInformation (after);
        EXPECT_NE (juce::AudioProcessor::getXmlFromBinary (after.getData(), (int) after.getSize()), nullptr);

        // A good state still restores after a bad one.
        processor->setStateInformation (good.getData(), (int) good.getSize());
        EXPECT_EQ (processor->getInstrumentParameters()->getSelectedPresetIndex(), 1);
    }

    // In time: ten times the depth costs about as much, refused where it passes the limit.
    auto processor = load();
    const auto shallowText = nested (3000);
    const auto shallow = withLength (text (shallowText), (juce::uint32) shallowText.size());
    const auto deepest = withLength (text (deep), (juce::uint32) deep.size());
    // Both states are built beforehand and go to the same processor, so the callback contains the
    // restore and nothing else. The depths are 3000 and 30,000.
    const auto growth = Velmora::Testing::growthBeyondLinear ([&] (bool deeper)
    {
        const auto& state = deeper ? deepest : shallow;
        processor->setStateInformation (state.getData(), (int) state.getSize());
    });
    EXPECT_LT (growth, Velmora::Testing::linearGrowthLimit);
}

//==============================================================================
TEST_F (ProcessorTest, WithoutAContainerItTracesTheSearchAndStaysSilent)
{
    // Remembers where the log ends now, so that only lines from this construction are looked at.
    const auto offset = stepLogSize();
    VelmorAudioProcessor processor (PluginVariant::instrument);
    const auto lines = stepLogSince (offset);

    // Protects the accesses from the end of the list below.
    ASSERT_GE (lines.size(), 3);
    EXPECT_EQ (lines[0], "Step 1: Constructor started");
    EXPECT_TRUE (lines.contains ("Step 4a: Manufacturer = Thornquill"));
    EXPECT_TRUE (lines.contains ("Step 4b: Plugin = Velmora"));
    EXPECT_FALSE (lines.joinIntoString ("\n").contains ("Step 3"));
    EXPECT_EQ (lines[lines.size() - 2], "Step 5b: Exists = NO");
    EXPECT_EQ (lines[lines.size() - 1], "ERROR: Dadaduzo file not found! Cannot continue.");
    EXPECT_EQ (processor.getInstrumentParameters(), nullptr);

    processor.prepareToPlay (44100.0, 128);
    // The input is deliberately not silent. Zeros in the output then prove that the processor
    // cleared the buffer and did not just pass it through, and the pending note has to be removed
    // too.
    auto buffer = constant (2, 128, 0.5f);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 1.0f), 0);
    processor.processBlock (buffer, midi);

    EXPECT_EQ (buffer.getMagnitude (0, 128), 0.0f);
    EXPECT_TRUE (midi.isEmpty());

    set (processor, "gain", -12.0f); // nothing to write into, nothing breaks

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    ASSERT_NE (xml, nullptr);
    // Without an instrument there is no instrument node to save, so the state is the 240
    // parameters and nothing else.
    EXPECT_EQ (xml->getChildByName ("VELMORA_STATE"), nullptr);
    EXPECT_EQ (xml->getNumChildElements(), 240);
}

TEST_F (ProcessorTest, FontsCarriedByTheFaceAreSkipped)
{
    auto project = makeTestProject();
    auto gui = project.getChildWithName (IDs::GUI);
    // Uses a real typeface from the binary data, so the font is not left out merely because its
    // data cannot be read.
    juce::MemoryBlock font (VelmoraBinaryData::RobotoBold_ttf, (size_t) VelmoraBinaryData::RobotoBold_ttfSize);
    gui.appendChild (juce::ValueTree ("FONT", { { "fontName", "Studio Display" },
                                                { "fontData", font.toBase64Encoding() },
                                                { "fontFileExtension", ".ttf" } }), nullptr);

    const auto offset = stepLogSize();
    auto processor = load (project);

    // The container carries the font, but the face draws with what the system has.
    const auto log = stepLogSince (offset);
    EXPECT_TRUE (log.contains ("Step 12: Adding fonts from GUI state"));
    EXPECT_TRUE (log.contains ("Step 12a: Fonts skipped (using system defaults)"));
    EXPECT_EQ (FontLibrary::getFont ("Studio Display", 18.0f).getTypefaceName(), juce::Font().getTypefaceName());
}

TEST_F (ProcessorTest, MetersReadTheOutputAndFallLinearly)
{
    // Without an instrument the effect passes its input through, so the output is what the
    // test feeds in.
    auto processor = load (projectWithoutInstrument(), PluginVariant::effect);
    // Before prepareToPlay, and later for channels that do not exist, the meter answers -61. A
    // prepared channel that has had no signal reads -100, so the two states can be told apart.
    EXPECT_EQ (processor->getMeterLevel (0), -61.0f);

    processor->prepareToPlay (48000.0, 480);
    EXPECT_EQ (processor->getMeterLevel (2), -61.0f);
    EXPECT_EQ (processor->getMeterLevel (-1), -61.0f);
    EXPECT_EQ (processor->getMeterLevel (0), -100.0f);

    juce::MidiBuffer midi;
    auto loud = constant (2, 480, 1.0f);
    processor->processBlock (loud, midi);
    EXPECT_FLOAT_EQ (processor->getMeterLevel (0), 0.0f);

    // One block is 480 samples at 48 kHz, which is 10 ms. The meter's time advances with rendered
    // blocks and not with the clock, so 35 blocks count as 0.35 s however fast the test runs.
    auto renderSilence = [&] (int blocks) {
        for (int i = 0; i < blocks; ++i)
        {
            auto silence = constant (2, 480, 0.0f);
            processor->processBlock (silence, midi);
        }
    };

    // The fall starts at the read that finds the lower level and takes 0.7 s to -100 dB.
    renderSilence (10);
    // This read belongs to the sequence, because it starts the fall. The ten blocks before it do
    // not count: 35 blocks later half of the 0.7 s has passed and the level is halfway to -100,
    // and after 70 it has arrived. Without this read the numbers below would shift.
    EXPECT_FLOAT_EQ (processor->getMeterLevel (0), 0.0f);
    renderSilence (35); // 0.35 s
    EXPECT_NEAR (processor->getMeterLevel (0), -50.0f, 0.01f);
    renderSilence (35);
    EXPECT_NEAR (processor->getMeterLevel (0), -100.0f, 0.01f);

    // A rise shows at once.
    auto half = constant (2, 480, 0.5f);
    processor->processBlock (half, midi);
    EXPECT_NEAR (processor->getMeterLevel (1), 20.0f * std::log10 (0.5f), 1.0e-4f);
}

TEST_F (ProcessorTest, AnalyserHandsOverOneCaptureAtATime)
{
    auto processor = load (projectWithoutInstrument(), PluginVariant::effect);
    processor->prepareToPlay (48000.0, 4096);
    juce::MidiBuffer midi;

    // Each sample of the left channel has its own value, so a captured value tells which sample it
    // was. The right channel is silent, so a capture that averaged both channels would show half
    // the expected values.
    auto ramp = [] (int samples, float offset) {
        juce::AudioBuffer<float> buffer (2, samples);
        for (int i = 0; i < samples; ++i)
            buffer.setSample (0, i, offset + (float) i * 1.0e-4f), buffer.setSample (1, i, 0.0f);
        return buffer;
    };

    // One sample more than a capture holds. The full fifo is handed over when the next sample
    // arrives, and that sample becomes the first of the following capture.
    auto first = ramp (2049, 0.0f);
    processor->processBlock (first, midi);
    const auto* block = processor->analyser.getReadyBlock();
    ASSERT_NE (block, nullptr);

    for (int i = 0; i < 2048; ++i)
        ASSERT_FLOAT_EQ (block[i], (float) i * 1.0e-4f);
    // The block handed over is 4096 values long: the 2048 captured samples, then zeros.
    for (int i = 2048; i < 4096; ++i)
        ASSERT_EQ (block[i], 0.0f);

    // Not yet taken by the face: later captures are dropped.
    auto second = ramp (4096, 0.5f);
    processor->processBlock (second, midi);
    // The pointer from the first capture is still held. It must show the first ramp's 0.0001 and
    // not a value near 0.5, so the data does not change before releaseBlock().
    EXPECT_FLOAT_EQ (block[1], 1.0e-4f);

    processor->analyser.releaseBlock();
    // One sample was left after the first block. With the 4096 of the second that makes 4097,
    // which is two dropped captures of 2048 and again one sample over. The 2048 samples here bring
    // it to 2049, just enough for one capture.
    auto third = ramp (2048, 0.25f);
    processor->processBlock (third, midi);
    block = processor->analyser.getReadyBlock();
    ASSERT_NE (block, nullptr);
    // The capture starts where the fifo restarted: the last sample of the dropped block.
    EXPECT_FLOAT_EQ (block[0], 0.5f + 4095.0f * 1.0e-4f);
    EXPECT_FLOAT_EQ (block[1], 0.25f);
}

TEST_F (ProcessorTest, ProcessBlockAllocatesNothing)
{
    for (auto variant : { PluginVariant::instrument, PluginVariant::effect })
    {
        auto processor = load (makeTestProject(), variant);
        processor->prepareToPlay (48000.0, 512);

        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        // Reserves the space up front, outside the counted part, so that the few events in use do
        // not make the buffer grow.
        midi.ensureSize (1024);

        for (int block = 0; block < 64; ++block)
        {
            midi.addEvent (juce::MidiMessage::noteOn (1, 60 + block % 12, 0.8f), block % 512);
            buffer.clear();

            // Created after the event has been added and the buffer cleared, so what is counted is
            // processBlock and not the test's own preparation.
            ScopedAllocationCounter counter;
            processor->processBlock (buffer, midi);
            ASSERT_EQ (counter.getCount(), 0u) << "block " << block;
            ASSERT_EQ (counter.getFreeCount(), 0u) << "block " << block;
        }
    }

    // With automation in the blocks: a host's audio thread delivers parameter changes inside
    // each block's process call, as the VST3 wrapper does, and they reach the engine (preset
    // copies, voice values, the arpeggiator, layer values of sounding samples) in that block.
    TempFolder folder;
    auto project = makeTestProject();
    const auto sampleFile = folder / "sine.wav";
    ASSERT_TRUE (writeAudioFile (sampleFile, makeSine (440.0, 48000.0, 48000), 48000.0));
    // Adds a sample to the first preset's first layer. The layer parameters moved below then have
    // something to act on while it sounds.
    project.getChildWithName (IDs::INSTRUMENT).getChildWithName (IDs::PRESET).getChildWithName (IDs::LAYER)
        .appendChild (createSampleState (0, sampleFile, 60, 0, 127, 0, 127), nullptr);

    {
        // The writer has its own scope so that it is finished with the container before a
        // processor opens it. The container is written by hand here because the sample data has to
        // go in as well.
        Dadaduzo::Writer writer;
        juce::String error;
        ASSERT_TRUE (writer.open (container, 0x1234abcdu, false));
        ASSERT_TRUE (writer.addInstrument (project));
        ASSERT_TRUE (writer.addInstrumentSamples (project, error, {})) << error;
    }

    for (auto variant : { PluginVariant::instrument, PluginVariant::effect })
    {
        SCOPED_TRACE (variant == PluginVariant::instrument ? "instrument" : "effect");
        VelmorAudioProcessor processor (variant);
        processor.prepareToPlay (48000.0, 512);

        if (variant == PluginVariant::instrument)
        {
            // Makes sure the sample was really loaded. Otherwise the layer changes would have no
            // sounding sample to reach, and a count of zero would say little.
            ASSERT_GT (processor.getSamplerProcessor()->getNumSamplerSounds(), 1);
        }

        // The pointers are collected before the audio thread starts, which keeps the lookup by
        // name out of the counted part. The selection mixes continuous values, choices and layer
        // values.
        std::vector<juce::RangedAudioParameter*> moving;
        for (const auto* id : { "gain", "filterType", "filterCutoff", "filterSlope", "attack", "lfoRate", "synthMode",
                                "arpMode", "synthWaveform", "reverbMix", "Layer 0 Gain", "Layer 0 Pan",
                                "Layer 0 Attack Pct", "Layer 0 Pitch Shift" })
            moving.push_back (&param (processor, id));

        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        midi.ensureSize (1024);
        std::size_t allocations = 0, frees = 0;

        // The changes have to come from a thread other than the message thread. There, a change is
        // written into the preset's tree at once, which is not the path a host's audio thread
        // takes.
        std::thread audio ([&] {
            for (int block = 0; block < 200; ++block)
            {
                midi.clear();
                midi.addEvent (juce::MidiMessage::noteOn (1, 60 + block % 12, 0.8f), block % 512);
                buffer.clear();

                const ScopedAllocationCounter counter;

                // Gives each parameter a different value that moves on with each block: in block 0
                // the first three get 0, 0.13 and 0.26, in block 1 they get 0.07, 0.20 and 0.33.
                // As 7 and 100 share no factor, a parameter visits all hundredths in 100 blocks,
                // so twice in this run.
                for (size_t p = 0; p < moving.size(); ++p)
                    moving[p]->setValueNotifyingHost ((float) ((block * 7 + (int) p * 13) % 100) / 100.0f);

                processor.processBlock (buffer, midi);
                // The counts are only added up here and checked after the join, which keeps the
                // test framework's own work off the audio thread.
                allocations += counter.getCount();
                frees += counter.getFreeCount();
            }
        });
        audio.join();

        EXPECT_EQ (allocations, 0u);
        EXPECT_EQ (frees, 0u);
    }
}

// Only the output side decides. Each layout also gets a 5.1 input, so the mono and stereo rows
// would fail if the inputs were taken into account.
TEST_F (ProcessorTest, BusLayoutsNeedAMonoOrStereoMainOutput)
{
    VelmorAudioProcessor processor (PluginVariant::instrument);

    struct Case { const char* label; juce::Array<juce::AudioChannelSet> outputs; bool supported; };
    const Case cases[] = {
        { "no output bus", {}, false },
        { "7.1", { juce::AudioChannelSet::create7point1() }, false },
        { "mono", { juce::AudioChannelSet::mono() }, true },
        { "stereo", { juce::AudioChannelSet::stereo() }, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        juce::AudioProcessor::BusesLayout layout;
        layout.outputBuses = c.outputs;
        layout.inputBuses.add (juce::AudioChannelSet::create5point1()); // not examined
        EXPECT_EQ (processor.isBusesLayoutSupported (layout), c.supported);
    }
}

TEST_F (ProcessorTest, EditorWithoutAnInstrumentNamesTheDataFolder)
{
    VelmorAudioProcessor processor (PluginVariant::instrument);
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    EXPECT_EQ (editor->getWidth(), 800);
    EXPECT_EQ (editor->getHeight(), 600);

    const auto folder = container.getParentDirectory();
    // Removed after the editor exists, so the folder found below must have been created while
    // painting. The message tells the user where the data belongs, and that place has to be there
    // to open.
    Velmora::Platform::deleteRecursively (folder);

    // Painting into an image of the editor's size runs its drawing code without a window on
    // screen.
    juce::Image image (juce::Image::ARGB, 800, 600, true);
    juce::Graphics g (image);
    editor->paintEntireComponent (g, false);

    EXPECT_TRUE (folder.isDirectory());
    EXPECT_EQ (VelmorAudioProcessorEditor::getMissingDataMessage(), "Missing plugin data folder:\n" + folder.getFullPathName());
    // The processor has to hear of the editor's end before the unique_ptr deletes it on leaving
    // the scope, the order a plug-in wrapper also keeps.
    processor.editorBeingDeleted (editor.get());
}
}
