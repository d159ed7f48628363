// SPDX-License-Identifier: GPL-3.0-or-later
// Time from a saved project file to a playable engine, for a project of 100 and one of 1000
// short generated samples (0.1 s, 44.1 kHz, 16-bit mono WAV, one per key and velocity zone):
// reading and parsing the file, building the sampler on its instrument, loading every sample,
// and the missing-sample check that follows every open. Then one block is rendered with a note
// held, to show the engine plays. The time per sample should stay flat from 100 to 1000.
// Usage: velmora_bench_projectopen [runs]   (best of `runs`, default 3)
#include "BenchSupport.h"
#include "mapping/MissingSamples/MissingSampleRule.h"
#include "shell/Project/ProjectFileIO.h"

#include "Parameters/Identifiers.h"
#include "Parameters/ProjectTree.h"
#include "Sampler/SamplerProcessor.h"
#include "Utils/FolderListing.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

using BenchSupport::threadCpuSeconds;

namespace
{
    constexpr double fileRate = 44100.0;
    constexpr int sampleLength = 4410;

    void writeTone (const juce::File& file, double frequency)
    {
        juce::AudioBuffer<float> audio (1, sampleLength);

        for (int i = 0; i < sampleLength; ++i)
            audio.setSample (0, i, (float) (0.3 * std::sin (juce::MathConstants<double>::twoPi * frequency * i / fileRate)));

        file.getParentDirectory().createDirectory();
        file.deleteFile();
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (file.createOutputStream().release(), fileRate, 1, 16, {}, 0));
        writer->writeFromAudioSampleBuffer (audio, 0, sampleLength);
    }

    /** A project file whose one layer maps `count` samples over keys and velocity zones. */
    juce::File writeProject (const juce::File& folder, int count)
    {
        auto project = createProjectState();
        auto layer = project.getChildWithName (IDs::INSTRUMENT).getChild (0).getChild (0);

        for (int i = 0; i < count; ++i)
        {
            const auto file = folder.getChildFile ("Samples").getChildFile ("s" + juce::String (i) + ".wav");
            writeTone (file, 110.0 + i);

            const int key = i % 128, zone = (i / 128) % 8;
            auto sample = createSampleState (i, file, key, key, key, zone * 16, zone * 16 + 15);
            sample.setProperty (IDs::sampleLength, sampleLength, nullptr);
            sample.setProperty (IDs::sampleEnd, (double) sampleLength, nullptr);
            layer.appendChild (sample, nullptr);
        }

        const auto projectFile = folder.getChildFile ("bench.vlmra");
        ProjectFileIO::saveValueTree (project, projectFile, true);
        return projectFile;
    }

    struct Timing
    {
        double wall = 0, cpu = 0;
        int sounds = 0, missing = 0;
        float peak = 0;
    };

    Timing openOnce (const juce::File& projectFile)
    {
        const auto wallStart = juce::Time::getMillisecondCounterHiRes();
        const auto cpuStart = threadCpuSeconds();

        const auto project = ProjectFileIO::loadInstrumentFromDisk (projectFile);
        SamplerProcessor engine (project.getChildWithName (IDs::INSTRUMENT));
        engine.prepareSampler (48000.0, 512, 0, 2);
        engine.reloadSamples();
        const auto missing = MissingSampleRule::findMissing (engine.getAllSampleParams());

        Timing timing;
        timing.wall = (juce::Time::getMillisecondCounterHiRes() - wallStart) / 1000.0;
        timing.cpu = threadCpuSeconds() - cpuStart;
        timing.sounds = engine.getNumSamplerSounds();
        timing.missing = (int) missing.size();

        juce::AudioBuffer<float> block (2, 512);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 10), 0); // velocity zone 0
        engine.processBlock (block, midi);
        timing.peak = block.getMagnitude (0, 512);
        return timing;
    }
}

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const int runs = argc > 1 ? std::max (1, std::atoi (argv[1])) : 3;
    const auto folder = juce::File::createTempFile ("velmora-open-bench");

    std::printf ("Open a project to a playable engine (best of %d runs, one core)\n", runs);
    std::printf ("%8s %10s %10s %12s %8s %8s %8s\n", "samples", "wall s", "cpu s", "ms/sample", "sounds", "missing", "peak");

    double perSample100 = 0;

    for (const int count : { 100, 1000 })
    {
        const auto projectFolder = folder.getChildFile (juce::String (count));
        projectFolder.createDirectory();
        const auto projectFile = writeProject (projectFolder, count);

        Timing best;
        best.wall = 1.0e9;

        for (int run = 0; run < runs; ++run)
            if (const auto timing = openOnce (projectFile); timing.wall < best.wall)
                best = timing;

        const auto perSample = best.wall * 1000.0 / count;

        if (count == 100)
            perSample100 = perSample;

        std::printf ("%8d %10.3f %10.3f %12.3f %8d %8d %8.3f\n", count, best.wall, best.cpu, perSample, best.sounds,
                     best.missing, best.peak);

        if (count == 1000)
            std::printf ("growth per sample, 1000 against 100: %.2fx (1.00 is linear)\n\n", perSample / perSample100);
    }

    Velmora::Platform::deleteRecursively (folder);
    return 0;
}
