// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** Collects files, streams and folders under entry names and writes them as one ZIP archive.

    Unlike the framework's own zip builder it stores Unix attributes per entry (regular files
    0644 unless told otherwise, folders 0755, symbolic links as links) and always marks names
    as UTF-8, so a bundle unpacked on a Unix system keeps its layout and every user can read
    it: the archive is marked as made on Unix, so an entry without permission bits would
    unpack with mode 000. Every entry is compressed into memory before it is written, so
    memory use follows the largest single entry.

    An archive this builder wrote can be extended later: `writeToStreamAfter` copies it entry
    by entry without unpacking and adds the builder's entries behind its own.

    The archive stays within the classic format: an archive that would need Zip64 records
    (an entry or the archive reaching 4 GiB, 65535 entries or more) is refused.

    Filled, written once and destroyed on one thread; it touches no shared state.
*/
class ExportZipBuilder
{
public:
    /** Permission bits 0644 of a regular file, already in the high half of the attributes. */
    static constexpr juce::uint32 regularFileAttributes = 0x01A40000u;
    /** Permission bits 0755 of an executable file (a plug-in module). */
    static constexpr juce::uint32 executableFileAttributes = 0x01ED0000u;
    /** A folder with mode 0755, with the MS-DOS folder flag in the low byte. */
    static constexpr juce::uint32 folderAttributes = 0x41ED0010u;
    /** A symbolic link with mode 0755, OR-ed into the attributes of link entries. */
    static constexpr juce::uint32 symbolicLinkAttributes = 0xA1ED0000u;

    ExportZipBuilder();
    ~ExportZipBuilder();

    /** What `addFile` stores for a symbolic link. */
    enum class Links
    {
        stored,   ///< the link itself: its target text
        followed  ///< what the link leads to, as a regular file
    };

    /** Adds a file. An empty `storedPath` stores it under its own name; attributes of 0 mean
        regular permissions 0644. Whether `file` is a symbolic link is asked of the item itself;
        a link is stored as a link (its target text), or with Links::followed as the file it
        leads to. A link whose target is not valid UTF-8 cannot be stored as a link: the write
        then fails, naming it. */
    void addFile (const juce::File& file, int compressionLevel, const juce::String& storedPath = {},
                  juce::uint32 unixAttributes = 0, Links links = Links::stored);

    /** Adds a stream, which the builder then owns. Attributes of 0 mean regular permissions
        0644, like a file's. */
    void addEntry (juce::InputStream* stream, int compressionLevel, const juce::String& storedPath,
                   juce::Time fileTime, juce::uint32 unixAttributes = 0);

    /** Adds a folder entry ("/" is appended to the name when missing), mode 0755. */
    void addFolder (const juce::String& storedPath, juce::Time fileTime);

    /** Asked before every entry and between the blocks an entry is read in; once it answers
        true the write ends as failed ("Stopped"). */
    void setShouldStop (std::function<bool()> shouldStopToUse) { shouldStop = std::move (shouldStopToUse); }

    int getNumEntries() const noexcept { return items.size(); }

    /** Writes the archive at the stream's current position. Returns false when a source cannot
        be read, the output stream fails to take the bytes (a full disk) or the archive would
        need Zip64; `getLastError` then says why. What was written so far stays in `out`,
        without a central directory, so callers write to a temporary file. `progress`, when
        given, runs from 0 to 1. */
    bool writeToStream (juce::OutputStream& out, double* progress = nullptr);

    /** Writes a copy of `archive` with this builder's entries behind its own, under one
        central directory. `archive` must be one this builder wrote (classic format, no
        archive comment); its entries are copied byte for byte, not unpacked. Fails like
        `writeToStream`, and when `archive` cannot be read or is no such archive. */
    bool writeToStreamAfter (const juce::File& archive, juce::OutputStream& out, double* progress = nullptr);

    /** The same for an archive read from `archive` (`shown` names it in messages). */
    bool writeToStreamAfter (juce::InputStream& archive, const juce::File& shown, juce::OutputStream& out, double* progress = nullptr);

    const juce::String& getLastError() const noexcept { return lastError; }

    /** After a write that failed because the output refused the bytes: the system's reason
        (errno as the failed write left it); 0 after any other failure. */
    int getOutputError() const noexcept { return outputError; }

    /** The MS-DOS time and date of the ZIP headers (local time, two-second steps). */
    static juce::uint16 dosTime (juce::Time time) noexcept;
    static juce::uint16 dosDate (juce::Time time) noexcept;

private:
    struct Item;

    bool fail (const juce::String& message);
    bool stopRequested() const { return shouldStop && shouldStop(); }
    bool writeEntries (juce::OutputStream& out, juce::int64 start, double* progress);
    bool writeDirectory (juce::OutputStream& out, juce::int64 start, const juce::MemoryBlock& earlierEntries, int numEarlier);

    juce::OwnedArray<Item> items;
    juce::String lastError;
    int outputError = 0;
    std::function<bool()> shouldStop;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ExportZipBuilder)
};
