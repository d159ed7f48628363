// SPDX-License-Identifier: GPL-3.0-or-later
#include "editors/Panels/SectionStateFile.h"

#include "Utils/Platform.h"
#include "Utils/TextFile.h"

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

    // A few dozen short lines; a file that is larger is not one of ours, and no section is
    // remembered from it.
    const auto lines = Velmora::TextFile::readLines (file, maxFileBytes);

    if (! lines)
        return;

    for (const auto& read : *lines)
    {
        // A line that is not UTF-8 is one that cannot be read: its section keeps its state.
        if (! read)
            continue;

        const auto line = read->trim();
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
        text << it.getKey() << "=" << (it.getValue() ? "1" : "0") << "\r\n";

    if (! file.getParentDirectory().createDirectory())
        return false;

    constexpr Velmora::FileSizeLimits::Kind sectionStates { maxFileBytes, "section states", "Its sections open as they did" };
    return Velmora::TextFile::write (file, text, "A section title", sectionStates).wasOk();
}
}
