// SPDX-License-Identifier: GPL-3.0-or-later
// A minimal VST3 host for tests that must load a bundle in a process of its own: as another
// user, or with a HOME of its own. It loads the bundle through the framework's VST3 hosting,
// as a host does, and prints what the host sees, one "key=value" line each:
//   name, vendor, version, category, instrument (0/1), presets (the preset names of the
//   plug-in's saved state, joined by "|"),
//   and with --note N: rms and peakHz of the output after note N (velocity 110) is played;
//   with more than one --note, each note in turn (the one before released and let ring out
//   first), as rms.N and peakHz.N.
// Those lines are all it prints: anything else in its output came from the plug-in.
// With --module-at <path> it loads the module named by the path's bytes instead, as a host
// that lists folders itself loads one whose path is not UTF-8 (which the framework's hosting
// cannot name), makes an instance of each audio class and prints vendor, name and instances.
// Exit code 0 when the bundle loaded, 2 with an "error=" line when it did not, 64 on bad usage.
#include "Host/PluginTestSupport.h"
#include "Sampler/SamplerTestSupport.h"
#include "Support/Vst3ModuleProbe.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstring>
#include <iostream>

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;

    void print (const juce::String& key, const juce::String& value)
    {
        std::cout << key << "=" << value.replaceCharacters ("\r\n", "  ") << std::endl;
    }

    juce::StringArray presetNamesOf (juce::AudioPluginInstance& plugin)
    {
        juce::MemoryBlock hostState;
        plugin.getStateInformation (hostState);
        const auto tree = Velmora::Testing::pluginTreeOf (hostState);
        juce::StringArray names;

        for (const auto& preset : tree.getChildWithName (IDs::VELMORA_STATE).getChildWithName (IDs::INSTRUMENT))
            if (preset.hasType (IDs::PRESET))
                names.add (preset[IDs::presetName].toString());

        return names;
    }

    /** Plays `note` from the first of `numBlocks` blocks, releases it after them and renders
        `ringBlocks` more; returns the first `numBlocks` blocks of channel 0. */
    juce::AudioBuffer<float> playNote (juce::AudioPluginInstance& plugin, int note, int numBlocks, int ringBlocks)
    {
        const auto channels = juce::jmax (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels());
        juce::AudioBuffer<float> block (channels, blockSize), output (1, numBlocks * blockSize);

        for (int i = 0; i < numBlocks + ringBlocks; ++i)
        {
            block.clear();
            juce::MidiBuffer midi;

            if (i == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 110), 0);
            else if (i == numBlocks)
                midi.addEvent (juce::MidiMessage::noteOff (1, note), 0);

            plugin.processBlock (block, midi);

            if (i < numBlocks)
                output.copyFrom (0, i * blockSize, block, 0, 0, blockSize);
        }

        return output;
    }

    int probe (const juce::File& bundle, const juce::Array<int>& notes)
    {
        juce::AudioPluginFormatManager formats;
        formats.addFormat (new juce::VST3PluginFormat());

        juce::OwnedArray<juce::PluginDescription> found;

        for (auto* format : formats.getFormats())
            format->findAllTypesForFile (found, bundle.getFullPathName());

        if (found.isEmpty())
        {
            print ("error", "no plug-in class found in " + bundle.getFullPathName());
            return 2;
        }

        print ("name", found[0]->name);
        print ("vendor", found[0]->manufacturerName);
        print ("version", found[0]->version);
        print ("category", found[0]->category);
        print ("instrument", found[0]->isInstrument ? "1" : "0");

        juce::String error;
        auto plugin = formats.createPluginInstance (*found[0], sampleRate, blockSize, error);

        if (plugin == nullptr)
        {
            print ("error", error);
            return 2;
        }

        plugin->enableAllBuses();
        plugin->setRateAndBufferSizeDetails (sampleRate, blockSize);
        plugin->prepareToPlay (sampleRate, blockSize);

        print ("presets", presetNamesOf (*plugin).joinIntoString ("|"));

        if (notes.size() == 1)
        {
            const auto output = playNote (*plugin, notes[0], 40, 0);
            print ("rms", juce::String (output.getRMSLevel (0, 0, output.getNumSamples()), 4));
            print ("peakHz", juce::String (Velmora::Testing::measurePeakFrequency (output.getReadPointer (0), 2048, sampleRate), 1));
        }
        else
        {
            for (const auto note : notes)
            {
                const auto output = playNote (*plugin, note, 20, 60);
                print ("rms." + juce::String (note), juce::String (output.getRMSLevel (0, 0, output.getNumSamples()), 4));
                print ("peakHz." + juce::String (note),
                       juce::String (Velmora::Testing::measurePeakFrequency (output.getReadPointer (0), 1024, sampleRate, 13), 1));
            }
        }

        plugin->releaseResources();
        return 0;
    }

    int probeModuleAt (const char* modulePath)
    {
        const auto report = Velmora::Testing::probeVst3ModuleAt (modulePath, true);

        if (! report.loaded)
        {
            print ("error", report.error);
            return 2;
        }

        print ("vendor", report.vendor);
        print ("name", report.classes.empty() ? juce::String() : report.classes.front().name);
        print ("instances", juce::String (report.instancesMade));
        return 0;
    }
}

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::cerr << "usage: velmora_bundle_probe <bundle.vst3> [--note N]... | --module-at <module path>" << std::endl;
        return 64;
    }

    // The path's bytes go to the loader as they are: no string is made of them.
    if (std::strcmp (argv[1], "--module-at") == 0)
        return argc == 3 ? probeModuleAt (argv[2]) : 64;

    juce::Array<int> notes;

    for (int i = 2; i + 1 < argc; i += 2)
    {
        if (juce::String (argv[i]) != "--note")
        {
            std::cerr << "usage: velmora_bundle_probe <bundle.vst3> [--note N]..." << std::endl;
            return 64;
        }

        notes.add (juce::String (argv[i + 1]).getIntValue());
    }

    juce::ScopedJuceInitialiser_GUI juce;
    return probe (juce::File (juce::String::fromUTF8 (argv[1])), notes);
}
