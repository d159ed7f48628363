// SPDX-License-Identifier: GPL-3.0-or-later
#include "Worker/ArchiveExtractor.h"

#include "Utils/FolderListing.h"
#include "Utils/RealPath.h"
#include "Worker/ArchiveEntryNames.h"
#include "Worker/FileWriting.h"

namespace Velmora::Installer
{
namespace
{
    // Unpacks an archive entry by entry, turning each stored name into a path below the target
    // folder and refusing names that lead elsewhere. Each entry passes the name check, the
    // location check and the link check before the recorder is asked and the disk is touched. The
    // first failure ends the run, and entries already unpacked stay where they are.
    bool passesThroughLink (const juce::File& root, juce::File folder)
    {
        // Climbs from the folder towards the root and stops there, so a root that is itself a link
        // is not counted.
        for (; folder != root && folder.isAChildOf (root); folder = folder.getParentDirectory())
            if (Velmora::Platform::isLink (folder))
                return true;

        return false;
    }

    // Unix permissions sit in the upper half of the external attributes of archives made on Unix.
    bool isExecutableEntry (const juce::ZipFile::ZipEntry& entry)
    {
        // Octal 0100 is the owner's execute bit: mode 0755 gives true, 0644 false.
        return ((entry.externalFileAttributes >> 16) & 0100) != 0;
    }
}

ArchiveExtractor::ArchiveExtractor (std::function<void()> checkCancelledToUse, std::function<void (int, int)> afterEntryToUse)
    : checkCancelled (std::move (checkCancelledToUse)), afterEntry (std::move (afterEntryToUse))
{
}

// The recorder is asked before the target folder is made, so a refusal leaves the disk as it was.
// An archive without entries still creates the folder.
juce::Result ArchiveExtractor::extract (juce::ZipFile& archive, const juce::File& targetFolder,
                                        WriteRecorder* recorder)
{
    if (recorder != nullptr)
        if (auto allowed = recorder->beforeCreating (targetFolder); allowed.failed())
            return allowed;

    if (auto created = FileWriting::createFolder (targetFolder); created.failed())
        return created;

    const auto numEntries = archive.getNumEntries();

    for (int i = 0; i < numEntries; ++i)
    {
        // The callback returns nothing, so it can end the loop only by throwing. Either callback
        // may be empty.
        if (checkCancelled != nullptr)
            checkCancelled();

        if (auto result = extractEntry (archive, i, targetFolder, recorder); result.failed())
            return result;

        // The index counts from zero, so the last call for three entries is (2, 3).
        if (afterEntry != nullptr)
            afterEntry (i, numEntries);
    }

    return juce::Result::ok();
}

juce::Result ArchiveExtractor::extractEntry (juce::ZipFile& archive, int index, const juce::File& targetFolder,
                                             WriteRecorder* recorder)
{
    const auto* entry = archive.getEntry (index);

    // The name is checked as bytes before any path is built from it.
    if (auto checked = ArchiveEntryNames::checkName (entry->filename.toRawUTF8(), entry->filename.getNumBytesAsUTF8());
        checked.failed())
        return checked;

    // Makes a\b.txt and a/b.txt the same path, and lets the checks below look for one separator
    // only.
    const auto name = entry->filename.replaceCharacter ('\\', '/');

    if (name.isEmpty())
        return juce::Result::ok();

    const auto target = targetFolder.getChildFile (name);

    // Catches names such as ../x and absolute paths, which getChildFile resolves to a place
    // outside. A name that resolves to the target folder itself is refused too.
    if (! target.isAChildOf (targetFolder))
        return juce::Result::fail ("the archive entry " + entry->filename + " lies outside " + targetFolder.getFullPathName());

    // A folder entry is checked including its own last part, a file entry from its parent folder
    // up.
    if (passesThroughLink (targetFolder, name.endsWithChar ('/') ? target : target.getParentDirectory()))
        return juce::Result::fail ("the archive entry " + entry->filename + " passes through a symbolic link");

    if (name.endsWithChar ('/'))
    {
        if (recorder != nullptr)
            if (auto allowed = recorder->beforeCreating (target); allowed.failed())
                return allowed;

        return FileWriting::createFolder (target);
    }

    if (entry->isSymbolicLink)
        return juce::Result::fail ("the archive entry " + entry->filename + " is a symbolic link");

    if (recorder != nullptr)
        if (auto allowed = recorder->beforeWriting (target); allowed.failed())
            return allowed;

    std::unique_ptr<juce::InputStream> in (archive.createStreamForEntry (index));

    if (in == nullptr)
        return juce::Result::fail ("the archive entry " + entry->filename + " cannot be read");

    // No more is written than the entry declares, and an entry that holds more is refused.
    juce::SubregionStream declared (in.get(), 0, entry->uncompressedSize, false);

    // Reads through the limited stream, which borrows the entry stream; that one must stay alive
    // for the check below.
    if (auto result = FileWriting::replaceWithStream (target, declared, isExecutableEntry (*entry)); result.failed())
        return result;

    // The entry stream now stands behind the declared bytes. If an entry declares 10 bytes and
    // holds 12, ten are written, this read gets the eleventh, and the file is deleted again.
    if (char extra = 0; in->read (&extra, 1) > 0)
    {
        Velmora::Platform::deleteItem (target);
        return juce::Result::fail ("the archive entry " + entry->filename + " holds more than the "
                                   + juce::String (entry->uncompressedSize) + " bytes it declares");
    }

    // Reached only when the file is complete, so the recorder is not told of a refused one.
    if (recorder != nullptr)
        recorder->afterWriting (target);

    return juce::Result::ok();
}
}
