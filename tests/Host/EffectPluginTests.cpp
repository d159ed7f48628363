// SPDX-License-Identifier: GPL-3.0-or-later
// The built effect template loaded by the framework's VST3 hosting as a host loads an exported
// effect: identity, bus layouts, the designed effect chain over the host's input, saved state
// and the real-time path.
#include "PluginTestSupport.h"
#include "PluginInfo/PluginInfo.h"
#include "Sampler/SamplerTestSupport.h"
#include "Support/AllocationCounter.h"
#include "Support/MessagePump.h"
#include "Support/PluginHost.h"
#include "Support/TestEnvironment.h"
#include "Support/Vst3ModuleProbe.h"
#include "Utils/Platform.h"

#include "EffectsProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

namespace EffectPluginTests
{
using namespace Velmora::Testing;

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;

    // Builds the bytes of an identity record with the same class whose IDs the tests compare
    // against, so the binary layout is not repeated here.
    std::vector<std::uint8_t> identityRecord (const juce::String& name, const juce::String& maker, const juce::String& code)
    {
        VelmoraPluginInfo::Data data;
        data.init (name, maker, code);
        return data.getBinaryData();
    }

    /** A project whose first preset sets these effect properties; a second preset "Dry" keeps
        the defaults. */
    juce::ValueTree effectProject (std::initializer_list<std::pair<juce::Identifier, juce::var>> settings)
    {
        auto project = makeTestProject();
        // getChildWithName returns the first match, so the settings reach only the first preset.
        auto preset = project.getChildWithName (IDs::INSTRUMENT).getChildWithName (IDs::PRESET);

        for (const auto& [id, value] : settings)
            preset.setProperty (id, value, nullptr);

        return project;
    }

    // A reverb-only design whose output clearly differs from its input. Its mix of 60 also differs
    // from the 0.3 that the state test saves.
    juce::ValueTree reverbProject()
    {
        return effectProject ({ { IDs::reverbMix, 60.0 }, { IDs::reverbSize, 80.0 }, { IDs::reverbDamping, 30.0 } });
    }

    /** Every stage of the chain and the post-chain modulation switched on. */
    juce::ValueTree everyStageProject()
    {
        return effectProject ({ { IDs::driveOnOff, true }, { IDs::drive, 12.0 }, { IDs::filterType, 1 },
                                { IDs::filterCutoff, 4000.0 }, { IDs::chorusMix, 50.0 }, { IDs::phaserMix, 50.0 },
                                { IDs::delayMix, 30.0 }, { IDs::reverbMix, 30.0 }, { IDs::convReverbMix, 30.0 },
                                { IDs::eqMidGain, -4.0 }, { IDs::distInputGain, 6.0 }, { IDs::compressorMix, 100.0 },
                                { IDs::compressorRatio, 4.0 }, { IDs::flangerMix, 50.0 }, { IDs::tremoloMix, 50.0 },
                                { IDs::autoPanMix, 50.0 }, { IDs::visualEQEnabled, true } });
    }

    /** A copy of the built effect named `name`, with an identity record and, when `project` is
        valid, a data container in its Resources folder: what the export makes of the template. */
    juce::File exportEffect (const juce::File& folder, const juce::String& name, const juce::String& maker,
                             const juce::String& code, const juce::ValueTree& project)
    {
        const auto bundle = copyBundle (builtEffectModule(), folder, name, identityRecord (name, maker, code));

        // A failed copy is handed on as an empty File for the caller's own checks to catch. An
        // invalid project skips the container, which gives a bundle with an identity but no
        // design.
        if (bundle != juce::File() && project.isValid())
        {
            EXPECT_TRUE (writeContainer (bundle.getChildFile ("Contents/Resources/PluginData.rom"), project));
        }

        return bundle;
    }

