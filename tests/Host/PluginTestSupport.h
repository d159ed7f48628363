// SPDX-License-Identifier: GPL-3.0-or-later
// Fixtures shared by the plug-in tests: small projects written into data containers, the
// plug-in's step log, and the plug-in state inside a host's saved state.
#pragma once

#include "Parameters/DadaduzoWriter.h"
#include "Parameters/GUITree.h"
#include "Parameters/Identifiers.h"
#include "Parameters/ProjectTree.h"
#include "Sampler/SamplerTestSupport.h"
#include "Utils/TraceFile.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

namespace Velmora::Testing
{
    /** Makes the identity of the processors built in this test process throw when asked for,
        standing in for any failure while a plug-in loads. */
    extern bool identityReadFails;

    /** The largest difference between two buffers over the channels and samples they share,
        from sample `from` up to `to` (the end when negative). */
    inline float maxDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b,
                                int from = 0, int to = -1)
    {
        const auto channels = juce::jmin (a.getNumChannels(), b.getNumChannels());
        auto end = juce::jmin (a.getNumSamples(), b.getNumSamples());

        if (to >= 0)
            end = juce::jmin (end, to);

        float worst = 0.0f;

        for (int ch = 0; ch < channels; ++ch)
            for (int i = from; i < end; ++i)
                worst = juce::jmax (worst, std::abs (a.getSample (ch, i) - b.getSample (ch, i)));

        return worst;
    }

    /** The hosted plug-in's parameter of that name; a test failure and null when there is none. */
    inline juce::AudioProcessorParameter* parameterNamed (juce::AudioPluginInstance& plugin, const juce::String& name)
    {
        for (auto* parameter : plugin.getParameters())
            if (parameter->getName (100) == name)
                return parameter;

        ADD_FAILURE() << "no parameter " << name;
        return nullptr;
    }

    /** One preset, one layer, a steady 1 kHz sine (written to `sampleFile`) mapped with root 60
        over the whole keyboard; no limiter, no fades, so levels scale exactly with the gains. */
    inline juce::ValueTree makeSineProject (const juce::File& sampleFile, double sampleRate = 48000.0)
    {
        writeAudioFile (sampleFile, makeSine (1000.0, sampleRate, 48000), sampleRate, 24);

        auto project = createProjectState (createGUIState());
        auto preset = project.getChildWithName (IDs::INSTRUMENT).getChildWithName (IDs::PRESET);
        preset.setProperty (IDs::limiterOnOff, 0, nullptr);
        preset.setProperty (IDs::attack, 0.0, nullptr);
        preset.setProperty (IDs::sustain, 1.0, nullptr);

        auto sample = createSampleState (0, sampleFile, 60, 0, 127, 0, 127);
        sample.setProperty (IDs::sampleLength, 48000, nullptr);
        sample.setProperty (IDs::sampleEnd, 48000.0, nullptr);
        sample.setProperty (IDs::loopEnd, 48000.0, nullptr);
        sample.setProperty (IDs::sampleFadein, 0.0, nullptr);
        sample.setProperty (IDs::sampleFadeout, 0.0, nullptr);
        preset.getChildWithName (IDs::LAYER).appendChild (sample, nullptr);
        return project;
    }

    /** A project with two presets: "Warm" (one layer) and "Bright" (three layers, delay sync on,
        a reverb mix stored above its range). */
    inline juce::ValueTree makeTestProject()
    {
        auto project = createProjectState (createGUIState());
        auto instrument = project.getChildWithName (IDs::INSTRUMENT);
        instrument.getChildWithName (IDs::PRESET).setProperty (IDs::presetName, "Warm", nullptr);

        auto bright = createPresetState ("Bright");

        for (int i = 0; i < 3; ++i)
            bright.appendChild (createLayerState (i, "Layer " + juce::String (i)), nullptr);

        bright.setProperty (IDs::delaySync, true, nullptr);
        bright.setProperty (IDs::delayDivision, 7, nullptr);
        bright.setProperty (IDs::reverbMix, 150.0, nullptr);
        bright.setProperty (IDs::chorusRate, 0.75, nullptr);
        bright.setProperty (IDs::lfoDepth, 50.0, nullptr);
        bright.setProperty (IDs::numVoices, 8, nullptr);
        instrument.appendChild (bright, nullptr);
        return project;
    }

    inline bool writeContainer (const juce::File& file, const juce::ValueTree& project)
    {
        file.getParentDirectory().createDirectory();
        Dadaduzo::Writer writer;
        return writer.open (file, 0x1234abcdu, false) && writer.addInstrument (project);
    }

    /** The step log lines written after `offset` bytes (take the offset before the load). */
    inline juce::StringArray stepLogSince (juce::int64 offset)
    {
        const auto file = TraceFile::locate ("VelmoraExportCrash.txt");
        juce::FileInputStream in (file);

        if (! in.openedOk())
            return {};

        in.setPosition (offset);
        juce::StringArray lines;
        lines.addLines (in.readEntireStreamAsString());
        lines.removeEmptyStrings();

        // Strip "date - ".
        for (auto& line : lines)
            line = line.fromFirstOccurrenceOf (" - ", false, false);

        return lines;
    }

    inline juce::int64 stepLogSize()
    {
        return TraceFile::locate ("VelmoraExportCrash.txt").getSize();
    }

    /** The plug-in's own state bytes inside a framework host's saved state. */
    inline juce::MemoryBlock pluginStateOf (const juce::MemoryBlock& hostState)
    {
        const auto head = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());

        if (head == nullptr)
            return {};

        juce::MemoryBlock component;

        if (auto* element = head->getChildByName ("IComponent"))
            component.fromBase64Encoding (element->getAllSubText());

        return component;
    }

    /** The plug-in's state tree inside a framework host's saved state. */
    inline juce::ValueTree pluginTreeOf (const juce::MemoryBlock& hostState)
    {
        const auto bytes = pluginStateOf (hostState);
        const auto xml = juce::AudioProcessor::getXmlFromBinary (bytes.getData(), (int) bytes.getSize());
        return xml != nullptr ? juce::ValueTree::fromXml (*xml) : juce::ValueTree();
    }

    /** A host state that hands the plug-in exactly these bytes. */
    inline juce::MemoryBlock hostStateWith (const juce::MemoryBlock& pluginState)
    {
        juce::XmlElement head ("VST3PluginState");
        head.createNewChildElement ("IComponent")->addTextElement (pluginState.toBase64Encoding());
        juce::MemoryBlock state;
        juce::AudioProcessor::copyXmlToBinary (head, state);
        return state;
    }

    /** A PRESET of a plug-in state tree by name. */
    inline juce::ValueTree presetIn (const juce::ValueTree& pluginTree, const juce::String& name)
    {
        const auto instrument = pluginTree.getChildWithName (IDs::VELMORA_STATE).getChildWithName (IDs::INSTRUMENT);

        for (const auto& child : instrument)
            if (child.hasType (IDs::PRESET) && child[IDs::presetName].toString() == name)
                return child;

        return {};
    }

    /** Value of a "PARAM" child of a plug-in state tree. */
    inline juce::var savedParameter (const juce::ValueTree& pluginTree, const juce::String& id)
    {
        for (const auto& child : pluginTree)
            if (child.hasType ("PARAM") && child["id"].toString() == id)
                return child["value"];

        return {};
    }
}
