// SPDX-License-Identifier: GPL-3.0-or-later
#include "Support/TestEnvironment.h"

#include "Utils/TraceFile.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <csignal>

namespace
{
    bool hasWindowNamed (Display* display, Window window, const juce::String& name, int depth = 0)
    {
        if (depth > 6)
            return false;

        XTextProperty property {};

        if (XGetWMName (display, window, &property) != 0 && property.value != nullptr)
        {
            const auto title = juce::String::fromUTF8 (reinterpret_cast<const char*> (property.value),
                                                       static_cast<int> (property.nitems));
            XFree (property.value);

            XWindowAttributes attributes;

            if (title == name && XGetWindowAttributes (display, window, &attributes) != 0
                && attributes.map_state == IsViewable)
                return true;
        }

        Window root, parent, *children = nullptr;
        unsigned int count = 0;

        if (XQueryTree (display, window, &root, &parent, &children, &count) == 0)
            return false;

        bool found = false;

        for (unsigned int i = 0; i < count && ! found; ++i)
            found = hasWindowNamed (display, children[i], name, depth + 1);

        if (children != nullptr)
            XFree (children);

        return found;
    }
}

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

    bool shown = false;

    for (int i = 0; i < 100 && ! shown && program.isRunning(); ++i)
    {
        juce::Thread::sleep (100);
        shown = hasWindowNamed (display, DefaultRootWindow (display), "Velmora");
    }

    EXPECT_TRUE (shown);
    EXPECT_TRUE (program.isRunning());

    // The application's own steps around the window's, in order (the window may show before
    // the last of them is written).
    juce::String text;

    for (int i = 0; i < 100 && ! text.contains ("MainWindow ctor done") && program.isRunning(); ++i)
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
