// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

/** Append-only diagnostic trace files ("PluginInfoLoad.txt", "PluginCrashTrace.txt", ...).

    Each line is the local date and time, " - ", the message and CR LF. The file is opened,
    appended to and closed for every line, so a crash right after a step still leaves the
    line on disk. Never call from the audio thread: it does file I/O.
*/
namespace Velmora::TraceFile
{
    /** The full path of the named trace file in the platform's trace folder. */
    juce::File locate (const juce::String& fileName);

    /** Appends one line; failures are ignored (a trace must never break its caller). */
    void append (const juce::String& fileName, const juce::String& message);

    /** The line exactly as `append` writes it, without the line end. */
    juce::String formatLine (juce::Time when, const juce::String& message);
}
