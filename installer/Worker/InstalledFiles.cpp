// SPDX-License-Identifier: GPL-3.0-or-later
#include "Worker/InstalledFiles.h"

#include "Utils/RealPath.h"
#include "Utils/RegularFile.h"
#include "Utils/Utf8.h"
#include "Worker/SafePaths.h"

#include <cstring>
#include <unordered_set>

namespace Velmora::Installer
{
bool InstalledFiles::containsFile (const juce::File& file) const
{
    return files.contains (file);
}

bool InstalledFiles::containsFolder (const juce::File& folder) const
{
    return folders.contains (folder);
}

bool InstalledFiles::containsInstallFolder (const juce::File& folder) const
{
    return installFolders.contains (folder);
}

void InstalledFiles::addFile (const juce::File& file)
{
    files.add (file);
}

void InstalledFiles::addFolder (const juce::File& folder)
{
    folders.add (folder);
}

void InstalledFiles::addInstallFolder (const juce::File& folder)
{
    installFolders.add (folder);
}

void InstalledFiles::removeIf (const std::function<bool (const juce::File&)>& shouldDrop)
{
    files.keepOnly ([&] (const juce::File& f) { return ! shouldDrop (f); });
    folders.keepOnly ([&] (const juce::File& f) { return ! shouldDrop (f); });
}

void InstalledFiles::removeInstallFoldersIf (const std::function<bool (const juce::File&)>& shouldDrop)
{
    installFolders.keepOnly ([&] (const juce::File& f) { return ! shouldDrop (f); });
}

void InstalledFiles::noteFoldersToCreate (const juce::File& folder, const std::function<void()>& checkCancelled)
{
    juce::Array<juce::File> missing;

    for (auto f = folder; f != juce::File() && ! f.exists() && ! Velmora::Platform::isLink (f) && f.getParentDirectory() != f;
         f = f.getParentDirectory())
        missing.add (f);

    for (const auto& f : missing)
    {
        if (checkCancelled != nullptr)
            checkCancelled();

        addFolder (f);
    }
}

void InstalledFiles::addAll (const InstalledFiles& other)
{
    for (const auto& file : other.getFiles())
        addFile (file);

    for (const auto& folder : other.getFolders())
        addFolder (folder);

    for (const auto& folder : other.getInstallFolders())
        addInstallFolder (folder);

    if (! other.complete)
        markIncomplete();
}

juce::Result InstalledFiles::toText (juce::String& text) const
{
    juce::StringArray lines { complete ? header : earlierHeader };

    for (const auto& [prefix, items] : { std::pair { installFolderPrefix, &installFolders.getItems() },
                                         std::pair { filePrefix, &files.getItems() },
                                         std::pair { folderPrefix, &folders.getItems() } })
    {
        // A path is written once: the sets tell items apart by what their folders are when
        // each is added, and one path added before and after a folder of it was replaced
        // (a reinstall stopped by that) is kept twice, which the reader takes for a damaged list.
        std::unordered_set<juce::String> written;

        for (const auto& item : *items)
        {
            const auto path = item.getFullPathName();

            if (! written.insert (path).second)
                continue;

            // The reader takes only valid UTF-8, one path a line.
            if (! Velmora::Utf8::isValid (path))
                return juce::Result::fail ("the list of installed files cannot keep the path "
                                           + juce::String (Velmora::Utf8::printable (std::string (path.toRawUTF8(), path.getNumBytesAsUTF8())))
                                           + ", which is not valid UTF-8");

            if (path.containsAnyOf ("\r\n"))
                return juce::Result::fail ("the path " + path.replaceCharacters ("\r\n", "  ")
                                           + " holds a line break, which the list of installed files cannot keep");

            lines.add (prefix + path);
        }
    }

    if (complete)
        lines.add (endPrefix + juce::String (lines.size() - 1));

    text = lines.joinIntoString ("\n") + "\n";

    // A list longer than the uninstall reads would lose every file it names.
    if (const auto fits = Velmora::Platform::checkSizeToWrite (text.getNumBytesAsUTF8(), listKind); fits.failed())
    {
        text.clear();
        return juce::Result::fail ("the list of installed files was not written: " + fits.getErrorMessage());
    }

    return juce::Result::ok();
}

juce::Result InstalledFiles::parse (const juce::MemoryBlock& bytes, const juce::File& dataFolder, InstalledFiles& result,
                                    const std::function<void()>& checkCancelled)
{
    result = {};

    auto lost = [&result]
    {
        result = {};
        result.markIncomplete();
        return juce::Result::ok();
    };

    // Every form ends each line with a line break; reading would stop at a NUL byte. Bytes that
    // are not valid UTF-8 name no path this installer wrote.
    const auto* data = static_cast<const char*> (bytes.getData());
    const auto size = bytes.getSize();

    if (size == 0 || data[size - 1] != '\n' || std::memchr (data, 0, size) != nullptr)
        return lost();

    const auto text = Velmora::Utf8::decode (data, size);

    if (! text.has_value())
        return lost();

    // Blank lines are skipped as they are met: taking them out afterwards would shift the rest
    // of the list once for each.
    juce::StringArray lines;

    for (const auto& line : juce::StringArray::fromLines (*text))
        if (line.containsNonWhitespaceChars())
            lines.add (line);

    const bool current = lines[0] == header;
    const int first = current || lines[0] == earlierHeader ? 1 : 0;
    int end = lines.size();
    juce::String count;
    bool itemsOnly = true;

    // The current form ends with the number of its items.
    if (current && end > 1 && lines[end - 1].startsWith (endPrefix))
        count = lines[--end].substring ((int) std::strlen (endPrefix));

    for (int i = first; i < end; ++i)
    {
        if (checkCancelled != nullptr)
            checkCancelled();

        const auto& line = lines[i];
        const auto path = line.substring (2);

        if (juce::File::isAbsolutePath (path))
        {
            // Refused before it is looked at: no item can lie at a path the system does not take.
            if (const auto tooLong = SafePaths::whyTooLong (juce::File (path)))
                return juce::Result::fail ("The list of installed files names " + *tooLong);

            if (line.startsWith (filePrefix))          { result.addFile (juce::File (path));          continue; }
            if (line.startsWith (folderPrefix))        { result.addFolder (juce::File (path));        continue; }
            if (line.startsWith (installFolderPrefix)) { result.addInstallFolder (juce::File (path)); continue; }
        }

        // The first form named the data folder's files relative to it.
        const auto relative = line.trim();

        if (juce::File::isAbsolutePath (relative) || ! dataFolder.getChildFile (relative).isAChildOf (dataFolder))
            return juce::Result::fail ("The list of installed files names " + relative + ", which lies outside the data folder");

        if (current)
            itemsOnly = false;
        else
            result.addFile (dataFolder.getChildFile (relative));
    }

    // The current form is whole when its last line counts exactly the distinct items above it
    // and it names something to remove: every installation lists the files it wrote.
    if (current)
    {
        const auto items = result.files.size() + result.folders.size() + result.installFolders.size();

        if (! itemsOnly || result.isEmpty() || count != juce::String (items) || items != end - first)
            return lost();
    }

    result.complete = current;
    return juce::Result::ok();
}
}
