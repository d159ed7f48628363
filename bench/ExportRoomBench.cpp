// SPDX-License-Identifier: GPL-3.0-or-later
// What an export of a large instrument writes, and the most room it takes in the temporary
// folder: Publish (with the bundle), "Test as Velmora" and the export form's "Export Plugin",
// each in a process of its own, beside the same measurement of another build of this file
// (an earlier version of the export), on the same samples and the same template.
//
// Written: the bytes the process hands the system to write while the route runs (`wchar` of
// /proc/self/io, whatever file system takes them; a rename writes none). Room in /tmp: the
// most the files below TMPDIR (a folder of the measurement's own) take on the disk, looked at
// every 2 ms. Both as multiples of the container's size.
//
// Usage: velmora_bench_exportroom [megabytes = 200] [another build of this benchmark]
// The other build: check out the earlier commit beside this one, copy this file and
// bench/CMakeLists.txt into it, and build its target velmora_bench_exportroom, e.g.
//   git worktree add /tmp/velmora-before 166f8b8
//   cp bench/ExportRoomBench.cpp bench/CMakeLists.txt /tmp/velmora-before/bench/
//   cmake -S /tmp/velmora-before -B /tmp/velmora-before/build -G Ninja -DCMAKE_BUILD_TYPE=Release
//   cmake --build /tmp/velmora-before/build --target velmora_bench_exportroom
//   build/bench/velmora_bench_exportroom 200 /tmp/velmora-before/build/bench/velmora_bench_exportroom
// Needs about six times the instrument in free disk space; everything is deleted at exit.
#include "export/BundleTemplateLocator.h"
#include "export/ExportBuildSequence.h"
#include "export/ExportManager.h"
#include "export/ExportOptions.h"
#include "BenchSupport.h"
#include "Utils/Platform.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <thread>

#include <sys/stat.h>

namespace
{
using namespace BenchSupport;
using Velmora::Platform::Folder;

const char* const routes[] = { "Publish", "Test as Velmora", "Export Plugin" };

/** The bytes this process has handed the system to write so far (all its threads). */
juce::int64 bytesHandedToWrite()
{
    std::ifstream io ("/proc/self/io");

    for (std::string key; io >> key;)
    {
        long long value = 0;
        io >> value;

        if (key == "wchar:")
            return (juce::int64) value;
    }

    return -1;
}

/** What the files below `folder` take on the disk. */
juce::int64 roomTakenBelow (const juce::File& folder)
{
    juce::int64 taken = 0;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles))
        if (struct stat info {}; ::lstat (entry.getFile().getFullPathName().toRawUTF8(), &info) == 0)
            taken += (juce::int64) info.st_blocks * 512;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, ".*", juce::File::findFilesAndDirectories))
        if (struct stat info {}; ::lstat (entry.getFile().getFullPathName().toRawUTF8(), &info) == 0)
            taken += (juce::int64) info.st_blocks * 512;

    return taken;
}

/** The most room the files below a folder take while the object lives. */
class PeakRoom
{
public:
    explicit PeakRoom (juce::File folderToWatch)
        : folder (std::move (folderToWatch)), watcher ([this]
          {
              while (! stop)
              {
                  peak = std::max (peak.load(), roomTakenBelow (folder));
                  std::this_thread::sleep_for (std::chrono::milliseconds (2));
              }
          })
    {
    }

    juce::int64 end()
    {
        stop = true;
        watcher.join();
        return peak;
    }

private:
    juce::File folder;
    std::atomic<bool> stop { false };
    std::atomic<juce::int64> peak { 0 };
    std::thread watcher;
};

/** Noise, which no encoder makes smaller: the container is about as large as the samples. */
void writeNoise (const juce::File& file, int frames, unsigned seed)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (file.createOutputStream().release(), 48000.0, 2, 24, {}, 0));
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
    juce::AudioBuffer<float> block (2, 48000);

    for (int done = 0; done < frames; done += block.getNumSamples())
    {
        const auto count = std::min (block.getNumSamples(), frames - done);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < count; ++i)
                block.setSample (ch, i, noise (rng));

        writer->writeFromAudioSampleBuffer (block, 0, count);
    }
}

