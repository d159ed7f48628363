// SPDX-License-Identifier: GPL-3.0-or-later
#include "Utils/TraceFile.h"
#include "Utils/Platform.h"

namespace Velmora::TraceFile
{
juce::File locate (const juce::String& fileName)
{
    return Platform::getFolder (Platform::Folder::traces).getChildFile (fileName);
}

juce::String formatLine (juce::Time when, const juce::String& message)
{
    return when.toString (true, true, true, true) + " - " + message;
}

void append (const juce::String& fileName, const juce::String& message)
{
    const auto file = locate (fileName);

    if (! file.getParentDirectory().createDirectory())
        return;

    juce::FileOutputStream out (file);

    if (out.openedOk())
    {
        out.writeText (formatLine (juce::Time::getCurrentTime(), message) + "\r\n", false, false, nullptr);
        out.flush();
    }
}
}
