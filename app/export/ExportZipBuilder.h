// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

/** Collects files and streams under entry names and writes them as one ZIP archive.

    Unlike the framework's own zip builder it stores Unix attributes per entry (regular files
    0644 unless told otherwise, symbolic links as links) and always marks names as UTF-8, so a
    bundle unpacked on a Unix system keeps its layout. Every entry is compressed into memory
    before it is written, so memory use follows the largest single entry.

    The archive stays within the classic format: an archive that would need Zip64 records
    (an entry or the archive reaching 4 GiB, 65535 entries or more) is refused.

    Filled, written once and destroyed on one thread; it touches no shared state.
*/
class ExportZipBuilder
{
public:
    /** Permission bits 0644 of a regular file, already in the high half of the attributes. */
    static constexpr juce::uint32 regularFileAttributes = 0x01A40000u;
    /** A symbolic link with mode 0755, OR-ed into the attributes of link entries. */
    static constexpr juce::uint32 symbolicLinkAttributes = 0xA1ED0000u;

    ExportZipBuilder();
    ~ExportZipBuilder();

    /** Adds a file. An empty `storedPath` stores it under its own name; attributes of 0 mean
        regular permissions 0644. A symbolic link is stored as a link (its target text). */
    void addFile (const juce::File& file, int compressionLevel, const juce::String& storedPath = {},
                  juce::uint32 unixAttributes = 0);

    /** Adds a stream, which the builder then owns. The attributes are stored as given. */
    void addEntry (juce::InputStream* stream, int compressionLevel, const juce::String& storedPath,
                   juce::Time fileTime, juce::uint32 unixAttributes = 0);

    int getNumEntries() const noexcept { return items.size(); }

    /** Writes the archive at the stream's current position. Returns false when a source cannot
        be read, the output stream fails to take the bytes (a full disk) or the archive would
        need Zip64; `getLastError` then says why. What was written so far stays in `out`,
        without a central directory, so callers write to a temporary file. `progress`, when
        given, runs from 0 to 1. */
    bool writeToStream (juce::OutputStream& out, double* progress = nullptr);

    const juce::String& getLastError() const noexcept { return lastError; }

    /** The MS-DOS time and date of the ZIP headers (local time, two-second steps). */
    static juce::uint16 dosTime (juce::Time time) noexcept;
    static juce::uint16 dosDate (juce::Time time) noexcept;

private:
    struct Item;

    bool fail (const juce::String& message);

    juce::OwnedArray<Item> items;
    juce::String lastError;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ExportZipBuilder)
};
