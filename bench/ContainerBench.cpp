// SPDX-License-Identifier: GPL-3.0-or-later
// The data container: writing and reading an instrument's samples, and finding every sample
// of instruments of growing size.
// Usage: velmora_bench_container [samples = 200] [seconds per sample = 10]
// Needs about 1.2 GB of temporary disk space at the defaults; everything is deleted at exit.
#include "Parameters/DadaduzoReader.h"
#include "Parameters/DadaduzoWriter.h"
#include "BenchSupport.h"
#include "Utils/FolderListing.h"
#include "Utils/Platform.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <random>
#include <vector>

namespace
{
using namespace BenchSupport;


// The seed i + 1 sets both pitch and noise in writeSource. Pitches repeat after 60 files, but the
// noise differs, so the files do not become copies of one another. Padding gives names such as
// sample0007.wav.
juce::Array<juce::File> makeSources (const juce::File& folder, int count, int channels, int bits, double rate, int frames)
{
    juce::Array<juce::File> files;
    folder.createDirectory();

    for (int i = 0; i < count; ++i)
    {
        files.add (folder.getChildFile ("sample" + juce::String (i).paddedLeft ('0', 4) + ".wav"));
        writeSource (files.getLast(), channels, bits, rate, frames, (unsigned) i + 1);
    }

    return files;
}

// The steps run in order and stop at the first that fails. Only addInstrumentSamples is given
// `error`, so the printed reason is empty if an earlier step failed. The writer is local and
// therefore destroyed before the caller stops its clock or asks for the file's size.
bool writeContainer (const juce::File& container, const juce::ValueTree& project, const Dadaduzo::ExportSettings& settings)
{
    Dadaduzo::Writer writer;
    juce::String error;

    if (writer.open (container, 0x5eed5eedu, false) && writer.addInstrument (project)
         && writer.addInstrumentSamples (project, error, settings))
        return true;

    std::printf ("writing failed: %s\n", error.toRawUTF8());
    return false;
}

void throughput (int samples, double seconds, const juce::File& folder)
{
    const int channels = 2, bits = 24;
    const double rate = 48000.0;
    const auto frames = (int) (seconds * rate);
    // Starting the product with a double avoids int overflow: 1000 samples of 10 s come to 2.88e9
    // bytes. The defaults give 200 x 480000 x 2 x 3 = 576000000 bytes, printed as 549.3 MB.
    const auto pcmBytes = (double) samples * frames * channels * (bits / 8);

    std::printf ("\n%d samples of %.0f s, %d-bit, %d channels, %.0f Hz: %.1f MB of PCM\n",
                 samples, seconds, bits, channels, rate, pcmBytes / megabyte);

    auto start = Clock::now();
    // The sources are made once, outside the write timings, and both settings export the same
    // files.
    const auto files = makeSources (folder.getChildFile ("sources"), samples, channels, bits, rate, frames);
    std::printf ("  generating the sources                 %8.2f s\n", secondsSince (start));

    const auto project = projectWithSamples (files);
    const auto container = folder.getChildFile ("PluginData.rom");

    struct Run { const char* label; Dadaduzo::ExportSettings settings; };
    const Run runs[] = {
        { "uncompressed 24-bit WAV", { Dadaduzo::SampleBitDepth::Bit24, Dadaduzo::SampleCompression::None } },
        { "24-bit FLAC (export default)", {} },
    };

    for (const auto& run : runs)
    {
        start = Clock::now();
        // Returning here skips the clean-up at the end of the function; the files then stay until
        // main's BenchFolder is destroyed.
        if (! writeContainer (container, project, run.settings))
            return;
        const auto writeSeconds = secondsSince (start);
        const auto size = (double) container.getSize();

        // The two rates share one time but not one size. If 549.3 MB of PCM became a 300 MB
        // container in 2 s, they would read 274.7 and 150.0 MB/s.
        std::printf ("  write, %-30s %8.2f s  %7.1f MB/s of PCM  %7.1f MB/s to the container (%.1f MB)\n",
                     run.label, writeSeconds, pcmBytes / megabyte / writeSeconds, size / megabyte / writeSeconds, size / megabyte);

        // Reading right after writing: the file is in the page cache, so this is the cost of
        // the reader itself (scan, seeks, deciphering), not of the disk.
        std::vector<char> buffer (1 << 16);
        start = Clock::now();
        {
            // The reader is built inside the timed block, so opening the container counts towards
            // the result.
            Dadaduzo::Reader reader (container);
            for (const auto& f : files)
                if (auto stream = reader.findSample (Dadaduzo::getUniqueID (f.getFullPathName())))
                    while (stream->read (buffer.data(), (int) buffer.size()) > 0) {}
        }
        const auto readSeconds = secondsSince (start);
        // The rate uses the size of the whole container, not a count of the bytes read in the
        // loop.
        std::printf ("  read,  %-30s %8.2f s  %7.1f MB/s of chunk data (warm cache)\n", run.label, readSeconds, size / megabyte / readSeconds);

        // Registering the formats and allocating a buffer for a full sample happen before the
        // clock starts, so only lookup, reader creation and decoding are timed.
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        juce::AudioBuffer<float> decoded (channels, frames);
        juce::int64 framesDecoded = 0;

        start = Clock::now();
        {
            Dadaduzo::Reader reader (container);
            for (const auto& f : files)
                if (std::unique_ptr<juce::AudioFormatReader> audio { formats.createReaderFor (reader.findSample (Dadaduzo::getUniqueID (f.getFullPathName()))) })
                {
                    audio->read (&decoded, 0, (int) audio->lengthInSamples, 0, true, true);
                    // A sample that yields no reader adds nothing, so the printed count shows
                    // whether all were decoded: 96000000 frames at the defaults. Decoding those
                    // 2000 s of sound in 4 s would print 500.0 x real time.
                    framesDecoded += audio->lengthInSamples;
                }
        }
        const auto decodeSeconds = secondsSince (start);
        std::printf ("  decode, %-29s %8.2f s  %7.1f x real time (%lld frames)\n", run.label, decodeSeconds,
                     (double) framesDecoded / rate / decodeSeconds, (long long) framesDecoded);
    }

    // Frees the disk space before lookupScaling writes its own files.
    Velmora::Platform::deleteRecursively (folder.getChildFile ("sources"));
    container.deleteFile();
}

void lookupScaling (const juce::File& folder)
{
    std::printf ("\nfinding every sample of an instrument (shuffled order, file in the page cache)\n");
    std::printf ("  %6s %12s %14s %18s %20s\n", "N", "write (s)", "one reader", "per lookup", "fresh reader each");

    // Each step has ten times the samples, so a per-lookup time that stays level means the cost
    // does not depend on the instrument's size.
    for (int n : { 10, 100, 1000 })
    {
        const auto sub = folder.getChildFile ("n" + juce::String (n));
        // Short samples: the lookup cost, not the data, is what grows here.
        const auto files = makeSources (sub.getChildFile ("sources"), n, 1, 16, 48000.0, 2400);
        const auto project = projectWithSamples (files);
        const auto container = sub.getChildFile ("PluginData.rom");

        auto start = Clock::now();
        if (! writeContainer (container, project, {}))
            return;
        const auto writeSeconds = secondsSince (start);

        std::vector<juce::int64> keys;
        for (const auto& f : files)
            keys.push_back (Dadaduzo::getUniqueID (f.getFullPathName()));
        // Shuffling keeps the lookups from following the order in which the samples were written.
        // The fixed seed repeats the same order on every start.
        std::shuffle (keys.begin(), keys.end(), std::mt19937 (3));

        // Counts the hits of both loops below, so a complete run ends at 2 * n, for example 200
        // for 100 samples.
        int found = 0;
        start = Clock::now();
        {
            Dadaduzo::Reader reader (container);
            for (auto key : keys)
                found += reader.findSample (key) != nullptr;
        }
        const auto oneReader = secondsSince (start);

        // A reader per lookup remembers nothing: every lookup scans from the start, as a
        // reader without its chunk index would.
        start = Clock::now();
        // The temporary reader lives until the end of the statement, and the stream it returned is
        // destroyed before it.
        for (auto key : keys)
            found += Dadaduzo::Reader (container).findSample (key) != nullptr;
        const auto freshEach = secondsSince (start);

        // The first and last time columns are totals for all n lookups; only the middle one is
        // divided by n. With n = 1000, 0.02 s prints as 20.00 ms and 20.0 us.
        std::printf ("  %6d %12.3f %11.2f ms %15.1f us %17.2f ms%s\n", n, writeSeconds, oneReader * 1e3,
                     oneReader * 1e6 / n, freshEach * 1e3, found == 2 * n ? "" : "  (MISSING SAMPLES)");

        // Each size is deleted before the next is made, so their files do not add up on disk.
        Velmora::Platform::deleteRecursively (sub);
    }
}
}

int main (int argc, char** argv)
{
    // Text that is not a number converts to 0, and the limits turn that into one sample and 0.1 s,
    // which is 4800 frames at 48 kHz.
    const auto samples = argc > 1 ? std::max (1, std::atoi (argv[1])) : 200;
    const auto seconds = argc > 2 ? std::max (0.1, std::atof (argv[2])) : 10.0;

    BenchFolder temp ("velmora-container-bench");
    std::printf ("data container, temporary files in %s\n", temp.folder.getFullPathName().toRawUTF8());

    // A failed write ends only the function it happens in, so the lookup table is still attempted
    // after a failure here.
    throughput (samples, seconds, temp.folder);
    lookupScaling (temp.folder);
    return 0;
}
