// SPDX-License-Identifier: GPL-3.0-or-later
// Finds a program's window on the X display by its title, for tests that start a program.
#pragma once

#include <juce_core/juce_core.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace Velmora::Testing
{
    inline bool hasWindowNamed (Display* display, Window window, const juce::String& name, int depth = 0)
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


    /** Polls (the program runs in another process) until a viewable window of that title
        appears or thirty seconds pass; a program that ends sooner is seen by the caller's own
        check. The program's running state is not polled here: the framework reads a failed wait
        for the child (interrupted, on a loaded machine) as an ended program. */
    inline bool waitForWindowNamed (juce::ChildProcess& program, const juce::String& name)
    {
        juce::ignoreUnused (program);
        const auto deadline = juce::Time::getMillisecondCounter() + 30000;
        bool shown = false;

        while (! shown && juce::Time::getMillisecondCounter() < deadline)
        {
            juce::Thread::sleep (100);

            if (auto* display = XOpenDisplay (nullptr))
            {
                shown = hasWindowNamed (display, DefaultRootWindow (display), name);
                XCloseDisplay (display);
            }
        }

        return shown;
    }

    /** The program's running state, read so that one failed wait for the child is not taken
        for its end: it has ended only when three reads 20 ms apart all say so. */
    inline bool isStillRunning (juce::ChildProcess& program)
    {
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            if (program.isRunning())
                return true;

            juce::Thread::sleep (20);
        }

        return false;
    }
}
