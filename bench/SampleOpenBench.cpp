// SPDX-License-Identifier: GPL-3.0-or-later
// Cost of opening and reading a sample as the program does (the name looked at, opened without
// waiting, the open file judged and read: Platform::createReaderFor) beside the framework's own
// AudioFormatManager::createReaderFor (File), which opens the name with a plain open. N
// generated one-second 44.1 kHz stereo files of each format are opened and read whole, the two
// taking turns, best of five runs each, thread CPU time and wall-clock time.
#include "BenchSupport.h"

#include "Utils/FolderListing.h"
#include "Utils/PrivateFolder.h"
#include "Utils/RegularFileMedia.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>

using BenchSupport::threadCpuSeconds;

namespace
{
    constexpr int filesPerFormat = 200;
    constexpr int runs = 5;

    // Writes the same tone filesPerFormat times, as Tone_0, Tone_1 and so on, and returns the
    // files for measure to open. A file whose stream or writer cannot be made is left out, so the
    // list can be shorter than filesPerFormat.
    juce::Array<juce::File> writeFiles (const juce::File& folder, juce::AudioFormat& format, const juce::String& extension, int bits)
    {
        constexpr double sampleRate = 44100.0;
        juce::AudioBuffer<float> tone (2, (int) sampleRate);

        // The first channel is a sine at 220 Hz and the second one at 330 Hz, both peaking at 0.5.
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < tone.getNumSamples(); ++i)
                tone.setSample (channel, i, 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * (220.0 + 110.0 * channel) * i / sampleRate));

        juce::Array<juce::File> files;

        for (int i = 0; i < filesPerFormat; ++i)
        {
            const auto file = folder.getChildFile ("Tone_" + juce::String (i) + extension);
            auto stream = file.createOutputStream();

            if (stream == nullptr)
                continue;

            std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (stream.get(), sampleRate, 2, bits, {}, 0));

            if (writer == nullptr)
                continue;

            // Once made, the writer owns the stream and deletes it, so the unique_ptr has to let
            // go. This must come after the null check: a failed createWriterFor leaves the stream
            // with the caller, and it would leak.
            stream.release();
            writer->writeFromAudioSampleBuffer (tone, 0, tone.getNumSamples());
            files.add (file);
        }

        return files;
    }

    struct Cost
    {
        // Both start at the largest double, so the first run always replaces them.
        double cpu = std::numeric_limits<double>::max(), wall = std::numeric_limits<double>::max();
    };

    // Times one pass over the files and lowers best where this pass was faster. CPU and wall time
    // are lowered separately, so the two figures may come from different runs. `open` must return
    // a raw pointer that the caller owns.
    template <typename Open>
    void measure (Cost& best, const juce::Array<juce::File>& files, Open&& open, float& sink)
    {
        const auto wallStart = std::chrono::steady_clock::now();
        const auto cpuStart = threadCpuSeconds();
        juce::AudioBuffer<float> buffer;

        for (const auto& file : files)
        {
            const std::unique_ptr<juce::AudioFormatReader> reader (open (file));

            if (reader == nullptr)
                continue;

            // The last argument keeps the memory already held when it is big enough, so with files
            // of equal length only the first one allocates.
            buffer.setSize ((int) reader->numChannels, (int) reader->lengthInSamples, false, false, true);
            reader->read (&buffer, 0, (int) reader->lengthInSamples, 0, true, true);
            sink += buffer.getSample (0, buffer.getNumSamples() / 2);
        }

        best.cpu = std::min (best.cpu, threadCpuSeconds() - cpuStart);
        best.wall = std::min (best.wall, std::chrono::duration<double> (std::chrono::steady_clock::now() - wallStart).count());
    }
}

int main()
{
    juce::ScopedJuceInitialiser_GUI juce;
    const auto made = Velmora::Platform::createPrivateFolder (juce::File::getSpecialLocation (juce::File::tempDirectory), "velmora-sampleopen");
    const auto folder = made.getPathOf();

    if (! made.isValid())
    {
        std::fprintf (stderr, "no private working folder could be made\n");
        return 1;
    }

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    struct Kind
    {
        const char* label;
        juce::AudioFormat* format;
        const char* extension;
        int bits;
    };

    juce::WavAudioFormat wav;
    juce::FlacAudioFormat flac;
    const Kind kinds[] = { { "WAV 16-bit", &wav, ".wav", 16 }, { "WAV 24-bit", &wav, ".wav", 24 }, { "FLAC 24-bit", &flac, ".flac", 24 } };

    std::printf ("%d one-second stereo files of each format, opened and read whole; best of %d\n", filesPerFormat, runs);
    std::printf ("%-12s %14s %14s %14s %14s %8s\n", "format", "ours CPU ms", "framework ms", "ours wall ms", "framework ms", "ratio");
    float sink = 0.0f;
    int round = 0;

    for (const auto& kind : kinds)
    {
        // Each kind gets its own numbered subfolder because both WAV kinds use the names
        // Tone_0.wav onwards, and an output stream on an existing file appends to it.
        const auto here = folder.getChildFile (juce::String (++round));
        here.createDirectory();
        const auto files = writeFiles (here, *kind.format, kind.extension, kind.bits);
        Cost ours, framework;

        for (int run = 0; run < runs; ++run)
        {
            // The reader is released into a raw pointer, which measure takes over, as it does with
            // the framework's. Taking turns within each run spreads changes in machine load and
            // file caching over both sides.
            measure (ours, files, [&] (const juce::File& file) { return Velmora::Platform::createReaderFor (formats, file).release(); }, sink);
            measure (framework, files, [&] (const juce::File& file) { return formats.createReaderFor (file); }, sink);
        }

        // The ratio uses CPU time only: 30 ms against the framework's 20 ms prints 1.500.
        std::printf ("%-12s %14.2f %14.2f %14.2f %14.2f %8.3f\n", kind.label, ours.cpu * 1000.0, framework.cpu * 1000.0,
                     ours.wall * 1000.0, framework.wall * 1000.0, ours.cpu / framework.cpu);
    }

    // Multiplying by zero keeps the printed value constant while still using sink, so the decoded
    // samples count as needed.
    std::printf ("(ratio: our CPU time over the framework's; %g)\n", (double) sink * 0.0);
    return 0;
}
