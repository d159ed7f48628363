// SPDX-License-Identifier: GPL-3.0-or-later
// Cost of importing samples into one layer through the mapping page: N generated one-second
// 44.1 kHz 16-bit mono WAVs (half named with a note, half found from the pitch of their audio)
// added in one import to an empty layer, for N = 125, 250 and 500, so that the growth can be
// read off. Wall-clock and thread CPU time, best of three runs each. The program's files go to
// a temporary HOME.
#include "BenchSupport.h"
#include "mapping/Editor/MappingEditor.h"

#include "Parameters/ProjectTree.h"
#include "Utils/FolderListing.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

using BenchSupport::threadCpuSeconds;

namespace
{
    const char* const noteNames[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };

    /** Files 0, 2, 4 ... carry a note name; the others are sines at a note's pitch. */
    juce::StringArray writeFiles (const juce::File& folder, int count)
    {
        constexpr double sampleRate = 44100.0;
        const int length = (int) sampleRate;
        juce::StringArray paths;
        juce::WavAudioFormat wav;

        for (int i = 0; i < count; ++i)
        {
            const auto note = 36 + (i % 60);
            const auto named = i % 2 == 0;
            const auto name = named ? juce::String ("Piano_") + noteNames[note % 12] + juce::String (note / 12 - 2) + "_" + juce::String (i)
                                    : "Take_" + juce::String (i);
            const auto file = folder.getChildFile (name + ".wav");
            const auto hz = 440.0 * std::pow (2.0, (note - 69) / 12.0);

            juce::AudioBuffer<float> audio (1, length);

            for (int s = 0; s < length; ++s)
                audio.setSample (0, s, (float) (0.5 * std::sin (juce::MathConstants<double>::twoPi * hz * s / sampleRate)));

            file.deleteFile();
            std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (file.createOutputStream().release(), sampleRate, 1, 16, {}, 0));
            writer->writeFromAudioSampleBuffer (audio, 0, length);
            paths.add (file.getFullPathName());
        }

        return paths;
    }

    struct Timing { double wallSeconds, cpuSeconds; int added; };

    Timing importOnce (const juce::StringArray& paths)
    {
        auto state = createInstrumentState();
        InstrumentParameters instrument (state);
        juce::MidiKeyboardState keys;
        MappingEditor page (instrument, keys, {});
        page.setSize (1500, 820);

        const auto wallStart = juce::Time::getMillisecondCounterHiRes();
        const auto cpuStart = threadCpuSeconds();
        page.addSamples (paths);
        const auto cpu = threadCpuSeconds() - cpuStart;
        const auto wall = (juce::Time::getMillisecondCounterHiRes() - wallStart) * 0.001;

        return { wall, cpu, instrument.getCurrentPreset()->getLayerParameters (0)->getNumSamples() };
    }
}

int main()
{
    const auto home = juce::File::createTempFile ("velmora-import-bench");
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

    {
        juce::ScopedJuceInitialiser_GUI gui;
        const auto folder = home.getChildFile ("samples");
        folder.createDirectory();
        const auto all = writeFiles (folder, 500);

        std::printf ("%6s %10s %10s %14s\n", "files", "wall s", "cpu s", "cpu ms / file");

        for (const auto count : { 125, 250, 500 })
        {
            juce::StringArray paths;

            for (int i = 0; i < count; ++i)
                paths.add (all[i]);

            Timing best { 1.0e9, 1.0e9, 0 };

            for (int run = 0; run < 3; ++run)
            {
                const auto t = importOnce (paths);
                best = { juce::jmin (best.wallSeconds, t.wallSeconds), juce::jmin (best.cpuSeconds, t.cpuSeconds), t.added };
            }

            std::printf ("%6d %10.3f %10.3f %14.3f   (%d added)\n", count, best.wallSeconds, best.cpuSeconds,
                         best.cpuSeconds * 1000.0 / count, best.added);
        }
    }

    Velmora::Platform::deleteRecursively (home);
    return 0;
}
