// SPDX-License-Identifier: GPL-3.0-or-later
// The built instrument template loaded by the framework's VST3 hosting, as a host loads an
// exported plug-in: container search, parameters, state, layouts.
#include "PluginTestSupport.h"
#include "PluginInfo/PluginInfo.h"
#include "Support/PluginHost.h"
#include "Support/TestEnvironment.h"
#include "Utils/Platform.h"

#include <gtest/gtest.h>

namespace PluginBundleTests
{
using namespace Velmora::Testing;

namespace
{
    // Only the name and maker vary; the code stays fixed. The tests give the record the same name
    // as the bundle, so a container folder built from either one is the same.
    std::vector<std::uint8_t> identityRecord (const juce::String& name, const juce::String& maker)
    {
        VelmoraPluginInfo::Data data;
        data.init (name, maker, "Tst1");
        return data.getBinaryData();
    }

    // The platform's folder name inside Contents is taken from the built module instead of being
    // spelled out, so the path fits whichever platform the tests were built for. It relies on the
    // copied bundle keeping that layout.
    juce::File moduleFolderOf (const juce::File& bundle)
    {
        return bundle.getChildFile ("Contents").getChildFile (builtInstrumentModule().getParentDirectory().getFileName());
    }

    // This path is outside any temporary folder, so a file written here stays until it is deleted
    // explicitly.
    juce::File appDataContainer (const juce::String& maker, const juce::String& name)
    {
        return Velmora::Platform::getFolder (Velmora::Platform::Folder::userApplicationData)
                   .getChildFile (maker).getChildFile (name).getChildFile ("PluginData.rom");
    }

    // Returns the first match, or -1 if there is none. The 100 passed to getName is the longest
    // name asked for, so longer names would be compared cut off.
    int indexOfName (juce::AudioPluginInstance& plugin, const juce::String& name)
    {
        const auto& list = plugin.getParameters();

        for (int i = 0; i < list.size(); ++i)
            if (list[i]->getName (100) == name)
                return i;

        return -1;
    }

    // The value is in the host's 0 to 1 range, not in the parameter's own units: 0.25 for "Delay
    // Mix" ends up as 25 in the preset. The assertion keeps an index of -1 from being used, but it
    // leaves only this function, and the calling test carries on.
    void setParameter (juce::AudioPluginInstance& plugin, const juce::String& name, float normalised)
    {
        const auto index = indexOfName (plugin, name);
        ASSERT_GE (index, 0) << name;
        plugin.getParameters()[index]->setValueNotifyingHost (normalised);
    }

