// SPDX-License-Identifier: GPL-3.0-or-later
// Instantiation of the plug-in processor over containers holding 10, 100 and 1000 samples:
// container search, project tree, face images and fonts, parameter binding (and, with the sound
// engine, the sounds). Usage: velmora_bench_pluginload [runs per size = 5]
#include "Parameters/DadaduzoWriter.h"
#include "Parameters/GUITree.h"
#include "Parameters/Identifiers.h"
#include "Parameters/ProjectTree.h"
#include "Shared/PluginIdentity.h"
#include "Shared/PluginProcessor.h"
#include "Utils/FolderListing.h"
#include "Utils/Platform.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

// Hands out one shared identity object. The names given to `init` appear again in the container
// path that `main` builds, so change them together.
VelmoraPluginInfo::Data& getPluginIdentity()
{
    static VelmoraPluginInfo::Data identity;
    // The initialiser of this static runs once, on the first call, so `identity` is filled in
    // before any caller receives it.
    static const bool initialised = [] {
        const auto code = VelmoraPluginInfo::Data::fourCharCode ("Vlmo");
        identity.init ("LoadBench", "Thornquill", code, code);
        return true;
    }();

    juce::ignoreUnused (initialised);
    return identity;
}

namespace
{
using Clock = std::chrono::steady_clock;
using Velmora::Platform::Folder;

/** Redirects every folder the plug-in touches into a temporary folder, removed at exit. */
struct BenchFolder
{
    // Picks a name not yet taken, so leftovers of an earlier run are not reused.
    juce::File folder = Velmora::Platform::getFolder (Folder::temporary).getNonexistentChildFile ("velmora-load-bench", "", false);

    BenchFolder()
    {
        folder.createDirectory();

        // Each kind gets a subfolder of its own, named by its enum value, so their files cannot
        // mix.
        for (auto kind : { Folder::userApplicationData, Folder::userDocuments, Folder::traces })
            Velmora::Platform::setFolderOverride (kind, folder.getChildFile ("home").getChildFile (juce::String ((int) kind)));
    }

    ~BenchFolder() { Velmora::Platform::deleteRecursively (folder); }
};

/** A short decaying tone, different per sample. */
void writeSource (const juce::File& file, int index)
{
    juce::WavAudioFormat wav;
    // The writer takes over the released stream; its destruction at the end of the function
    // completes the WAV file.
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (file.createOutputStream().release(), 44100.0, 1, 24, {}, 0));
    juce::AudioBuffer<float> block (1, 4410);

    // The pitch factor runs from 1.0 to 3.3 and repeats every 24 files, so index 24 sounds like
    // index 0. Over the 0.1 s the envelope falls from 0.5 to about 0.055.
    for (int i = 0; i < block.getNumSamples(); ++i)
        block.setSample (0, i, 0.5f * std::exp (-i / 2000.0f) * std::sin ((float) i * 0.01f * (1.0f + (float) (index % 24) * 0.1f)));

    writer->writeFromAudioSampleBuffer (block, 0, block.getNumSamples());
}

/** A project whose one preset maps `count` samples over the keyboard, in layers of 100. */
juce::ValueTree projectWith (int count, const juce::File& sources)
{
    auto project = createProjectState (createGUIState());
    auto preset = project.getChildWithName (IDs::INSTRUMENT).getChildWithName (IDs::PRESET);
    // Starts from an empty preset, so that the layers added below are the only ones and count from
    // 0.
    preset.removeAllChildren (nullptr);
    sources.createDirectory();

    for (int i = 0; i < count; ++i)
    {
        // Opens a layer at 0, 100, 200 and so on, before the sample that needs it; 1000 samples
        // give ten layers.
        if (i % 100 == 0)
            preset.appendChild (createLayerState (i / 100, "Layer " + juce::String (i / 100)), nullptr);

        const auto file = sources.getChildFile ("s" + juce::String (i) + ".wav");
        writeSource (file, i);

        const auto key = i % 128;
        // The last child is the layer being filled. Sample 250, for example, goes to layer 2 at
        // index 50 on key 122.
        preset.getChild (preset.getNumChildren() - 1).appendChild (createSampleState (i % 100, file, key, key, key, 0, 127), nullptr);
    }

    return project;
}

// Takes a copy, so sorting leaves the caller's order alone. `values` must not be empty; with an
// even count the upper of the two middle values is returned.
double median (std::vector<double> values)
{
    std::sort (values.begin(), values.end());
    return values[values.size() / 2];
}
}

int main (int argc, char** argv)
{
    // `atoi` gives 0 for text that is no number; raising it to 1 keeps `median` from getting an
    // empty list.
    const auto runs = argc > 1 ? std::max (1, std::atoi (argv[1])) : 5;
    const juce::ScopedJuceInitialiser_GUI framework;
    // Must stand before the first `getFolder` call below, which relies on the redirected folders.
    // Declared after `framework`, it is destroyed first, also on the early returns.
    BenchFolder bench;

    const auto container = Velmora::Platform::getFolder (Folder::userApplicationData)
                               .getChildFile ("Thornquill/LoadBench/PluginData.rom");

    std::printf ("plug-in instantiation, median of %d runs\n", runs);
    std::printf ("%8s %12s %14s %16s\n", "samples", "container", "instantiate", "per sample");

    for (const auto count : { 10, 100, 1000 })
    {
        const auto project = projectWith (count, bench.folder.getChildFile ("sources" + juce::String (count)));

        {
            container.getParentDirectory().createDirectory();
            // The enclosing block destroys the writer before the first timed run.
            Dadaduzo::Writer writer;
            juce::String error;

            if (! (writer.open (container, 0x5eed5eedu, false) && writer.addInstrument (project)
                   && writer.addInstrumentSamples (project, error)))
            {
                std::printf ("writing the container failed: %s\n", error.toRawUTF8());
                return 1;
            }
        }

        std::vector<double> seconds;

        for (int run = 0; run < runs; ++run)
        {
            // Only construction is timed; the processor is destroyed at the end of each pass,
            // outside the measurement, so no two exist at once.
            const auto start = Clock::now();
            auto processor = std::make_unique<VelmorAudioProcessor> (PluginVariant::instrument);
            seconds.push_back (std::chrono::duration<double> (Clock::now() - start).count());

            // Without an instrument the time would describe a load that found nothing, so the
            // benchmark stops.
            if (processor->getInstrumentParameters() == nullptr)
            {
                std::printf ("the processor found no instrument\n");
                return 1;
            }
        }

        const auto m = median (seconds);
        // `m` is in seconds: 0.05 s for 100 samples prints as 50.00 ms and 500.0 us per sample.
        std::printf ("%8d %9.1f kB %11.2f ms %13.1f us\n", count, (double) container.getSize() / 1024.0, m * 1000.0, m * 1.0e6 / count);
    }

    return 0;
}