/** The measuring process: every route of an export of the samples in `sources`, with the
    template bundle `templateBundle`, into folders below `work`; one line per route:
    name, ok, container bytes, bytes written, most room in TMPDIR, seconds. */
int measure (const juce::File& sources, const juce::File& templateBundle, const juce::File& work)
{
    // The temporary folder, the application data and the installed template: the measurement's own.
    const auto temporary = work.getChildFile ("tmp");
    temporary.createDirectory();
    ::chmod (temporary.getFullPathName().toRawUTF8(), 0700);
    ::setenv ("TMPDIR", temporary.getFullPathName().toRawUTF8(), 1);
    Velmora::Platform::setFolderOverride (Folder::userApplicationData, work.getChildFile ("AppData"));
    Velmora::Platform::setFolderOverride (Folder::commonVST3, templateBundle.getParentDirectory());

    if (Velmora::Platform::getFolder (Folder::temporary) != temporary)
    {
        std::fprintf (stderr, "the temporary folder is not %s\n", temporary.getFullPathName().toRawUTF8());
        return 1;
    }

    juce::Array<juce::File> files;

    for (const auto& entry : juce::RangedDirectoryIterator (sources, false, "*.wav"))
        files.add (entry.getFile());

    files.sort();
    const auto project = projectWithSamples (files);

    for (const auto* route : routes)
    {
        const juce::String name (route);
        const auto folder = work.getChildFile ("Exports");
        Velmora::Platform::deleteRecursively (folder);
        folder.createDirectory();

        ExportManager manager ("bench", {});
        auto& options = manager.getOptions();
        options.projectState = project.createCopy();
        options.pluginName = name == "Test as Velmora" ? "Velmora" : "Bench";
        options.companyName = name == "Test as Velmora" ? "Thornquill" : "Bench";
        options.uniqueCode = name == "Test as Velmora" ? "Vlmo" : "Bnch";
        options.quickExport = name == "Test as Velmora";
        options.exportWindows = true;
        options.exportMac = false;
        options.exportFolder = options.quickExport ? work.getChildFile ("AppData/Thornquill/Velmora") : folder;

        const auto container = name == "Publish"         ? folder.getChildFile ("Bench_Data/PluginData.rom")
                             : name == "Test as Velmora" ? options.exportFolder.getChildFile ("PluginData.rom")
                                                         : folder.getChildFile ("Bench.vst3/Contents/Resources/PluginData.rom");

        PeakRoom room (temporary);
        const auto writtenBefore = bytesHandedToWrite();
        const auto start = Clock::now();
        bool ok = false;

        if (name == "Export Plugin")
        {
            ok = manager.exportPluginToFolder (folder).wasOk();
        }
        else
        {
            ExportBuildSequence sequence (manager);
            ok = sequence.runSequence();
        }

        const auto seconds = secondsSince (start);
        const auto written = bytesHandedToWrite() - writtenBefore;
        const auto peak = room.end();

        if (! ok)
            std::fprintf (stderr, "%s failed:\n%s\n", route, manager.getMemoryLog().getBuffer().toRawUTF8());

        std::printf ("%s|%d|%lld|%lld|%lld|%.2f\n", route, ok ? 1 : 0, (long long) container.getSize(), (long long) written,
                     (long long) peak, seconds);
        std::fflush (stdout);

        Velmora::Platform::deleteRecursively (folder);
        Velmora::Platform::deleteRecursively (work.getChildFile ("AppData"));
    }

    return 0;
}

struct Figures { bool ok = false; double container = 0, written = 0, peak = 0, seconds = 0; };

