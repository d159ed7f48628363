// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop program at rest: for every page, the CPU time the whole process takes over a
// stretch in which nothing happens, beside an empty framework window of the same size shown
// for the same time (the floor the framework itself sets: its window's refresh timer), and
// the paints in that stretch. The hub is the program's own (every page and panel), on a
// device without hardware, with its files in a temporary HOME.
//
//   velmora_bench_idle [--seconds N]   (N seconds per page, 10 by default)
#include "BenchSupport.h"
#include "App/PaintCounter.h"
#include "App/ProgramPages.h"
#include "App/TestAudioDevice.h"
#include "shell/MainComponent.h"
#include "shell/MainWindow.h"
#include "shell/ProgramServices.h"

#include "GUI/FontLibrary.h"
#include "Parameters/GUITree.h"
#include "Parameters/VUndoManager.h"
#include "Utils/FolderListing.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sys/resource.h>
#include <vector>

namespace juce
{
    // The framework's own step of its message loop (events/native): waits for and handles one event.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
    /** CPU time of the whole process (every thread), in seconds. */
    double processCpuSeconds()
    {
        rusage usage {};
        getrusage (RUSAGE_SELF, &usage);
        const auto seconds = [] (const timeval& t) { return (double) t.tv_sec + (double) t.tv_usec * 1.0e-6; };
        return seconds (usage.ru_utime) + seconds (usage.ru_stime);
    }

    /** Runs the message loop as the program does, sleeping until the next event (the
        framework's `runDispatchLoopUntil` polls every millisecond instead, which would be all
        there is to measure). */
    void run (double seconds)
    {
        const auto end = juce::Time::getMillisecondCounterHiRes() + seconds * 1000.0;
        juce::Timer::callAfterDelay ((int) (seconds * 1000.0), [] {});   // wakes the loop at the end

        while (juce::Time::getMillisecondCounterHiRes() < end)
            juce::dispatchNextMessageOnSystemQueue (false);
    }

    /** Times any thread of the process gave up the processor to wait (each wait ends in a
        wake-up): a count that, unlike the CPU time, does not depend on how busy the machine is. */
    long processWaits()
    {
        rusage usage {};
        getrusage (RUSAGE_SELF, &usage);
        return usage.ru_nvcsw;
    }

    /** Voluntary context switches of each thread of the process, by thread name and id. */
    std::map<juce::String, long> threadWaits()
    {
        std::map<juce::String, long> waits;

        for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
        {
            const auto name = task.getChildFile ("comm").loadFileAsString().trim();
            const auto status = juce::StringArray::fromLines (task.getChildFile ("status").loadFileAsString());

            for (const auto& line : status)
                if (line.startsWith ("voluntary_ctxt_switches:"))
                    waits[name + " (" + task.getFileName() + ")"] = line.fromFirstOccurrenceOf (":", false, false).trim().getLargeIntValue();
        }

        return waits;
    }

    struct Figures
    {
        double cpuPercent = 0.0;    ///< of one core
        double wakesPerSecond = 0.0;
        juce::StringArray busiestThreads;   ///< "name (id): wake-ups/s", most first
    };

    /** What the process took while the message loop ran for `seconds`. */
    Figures measure (double seconds)
    {
        const auto cpuBefore = processCpuSeconds();
        const auto waitsBefore = processWaits();
        const auto threadsBefore = threadWaits();
        const auto start = BenchSupport::Clock::now();
        run (seconds);
        const auto elapsed = BenchSupport::secondsSince (start);

        Figures figures { (processCpuSeconds() - cpuBefore) * 100.0 / elapsed, (double) (processWaits() - waitsBefore) / elapsed, {} };
        std::vector<std::pair<double, juce::String>> threads;

        for (const auto& [name, count] : threadWaits())
            if (const auto before = threadsBefore.find (name); before != threadsBefore.end() && count > before->second)
                threads.emplace_back ((double) (count - before->second) / elapsed, name);

        std::sort (threads.rbegin(), threads.rend());

        for (const auto& [rate, name] : threads)
            figures.busiestThreads.add (name + ": " + juce::String (rate, 0) + "/s");

        return figures;
    }

    // A bare X server has no window manager; its harmless errors must not end the process.
    int ignoreXError (Display*, XErrorEvent*) { return 0; }

    void useTemporaryHome (const juce::File& home)
    {
        for (const auto& [name, sub] : { std::pair<const char*, const char*> { "HOME", "" }, { "XDG_CONFIG_HOME", ".config" },
                                         { "XDG_DATA_HOME", ".local/share" }, { "XDG_STATE_HOME", ".local/state" } })
            ::setenv (name, home.getChildFile (sub).getFullPathName().toRawUTF8(), 1);
    }
}

int main (int argc, char** argv)
{
    double seconds = 10.0;

    for (int i = 1; i + 1 < argc; ++i)
        if (juce::String (argv[i]) == "--seconds")
            seconds = juce::jmax (1.0, juce::String (argv[i + 1]).getDoubleValue());

    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile ("velmora_idle_bench_" + juce::String (juce::Time::currentTimeMillis()));
    home.createDirectory();
    useTemporaryHome (home);
    XSetErrorHandler (ignoreXError);

    {
        juce::ScopedJuceInitialiser_GUI juce;
        VUndoManager::setHistoryEnabled (true);
        FontLibrary::addRef();

        std::printf ("At rest, %.0f s per page: CPU of the whole process (per cent of one core) and its threads' "
                     "wake-ups per second, against an empty framework window of the same size\n", seconds);

        Figures reference;
        {
            juce::DocumentWindow empty ("Reference", juce::Colours::black, juce::DocumentWindow::allButtons);
            empty.setUsingNativeTitleBar (true);
            empty.centreWithSize (MainWindow::initialWidth, MainWindow::initialHeight);
            empty.setVisible (true);
            run (1.5);
            reference = measure (seconds);
        }

        std::printf ("%-16s %6.2f %%  %6.0f wake-ups/s\n", "empty window", reference.cpuPercent, reference.wakesPerSecond);
        std::printf ("    threads waking: %s\n", reference.busiestThreads.joinIntoString (", ").toRawUTF8());

        {
            auto services = makeProgramServices();
            services.prepareDeviceManager = [] (juce::AudioDeviceManager& manager) { TestAudioDeviceType::install (manager); };
            MainWindow window ("Velmora", createGreenDefaultAppState(), std::move (services));
            auto& hub = *window.getMainComponent();
            TestAudioDeviceType::select (hub.getDeviceManager());
            Velmora::Testing::PaintCounter paints (hub);

            for (const auto& p : Velmora::Testing::programPages)
            {
                hub.setPage (p.page);
                run (1.5);   // the page's first paints and whatever its showing starts
                paints.reset();
                const auto busy = measure (seconds);
                const auto ratio = [] (double a, double b) { return b > 0.0 ? a / b : 0.0; };
                std::printf ("%-16s %6.2f %%  %6.0f wake-ups/s  (%.2f x and %.2f x the empty window), %d paints\n",
                             p.name, busy.cpuPercent, busy.wakesPerSecond, ratio (busy.cpuPercent, reference.cpuPercent),
                             ratio (busy.wakesPerSecond, reference.wakesPerSecond), paints.getPaints());

                std::printf ("    threads waking: %s\n", busy.busiestThreads.joinIntoString (", ").toRawUTF8());

                for (const auto& line : paints.describe())
                    std::printf ("    painted %s\n", line.toRawUTF8());
            }
        }

        FontLibrary::removeRef();
    }

    Velmora::Platform::deleteRecursively (home);
    return 0;
}
