// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/Startup/StartupLog.h"

#include "Utils/TraceFile.h"

namespace StartupLog
{
juce::File getFile()
{
    return Velmora::TraceFile::locate (fileName);
}

juce::String formatLine (juce::Time when, const juce::String& message)
{
    return when.toString (true, true, true, false) + " " + message;
}
}

void writeStartupLog (const juce::String& message)
{
    // The time is taken here, at the call, and the line end is added only here, so formatLine
    // works purely on the time and message it is handed.
    Velmora::TraceFile::appendTextUncut (StartupLog::getFile(),
                                    StartupLog::formatLine (juce::Time::getCurrentTime(), message) + "\r\n");
}