    /** A bundle named `name` whose container sits in its Contents/Resources folder. */
    juce::File bundleWithContainer (const TempFolder& folder, const juce::String& name,
                                    const juce::ValueTree& project = makeTestProject())
    {
        const auto bundle = copyBundle (builtInstrumentModule(), folder.getFile(), name, identityRecord (name, "Tester"));
        // EXPECT is used because googletest's ASSERT macros need a function returning void. The
        // container has to be in place before the bundle is loaded, since the plug-in looks for it
        // while it is being constructed.
        EXPECT_TRUE (writeContainer (bundle.getChildFile ("Contents/Resources/PluginData.rom"), project));
        return bundle;
    }
}

TEST (PluginBundle, ListsItsParametersInOrder)
{
    TempFolder folder;
    PluginHost host;
    juce::String error;
    // No container is written here: the parameter list does not depend on one.
    auto plugin = host.load (copyBundle (builtInstrumentModule(), folder.getFile(), "Listing", identityRecord ("Listing", "Tester")), error);
    ASSERT_NE (plugin, nullptr) << error;

    // The framework's VST3 wrapper appends its own parameters after ours (MIDI controllers,
    // which VST3 delivers only as parameters, and the bypass switch).
    const auto& list = plugin->getParameters();
    // Has to stop the test when it fails, because the fixed positions up to 239 are read below.
    ASSERT_GE (list.size(), 240);

    for (int i = 240; i < list.size(); ++i)
        EXPECT_TRUE (list[i]->getName (100).startsWith ("MIDI CC") || list[i]->getName (100) == "Bypass") << list[i]->getName (100);

    // These positions pin the order. Adding or removing a parameter in front of one of them shifts
    // it and fails the test. The layer parameters fill 184 to 239, which is 56 positions from
    // layer 0 to layer 7.
    EXPECT_EQ (list[0]->getName (100), "Synth Mode");
    EXPECT_EQ (list[179]->getName (100), "Preset Select");
    EXPECT_EQ (list[183]->getName (100), "Unused Slot");
    EXPECT_EQ (list[184]->getName (100), "Layer 0 Gain");
    EXPECT_EQ (list[239]->getName (100), "Layer 7 Pitch Shift");

    for (int i = 0; i < 240; ++i)
        EXPECT_TRUE (list[i]->getName (100).isNotEmpty()) << i;
}

TEST (PluginBundle, FindsItsContainerInSearchOrder)
{
    // The numeric order is the search order, and the loops below depend on it.
    enum Place { resources, underscoreData, spaceData, appData, numPlaces };

    // The two data folders sit beside the module itself, not in Resources. The application data
    // path is returned after the switch.
    const auto where = [] (Place place, const juce::File& bundle, const juce::String& name) {
        switch (place)
        {
            case resources:      return bundle.getChildFile ("Contents/Resources/PluginData.rom");
            case underscoreData: return moduleFolderOf (bundle).getChildFile (name + "_Data/PluginData.rom");
            case spaceData:      return moduleFolderOf (bundle).getChildFile (name + " Data/PluginData.rom");
            case appData:
            case numPlaces:      break;
        }

        return appDataContainer ("Tester", name);
    };

    for (int place = resources; place < numPlaces; ++place)
    {
        // A separate name for each round, "Search0" to "Search3", keeps the log lines and
        // application data files of the rounds apart.
        const auto name = "Search" + juce::String (place);
        SCOPED_TRACE (name);
        TempFolder folder;
        const auto bundle = copyBundle (builtInstrumentModule(), folder.getFile(), name, identityRecord (name, "Tester"));

        // The expected place holds the project; every later place holds a decoy without one.
        ASSERT_TRUE (writeContainer (where ((Place) place, bundle, name), makeTestProject()));

        // For spaceData, which is 2, only appData gets a decoy and the two earlier places stay
        // empty. That shows both that the search goes on past empty places and that it stops at
        // the first container. The last place has no decoys.
        for (int later = place + 1; later < numPlaces; ++later)
            ASSERT_TRUE (writeContainer (where ((Place) later, bundle, name), juce::ValueTree ("DECOY")));

        // The step log also holds lines from earlier loads, so its size is noted first and only
        // what this load adds is examined.
        const auto offset = stepLogSize();
        PluginHost host;
        juce::String error;
        auto plugin = host.load (bundle, error);
        ASSERT_NE (plugin, nullptr) << error;

        const auto lines = stepLogSince (offset);
        EXPECT_TRUE (lines.contains ("Step 4b: Plugin = " + name));
        EXPECT_TRUE (lines.contains ("Step 5a: Path = " + where ((Place) place, bundle, name).getFullPathName()));
        EXPECT_TRUE (lines.contains ("Step 5b: Exists = YES"));
        EXPECT_TRUE (lines.contains ("Step 9a: vlmraState valid = YES"));
        EXPECT_TRUE (lines.contains ("Step 18: Constructor complete - SUCCESS!"));

        const auto tree = pluginTreeOf (PluginHost::getState (*plugin));
        EXPECT_TRUE (tree.getChildWithName (IDs::VELMORA_STATE).isValid());

        // The temporary folder does not cover this file. It exists in every round, as the project
        // or as a decoy.
        appDataContainer ("Tester", name).deleteFile();
    }
}

TEST (PluginBundle, WithoutAContainerItRendersSilenceAndSavesOnlyItsParameters)
{
    TempFolder folder;
    const auto bundle = copyBundle (builtInstrumentModule(), folder.getFile(), "Empty", identityRecord ("Empty", "Tester"));

    const auto offset = stepLogSize();
    PluginHost host;
    juce::String error;
    auto plugin = host.load (bundle, error);
    ASSERT_NE (plugin, nullptr) << error;

    const auto lines = stepLogSince (offset);
    ASSERT_GE (lines.size(), 2);
    // When nothing is found, the path logged is the last one searched.
    EXPECT_TRUE (lines.contains ("Step 5a: Path = " + appDataContainer ("Tester", "Empty").getFullPathName()));
    // Position matters here: these must be the final two lines, which shows that construction went
    // no further.
    EXPECT_EQ (lines[lines.size() - 2], "Step 5b: Exists = NO");
    EXPECT_EQ (lines[lines.size() - 1], "ERROR: Dadaduzo file not found! Cannot continue.");

    juce::MidiBuffer note;
    note.addEvent (juce::MidiMessage::noteOn (1, 60, 1.0f), 0);
    // A note is sent at full velocity, so silence cannot be put down to a lack of input. The peak
    // must be exactly zero.
    const auto output = PluginHost::render (*plugin, 8, note);
    EXPECT_EQ (output.getMagnitude (0, output.getNumSamples()), 0.0f);

    const auto tree = pluginTreeOf (PluginHost::getState (*plugin));
    EXPECT_TRUE (tree.hasType ("Velmora_Plugin_State"));
    EXPECT_FALSE (tree.getChildWithName (IDs::VELMORA_STATE).isValid());
    // One child for each of the plug-in's own 240 parameters and nothing else.
    EXPECT_EQ (tree.getNumChildren(), 240);
}

TEST (PluginBundle, StateSavedByTheHostRestoresIntoANewInstance)
{
    TempFolder folder;
    const auto bundle = bundleWithContainer (folder, "Session");
    PluginHost host;
    juce::String error;

    auto first = host.load (bundle, error);
    ASSERT_NE (first, nullptr) << error;

    setParameter (*first, "Delay Mix", 0.25f);
    setParameter (*first, "Layer 0 Gain", 0.5f);
    setParameter (*first, "Synth Mode", 0.0f);
    // Audio is rendered between setting the parameters and reading the state, so the processor has
    // run with the new values before they are checked.
    PluginHost::render (*first, 1);

    auto saved = PluginHost::getState (*first);
    auto savedTree = pluginTreeOf (saved);
    ASSERT_TRUE (savedTree.isValid());
    // The changes must reach the preset inside the project, in its own units, and not only the
    // parameter list: 0.25 becomes 25.
    EXPECT_NEAR ((double) presetIn (savedTree, "Warm")[IDs::delayMix], 25.0, 0.1);
    EXPECT_EQ ((int) presetIn (savedTree, "Warm")[IDs::synthMode], 0);

    // Kept in list order and compared by index below, which works because both instances come from
    // the same bundle.
    std::vector<float> values;
    for (auto* p : first->getParameters())
        values.push_back (p->getValue());

    auto second = host.load (bundle, error);
    ASSERT_NE (second, nullptr) << error;
    PluginHost::setState (*second, saved);
    PluginHost::render (*second, 1);

    for (int i = 0; i < second->getParameters().size(); ++i)
        EXPECT_NEAR (second->getParameters()[i]->getValue(), values[(size_t) i], 1.0e-3f) << second->getParameters()[i]->getName (100);

    const auto restoredTree = pluginTreeOf (PluginHost::getState (*second));
    EXPECT_NEAR ((double) presetIn (restoredTree, "Warm")[IDs::delayMix], 25.0, 0.1);
    EXPECT_EQ ((int) restoredTree.getChildWithName (IDs::VELMORA_STATE).getChildWithName (IDs::INSTRUMENT)[IDs::selectedPresetIndex], 0);

    // A session saved with the second preset selected brings that preset back (without saved
    // parameter values, the parameters show the preset's).
    for (int i = savedTree.getNumChildren(); --i >= 0;)
        if (savedTree.getChild (i).hasType ("PARAM"))
            savedTree.removeChild (i, nullptr);

    savedTree.getChildWithName (IDs::VELMORA_STATE).getChildWithName (IDs::INSTRUMENT).setProperty (IDs::selectedPresetIndex, 1, nullptr);
    juce::MemoryBlock edited;
    juce::AudioProcessor::copyXmlToBinary (*savedTree.createXml(), edited);

    auto third = host.load (bundle, error);
    ASSERT_NE (third, nullptr) << error;
    // The edited tree is only the plug-in's own data, so it is wrapped the way a host stores it.
    // The saved block used for the second instance came from a host and needs no wrapping.
    PluginHost::setState (*third, hostStateWith (edited));

    const auto thirdTree = pluginTreeOf (PluginHost::getState (*third));
    EXPECT_EQ ((int) thirdTree.getChildWithName (IDs::VELMORA_STATE).getChildWithName (IDs::INSTRUMENT)[IDs::selectedPresetIndex], 1);
    // The saved parameter nodes were removed above, so this value can only have come from the
    // second preset.
    EXPECT_DOUBLE_EQ ((double) savedParameter (thirdTree, "numVoices"), 7.0); // "8" voices, Bright's
}

TEST (PluginBundle, DamagedStateIsRefused)
{
    TempFolder folder;
    const auto bundle = bundleWithContainer (folder, "Damaged");
    PluginHost host;
    juce::String error;
    auto plugin = host.load (bundle, error);
    ASSERT_NE (plugin, nullptr) << error;

    // Moves the plug-in away from its initial state, so a refused load that reset it would show up
    // in the comparison.
    setParameter (*plugin, "Gain", 0.3f);
    PluginHost::render (*plugin, 1);
    const auto before = pluginTreeOf (PluginHost::getState (*plugin));

    juce::MemoryBlock garbage (2000);
    // The fixed seed gives the same bytes on every run. The first four are then replaced with the
    // marker that JUCE's binary XML starts with, so a check of the marker alone is not enough to
    // refuse the block.
    juce::Random (7).fillBitsRandomly (garbage.getData(), garbage.getSize());
    std::memcpy (garbage.getData(), "VC2!", 4);

    const auto offset = stepLogSize();
    PluginHost::setState (*plugin, hostStateWith (garbage));
    EXPECT_TRUE (stepLogSince (offset).contains ("State refused: not a saved state of this plug-in"));

    PluginHost::render (*plugin, 2);
    const auto after = pluginTreeOf (PluginHost::getState (*plugin));
    ASSERT_TRUE (after.isValid());
    // Compares types, properties and children all the way down, so a single altered parameter or
    // preset value fails.
    EXPECT_TRUE (after.isEquivalentTo (before));
}

TEST (PluginBundle, RefusesUnsupportedBusLayouts)
{
    TempFolder folder;
    PluginHost host;
    juce::String error;
    auto plugin = host.load (bundleWithContainer (folder, "Layouts"), error);
    ASSERT_NE (plugin, nullptr) << error;
    // VST3 bus arrangements are negotiated while a plug-in is inactive, so it is taken out of its
    // prepared state before being asked.
    plugin->releaseResources();

    struct Case { const char* label; juce::AudioChannelSet output; bool supported; };
    const Case cases[] = {
        { "7.1", juce::AudioChannelSet::create7point1(), false },
        { "quadraphonic", juce::AudioChannelSet::quadraphonic(), false },
        { "mono", juce::AudioChannelSet::mono(), true },
        { "stereo", juce::AudioChannelSet::stereo(), true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // Taken afresh for each case, so only the output differs from the plug-in's current
        // layout. The layout is only asked about, never applied.
        auto layout = plugin->getBusesLayout();
        ASSERT_EQ (layout.outputBuses.size(), 1);
        layout.outputBuses.getReference (0) = c.output;
        EXPECT_EQ (plugin->checkBusesLayoutSupported (layout), c.supported);
    }
}
}
