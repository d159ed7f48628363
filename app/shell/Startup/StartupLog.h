// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

/** The desktop program's start-up log, "Velmora_startup.log" in the platform's trace folder:
    a folder of the user's own, so no other user can put a link in its place, as one could in
    the shared temporary folder.

    Every call appends one line: the local date and time on the 12-hour clock with seconds
    ("13 Dec 2026 5:07:09pm"), one space, the message, then CR LF. The file is opened and
    closed for each line, so a crash right after a step still leaves the line; several running
    copies of the program append to the same file. Unlike the trace files it is never moved
    aside or cut: every start adds to it. Lines that cannot be written are lost silently.
    Message thread (it does file I/O).
*/
void writeStartupLog (const juce::String& message);

namespace StartupLog
{
    inline constexpr const char* fileName = "Velmora_startup.log";

    /** Where the log lives. */
    juce::File getFile();

    /** One line as written, without the line end. */
    juce::String formatLine (juce::Time when, const juce::String& message);
}
