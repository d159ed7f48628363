// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Parameters/Identifiers.h"
#include "Parameters/ProjectTree.h"
#include "Sampler/SamplerProcessor.h"
#include "Sampler/SamplerRig.h"
#include "Support/TestEnvironment.h"

#include <juce_events/juce_events.h>

#include <memory>
#include <vector>

namespace Velmora::Testing
{
    /** An instrument tree over generated sample files in a temporary folder, and an engine
        rendering it offline (no audio device): the test thread is both message and audio
        thread. */
    struct EngineRig
    {
        // Members are destroyed in reverse order, so the engine goes first, then the tree it
        // plays, and the folder with the sample files last.
        TempFolder folder;
        juce::ValueTree instrument = createInstrumentState();
        // Null until start() runs. render(), preset() and countVoices() dereference it unchecked.
        std::unique_ptr<SamplerProcessor> engine;
        // Read by start() alone, so a new value needs another start() to reach the engine.
        double sampleRate = 48000.0;

        // A ValueTree is a handle to shared data: setting a property on the returned tree changes
        // the instrument itself.
        juce::ValueTree getPreset (int index = 0) const { return instrument.getChild (index); }
        juce::ValueTree getLayer (int layer = 0, int preset = 0) const { return getPreset (preset).getChild (layer); }

        /** Writes the audio to a file and maps it as a new SAMPLE of the layer, playing the
            whole file. */
        juce::ValueTree addSample (const juce::String& fileName, const juce::AudioBuffer<float>& audio, double fileRate,
                                   int root = 60, juce::Range<int> keys = { 0, 127 }, juce::Range<int> velocities = { 0, 127 },
                                   int layer = 0, int bitDepth = 24)
        {
            const auto file = folder / fileName;
            writeAudioFile (file, audio, fileRate, bitDepth);

            auto layerTree = getLayer (layer);
            // The number of samples already in the layer becomes the new one's index: 0 for the
            // first, 1 for the second.
            const auto index = layerTree.getNumChildren();
            auto sample = createSampleState (index, file, root, keys.getStart(), keys.getEnd(), velocities.getStart(), velocities.getEnd());
            // Lengths count the file's own frames, whatever rate the engine runs at.
            sample.setProperty (IDs::sampleLength, audio.getNumSamples(), nullptr);
            sample.setProperty (IDs::sampleEnd, (double) audio.getNumSamples(), nullptr);
            sample.setProperty (IDs::loopEnd, (double) audio.getNumSamples(), nullptr);
            sample.setProperty (IDs::sampleFadein, 0.0, nullptr);
            sample.setProperty (IDs::sampleFadeout, 0.0, nullptr);
            // Appended last, so a listener on the tree sees the sample with its range already set.
            layerTree.appendChild (sample, nullptr);
            return sample;
        }

        /** Plain levels: no limiter, instant envelope. */
        void useNeutralPreset()
        {
            auto preset = getPreset();
            preset.setProperty (IDs::limiterOnOff, 0, nullptr);
            preset.setProperty (IDs::attack, 0.0, nullptr);
            preset.setProperty (IDs::sustain, 1.0, nullptr);
            preset.setProperty (IDs::release, 0.01, nullptr);
        }

        // The new engine is built before the old one is destroyed, so for a moment both hold the
        // same tree. Reset the engine first where that matters. The reader stays the caller's.
        SamplerProcessor& start (Dadaduzo::Reader* reader = nullptr, int blockSize = 512, int outputs = 2)
        {
            engine = std::make_unique<SamplerProcessor> (instrument, reader);
            engine->prepareSampler (sampleRate, blockSize, 0, outputs);
            return *engine;
        }

        // The engine's current preset, which need not be the one at index 0 that getPreset()
        // returns.
        PresetParameters& preset() { return *engine->getInstrumentParameters().getCurrentPreset(); }

        // Event times count from the start of this call, while the engine's state carries over: a
        // note left on keeps sounding in the next call. A velocity of 0 means note-off, and an
        // event at or past numSamples is dropped.
        juce::AudioBuffer<float> render (int numSamples, const std::vector<SamplerEvent>& events, int numChannels = 2,
                                         int blockSize = 512)
        {
            juce::AudioBuffer<float> out (numChannels, numSamples);
            out.clear();
            juce::AudioBuffer<float> block (numChannels, blockSize);
            juce::MidiBuffer midi;

            for (int start = 0; start < numSamples; start += blockSize)
            {
                // The last block may be short: 4800 samples in blocks of 512 give nine full ones
                // and one of 192.
                const int n = std::min (blockSize, numSamples - start);
                block.setSize (numChannels, n, false, false, true);
                midi.clear();

                // The whole list is scanned for each block, so events need no sorting. An event at
                // 3000 falls in the block starting at 2560, at offset 440.
                for (const auto& e : events)
                    if (e.sample >= start && e.sample < start + n)
                        midi.addEvent (e.velocity > 0.0f ? juce::MidiMessage::noteOn (1, e.note, e.velocity)
                                                         : juce::MidiMessage::noteOff (1, e.note),
                                       e.sample - start);

                engine->processBlock (block, midi);

                for (int ch = 0; ch < numChannels; ++ch)
                    out.copyFrom (ch, start, block, ch, 0, n);
            }

            return out;
        }

        /** Lets the engine's timer and the wrappers' async updates run. */
        static void pump (int milliseconds = 250)
        {
            // Blocks for the whole time while dispatching messages, so it has to be called on the
            // message thread.
            juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
        }

        int countVoices (bool synthVoices)
        {
            int count = 0;
            auto& synth = engine->getSynthesiser();

            // A voice that is not a VelmoraVoice counts as a synth voice. With four VelmoraVoices
            // and eight others, false gives 4 and true gives 8.
            for (int i = 0; i < synth.getNumVoices(); ++i)
                count += (dynamic_cast<VelmoraVoice*> (synth.getVoice (i)) == nullptr) == synthVoices ? 1 : 0;

            return count;
        }
    };
}
