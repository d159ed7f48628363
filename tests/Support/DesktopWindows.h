// SPDX-License-Identifier: GPL-3.0-or-later
// Finds a program's window on the X display by its title, for tests that start a program.
#pragma once

#include "Support/SanitizerSlowdown.h"

#include <juce_core/juce_core.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace Velmora::Testing
{
    /** The viewable window of that title at or below `window`, or None. */
    inline Window findWindowNamed (Display* display, Window window, const juce::String& name, int depth = 0)
    {
        if (depth > 6)
            return None;

        XTextProperty property {};

        if (XGetWMName (display, window, &property) != 0 && property.value != nullptr)
        {
            const auto title = juce::String::fromUTF8 (reinterpret_cast<const char*> (property.value),
                                                       static_cast<int> (property.nitems));
            XFree (property.value);
            XWindowAttributes attributes;

            if (title == name && XGetWindowAttributes (display, window, &attributes) != 0
                && attributes.map_state == IsViewable)
                return window;
        }

        Window root, parent, *children = nullptr;
        unsigned int count = 0;

        if (XQueryTree (display, window, &root, &parent, &children, &count) == 0)
            return None;

        Window found = None;

        for (unsigned int i = 0; i < count && found == None; ++i)
            found = findWindowNamed (display, children[i], name, depth + 1);

        if (children != nullptr)
            XFree (children);

        return found;
    }

    inline bool hasWindowNamed (Display* display, Window window, const juce::String& name, int depth = 0)
    {
        return findWindowNamed (display, window, name, depth) != None;
    }

    /** Whether the part of `window` on the screen shows more than one colour. The framework
        puts a window's picture on the screen only once all of it is drawn (its text too, for
        which it first scans the fonts); a window it has not drawn yet is one colour. */
    inline bool isPainted (Display* display, Window window)
    {
        XWindowAttributes attributes;
        Window child;
        int x = 0, y = 0;

        if (XGetWindowAttributes (display, window, &attributes) == 0
            || XTranslateCoordinates (display, window, DefaultRootWindow (display), 0, 0, &x, &y, &child) == 0)
            return false;

        const auto width = juce::jmin (attributes.width, DisplayWidth (display, DefaultScreen (display)) - x);
        const auto height = juce::jmin (attributes.height, DisplayHeight (display, DefaultScreen (display)) - y);

        if (x < 0 || y < 0 || width <= 0 || height <= 0)
            return false;

        auto* image = XGetImage (display, window, 0, 0, (unsigned int) width, (unsigned int) height, AllPlanes, ZPixmap);

        if (image == nullptr)
            return false;

        const auto first = XGetPixel (image, 0, 0);
        bool differs = false;

        for (int row = 0; row < height && ! differs; row += 2)
            for (int column = 0; column < width && ! differs; column += 2)
                differs = XGetPixel (image, column, row) != first;

        XDestroyImage (image);
        return differs;
    }

    /** Polls until a viewable window of that title shows what the program drew, or thirty
        seconds pass: the program got through everything it does before its first picture. */
    inline bool waitForPaintedWindowNamed (const juce::String& name)
    {
        // A bound on a hang: the program is built with the tests' sanitizer too.
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) (30000 * sanitizerSlowdown());
        bool painted = false;

        while (! painted && juce::Time::getMillisecondCounter() < deadline)
        {
            juce::Thread::sleep (100);

            if (auto* display = XOpenDisplay (nullptr))
            {
                const auto window = findWindowNamed (display, DefaultRootWindow (display), name);
                painted = window != None && isPainted (display, window);
                XCloseDisplay (display);
            }
        }

        return painted;
    }

    /** Polls until no viewable window of that title is left (a program just ended takes its
        window with it a moment later), or ten seconds pass. */
    inline bool waitForNoWindowNamed (const juce::String& name)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) (10000 * sanitizerSlowdown());
        bool gone = false;

        while (! gone && juce::Time::getMillisecondCounter() < deadline)
        {
            if (auto* display = XOpenDisplay (nullptr))
            {
                gone = ! hasWindowNamed (display, DefaultRootWindow (display), name);
                XCloseDisplay (display);
            }

            if (! gone)
                juce::Thread::sleep (50);
        }

        return gone;
    }

    /** Polls (the program runs in another process) until a viewable window of that title
        appears or thirty seconds pass; a program that ends sooner is seen by the caller's own
        check. The program's running state is not polled here: the framework reads a failed wait
        for the child (interrupted, on a loaded machine) as an ended program. */
    inline bool waitForWindowNamed (juce::ChildProcess& program, const juce::String& name)
    {
        juce::ignoreUnused (program);
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) (30000 * sanitizerSlowdown());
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
