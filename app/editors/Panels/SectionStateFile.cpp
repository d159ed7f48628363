// SPDX-License-Identifier: GPL-3.0-or-later
#include "editors/Panels/SectionStateFile.h"

#include "Utils/Platform.h"

namespace SectionStateFile
{
juce::File getFile (const juce::String& panelFolder)
{
    return Velmora::Platform::getFolder (Velmora::Platform::Folder::userApplicationData)
        .getChildFile ("Velmora")
        .getChildFile (panelFolder)
        .getChildFile ("section_state.txt");
}

void load (const juce::File& file, States& states, OpenWhen rule)
{
    states.clear();

    if (! file.existsAsFile())
        return;

    juce::StringArray lines;
    lines.addLines (file.loadFileAsString());

    for (auto line : lines)
    {
        line = line.trim();
        const auto equals = line.indexOfChar ('=');

        if (equals <= 0)
            continue;

        const auto title = line.substring (0, equals).trim();
        const auto value = line.substring (equals + 1).trim();

        if (title.isEmpty())
            continue;

        states.set (title, rule == OpenWhen::notZero ? value != "0" : value == "1");
    }
}

bool save (const juce::File& file, const States& states)
{
    juce::String text;

    for (States::Iterator it (states); it.next();)
        text << it.getKey() << "=" << (it.getValue() ? "1" : "0") << "\n";

    if (! file.getParentDirectory().createDirectory())
        return false;

    return file.replaceWithText (text, false, false, "\r\n");
}
}
