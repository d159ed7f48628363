// SPDX-License-Identifier: GPL-3.0-or-later
// The export's data-file stage: an instrument of many long samples re-encoded into a container
// (24-bit FLAC), against the reference encoder `flac -0` run on the same files one after
// another on one core.
// Usage: velmora_bench_export [samples = 200] [seconds per sample = 10]
// Needs about 1.2 GB of temporary disk space at the defaults; everything is deleted at exit.
#include "Export/ExportOptions.h"
#include "Export/ResourceExportThread.h"
#include "Utils/Platform.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>

namespace
{
using Clock = std::chrono::steady_clock;

double secondsSince (Clock::time_point start)
{
    return std::chrono::duration<double> (Clock::now() - start).count();
}

constexpr double megabyte = 1024.0 * 1024.0;

struct BenchFolder
{
    juce::File folder = Velmora::Platform::getFolder (Velmora::Platform::Folder::temporary)
                            .getNonexistentChildFile ("velmora-export-bench", "", false);

    BenchFolder() { folder.createDirectory(); }
    ~BenchFolder() { folder.deleteRecursively(); }
};

/** A decaying sine with a little noise: compresses about as well as a real recording. */
void writeSource (const juce::File& file, double rate, int frames, unsigned seed)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (file.createOutputStream().release(), rate, 2, 24, {}, 0));
    std::mt19937 rng (seed);
    std::normal_distribution<float> noise (0.0f, 0.001f);
    const auto frequency = 55.0 * std::pow (2.0, (seed % 60) / 12.0);
    juce::AudioBuffer<float> block (2, 48000);

    for (int done = 0; done < frames; done += block.getNumSamples())
    {
        const auto count = std::min (block.getNumSamples(), frames - done);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < count; ++i)
            {
                const auto t = (done + i) / rate;
                block.setSample (ch, i, (float) (0.5 * std::exp (-t * 0.4) * std::sin (juce::MathConstants<double>::twoPi * frequency * t + ch))
                                          + noise (rng));
            }

        writer->writeFromAudioSampleBuffer (block, 0, count);
    }
}

juce::ValueTree projectWithSamples (const juce::Array<juce::File>& files)
{
    juce::ValueTree root ("VELMORA_STATE");
    juce::ValueTree instrument ("INSTRUMENT");
    juce::ValueTree preset ("PRESET");
    juce::ValueTree layer ("LAYER");

    for (const auto& f : files)
    {
        juce::ValueTree sample ("SAMPLE");
        sample.setProperty ("sampleName", f.getFileName(), nullptr);
        sample.setProperty ("sampleFilePath", f.getFullPathName(), nullptr);
        layer.addChild (sample, -1, nullptr);
    }

    preset.addChild (layer, -1, nullptr);
    instrument.addChild (preset, -1, nullptr);
    root.addChild (instrument, -1, nullptr);
    root.addChild (juce::ValueTree ("GUI"), -1, nullptr);
    return root;
}

/** `flac -0` on every file in turn, one process at a time; negative when flac is missing. */
double timeReferenceEncoder (const juce::Array<juce::File>& files, const juce::File& folder)
{
    const auto start = Clock::now();

    for (const auto& file : files)
    {
        juce::ChildProcess flac;
        const auto out = folder.getChildFile (file.getFileNameWithoutExtension() + ".flac");

        if (! flac.start (juce::StringArray { "flac", "-0", "-s", "-f", "-o", out.getFullPathName(), file.getFullPathName() }))
            return -1.0;

        flac.waitForProcessToFinish (-1);

        if (flac.getExitCode() != 0)
            return -1.0;

        out.deleteFile();
    }

    return secondsSince (start);
}
}

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    const auto samples = argc > 1 ? std::atoi (argv[1]) : 200;
    const auto seconds = argc > 2 ? std::atof (argv[2]) : 10.0;
    constexpr double rate = 48000.0;
    const auto frames = (int) (seconds * rate);
    const auto pcmBytes = (double) samples * frames * 2 * 3;
    const auto cores = juce::SystemStats::getNumCpus();

    BenchFolder bench;
    std::printf ("%d samples of %.0f s, stereo, 24-bit, 48 kHz: %.1f MB of PCM; %d cores\n",
                 samples, seconds, pcmBytes / megabyte, cores);

    auto start = Clock::now();
    juce::Array<juce::File> files;
    const auto sources = bench.folder.getChildFile ("sources");
    sources.createDirectory();

    for (int i = 0; i < samples; ++i)
    {
        files.add (sources.getChildFile ("sample" + juce::String (i).paddedLeft ('0', 4) + ".wav"));
        writeSource (files.getLast(), rate, frames, (unsigned) i + 1);
    }

    std::printf ("  generating the sources              %8.2f s\n", secondsSince (start));

    // The quick route: the container replaces F/PluginData.rom.
    ExportManager manager;
    auto& options = manager.getOptions();
    options.projectState = projectWithSamples (files);
    options.exportFolder = bench.folder.getChildFile ("export");
    options.pluginName = "Velmora";
    options.companyName = "Thornquill";
    options.uniqueCode = "Vlmo";
    options.quickExport = true;

    ExportManager::ResourceExportThread stage (manager.getMemoryLog());
    stage.setOptions (&options);

    start = Clock::now();
    const auto ok = stage.runStage();
    const auto exportSeconds = secondsSince (start);

    if (! ok)
    {
        std::printf ("export failed: %s\n", stage.getStatusText().toRawUTF8());
        return 1;
    }

    const auto container = options.exportFolder.getChildFile ("PluginData.rom");
    std::printf ("  export into the container           %8.2f s  %7.1f MB/s of PCM  (container %.1f MB)\n",
                 exportSeconds, pcmBytes / megabyte / exportSeconds, (double) container.getSize() / megabyte);

    const auto flacSeconds = timeReferenceEncoder (files, bench.folder);

    if (flacSeconds < 0)
    {
        std::printf ("  flac -0: not available (install the flac package)\n");
        return 0;
    }

    const auto target = 1.2 * flacSeconds / cores;
    std::printf ("  flac -0, one file after another     %8.2f s  %7.1f MB/s of PCM\n", flacSeconds, pcmBytes / megabyte / flacSeconds);
    std::printf ("  target: 1.2 x flac time / %d cores  %8.2f s  -> %s (%.2fx of the single-core time)\n",
                 cores, target, exportSeconds <= target ? "met" : "NOT met", exportSeconds / flacSeconds);
    return 0;
}
