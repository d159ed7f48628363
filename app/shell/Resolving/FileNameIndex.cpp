// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/Resolving/FileNameIndex.h"

#include "Utils/Platform.h"
#include "Utils/RealPath.h"

namespace
{
    // Finds files again by name after their folder has moved. add fills two maps, one keyed by the
    // name as given and one by its lower-case form, and the lookups try them in that order. From
    // one stored path and the place its file was found, detectPathChange derives a pair of
    // prefixes; relocate tries that pair on a path first and falls back to the file name.
    juce::juce_wchar unifySeparator (juce::juce_wchar c) noexcept
    {
        return c == '\\' ? '/' : c;
    }
}

void FileNameIndex::add (const juce::File& file)
{
    add (file, file.getFileName());
}

void FileNameIndex::add (const juce::File& file, const juce::String& name)
{
    exact[name] = file;
    ignoringCase[name.toLowerCase()] = file;
}

juce::File FileNameIndex::find (const juce::String& storedPath) const
{
    return findByName (Velmora::Platform::fileNameOfStoredPath (storedPath));
}

juce::File FileNameIndex::findByName (const juce::String& name) const
{
    if (name.isEmpty())
        return {};

    // An exact match whose file is gone does not end the search; the other map may hold one that
    // exists.
    if (const auto found = exact.find (name); found != exact.end() && Velmora::Platform::isRegularFile (found->second))
        return found->second;

    if (const auto found = ignoringCase.find (name.toLowerCase()); found != ignoringCase.end() && Velmora::Platform::isRegularFile (found->second))
        return found->second;

    return {};
}

bool FileNameIndex::contains (const juce::String& storedPath) const
{
    const auto name = Velmora::Platform::fileNameOfStoredPath (storedPath);
    return name.isNotEmpty() && (exact.count (name) > 0 || ignoringCase.count (name.toLowerCase()) > 0);
}

FileNameIndex::PathChange FileNameIndex::detectPathChange (const juce::String& oldPath, const juce::String& newPath)
{
    auto oldIndex = oldPath.length() - 1;
    auto newIndex = newPath.length() - 1;

    while (oldIndex >= 0 && newIndex >= 0)
    {
        // Example: "D:\Old\Kit\a.wav" against "/New/Kit/a.wav" agrees back to "/Kit/a.wav"; then
        // 'd' and 'w' differ, which gives "D:\Old" and "/New".
        if (unifySeparator (oldPath[oldIndex]) != unifySeparator (newPath[newIndex]))
            return { oldPath.substring (0, oldIndex + 1), newPath.substring (0, newIndex + 1) };

        --oldIndex;
        --newIndex;
    }

    return {};
}

juce::String FileNameIndex::applyPathChange (const PathChange& change, const juce::String& storedPath)
{
    if (change.isEmpty())
        return {};

    const auto path = storedPath.replaceCharacter ('\\', '/');
    const auto prefix = change.oldPrefix.replaceCharacter ('\\', '/');

    if (! path.startsWith (prefix))
        return {};

    return change.newPrefix.replaceCharacter ('\\', '/') + path.substring (prefix.length());
}

juce::String FileNameIndex::relocate (const PathChange& change, const juce::String& storedPath) const
{
    // The prefix is matched by characters, not by whole folder names, so the new path counts only
    // if a file stands there.
    if (const auto moved = applyPathChange (change, storedPath);
        moved.isNotEmpty() && juce::File::isAbsolutePath (moved) && Velmora::Platform::isRegularFile (juce::File (moved)))
        return moved;

    if (const auto found = find (storedPath); found != juce::File())
        return found.getFullPathName();

    return {};
}
