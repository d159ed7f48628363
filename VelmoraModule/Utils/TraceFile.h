// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

/** Append-only diagnostic trace files ("PluginInfoLoad.txt", "PluginCrashTrace.txt", ...).

    Each line is the local date and time, " - ", the message and CR LF. The file is opened,
    appended to and closed for every line, so a crash right after a step still leaves the
    line on disk. A file that has reached `rotationBytes` is first renamed to its name with
    ".1" appended (replacing the previous one), so traces never fill the disk: at most twice
    that size stays per trace. Never call from the audio thread: it does file I/O.
*/
namespace Velmora::TraceFile
{
    /** The size at which a trace file is moved aside before the next line. */
    inline constexpr juce::int64 rotationBytes = 1024 * 1024;

    /** The full path of the named trace file in the platform's trace folder. */
    juce::File locate (const juce::String& fileName);

    /** Appends one line; failures are ignored (a trace must never break its caller). */
    void append (const juce::String& fileName, const juce::String& message);

    /** Appends text (whole lines with their line ends) to a trace or log file, moving the file
        aside to "<name>.1" first when it has reached `rotationBytes`. Creates the folder.
        False when nothing could be written. */
    bool appendText (const juce::File& file, const juce::String& text);

    /** Appends text to a file that is never moved aside or cut, whatever its size (the
        desktop program's start-up log). Creates the folder. False when nothing could be
        written. */
    bool appendTextUncut (const juce::File& file, const juce::String& text);

    /** Where a file is moved when it is rotated. */
    juce::File rotatedFile (const juce::File& file);

    /** The line exactly as `append` writes it, without the line end. */
    juce::String formatLine (juce::Time when, const juce::String& message);
}
