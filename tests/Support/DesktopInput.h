// SPDX-License-Identifier: GPL-3.0-or-later
// Keys and clicks for a program's window on the X display, for tests that start a program:
// sent through xdotool (XTEST), as a person's keyboard and mouse would send them. A test file
// that includes this includes Support/DesktopWindows.h itself too, so it is compiled on its own
// (tests/CMakeLists.txt).
#pragma once

#include "Support/DesktopWindows.h"

#include <juce_core/juce_core.h>

namespace Velmora::Testing
{
    /** Runs xdotool with these words; true when it did what they say. */
    inline bool runXdotool (const juce::StringArray& words)
    {
        juce::ChildProcess tool;
        juce::StringArray command { "xdotool" };
        command.addArray (words);
        return tool.start (command, juce::ChildProcess::wantStdErr) && tool.waitForProcessToFinish (20000)
            && tool.getExitCode() == 0;
    }

    /** The id of the viewable window of that title, or 0. */
    inline unsigned long windowIdNamed (const juce::String& name)
    {
        unsigned long id = 0;

        if (auto* display = XOpenDisplay (nullptr))
        {
            id = findWindowNamed (display, DefaultRootWindow (display), name);
            XCloseDisplay (display);
        }

        return id;
    }

    /** Gives the window of that title the keyboard and types `keys` (xdotool's names, such as
        "ctrl+l"); false when there is no such window. */
    inline bool typeInto (const juce::String& windowName, const juce::StringArray& keys)
    {
        const auto id = windowIdNamed (windowName);
        juce::StringArray words { "windowfocus", "--sync", juce::String (id), "key", "--clearmodifiers" };
        words.addArray (keys);
        return id != 0 && runXdotool (words);
    }

    /** Clicks the window of that title at `x`, `y` (from its top left, or from its bottom right
        where negative); false when there is no such window. The server moves the pointer before
        it takes the click, so the move is not waited for: xdotool's `mousemove --sync` waits
        fifteen seconds where the pointer already is, as it may be after an earlier test on the
        same display. */
    inline bool clickInto (const juce::String& windowName, int x, int y)
    {
        const auto id = windowIdNamed (windowName);
        XWindowAttributes attributes {};
        bool known = false;

        if (auto* display = XOpenDisplay (nullptr))
        {
            known = id != 0 && XGetWindowAttributes (display, id, &attributes) != 0;
            XCloseDisplay (display);
        }

        return known
            && runXdotool ({ "windowfocus", "--sync", juce::String (id), "mousemove", "--window", juce::String (id),
                             juce::String (x < 0 ? attributes.width + x : x), juce::String (y < 0 ? attributes.height + y : y),
                             "click", "1" });
    }

    /** Polls until a viewable window of that title appears or `timeoutMs` passes (in a plain
        build: the program that shows it is built with the tests' sanitizer too). */
    inline bool waitForWindowNamedWithin (const juce::String& name, int timeoutMs)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) (timeoutMs * sanitizerSlowdown());
        bool shown = false;

        while (! (shown = windowIdNamed (name) != 0) && juce::Time::getMillisecondCounter() < deadline)
            juce::Thread::sleep (100);

        return shown;
    }
}
