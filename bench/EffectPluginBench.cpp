// SPDX-License-Identifier: GPL-3.0-or-later
// Cost of the effect plug-in's processBlock per stereo sample at 48 kHz with 64- and 512-sample
// blocks, through the framework's VST3 hosting as a host calls it (host and plug-in wrappers
// included): with every stage on, with the default preset, and without a container (the
// pass-through baseline). Prints the best of several runs.
#include "BenchSupport.h"
#include "Parameters/DadaduzoWriter.h"
#include "Parameters/GUITree.h"
#include "Parameters/Identifiers.h"
#include "Parameters/ProjectTree.h"
#include "Utils/FolderListing.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace
{
    using Clock = std::chrono::steady_clock;

    constexpr double sampleRate = 48000.0;
    // Seconds of audio, not of running time: 4 s at 48 kHz is 192000 samples per run, so 3000
    // blocks of 64 or 375 of 512, and both block sizes process the same amount.
    constexpr double secondsPerRun = 4.0;
    constexpr int runs = 5;

    juce::ValueTree makeProject (bool everythingOn)
    {
        auto project = createProjectState (createGUIState());

        if (! everythingOn)
            return project;

        // A ValueTree is a handle to shared data, so switching the effects on through `preset`
        // changes `project` itself.
        auto preset = project.getChildWithName (IDs::INSTRUMENT).getChildWithName (IDs::PRESET);
        BenchSupport::turnEveryEffectOn (preset);

        return project;
    }

    /** A copy of the built effect bundle, with a container when `project` is valid. */
    juce::File makeBundle (const juce::File& folder, const juce::String& name, const juce::ValueTree& project)
    {
        const juce::File builtModule (VELMORA_EFFECT_MODULE_PATH);
        // Three levels up from the module file: the architecture folder, then Contents, then the
        // bundle itself.
        const auto source = builtModule.getParentDirectory().getParentDirectory().getParentDirectory();
        const auto bundle = folder.getChildFile (name + ".vst3");
        source.copyDirectoryTo (bundle);

        // One real module file per bundle, as the export makes it.
        const auto binaries = bundle.getChildFile ("Contents").getChildFile (builtModule.getParentDirectory().getFileName());
        // On Linux a VST3 host looks for a module named after its bundle, so EveryStage.vst3 must
        // hold EveryStage.so. Renaming the bundle alone would leave it unloadable.
        binaries.getChildFile (builtModule.getFileName()).moveFileTo (binaries.getChildFile (name + ".so"));

        if (project.isValid())
        {
            const auto container = bundle.getChildFile ("Contents/Resources/PluginData.rom");
            container.getParentDirectory().createDirectory();
            Dadaduzo::Writer writer;

            // The instrument is added only if the container could be opened. A failure is
            // reported, but the bundle is still returned and measured.
            if (! writer.open (container, 0x1234abcdu, false) || ! writer.addInstrument (project))
                std::fprintf (stderr, "could not write %s\n", container.getFullPathName().toRawUTF8());
        }

        return bundle;
    }

    // Loads the first plug-in found in the bundle, times it and prints one row. A bundle that
    // cannot be scanned or loaded is reported and skipped, so the remaining cases still run.
    void measure (juce::AudioPluginFormatManager& formats, const juce::File& bundle, const char* what, int blockSize)
    {
        juce::OwnedArray<juce::PluginDescription> found;
        formats.getFormat (0)->findAllTypesForFile (found, bundle.getFullPathName());

        if (found.isEmpty())
        {
            std::fprintf (stderr, "no plug-in in %s\n", bundle.getFullPathName().toRawUTF8());
            return;
        }

        juce::String error;
        auto plugin = formats.createPluginInstance (*found[0], sampleRate, blockSize, error);

        if (plugin == nullptr)
        {
            std::fprintf (stderr, "%s\n", error.toRawUTF8());
            return;
        }

        // The bus layout has to be settled before prepareToPlay, which sets the plug-in up for it.
        plugin->enableAllBuses();
        plugin->prepareToPlay (sampleRate, blockSize);

        // The fixed seed gives every case of one block size the same noise, between -0.25 and
        // 0.25.
        juce::Random random (3);
        juce::AudioBuffer<float> noise (2, blockSize), block (2, blockSize);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                noise.setSample (c, i, 0.5f * (random.nextFloat() - 0.5f));

        juce::MidiBuffer midi;
        const auto blocksPerRun = (int) (secondsPerRun * sampleRate) / blockSize;
        double fastest = 1.0e30;

        for (int run = 0; run < runs; ++run)
        {
            const auto start = Clock::now();

            for (int i = 0; i < blocksPerRun; ++i)
            {
                // processBlock overwrites its buffer, so the input is restored each time. Passing
                // true avoids reallocating, as the size never changes. The copy is inside the
                // timed loop and counts towards every case alike.
                block.makeCopyOf (noise, true);
                plugin->processBlock (block, midi);
                // Events the plug-in leaves in the buffer would otherwise be its input in the next
                // block.
                midi.clear();
            }

            // Other work on the machine can only lengthen a run, so the shortest one is nearest to
            // the real cost.
            fastest = std::min (fastest, std::chrono::duration<double> (Clock::now() - start).count());
        }

        plugin->releaseResources();
        // With 375 blocks of 512, a fastest run of 0.0192 s over 192000 samples gives 100 ns per
        // sample. At 48000 samples per second that is 4.8 ms of work per second, printed as 0.48
        // %.
        const auto nsPerSample = fastest * 1.0e9 / ((double) blocksPerRun * blockSize);
        std::printf ("%-22s %4d-sample blocks %8.1f ns per stereo sample (%5.2f %% of real time)\n", what, blockSize,
                     nsPerSample, 100.0 * nsPerSample * sampleRate / 1.0e9);
    }
}

int main()
{
    // The plug-in writes its traces below HOME: keep them in a folder removed at exit.
    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("velmora-effect-bench", "", false);
    home.createDirectory();
    // Set before the framework starts and a plug-in is loaded, so that both see the new HOME. The
    // XDG variables are cleared below because they take precedence over the folders derived from
    // HOME.
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

    for (const auto* variable : { "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME" })
        unsetenv (variable);

    {
        // Declared first in this scope, so it is destroyed last, after the format manager.
        const juce::ScopedJuceInitialiser_GUI juce;
        juce::AudioPluginFormatManager formats;
        formats.addFormat (new juce::VST3PluginFormat());

        const auto bundles = home.getChildFile ("bundles");
        // The empty project in the last case is an invalid tree, which makes makeBundle leave the
        // container out.
        const std::pair<const char*, juce::File> cases[] = {
            { "every stage on", makeBundle (bundles, "EveryStage", makeProject (true)) },
            { "default preset", makeBundle (bundles, "Default", makeProject (false)) },
            { "pass-through", makeBundle (bundles, "PassThrough", {}) },
        };

        for (const auto blockSize : { 64, 512 })
            for (const auto& [what, bundle] : cases)
                measure (formats, bundle, what, blockSize);
    }

    // Runs after the scope above has closed, when the plug-ins and the framework are gone and
    // write nothing more here. The bundles lie below this folder and go with it.
    Velmora::Platform::deleteRecursively (home);
    return 0;
}
