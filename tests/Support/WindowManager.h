// SPDX-License-Identifier: GPL-3.0-or-later
// A window manager (openbox) on the test's display, for tests of what one changes on a desktop:
// a window is mapped by it a moment after the program asks, placed, decorated and given the
// focus by its rules. A test file that includes this includes Support/DesktopWindows.h itself
// too, so it is compiled on its own (tests/CMakeLists.txt).
#pragma once

#include "Support/DesktopWindows.h"
#include "Support/SanitizerSlowdown.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <X11/Xatom.h>

namespace Velmora::Testing
{
    /** Whether a window manager runs on the display: the root window names a check window that
        still exists (one that was killed leaves the name of a window that is gone). */
    inline bool hasWindowManager (Display* display)
    {
        const auto check = XInternAtom (display, "_NET_SUPPORTING_WM_CHECK", True);

        if (check == None)
            return false;

        Atom type = None;
        int format = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char* data = nullptr;

        if (XGetWindowProperty (display, DefaultRootWindow (display), check, 0, 1, False, XA_WINDOW, &type, &format,
                                &count, &remaining, &data) != Success || data == nullptr)
            return false;

        const auto window = (format == 32 && count == 1) ? *reinterpret_cast<Window*> (data) : Window (None);
        XFree (data);

        if (window == None)
            return false;

        // Asked for its children rather than its attributes: a window that is gone is then
        // no error to log.
        Window root = None, parent = None, *children = nullptr;
        unsigned int numChildren = 0;
        const auto exists = XQueryTree (display, window, &root, &parent, &children, &numChildren) != 0;

        if (children != nullptr)
            XFree (children);

        return exists;
    }

    inline bool hasWindowManager()
    {
        bool found = false;

        if (auto* display = XOpenDisplay (nullptr))
        {
            found = hasWindowManager (display);
            XCloseDisplay (display);
        }

        return found;
    }

    /** Whether a window manager takes windows on the display now: a window mapped there is
        put into a frame of the manager's and shown. A manager that has only just started names
        its check window before it handles windows, and drops the requests of those mapped
        meanwhile, so the probe asks again every fifth of a second. Waits at most `timeoutMs`. */
    inline bool managesNewWindows (int timeoutMs)
    {
        auto* display = XOpenDisplay (nullptr);

        if (display == nullptr)
            return false;

        const auto root = DefaultRootWindow (display);
        const auto probe = XCreateSimpleWindow (display, root, 0, 0, 16, 16, 0, 0, 0);
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        bool managed = false;

        for (int attempt = 0; ! managed && juce::Time::getMillisecondCounter() < deadline; ++attempt)
        {
            if (attempt % 10 == 0)
            {
                XMapWindow (display, probe);
                XSync (display, False);
            }

            Window probeRoot = None, parent = None, *children = nullptr;
            unsigned int count = 0;
            XWindowAttributes attributes;

            managed = XQueryTree (display, probe, &probeRoot, &parent, &children, &count) != 0 && parent != root
                   && XGetWindowAttributes (display, probe, &attributes) != 0 && attributes.map_state == IsViewable;

            if (children != nullptr)
                XFree (children);

            if (! managed)
                juce::Thread::sleep (20);
        }

        XDestroyWindow (display, probe);
        XCloseDisplay (display);
        return managed;
    }

    /** Openbox on the display for the life of the object, started by it unless a window manager
        runs there already (a test run by hand on a desktop), and killed at the end. Each test
        of the suite has a display of its own, on which none runs.

        By default openbox gives a new window the focus when it maps it. With
        `focusesNewWindows` false it never does (its setting "focusNew"), as its prevention of
        focus stealing decides for a window it does not trust: such a window has the focus only
        when the program asks for it once the window is on the screen, or the user clicks it. */
    class ScopedWindowManager
    {
    public:
        explicit ScopedWindowManager (bool focusesNewWindows = true)
        {
            if (hasWindowManager())
            {
                running = true;
                return;
            }

            juce::StringArray command { "openbox", "--sm-disable" };

            if (! focusesNewWindows)
            {
                const auto settings = juce::File ("/etc/xdg/openbox/rc.xml").loadFileAsString();
                config = juce::File::createTempFile (".xml");

                if (! settings.contains ("<focusNew>yes</focusNew>")
                    || ! config.replaceWithText (settings.replace ("<focusNew>yes</focusNew>", "<focusNew>no</focusNew>")))
                    return;

                command.addArray ({ "--config-file", config.getFullPathName() });
            }

            started = openbox.start (command, 0);

            // It has taken the display once it names its check window on the root.
            const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) (20000 * sanitizerSlowdown());

            while (started && ! hasWindowManager() && juce::Time::getMillisecondCounter() < deadline && openbox.isRunning())
                juce::Thread::sleep (20);

            running = started && hasWindowManager() && managesNewWindows ((int) (20000 * sanitizerSlowdown()));
        }

        ~ScopedWindowManager()
        {
            if (started)
            {
                openbox.kill();
                openbox.waitForProcessToFinish (10000);
            }

            config.deleteFile();
        }

        ::testing::AssertionResult isRunning() const
        {
            if (running)
                return ::testing::AssertionSuccess();

            return ::testing::AssertionFailure() << (started ? "openbox did not take the display's windows within twenty seconds"
                                                             : "openbox could not be started (velmora.sh installs it), or its "
                                                               "settings in /etc/xdg/openbox/rc.xml could not be changed");
        }

    private:
        juce::ChildProcess openbox;
        juce::File config;
        bool started = false, running = false;

        JUCE_DECLARE_NON_COPYABLE (ScopedWindowManager)
    };
}
