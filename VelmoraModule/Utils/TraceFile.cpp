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

juce::File rotatedFile (const juce::File& file)
{
    return file.getSiblingFile (file.getFileName() + ".1");
}

bool appendText (const juce::File& file, const juce::String& text)
{
    if (! file.getParentDirectory().createDirectory())
        return false;

    if (file.getSize() >= rotationBytes)
        file.moveFileTo (rotatedFile (file));   // replaces the older rotated file

    return appendTextUncut (file, text);
}

bool appendTextUncut (const juce::File& file, const juce::String& text)
{
    if (! file.getParentDirectory().createDirectory())
        return false;

    juce::FileOutputStream out (file);

    if (! out.openedOk())
        return false;

    const auto wrote = out.writeText (text, false, false, nullptr);
    out.flush();
    return wrote && out.getStatus().wasOk();
}

void append (const juce::String& fileName, const juce::String& message)
{
    appendText (locate (fileName), formatLine (juce::Time::getCurrentTime(), message) + "\r\n");
}
}
