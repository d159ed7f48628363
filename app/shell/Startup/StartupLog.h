// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

/** The desktop program's start-up log, "Velmora_startup.log" in the platform's trace folder.

    Every call appends one line: the local date and time on the 12-hour clock with seconds
    ("13 Dec 2026 5:07:09pm"), one space, the message, then CR LF. The file is opened and
    closed for each line, so a crash right after a step still leaves the line; several running
    copies of the program append to the same file. Like the trace files it is moved aside to
    "Velmora_startup.log.1" once it has reached 1 MB, so it never fills the disk. Lines that
    cannot be written are lost silently. Message thread (it does file I/O).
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
