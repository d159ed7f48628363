// SPDX-License-Identifier: GPL-3.0-or-later
// The export's data-file stage: an instrument of many long samples re-encoded into a container
// (24-bit FLAC), against the reference encoder `flac -0` run on the same files one after
// another on one core.
// Usage: velmora_bench_export [samples = 200] [seconds per sample = 10]
// Needs about 1.2 GB of temporary disk space at the defaults; everything is deleted at exit.
#include "export/ExportOptions.h"
#include "export/ResourceExportThread.h"
#include "BenchSupport.h"
#include "Utils/Platform.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>

namespace
{
using namespace BenchSupport;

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

    BenchFolder bench ("velmora-export-bench");
    std::printf ("%d samples of %.0f s, stereo, 24-bit, 48 kHz: %.1f MB of PCM; %d cores\n",
                 samples, seconds, pcmBytes / megabyte, cores);

    auto start = Clock::now();
    juce::Array<juce::File> files;
    const auto sources = bench.folder.getChildFile ("sources");
    sources.createDirectory();

    for (int i = 0; i < samples; ++i)
    {
        files.add (sources.getChildFile ("sample" + juce::String (i).paddedLeft ('0', 4) + ".wav"));
        writeSource (files.getLast(), 2, 24, rate, frames, (unsigned) i + 1);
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
