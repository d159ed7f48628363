// SPDX-License-Identifier: GPL-3.0-or-later
#include "Support/InvalidUtf8.h"
#include "Support/TestEnvironment.h"

#include "Utils/TraceFile.h"

#include <gtest/gtest.h>

// After the test framework: the X headers define macros (None, Bool) that clash with it.
#include "Support/DesktopWindows.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <csignal>

namespace DesktopProgramTests
{
TEST (DesktopProgram, StartsAndShowsItsWindow)
{
    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        GTEST_SKIP() << "no X display (run the suite under xvfb-run)";

    const Velmora::Testing::ScopedDisplayLock displayLock;
    const auto startupLog = Velmora::TraceFile::locate ("Velmora_startup.log");
    const auto logSizeBefore = startupLog.getSize();
    juce::ChildProcess program;
    ASSERT_TRUE (program.start (juce::String (VELMORA_APP_PATH), 0));

    EXPECT_TRUE (Velmora::Testing::waitForWindowNamed (program, "Velmora"));
    EXPECT_TRUE (Velmora::Testing::isStillRunning (program));

    // The application's own steps around the window's, in order (the window may show before
    // the last of them is written).
    juce::String text;

    for (int i = 0; i < 100 && ! text.contains ("MainWindow ctor done") && Velmora::Testing::isStillRunning (program); ++i)
    {
        juce::Thread::sleep (100);
        juce::FileInputStream log (startupLog);

        if (log.openedOk() && log.setPosition (logSizeBefore))
            text = log.readEntireStreamAsString();
    }

    int from = 0;

    for (const auto* step : { "Main::initialise begin", "FontLibrary::addRef done", "createGreenDefaultAppState done",
                              "MainWindow ctor begin", "MainComponent::MainComponent end", "MainWindow ctor done" })
    {
        const auto at = text.indexOf (from, juce::String (" ") + step + "\r\n");
        EXPECT_GE (at, 0) << "missing or out of order: " << step << "\n" << text;
        from = juce::jmax (from, at + 1);
    }

    program.kill();
    XCloseDisplay (display);
}

TEST (DesktopProgram, StartsWithArgumentsThatAreNotUtf8)
{
    // The framework makes a string of every word of the command line before the program
    // runs; words from another system (a Latin-1 file name) never reach it.
    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        GTEST_SKIP() << "no X display (run the suite under xvfb-run)";

    const Velmora::Testing::ScopedDisplayLock displayLock;
    juce::StringArray words { VELMORA_APP_PATH };

    for (const auto& form : Velmora::Testing::invalidUtf8Forms())
        words.add (juce::String::fromUTF8 (form.bytes.data(), (int) form.bytes.size()));

    juce::ChildProcess program;
    ASSERT_TRUE (program.start (words, 0));
    EXPECT_TRUE (Velmora::Testing::waitForWindowNamed (program, "Velmora"));
    EXPECT_TRUE (Velmora::Testing::isStillRunning (program));

    program.kill();
    XCloseDisplay (display);
}
}
