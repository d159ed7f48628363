// SPDX-License-Identifier: GPL-3.0-or-later
// What an exported instrument and an exported effect cost at rest, beside the plainest plug-in
// the framework makes (bench/Reference: audio passed through, an editor that paints once and
// owns no timer), hosted the same way: the framework's VST3 hosting, 48 kHz, 512-sample blocks
// fed in real time by a thread of the host's own (as an audio device would call it), no notes,
// silent input, and the host's message loop waiting for events as a host's does. Each case runs
// in a process of its own for 10 s (after a settling time) and reports that process's CPU time
// as a share of one core, with the editor closed and with it open (nothing moving). The host
// alone (an empty processor in its own process, fed the same way) is measured too: less that,
// the figure is the plug-in's own cost, which is also given as a multiple of the plain
// plug-in's own cost. The exported plug-ins are made by the export
// form's route from a project with the default face, three level meters and a note lamp, one
// sample over the whole keyboard, and reverb and delay on.
//
//   velmora_bench_idlecost [--seconds N]     (under xvfb-run for the editor cases)
//   velmora_bench_idlecost --export-only     (only exports the two plug-ins, into
//                                             ./idle-bench-plugins, for a look with other tools)
#include "BenchSupport.h"
#include "export/ExportManager.h"
#include "export/ExportOptions.h"
#include "Parameters/GUITree.h"
#include "Parameters/Identifiers.h"
#include "Parameters/ProjectTree.h"
#include "Utils/FolderListing.h"
#include "Utils/Platform.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <sys/resource.h>

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;
    constexpr int settleMs = 2000;
    constexpr int sampleFrames = 96000;

    double processCpuSeconds()
    {
        rusage usage {};
        ::getrusage (RUSAGE_SELF, &usage);
        const auto seconds = [] (const timeval& t) { return (double) t.tv_sec + (double) t.tv_usec * 1.0e-6; };
        return seconds (usage.ru_utime) + seconds (usage.ru_stime);
    }

    /** Calls the plug-in's processBlock every block period, as an audio device would. */
    class RealTimeFeeder final : public juce::Thread
    {
    public:
        explicit RealTimeFeeder (juce::AudioProcessor& p)
            : juce::Thread ("Audio"), plugin (p),
              buffer (juce::jmax (2, juce::jmax (p.getTotalNumInputChannels(), p.getTotalNumOutputChannels())), blockSize)
        {
        }

        ~RealTimeFeeder() override { stopThread (2000); }

        /** A note for the next block, and its release some blocks later. */
        void playNote (int note, int blocksHeld) { pendingNote = note; releaseAfter = blocksHeld; }

        double getMeanBlockMicros() const { return blocks > 0 ? busyMicros / (double) blocks : 0.0; }
        void resetStatistics() { busyMicros = 0.0; blocks = 0; }

        void run() override
        {
            using Clock = std::chrono::steady_clock;
            const auto period = std::chrono::duration_cast<Clock::duration> (std::chrono::duration<double> (blockSize / sampleRate));
            auto next = Clock::now();
            int heldNote = -1, heldBlocks = 0;

            while (! threadShouldExit())
            {
                juce::MidiBuffer midi;

                if (const int note = pendingNote.exchange (-1); note >= 0)
                {
                    midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
                    heldNote = note;
                    heldBlocks = releaseAfter;
                }
                else if (heldNote >= 0 && --heldBlocks <= 0)
                {
                    midi.addEvent (juce::MidiMessage::noteOff (1, heldNote), 0);
                    heldNote = -1;
                }

                buffer.clear();
                const auto start = Clock::now();
                plugin.processBlock (buffer, midi);
                busyMicros = busyMicros + std::chrono::duration<double, std::micro> (Clock::now() - start).count();
                blocks = blocks + 1;

                next += period;
                std::this_thread::sleep_until (next);
            }
        }

    private:
        juce::AudioProcessor& plugin;
        juce::AudioBuffer<float> buffer;
        std::atomic<int> pendingNote { -1 };
        int releaseAfter = 0;
        std::atomic<double> busyMicros { 0.0 };
        std::atomic<juce::int64> blocks { 0 };
    };

    int ignoreXError (Display*, XErrorEvent*) { return 0; }

    /** The host alone: an empty pass-through processor in the host's own process, fed and
        shown the same way (no plug-in module, no second copy of the framework). */
    class EmptyProcessor final : public juce::AudioProcessor
    {
    public:
        EmptyProcessor()
            : juce::AudioProcessor (BusesProperties().withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                                     .withOutput ("Output", juce::AudioChannelSet::stereo(), true)) {}

        const juce::String getName() const override { return "Empty"; }
        void prepareToPlay (double, int) override {}
        void releaseResources() override {}
        void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
        double getTailLengthSeconds() const override { return 0.0; }
        bool acceptsMidi() const override { return false; }
        bool producesMidi() const override { return false; }
        juce::AudioProcessorEditor* createEditor() override;
        bool hasEditor() const override { return true; }
        int getNumPrograms() override { return 1; }
        int getCurrentProgram() override { return 0; }
        void setCurrentProgram (int) override {}
        const juce::String getProgramName (int) override { return {}; }
        void changeProgramName (int, const juce::String&) override {}
        void getStateInformation (juce::MemoryBlock&) override {}
        void setStateInformation (const void*, int) override {}
    };

    struct EmptyEditor final : public juce::AudioProcessorEditor
    {
        explicit EmptyEditor (juce::AudioProcessor& p) : juce::AudioProcessorEditor (p) { setSize (1000, 600); }
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::darkgrey); }
    };

    juce::AudioProcessorEditor* EmptyProcessor::createEditor() { return new EmptyEditor (*this); }

    /** One case in this process: prints "cpu=<share of a core>" and "blockMicros=<mean>". */
    int measure (const juce::File& bundle, bool withEditor, double seconds, bool noteFirst)
    {
        ::XInitThreads();
        ::XSetErrorHandler (ignoreXError);
        juce::ScopedJuceInitialiser_GUI framework;

        std::unique_ptr<juce::AudioProcessor> plugin;

        if (bundle == juce::File())
        {
            plugin = std::make_unique<EmptyProcessor>();
        }
        else
        {
            juce::AudioPluginFormatManager formats;
            formats.addFormat (new juce::VST3PluginFormat());
            juce::OwnedArray<juce::PluginDescription> found;
            formats.getFormat (0)->findAllTypesForFile (found, bundle.getFullPathName());

            if (found.isEmpty())
            {
                std::printf ("error=no plug-in in %s\n", bundle.getFullPathName().toRawUTF8());
                return 2;
            }

            juce::String error;
            plugin = formats.createPluginInstance (*found[0], sampleRate, blockSize, error);

            if (plugin == nullptr)
            {
                std::printf ("error=%s\n", error.toRawUTF8());
                return 2;
            }

            static_cast<juce::AudioPluginInstance*> (plugin.get())->enableAllBuses();
        }

        plugin->setRateAndBufferSizeDetails (sampleRate, blockSize);
        plugin->prepareToPlay (sampleRate, blockSize);

        std::unique_ptr<juce::AudioProcessorEditor> editor;

        if (withEditor)
        {
            editor.reset (plugin->createEditorIfNeeded());

            if (editor == nullptr)
            {
                std::printf ("error=no editor\n");
                return 2;
            }

            editor->addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
            editor->setVisible (true);
        }

        auto feeder = std::make_unique<RealTimeFeeder> (*plugin);
        feeder->startThread (juce::Thread::Priority::highest);

        // A note and its tail first, when asked: the plug-in must come to rest again by itself.
        if (noteFirst)
            feeder->playNote (60, (int) (sampleRate / blockSize));

        // The message loop runs as a host's does, waiting for events and timers; the window of
        // the measurement is opened and closed by timers on it.
        auto* messages = juce::MessageManager::getInstance();
        const auto startMs = settleMs + (noteFirst ? 8000 : 0);
        BenchSupport::Clock::time_point wallStart;
        double cpuStart = 0.0, cpu = 0.0, wall = 0.0;

        juce::Timer::callAfterDelay (startMs, [&]
        {
            feeder->resetStatistics();
            wallStart = BenchSupport::Clock::now();
            cpuStart = processCpuSeconds();

            juce::Timer::callAfterDelay ((int) (seconds * 1000.0), [&]
            {
                cpu = processCpuSeconds() - cpuStart;
                wall = BenchSupport::secondsSince (wallStart);
                messages->stopDispatchLoop();
            });
        });

        messages->runDispatchLoop();
        const auto blockMicros = feeder->getMeanBlockMicros();

        feeder.reset();
        editor.reset();
        plugin->releaseResources();
        plugin.reset();

        std::printf ("cpu=%.6f\nblockMicros=%.3f\n", cpu / wall, blockMicros);
        return 0;
    }

    //==============================================================================
    juce::ValueTree makeProject (const juce::File& sampleFile)
    {
        auto project = createGreenDefaultAppState();
        auto instrument = project.getChildWithName (IDs::INSTRUMENT);
        auto preset = instrument.getChildWithName (IDs::PRESET);

        auto sample = createSampleState (0, sampleFile, 60, 0, 127, 0, 127);
        sample.setProperty (IDs::sampleLength, sampleFrames, nullptr);
        sample.setProperty (IDs::sampleEnd, (double) sampleFrames, nullptr);
        preset.getChildWithName (IDs::LAYER).appendChild (sample, nullptr);
        preset.setProperty (IDs::reverbMix, 30.0, nullptr);
        preset.setProperty (IDs::delayMix, 20.0, nullptr);
        preset.setProperty (IDs::delayTimeMSec, 350.0, nullptr);
        preset.setProperty (IDs::delayFeedbackPct, 40.0, nullptr);

        // Level meters on both output channels and a note lamp: what moves on a face.
        auto gui = project.getChildWithName (IDs::GUI);
        const auto compIndex = gui.getNumChildren();
        const struct { juce::ValueTree node; const char* link; } meters[] = {
            { createMeterState (0, compIndex, 10, 10, 1000, 600), "R Out" },
            { createMeterState (1, compIndex + 1, 60, 10, 1000, 600), "Midi Monitor" },
            { createVUMeterState (0, compIndex + 2, 780, 390, 1000, 600), "R Out" },
        };

        for (const auto& meter : meters)
        {
            auto node = meter.node;
            node.setProperty (IDs::linkID, meter.link, nullptr);
            gui.appendChild (node, nullptr);
        }

        gui.appendChild (createMidiMeterState (0, compIndex + 3, 110, 10, 1000, 600), nullptr);
        return project;
    }

    bool exportPlugin (const juce::ValueTree& project, const juce::File& folder, const juce::String& name, int type)
    {
        ExportManager manager ("bench", {});
        auto& options = manager.getOptions();
        options.projectState = project.createCopy();
        options.pluginName = name;
        options.companyName = "Bench Audio";
        options.uniqueCode = type == 0 ? "IdlK" : "IdlV";
        options.manufacturerCode = "Bnch";
        options.pluginType = type;

        if (manager.exportPluginToFolder (folder))
            return true;

        std::fprintf (stderr, "export of %s failed:\n%s\n", name.toRawUTF8(), manager.getMemoryLog().getBuffer().toRawUTF8());
        return false;
    }

    struct Figures
    {
        double cpu = -1.0;
        double blockMicros = 0.0;
    };

    Figures runCase (const juce::File& bundle, bool withEditor, double seconds, bool noteFirst)
    {
        juce::StringArray command { juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName(),
                                    "--measure", bundle == juce::File() ? juce::String ("empty") : bundle.getFullPathName(),
                                    "--editor", withEditor ? "1" : "0",
                                    "--seconds", juce::String (seconds) };

        if (noteFirst)
            command.add ("--note-first");

        juce::ChildProcess child;
        Figures figures;

        if (! child.start (command, juce::ChildProcess::wantStdOut))
            return figures;

        const auto output = child.readAllProcessOutput();
        child.waitForProcessToFinish (120000);

        for (const auto& line : juce::StringArray::fromLines (output))
        {
            if (line.startsWith ("cpu="))
                figures.cpu = line.fromFirstOccurrenceOf ("=", false, false).getDoubleValue();
            else if (line.startsWith ("blockMicros="))
                figures.blockMicros = line.fromFirstOccurrenceOf ("=", false, false).getDoubleValue();
            else if (line.startsWith ("error="))
                std::fprintf (stderr, "%s: %s\n", bundle.getFileName().toRawUTF8(), line.toRawUTF8());
        }

        return figures;
    }

    int compare (double seconds, bool exportOnly)
    {
        BenchSupport::BenchFolder bench ("velmora-idle-bench");

        // Everything the export and the plug-ins write stays in the bench's own home; the
        // default face finds the shipped images there.
        const auto home = bench.folder.getChildFile ("home");
        home.createDirectory();
        ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        juce::File (VELMORA_SHIPPED_ASSETS_DIR).copyDirectoryTo (home.getChildFile (".config/Velmora/Assets"));

        const auto plugins = bench.folder.getChildFile ("plugins");
        // X.vst3/Contents/<arch>/X.so
        const auto reference = juce::File (VELMORA_BENCH_REFERENCE_MODULE).getParentDirectory().getParentDirectory().getParentDirectory();

        {
            juce::ScopedJuceInitialiser_GUI framework;
            const auto sample = bench.folder.getChildFile ("Idle Sine.wav");
            BenchSupport::writeSource (sample, 1, 24, sampleRate, sampleFrames, 7);
            const auto project = makeProject (sample);

            if (! exportPlugin (project, plugins, "Idle Keys", 0) || ! exportPlugin (project, plugins, "Idle Verb", 1))
                return 1;
        }

        // Only the plug-ins, left for a look with other tools.
        if (exportOnly)
        {
            const auto kept = juce::File::getCurrentWorkingDirectory().getChildFile ("idle-bench-plugins");
            Velmora::Platform::deleteRecursively (kept);
            plugins.copyDirectoryTo (kept);
            std::printf ("%s\n", kept.getFullPathName().toRawUTF8());
            return 0;
        }

        const bool haveDisplay = std::getenv ("DISPLAY") != nullptr;

        struct Row { const char* label; juce::File bundle; bool noteFirst; Figures closed, open; };
        Row rows[] = {
            { "host alone (empty processor)", {}, false, {}, {} },
            { "pass-through JUCE plug-in", reference, false, {}, {} },
            { "exported instrument", plugins.getChildFile ("Idle Keys.vst3"), false, {}, {} },
            { "exported instrument, after a note", plugins.getChildFile ("Idle Keys.vst3"), true, {}, {} },
            { "exported effect", plugins.getChildFile ("Idle Verb.vst3"), false, {}, {} },
        };

        for (auto& row : rows)
        {
            row.closed = runCase (row.bundle, false, seconds, row.noteFirst);

            if (haveDisplay)
                row.open = runCase (row.bundle, true, seconds, row.noteFirst);
        }

        std::printf ("\nAt rest: %.0f s per case, 48 kHz, %d-sample blocks in real time, no notes, silent input.\n"
                     "CPU of the host process as a share of one core; \"own\" is that less the host alone, the\n"
                     "plug-in's own cost; \"x ref\" divides it by the plain JUCE plug-in's own cost.\n"
                     "The mean time of one processBlock call as the host sees it is in brackets.\n\n",
                     seconds, blockSize);
        std::printf ("%-36s %-34s %-34s\n", "", "editor closed: process, own, x ref", "editor open: process, own, x ref");

        const auto& host = rows[0];
        const auto& ref = rows[1];

        for (const auto& row : rows)
        {
            const auto cell = [] (const Figures& f, const Figures& hostAlone, const Figures& reference)
            {
                if (f.cpu < 0.0 || hostAlone.cpu < 0.0)
                    return juce::String ("-");

                const auto own = f.cpu - hostAlone.cpu;
                const auto refOwn = reference.cpu - hostAlone.cpu;
                auto text = juce::String (f.cpu * 100.0, 2) + " %, " + juce::String (own * 100.0, 2) + " %";

                if (refOwn > 0.0)
                    text << ", " << juce::String (own / refOwn, 2) << " x";

                return text + " (" + juce::String (f.blockMicros, 1) + " us)";
            };

            std::printf ("%-36s %-34s %-34s\n", row.label, cell (row.closed, host.closed, ref.closed).toRawUTF8(),
                         cell (row.open, host.open, ref.open).toRawUTF8());
        }

        if (! haveDisplay)
            std::printf ("\n(no DISPLAY: the editor cases need an X server, e.g. xvfb-run)\n");

        return 0;
    }
}

int main (int argc, char** argv)
{
    juce::StringArray args;

    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    const auto valueAfter = [&args] (const char* key, const juce::String& fallback)
    {
        const auto index = args.indexOf (key);
        return index >= 0 && index + 1 < args.size() ? args[index + 1] : fallback;
    };

    const auto seconds = juce::jmax (1.0, valueAfter ("--seconds", "10").getDoubleValue());

    if (args.contains ("--measure"))
    {
        const auto what = valueAfter ("--measure", {});
        return measure (what == "empty" ? juce::File() : juce::File (what), valueAfter ("--editor", "0") == "1", seconds,
                        args.contains ("--note-first"));
    }

    return compare (seconds, args.contains ("--export-only"));
}
