// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_events/juce_events.h>

/** Lets a plug-in's own message thread wait for work instead of polling for it.

    On Linux the framework's VST3 wrapper services the plug-in's messages (timers, asynchronous
    updates, window events) on a thread of its own for as long as no host run loop is attached,
    which is whenever the editor is closed. That thread looks for work and then sleeps for a
    millisecond, a thousand times a second, at a cost of several percent of a core per loaded
    module while nothing happens. This keeper finds that thread (by the name the framework gives
    it) and, from a message dispatched there, runs the same dispatching in a loop that sleeps
    in poll() on the run loop's descriptors until a message, a window event or a timer is due.
    When the wrapper stops its thread (a host attaches its run loop as the editor opens) or the
    framework shuts down, the loop ends at once; when the wrapper starts its thread again, a
    slow timer (once a second) enters the loop again. Anywhere else (the host's own thread,
    other systems) it does nothing.

    One per module while any plug-in instance exists (held through a SharedResourcePointer by
    the templates' processors). Created and destroyed on any thread the host builds instances
    on; the loop runs on the framework's plug-in message thread.
*/
class QuietMessageLoop final : private juce::Timer
{
public:
    QuietMessageLoop();
    ~QuietMessageLoop() override;

    /** The name the framework gives the thread it services plug-in messages on. */
    static constexpr const char* frameworkThreadName = "JUCE Plugin Message Thread";

    /** True while the calling thread runs the quiet loop. */
    static bool isRunningOnThisThread() noexcept;

private:
    void timerCallback() override;
    static void enterIfOnFrameworkThread();
    static void run (juce::Thread& frameworkThread);

    JUCE_DECLARE_NON_COPYABLE (QuietMessageLoop)
};