    /** Runs `input` through the plug-in block by block, as a host's audio thread would. */
    juce::AudioBuffer<float> processThrough (juce::AudioPluginInstance& plugin, const juce::AudioBuffer<float>& input)
    {
        // processBlock works in place, so the one buffer needs room for whichever side has more
        // channels.
        const auto channels = juce::jmax (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels());
        juce::AudioBuffer<float> block (channels, blockSize);
        juce::AudioBuffer<float> output (plugin.getTotalNumOutputChannels(), input.getNumSamples());

        // Whole blocks are copied in and out without a shorter last one, so the input length must
        // be a multiple of `blockSize`, as with the 40 * 512 = 20480 samples used below.
        for (int start = 0; start < input.getNumSamples(); start += blockSize)
        {
            // Without this, channels that receive no input would still hold the previous block's
            // output.
            block.clear();

            for (int ch = 0; ch < juce::jmin (input.getNumChannels(), plugin.getTotalNumInputChannels()); ++ch)
                block.copyFrom (ch, 0, input, ch, start, blockSize);

            juce::MidiBuffer midi;
            plugin.processBlock (block, midi);

            for (int ch = 0; ch < output.getNumChannels(); ++ch)
                output.copyFrom (ch, start, block, ch, 0, blockSize);
        }

        return output;
    }

    /** The effects engine alone over the project's instrument, as an offline render. */
    juce::AudioBuffer<float> renderOffline (const juce::ValueTree& project, const juce::AudioBuffer<float>& input)
    {
        // The engine gets a detached copy, so nothing it writes to its tree can reach the project
        // that the caller still uses.
        EffectsProcessor engine (project.getChildWithName (IDs::INSTRUMENT).createCopy());
        engine.prepareEffects (sampleRate, blockSize, 2, 2);
        juce::AudioBuffer<float> output (input);

        for (int start = 0; start < output.getNumSamples(); start += blockSize)
        {
            // This buffer refers to the samples of `output` from `start` onwards and owns none
            // itself, so the engine's in-place work lands directly in the result.
            juce::AudioBuffer<float> part (output.getArrayOfWritePointers(), output.getNumChannels(), start, blockSize);
            juce::MidiBuffer midi;
            engine.processBlock (part, midi);
        }

        return output;
    }
}

// Compares a renamed export with a plain copy of the template in three ways: the host's scan, a
// probe of the module and a loaded instance. All three have to agree on the name, since a host may
// list a plug-in by one and show another once it is loaded.
TEST (EffectPlugin, AnExportedEffectListsUnderItsOwnNameAndTheTemplateUnderItsDefaults)
{
    TempFolder folder;
    const auto myReverb = exportEffect (folder.getFile(), "My Reverb", "Acme Audio", "MyRv", reverbProject());
    // The shared library must carry the bundle's name too, because the VST3 bundle layout ties the
    // two together.
    ASSERT_TRUE (myReverb.getChildFile ("Contents/x86_64-linux/My Reverb.so").existsAsFile());

    const auto plain = copyBundle (builtEffectModule(), folder.getFile(), "Plain");

    // The same three strings as in the export, so this record's IDs are the codes that the
    // exported module must carry.
    VelmoraPluginInfo::Data record;
    record.init ("My Reverb", "Acme Audio", "MyRv");
    using VelmoraPluginInfo::Data;

    struct Case { const char* label; juce::File bundle; juce::String name, vendor; std::int32_t manufacturerCode, pluginCode; };
    const Case cases[] = {
        { "exported", myReverb, "My Reverb", "Acme Audio", record.getManufacturerID(), record.getPluginID() },
        { "template", plain, "VelmoraFX", "Your Company", Data::fourCharCode ("Tqil"), Data::fourCharCode ("MFgM") },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        PluginHost host;
        const auto found = host.describe (c.bundle);
        ASSERT_EQ (found.size(), 1);
        EXPECT_EQ (found[0]->name, c.name);
        EXPECT_EQ (found[0]->manufacturerName, c.vendor);
        EXPECT_EQ (found[0]->category, "Fx");
        EXPECT_FALSE (found[0]->isInstrument);
        EXPECT_EQ (found[0]->version, "1.0.0");

        const auto module = c.bundle.getChildFile ("Contents/x86_64-linux").getChildFile (c.bundle.getFileNameWithoutExtension() + ".so");
        const auto report = probeVst3Module (module);
        ASSERT_TRUE (report.loaded) << report.error;
        EXPECT_EQ (report.vendor, c.vendor);
        // The module is expected to register two classes, and the loop below holds both to the
        // same name and codes.
        ASSERT_EQ (report.classes.size(), 2u);

        for (const auto& entry : report.classes)
        {
            EXPECT_EQ (entry.name, c.name);
            // A VST3 class ID has 16 bytes, and the second eight must match the manufacturer and
            // plug-in codes. Two exports with different codes therefore get different IDs and can
            // be installed side by side.
            EXPECT_TRUE (std::equal (entry.classId.begin() + 8, entry.classId.end(),
                                     codesTail (c.manufacturerCode, c.pluginCode).begin()));
        }

        juce::String error;
        auto instance = host.load (c.bundle, error);
        ASSERT_NE (instance, nullptr) << error;
        EXPECT_EQ (instance->getName(), c.name);
        EXPECT_EQ (instance->getTotalNumInputChannels(), 2);
        EXPECT_EQ (instance->getTotalNumOutputChannels(), 2);
    }
}

