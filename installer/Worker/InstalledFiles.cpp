// SPDX-License-Identifier: GPL-3.0-or-later
#include "Worker/InstalledFiles.h"

namespace Velmora::Installer
{
void InstalledFiles::noteFoldersToCreate (const juce::File& folder)
{
    juce::Array<juce::File> missing;

    for (auto f = folder; f != juce::File() && ! f.exists() && ! f.isSymbolicLink() && f.getParentDirectory() != f;
         f = f.getParentDirectory())
        missing.add (f);

    for (const auto& f : missing)
        addFolder (f);
}

void InstalledFiles::addAll (const InstalledFiles& other)
{
    for (const auto& file : other.files)
        addFile (file);

    for (const auto& folder : other.folders)
        addFolder (folder);
}

juce::Result InstalledFiles::toText (juce::String& text) const
{
    juce::StringArray lines { header };

    for (const auto& [prefix, items] : { std::pair { "F ", &files }, std::pair { "D ", &folders } })
    {
        for (const auto& item : *items)
        {
            const auto path = item.getFullPathName();

            if (path.containsAnyOf ("\r\n"))
                return juce::Result::fail ("The path " + path.replaceCharacters ("\r\n", "  ")
                                           + " holds a line break, which the list of installed files cannot keep");

            lines.add (prefix + path);
        }
    }

    text = lines.joinIntoString ("\n") + "\n";
    return juce::Result::ok();
}

juce::Result InstalledFiles::parse (const juce::String& text, const juce::File& dataFolder, InstalledFiles& result)
{
    result = {};
    juce::StringArray lines;
    lines.addLines (text);
    lines.removeEmptyStrings (true);

    // An earlier installer listed only the data folder's files, relative to it.
    const bool current = ! lines.isEmpty() && lines[0] == header;
    result.isComplete = current;

    for (int i = current ? 1 : 0; i < lines.size(); ++i)
    {
        const auto& line = lines[i];
        const auto path = line.substring (2);

        if ((line.startsWith ("F ") || line.startsWith ("D ")) && juce::File::isAbsolutePath (path))
        {
            if (line.startsWith ("F "))
                result.addFile (juce::File (path));
            else
                result.addFolder (juce::File (path));

            continue;
        }

        const auto relative = line.trim();

        if (juce::File::isAbsolutePath (relative) || ! dataFolder.getChildFile (relative).isAChildOf (dataFolder))
            return juce::Result::fail ("The list of installed files names " + relative + ", which lies outside the data folder");

        result.addFile (dataFolder.getChildFile (relative));
    }

    return juce::Result::ok();
}
}