/** Runs `program` as a measuring process and reads its lines. */
std::map<juce::String, Figures> measureWith (const juce::String& program, const juce::File& sources, const juce::File& templateBundle,
                                             const juce::File& work)
{
    std::map<juce::String, Figures> figures;
    juce::ChildProcess child;

    if (! child.start (juce::StringArray { program, "--measure", sources.getFullPathName(), templateBundle.getFullPathName(),
                                           work.getFullPathName() }, juce::ChildProcess::wantStdOut))
        return figures;

    for (const auto& line : juce::StringArray::fromLines (child.readAllProcessOutput()))
    {
        const auto fields = juce::StringArray::fromTokens (line, "|", "");

        if (fields.size() == 6)
            figures[fields[0]] = { fields[1] == "1", fields[2].getDoubleValue(), fields[3].getDoubleValue(), fields[4].getDoubleValue(),
                                   fields[5].getDoubleValue() };
    }

    child.waitForProcessToFinish (-1);
    return figures;
}
}

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI framework;

    if (argc == 5 && juce::String (argv[1]) == "--measure")
        return measure (juce::File (argv[2]), juce::File (argv[3]), juce::File (argv[4]));

    const auto megabytes = argc > 1 ? std::atof (argv[1]) : 200.0;
    const juce::String before (argc > 2 ? argv[2] : "");

    BenchFolder bench ("velmora-export-room-bench");
    const auto sources = bench.folder.getChildFile ("sources");
    sources.createDirectory();

    // Files of about 10 MB of 24-bit stereo at 48 kHz.
    constexpr int framesPerFile = 10 * 1024 * 1024 / 6;
    const auto numFiles = juce::jmax (1, juce::roundToInt (megabytes * megabyte / (framesPerFile * 6.0)));

    for (int i = 0; i < numFiles; ++i)
        writeNoise (sources.getChildFile ("noise" + juce::String (i).paddedLeft ('0', 3) + ".wav"), framesPerFile, (unsigned) i + 1);

    // One template for both builds, installed as the per-user VST3 folder would hold it.
    const auto found = BundleTemplateLocator::find (0, Velmora::Platform::getExecutableFile(), [] (const juce::String&) {});
    const auto templateBundle = bench.folder.getChildFile ("VST3/Velmora.vst3");

    if (found == juce::File() || ! Velmora::Platform::copyFolder (found, templateBundle))
    {
        std::printf ("no template bundle found (build the instrument template first)\n");
        return 1;
    }

    const auto self = Velmora::Platform::getExecutableFile().getFullPathName();
    const auto after = measureWith (self, sources, templateBundle, bench.folder.getChildFile ("after"));
    const auto earlier = before.isNotEmpty() ? measureWith (before, sources, templateBundle, bench.folder.getChildFile ("before"))
                                             : std::map<juce::String, Figures>();

    std::printf ("An instrument of %d samples of noise (%.1f MB of PCM). Written: bytes handed to the system to write "
                 "(wchar); /tmp: the most room taken in TMPDIR. Both as multiples of the container.\n",
                 numFiles, numFiles * framesPerFile * 6.0 / megabyte);
    std::printf ("%-16s %12s | %-30s | %-30s\n", "route", "container MB", before.isNotEmpty() ? "before: written   /tmp      s" : "",
                 "this build: written   /tmp      s");

    const auto cell = [] (const std::map<juce::String, Figures>& set, const juce::String& route)
    {
        const auto found = set.find (route);

        if (found == set.end())
            return juce::String ("-");

        const auto& f = found->second;

        if (! f.ok)
            return juce::String ("failed");

        return juce::String::formatted ("%13.2f %7.2f %7.1f", f.written / f.container, f.peak / f.container, f.seconds);
    };

    for (const auto* route : routes)
    {
        const auto found = after.find (route);
        const auto container = found != after.end() ? found->second.container / megabyte : 0.0;
        std::printf ("%-16s %12.1f | %-30s | %-30s\n", route, container, before.isNotEmpty() ? cell (earlier, route).toRawUTF8() : "",
                     cell (after, route).toRawUTF8());
    }

    return 0;
}
