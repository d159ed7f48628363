// SPDX-License-Identifier: GPL-3.0-or-later
// Every test process runs with HOME and the XDG folders in a fresh temporary folder, so no test
// can read or write the real user's settings, documents or plug-in folders.
#include "Support/TestEnvironment.h"
#include "Utils/FolderListing.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xlib.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace
{
    juce::File sandboxHome;

    void enterSandbox()
    {
        char pattern[] = "/tmp/velmora-test-XXXXXX";

        if (::mkdtemp (pattern) == nullptr)
        {
            std::perror ("mkdtemp");
            std::exit (2);
        }

        sandboxHome = juce::File (pattern);
        const auto home = sandboxHome.getFullPathName();

        ::setenv ("HOME", home.toRawUTF8(), 1);
        ::setenv ("XDG_CONFIG_HOME", (home + "/.config").toRawUTF8(), 1);
        ::setenv ("XDG_DATA_HOME", (home + "/.local/share").toRawUTF8(), 1);
        ::setenv ("XDG_STATE_HOME", (home + "/.local/state").toRawUTF8(), 1);
        ::setenv ("XDG_CACHE_HOME", (home + "/.cache").toRawUTF8(), 1);
        ::setenv ("TMPDIR", (home + "/tmp").toRawUTF8(), 1);

        // The runtime folder of the account that started the suite is no test's (a test run as
        // another account would be refused it): the display's libraries fall back to HOME.
        for (const auto* name : { "XDG_DOCUMENTS_DIR", "XDG_DESKTOP_DIR", "XDG_MUSIC_DIR", "VST3_PATH", "XDG_RUNTIME_DIR" })
            ::unsetenv (name);

        sandboxHome.getChildFile ("tmp").createDirectory();
    }

    void leaveSandbox()
    {
        if (std::getenv ("VELMORA_KEEP_TEST_HOME") == nullptr)
            Velmora::Platform::deleteRecursively (sandboxHome);
    }

    // A bare Xvfb has no window manager; harmless X errors must not end the process.
    int logXError (Display*, XErrorEvent* event)
    {
        std::fprintf (stderr, "X error %d (request %d)\n", event->error_code, event->request_code);
        return 0;
    }

    // As the desktop program does when it quits: the framework deletes its animator only after
    // it has closed the display, so a window the animator still holds (the image of a drag that
    // ended a moment before the last test did) goes while the display is open. A process that
    // never opened a window has nothing to end.
    void endWindowAnimations()
    {
        if (juce::ComponentPeer::getNumPeers() > 0)
            juce::Desktop::getInstance().getAnimator().cancelAllAnimations (false);
    }
}

namespace Velmora::Testing
{
static std::atomic<int> nextFolderNumber { 1 };

juce::File getSandboxHome() { return sandboxHome; }

juce::File getArtefactsFolder()
{
    const auto folder = juce::File (VELMORA_TEST_ARTEFACTS_DIR);
    folder.createDirectory();
    return folder;
}

juce::File createArtefactsFolder (const juce::String& prefix)
{
    // mkdtemp never hands out a name that exists, in this process or another.
    auto pattern = getArtefactsFolder().getChildFile (prefix + "-XXXXXX").getFullPathName().toStdString();
    return ::mkdtemp (pattern.data()) != nullptr ? juce::File (juce::String::fromUTF8 (pattern.c_str())) : juce::File();
}

juce::File getTestDataFolder() { return juce::File (VELMORA_TEST_DATA_DIR); }

juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return bytes;
}

bool hasDisplay() { return juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty(); }

// Never reuses a name: a plug-in module stays loaded after its folder is gone, and the
// dynamic loader would hand back the old module for a new bundle at the same path.
TempFolder::TempFolder()
    : folder (sandboxHome.getChildFile ("tmp").getChildFile ("case" + juce::String (nextFolderNumber++)))
{
    folder.createDirectory();
}

static juce::String displayLockName()
{
    const auto display = juce::SystemStats::getEnvironmentVariable ("DISPLAY", "none");
    return "velmora-tests-display-" + juce::File::createLegalFileName (display.replaceCharacter (':', '_'));
}

ScopedDisplayLock::ScopedDisplayLock()
    : lock (displayLockName()), held (lock.enter (5 * 60 * 1000))
{
}

ScopedDisplayLock::~ScopedDisplayLock()
{
    if (held)
        lock.exit();
}

// One lock per build tree: other checkouts' test runs have artefact folders of their own.
static juce::String exportedBundlesLockName()
{
    return "velmora-tests-exported-" + juce::String::toHexString (getArtefactsFolder().getFullPathName().hashCode64());
}

ScopedExportedBundlesLock::ScopedExportedBundlesLock()
    : lock (exportedBundlesLockName()), held (lock.enter (5 * 60 * 1000))
{
}

ScopedExportedBundlesLock::~ScopedExportedBundlesLock()
{
    if (held)
        lock.exit();
}

TempFolder::~TempFolder()
{
    Velmora::Platform::deleteRecursively (folder);
}
}

namespace
{
    // Under the README's test run CTest hands every test a display of its own from a pool of
    // servers ("id:<number>,slots:1"); a test run by hand keeps the DISPLAY it was given.
    void useAllottedDisplay()
    {
        const auto* allotted = std::getenv ("CTEST_RESOURCE_GROUP_0_DISPLAYS");

        if (allotted == nullptr)
            return;

        const auto id = juce::String (allotted).fromFirstOccurrenceOf ("id:", false, false).upToFirstOccurrenceOf (",", false, false);

        if (id.isNotEmpty() && id.containsOnly ("0123456789"))
            ::setenv ("DISPLAY", (":" + id).toRawUTF8(), 1);
    }
}

int main (int argc, char** argv)
{
    useAllottedDisplay();
    enterSandbox();

    ::XInitThreads();
    ::XSetErrorHandler (logXError);

    ::testing::InitGoogleTest (&argc, argv);

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
        endWindowAnimations();
    }

    leaveSandbox();
    return result;
}