// Puts a broken identity record into the bundle and expects the default names both in the scan,
// which happens before an instance exists, and in the loaded instance.
TEST (EffectPlugin, ADamagedOrForeignRecordLeavesBothIdentitiesAtTheDefaults)
{
    const auto good = identityRecord ("Named", "Maker", "Nm01");
    auto foreignMarker = good;
    // Inverts every bit of the first byte, so the marker cannot match while the rest of the record
    // stays intact.
    foreignMarker[0] ^= 0xff;
    auto lengthPastTheEnd = good;
    lengthPastTheEnd[15] = 0x7f; // plug-in name length far beyond the file

    struct Case { const char* label; std::vector<std::uint8_t> record; };
    const Case cases[] = {
        { "foreign marker", foreignMarker },
        { "name length past the end", lengthPastTheEnd },
        { "shorter than a marker", { good.begin(), good.begin() + 3 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        TempFolder folder;
        const auto bundle = copyBundle (builtEffectModule(), folder.getFile(), "Damaged", c.record);
        // Makes sure the broken record really is in the bundle. If it were absent, the default
        // names would appear anyway and the case would prove nothing.
        ASSERT_TRUE (bundle.getChildFile ("Contents/Resources/PluginInfo.dat").existsAsFile());

        PluginHost host;
        const auto found = host.describe (bundle);
        ASSERT_EQ (found.size(), 1);
        EXPECT_EQ (found[0]->name, "VelmoraFX");
        EXPECT_EQ (found[0]->manufacturerName, "Your Company");

        juce::String error;
        auto instance = host.load (bundle, error);
        ASSERT_NE (instance, nullptr) << error;
        EXPECT_EQ (instance->getName(), "VelmoraFX");
    }
}

// The name field of a VST3 class record holds 64 characters including the terminator, which leaves
// 63 for the name. The 90-character name is therefore cut after six whole repeats and "Rev", and
// the instance has to report the same shortened name as the class entries.
TEST (EffectPlugin, ALongNameIsCutToTheClassRecordField)
{
    TempFolder folder;
    const auto longName = juce::String::repeatedString ("ReverbHall", 9); // 90 bytes
    const auto bundle = copyBundle (builtEffectModule(), folder.getFile(), "Long", identityRecord (longName, "Acme Audio", "LnRv"));

    const auto report = probeVst3Module (bundle.getChildFile ("Contents/x86_64-linux/Long.so"));
    ASSERT_TRUE (report.loaded) << report.error;
    ASSERT_EQ (report.classes.size(), 2u);

    for (const auto& entry : report.classes)
        EXPECT_EQ (entry.name, longName.substring (0, 63));

    PluginHost host;
    juce::String error;
    auto instance = host.load (bundle, error);
    ASSERT_NE (instance, nullptr) << error;
    EXPECT_EQ (instance->getName(), longName.substring (0, 63));
}

TEST (EffectPlugin, TheBareTemplateSearchesUnderItsDefaultNamesAndPassesAudioThrough)
{
    TempFolder folder;
    const auto bundle = copyBundle (builtEffectModule(), folder.getFile(), "Bare");
    // The step log grows across loads, so its size is taken before this one and only later lines
    // are examined.
    const auto offset = stepLogSize();

    PluginHost host;
    juce::String error;
    auto plugin = host.load (bundle, error, sampleRate, blockSize);
    ASSERT_NE (plugin, nullptr) << error;

    // Without an identity record, the search path has to be made of the default manufacturer and
    // plug-in names.
    const auto expectedPath = Velmora::Platform::getFolder (Velmora::Platform::Folder::userApplicationData)
                                  .getChildFile ("Your Company/VelmoraFX/PluginData.rom");
    const auto lines = stepLogSince (offset);
    EXPECT_TRUE (lines.contains ("Step 4a: Manufacturer = Your Company"));
    EXPECT_TRUE (lines.contains ("Step 4b: Plugin = VelmoraFX"));
    EXPECT_TRUE (lines.contains ("Step 5a: Path = " + expectedPath.getFullPathName()));
    EXPECT_TRUE (lines.contains ("ERROR: Dadaduzo file not found! Cannot continue."));

    const auto input = makeSine (1000.0, sampleRate, 4 * blockSize, 2, 0.5f);
    // The comparison has no tolerance: without a container the output must equal the input sample
    // for sample.
    EXPECT_EQ (maxDifference (processThrough (*plugin, input), input), 0.0f);
}

// First asks about several layouts without applying them, then applies the mono one and runs audio
// through it, so a layout reported as supported is also shown to work.
TEST (EffectPlugin, AcceptsOnlyMatchingMonoOrStereoLayouts)
{
    TempFolder folder;
    PluginHost host;
    juce::String error;
    auto plugin = host.load (exportEffect (folder.getFile(), "Layouts", "Tester", "Lay1", reverbProject()), error);
    ASSERT_NE (plugin, nullptr) << error;
    // The layout is changed with the resources released, and prepareToPlay below sets the plug-in
    // up again for the single channel.
    plugin->releaseResources();

    const auto mono = juce::AudioChannelSet::mono(), stereo = juce::AudioChannelSet::stereo();
    struct Case { const char* label; juce::AudioChannelSet input, output; bool supported; };
    const Case cases[] = {
        { "stereo to stereo", stereo, stereo, true },
        { "mono to mono", mono, mono, true },
        { "stereo to mono", stereo, mono, false },
        { "mono to stereo", mono, stereo, false },
        { "5.1 to 5.1", juce::AudioChannelSet::create5point1(), juce::AudioChannelSet::create5point1(), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // Starts from the plug-in's current layout and replaces only the main bus on each side, so
        // the bus counts stay valid and the channel sets alone decide the answer.
        auto layout = plugin->getBusesLayout();
        ASSERT_EQ (layout.inputBuses.size(), 1);
        ASSERT_EQ (layout.outputBuses.size(), 1);
        layout.inputBuses.getReference (0) = c.input;
        layout.outputBuses.getReference (0) = c.output;
        EXPECT_EQ (plugin->checkBusesLayoutSupported (layout), c.supported);
    }

    // A mono host runs the chain on its one channel.
    auto monoLayout = plugin->getBusesLayout();
    monoLayout.inputBuses.getReference (0) = mono;
    monoLayout.outputBuses.getReference (0) = mono;
    ASSERT_TRUE (plugin->setBusesLayout (monoLayout));
    plugin->prepareToPlay (sampleRate, blockSize);
    ASSERT_EQ (plugin->getTotalNumOutputChannels(), 1);

    const auto input = makeSine (1000.0, sampleRate, 16 * blockSize, 1, 0.5f);
    const auto output = processThrough (*plugin, input);
    // Two limits are needed: this one rules out silence, and the next rules out an untouched
    // input.
    EXPECT_GT (output.getRMSLevel (0, 0, output.getNumSamples()), 0.05f);
    EXPECT_GT (maxDifference (output, input), 0.01f) << "the reverb did not touch the signal";
}

// Measures the hosted plug-in against three references: the input itself, a level worked out by
// hand and the effects engine run on its own.
TEST (EffectPlugin, RunsTheHostsInputThroughTheContainersEffectChain)
{
    const auto input = makeSine (1000.0, sampleRate, 40 * blockSize, 2, 0.5f);
    // 10 * 512 = 5120 samples, about 107 ms at 48 kHz, are left out of the level measurement.
    const auto settled = 10 * blockSize; // past the gain ramp

    enum class Expect { bitExactInput, halfLevel, offlineRender };
    struct Case { const char* label; juce::ValueTree project; Expect expect; };
    // The empty project in the first case is an invalid tree, so `exportEffect` writes no
    // container for it.
    const Case cases[] = {
        { "no container", {}, Expect::bitExactInput },
        { "gain -6 dB", effectProject ({ { IDs::gain, -6.0 } }), Expect::halfLevel },
        { "reverb", reverbProject(), Expect::offlineRender },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        TempFolder folder;
        PluginHost host;
        juce::String error;
        auto plugin = host.load (exportEffect (folder.getFile(), "Chain", "Tester", "Chn1", c.project), error, sampleRate, blockSize);
        ASSERT_NE (plugin, nullptr) << error;

        const auto output = processThrough (*plugin, input);
        ASSERT_EQ (output.getNumChannels(), 2);

        switch (c.expect)
        {
            case Expect::bitExactInput:
                EXPECT_EQ (maxDifference (output, input), 0.0f);
                break;

            case Expect::halfLevel:
                for (int ch = 0; ch < 2; ++ch)
                {
                    const auto length = input.getNumSamples() - settled;
                    // Both levels are taken over the same stretch of the same channel. At -6 dB
                    // the ratio should be 10^(-6/20), about 0.501.
                    const auto ratio = output.getRMSLevel (ch, settled, length) / input.getRMSLevel (ch, settled, length);
                    EXPECT_NEAR (ratio, std::pow (10.0f, -6.0f / 20.0f), 0.01f) << "channel " << ch;
                }
                break;

            case Expect::offlineRender:
                // The offline render uses the same sample rate, block size and input, so the host
                // path may differ from it only by a tiny rounding error.
                EXPECT_LT (maxDifference (output, renderOffline (c.project, input)), 1.0e-5f);
                break;
        }
    }
}

// Follows saved state through three instances: the first saves changed parameters, the second
// restores them and the third receives a state edited to select another preset. The second is then
// given random bytes and must keep what it had.
TEST (EffectPlugin, StateRestoresIntoANewInstance)
{
    TempFolder folder;
    const auto bundle = exportEffect (folder.getFile(), "Session", "Tester", "Ses1", reverbProject());
    PluginHost host;
    juce::String error;

    auto first = host.load (bundle, error);
    ASSERT_NE (first, nullptr) << error;

    for (const auto* name : { "Reverb Mix", "Delay Mix", "Gain" })
        parameterNamed (*first, name)->setValueNotifyingHost (0.3f);

    // VST3 hands parameter changes to the processor with a process call, so a block is rendered
    // before the state is taken.
    PluginHost::render (*first, 1);
    auto saved = PluginHost::getState (*first);

    // The values are compared by position further down, which relies on both instances listing
    // their parameters in the same order.
    std::vector<float> values;
    for (auto* p : first->getParameters())
        values.push_back (p->getValue());

    auto second = host.load (bundle, error);
    ASSERT_NE (second, nullptr) << error;
    // A fresh instance must not start at 0.3 already, or the match after restoring would not show
    // that anything was restored.
    EXPECT_NE (parameterNamed (*second, "Reverb Mix")->getValue(), 0.3f);
    PluginHost::setState (*second, saved);
    PluginHost::render (*second, 1);

    for (int i = 0; i < second->getParameters().size(); ++i)
        EXPECT_NEAR (second->getParameters()[i]->getValue(), values[(size_t) i], 1.0e-3f) << second->getParameters()[i]->getName (100);

    // A session saved with the second preset selected brings that preset back.
    auto savedTree = pluginTreeOf (saved);
    ASSERT_TRUE (savedTree.isValid());
    // Index 1 is the second preset, "Dry". The edit goes into the saved tree itself, so only the
    // restore can bring the third instance to that preset.
    savedTree.getChildWithName (IDs::VELMORA_STATE).getChildWithName (IDs::INSTRUMENT).setProperty (IDs::selectedPresetIndex, 1, nullptr);
    juce::MemoryBlock edited;
    juce::AudioProcessor::copyXmlToBinary (*savedTree.createXml(), edited);

    auto third = host.load (bundle, error);
    ASSERT_NE (third, nullptr) << error;
    // The edited tree was packed again as the plug-in's own binary block, and `hostStateWith` puts
    // it into the form in which the host hands over state.
    PluginHost::setState (*third, hostStateWith (edited));
    const auto thirdTree = pluginTreeOf (PluginHost::getState (*third));
    EXPECT_EQ ((int) thirdTree.getChildWithName (IDs::VELMORA_STATE).getChildWithName (IDs::INSTRUMENT)[IDs::selectedPresetIndex], 1);

    // A damaged block changes nothing.
    const auto before = pluginTreeOf (PluginHost::getState (*second));
    juce::MemoryBlock garbage (500);
    // The fixed seed gives the same 500 bytes on every run, so a failure can be repeated.
    juce::Random (11).fillBitsRandomly (garbage.getData(), garbage.getSize());
    PluginHost::setState (*second, hostStateWith (garbage));
    EXPECT_TRUE (pluginTreeOf (PluginHost::getState (*second)).isEquivalentTo (before));
}

// Runs the full effect chain on a separate thread while six parameters move, and counts the heap
// calls made inside processBlock. It ends by checking that the last automated value also reaches
// the saved preset.
TEST (EffectPlugin, ProcessBlockAllocatesNothingOfItsOwnWhileParametersMove)
{
    TempFolder folder;
    PluginHost host;
    juce::String error;
    auto plugin = host.load (exportEffect (folder.getFile(), "Realtime", "Tester", "Rt01", everyStageProject()), error,
                             sampleRate, blockSize);
    ASSERT_NE (plugin, nullptr) << error;

    // "Reverb Mix" must stay first in the list below, since the checks at the end read it as
    // `moving[0]`.
    std::vector<juce::AudioProcessorParameter*> moving;
    for (const auto* name : { "Reverb Mix", "Delay Mix", "Filter Cutoff", "Gain", "Chorus Mix", "Layer 0 Gain" })
        moving.push_back (parameterNamed (*plugin, name));

    const auto input = makeSine (1000.0, sampleRate, blockSize, 2, 0.5f);
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    constexpr int warmUpBlocks = 8, countedBlocks = 400;
    std::size_t allocations = 0, frees = 0;

    // A host's audio thread: automation arrives with each block, in the block's process call.
    // The first blocks on a new thread set up its thread-local storage in the plug-in module.
    std::thread audio ([&] {
        for (int i = 0; i < warmUpBlocks + countedBlocks; ++i)
        {
            // Each parameter steps through values from 0.00 to 0.99 at its own offset. In the last
            // block, i = 407, the first one gets 2849 % 100 = 49, so it ends at 0.49.
            for (size_t p = 0; p < moving.size(); ++p)
                moving[p]->setValue ((float) ((i * 7 + (int) p * 13) % 100) / 100.0f);

            // Passing true keeps the buffer's existing memory. The copy is also made before the
            // counter starts, so test code adds nothing to the counts.
            block.makeCopyOf (input, true);
            midi.clear();

            // A new counter for each block covers only the process call and the reading of its
            // result; the parameter changes above are left out.
            const ScopedAllocationCounter counter;
            plugin->processBlock (block, midi);

            if (i >= warmUpBlocks)
            {
                allocations += counter.getCount();
                frees += counter.getFreeCount();
            }
        }
    });
    // The totals are plain variables written by the audio thread, so they may be read only after
    // the join.
    audio.join();

    // The framework's VST3 plug-in wrapper copies each input bus's channel map (a std::vector)
    // on every process call: ClientBufferMapperData::setUpInputChannels in juce_VST3Common.h,
    // reached from JuceVST3Component::processAudio. That one allocation and free per block per
    // input bus is the wrapper's; anything beyond it would be the plug-in's own.
    const auto inputBuses = (std::size_t) plugin->getBusCount (true);
    // With one input bus this is exactly 400. Equality also fails when the count drops, which
    // would show that the allowance described above no longer fits the wrapper.
    EXPECT_EQ (allocations, countedBlocks * inputBuses);
    EXPECT_EQ (frees, countedBlocks * inputBuses);
    EXPECT_GT (block.getRMSLevel (0, 0, blockSize), 0.0f);

    // The moved parameters reach the preset once the message thread catches up.
    const auto reached = [&]
    {
        // The tree stores percent and the parameter a fraction, so a final 0.49 must appear as
        // about 49 in "Warm".
        return std::abs ((double) presetIn (pluginTreeOf (PluginHost::getState (*plugin)), "Warm")[IDs::reverbMix]
                         - 100.0 * (double) moving[0]->getValue()) < 0.5;
    };
    // The wait ends without a verdict of its own, so the state is read again below, and a value
    // that never arrived fails there with both numbers shown.
    Velmora::Testing::pumpMessagesUntil (reached);
    const auto tree = pluginTreeOf (PluginHost::getState (*plugin));
    EXPECT_NEAR ((double) presetIn (tree, "Warm")[IDs::reverbMix], 100.0 * (double) moving[0]->getValue(), 0.5);
}
}
