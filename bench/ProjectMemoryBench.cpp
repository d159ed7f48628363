// SPDX-License-Identifier: GPL-3.0-or-later
// Memory the desktop program takes to open and to save a large project: a project file of about
// the size asked (default 300 MB), nearly all of it embedded pictures as Base64 text, as a large
// design carries them. Each step runs in a process of its own (the benchmark starts itself
// again), whose peak resident size (VmHWM) is read: the hub opened on the start-up project, then
// the project opened through the hub as Load Project opens it; and, with that project open, the
// hub's Save of it. Printed: each peak, and each as a multiple of the file's size. The program's
// files go to a temporary HOME.
// Usage: velmora_bench_projectmemory [megabytes]
#include "App/TestAudioDevice.h"
#include "shell/MainComponent.h"
#include "shell/Project/ProjectFileIO.h"
#include "shell/Project/ProjectFiles.h"

#include "GUI/FontLibrary.h"
#include "Parameters/GUITree.h"
#include "Parameters/Identifiers.h"
#include "Parameters/ProjectTree.h"
#include "Utils/FolderListing.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <X11/Xlib.h>

namespace
{
    constexpr double megabyte = 1024.0 * 1024.0;

    /** A figure of /proc/self/status in bytes ("VmHWM", "VmRSS"). */
    double statusBytes (const std::string& field)
    {
        std::ifstream status ("/proc/self/status");
        std::string line;

        while (std::getline (status, line))
            if (line.rfind (field + ":", 0) == 0)
                return std::atof (line.c_str() + field.size() + 1) * 1024.0;

        return 0.0;
    }

    /** Sets the peak resident size back to the present one. */
    void resetPeak()
    {
        std::ofstream ("/proc/self/clear_refs") << "5";
    }

    int ignoreXError (Display*, XErrorEvent*) { return 0; }

    void pump (int milliseconds)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }

    void useTemporaryHome (const juce::File& home)
    {
        for (const auto& [name, sub] : { std::pair<const char*, const char*> { "HOME", "" }, { "XDG_CONFIG_HOME", ".config" },
                                         { "XDG_DATA_HOME", ".local/share" }, { "XDG_STATE_HOME", ".local/state" } })
            ::setenv (name, home.getChildFile (sub).getFullPathName().toRawUTF8(), 1);
    }

    /** The start-up project with pictures of 4 MB of Base64 text each, about `megabytes` of them. */
    void writeProject (const juce::File& file, int megabytes)
    {
        auto project = createGreenDefaultAppState();
        auto images = project.getChildWithName (IDs::GUI).getOrCreateChildWithName (IDs::IMAGES, nullptr);
        juce::Random random (7);

        for (int i = 0; i < megabytes / 4; ++i)
        {
            juce::MemoryBlock bytes (3 * 1024 * 1024);
            random.fillBitsRandomly (bytes.getData(), bytes.getSize());
            juce::ValueTree image ("IMAGE");
            image.setProperty ("name", "image" + juce::String (i), nullptr);
            image.setProperty ("data", bytes.toBase64Encoding(), nullptr);
            images.appendChild (image, nullptr);
        }

        if (! ProjectFileIO::saveValueTree (project, file, true))
            std::fprintf (stderr, "could not write %s\n", file.getFullPathName().toRawUTF8());
    }

    /** In this process: the hub, the project opened through it, and with `thenSave` its Save. */
    int measure (const juce::File& file, bool thenSave)
    {
        juce::ScopedJuceInitialiser_GUI juce;
        FontLibrary::addRef();
        const auto size = (double) file.getSize();

        {
            ShellServices services;
            services.prepareDeviceManager = [] (juce::AudioDeviceManager& manager) { TestAudioDeviceType::install (manager); };
            MainComponent hub (createGreenDefaultAppState(), nullptr, std::move (services));
            pump (200);
            const auto before = statusBytes ("VmRSS");

            resetPeak();
            hub.loadProjectFromFile (file);

            for (int i = 0; i < 600 && hub.isReloadPending(); ++i)
                pump (50);

            pump (200);
            const auto opened = statusBytes ("VmHWM");

            if (! thenSave)
            {
                std::printf ("open: hub %.0f MB, peak %.0f MB = %.2f times the file (%.2f times beyond the hub)\n",
                             before / megabyte, opened / megabyte, opened / size, (opened - before) / size);
            }
            else
            {
                const auto open = statusBytes ("VmRSS");
                resetPeak();
                bool written = false;
                hub.getProjectFiles().saveProject ([&written] (bool ok) { written = ok; });
                pump (200);
                const auto saved = statusBytes ("VmHWM");
                std::printf ("save: project open %.0f MB, peak %.0f MB = %.2f times the file (%.2f times beyond the open project)%s\n",
                             open / megabyte, saved / megabyte, saved / size, (saved - open) / size, written ? "" : " NOT WRITTEN");
            }
        }

        FontLibrary::removeRef();
        return 0;
    }
}

int main (int argc, char* argv[])
{
    XSetErrorHandler (ignoreXError);

    if (argc == 4 && std::string (argv[1]) == "measure")
        return measure (juce::File (argv[2]), std::string (argv[3]) == "save");

    const auto megabytes = argc > 1 ? std::atoi (argv[1]) : 300;
    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile ("velmora_memory_bench_" + juce::String (juce::Time::currentTimeMillis()));
    home.createDirectory();
    useTemporaryHome (home);
    const auto file = home.getChildFile ("Large.vlmra");

    {
        juce::ScopedJuceInitialiser_GUI juce;
        writeProject (file, megabytes);
    }

    std::printf ("Project of %.1f MB (%lld bytes)\n", (double) file.getSize() / megabyte, (long long) file.getSize());
    std::fflush (stdout);
    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();

    for (const auto* step : { "open", "save" })
    {
        juce::ChildProcess child;

        if (child.start (juce::StringArray { self, "measure", file.getFullPathName(), step }))
            std::printf ("%s", child.readAllProcessOutput().toRawUTF8());
    }

    Velmora::Platform::deleteRecursively (home);
    return 0;
}
