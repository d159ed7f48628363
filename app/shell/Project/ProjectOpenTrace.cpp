// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/Project/ProjectOpenTrace.h"

#include "Utils/TraceFile.h"

// Appends one message to the project-open trace file.
void writeProjectOpenTrace (const juce::String& message)
{
    Velmora::TraceFile::append (projectOpenTraceFileName, message);
}
