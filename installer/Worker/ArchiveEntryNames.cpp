// SPDX-License-Identifier: GPL-3.0-or-later
#include "Worker/ArchiveEntryNames.h"

#include "Utils/Utf8.h"

namespace Velmora::Installer::ArchiveEntryNames
{
namespace
{
    // Finds the central directory of a ZIP held in memory and checks each entry name there as raw
    // bytes. The directory search yields a start and an entry count; the walk then steps from
    // header to header and hands each name to the name check, stopping at the first failure. The
    // byte checks need no archive reader, so they can run before one is built.
    constexpr juce::uint32 endOfDirectorySignature = 0x06054b50;
    constexpr juce::uint32 directoryEntrySignature = 0x02014b50;

    juce::uint16 shortAt (const char* p) { return juce::ByteOrder::littleEndianShort (p); }
    juce::uint32 intAt (const char* p)   { return juce::ByteOrder::littleEndianInt (p); }

    /** Where the framework's reader takes the central directory to start, and how many
        entries it expects there: the same backward search, through the same buffered stream,
        so partial reads and clamped positions come out the same. */
    juce::int64 findDirectory (juce::InputStream& source, int& numEntries)
    {
        juce::BufferedInputStream in (source, 8192);
        in.setPosition (in.getTotalLength());
        auto pos = in.getPosition();
        // The search goes back at most 1 MiB from the end, or to the start of a smaller archive.
        const auto lowest = juce::jmax ((juce::int64) 0, pos - 1048576);
        char window[32] = {};

        while (pos > lowest)
        {
            in.setPosition (pos - 22);
            pos = in.getPosition();
            // Keeps the first four bytes of the block read before, which lies just behind this one
            // in the file. A signature across the border is then found: at i = 20, two of its
            // bytes come from this block and two from the saved ones.
            std::memcpy (window + 22, window, 4);

            if (in.read (window, 22) != 22)
                return 0;

            for (int i = 0; i < 22; ++i)
            {
                if (intAt (window + i) != endOfDirectorySignature)
                    continue;

                // Reads the record again from its signature on, since the window may hold just its
                // beginning.
                in.setPosition (pos + i);
                in.read (window, 22);
                numEntries = shortAt (window + 10);
                auto offset = (juce::int64) intAt (window + 16);

                if (offset >= 4)
                {
                    in.setPosition (offset);

                    if ((juce::uint32) in.readInt() != directoryEntrySignature)
                    {
                        // Accepts a directory that starts four bytes before the recorded offset,
                        // but only if an entry signature is there; otherwise the offset stays as
                        // recorded.
                        in.setPosition (offset - 4);

                        if ((juce::uint32) in.readInt() == directoryEntrySignature)
                            offset -= 4;
                    }
                }

                return offset;
            }
        }

        return 0;
    }
}

juce::Result checkName (const char* name, size_t size)
{
    const auto shown = [&] { return Velmora::Utf8::decode (name, size).value_or (juce::String()).quoted(); };

    // Comes first, because the later messages decode the name and need valid UTF-8.
    if (const auto bad = Velmora::Utf8::findInvalid (name, size); bad >= 0)
        return juce::Result::fail ("an archive entry name is not valid UTF-8 (at byte " + juce::String (bad) + ")");

    if (size > maxNameBytes)
        return juce::Result::fail ("an archive entry name is longer than " + juce::String (maxNameBytes) + " bytes");

    size_t part = 0;

    for (size_t i = 0; i < size; ++i)
    {
        const auto byte = (unsigned char) name[i];
        // U+0080 to U+009F are encoded as 0xc2 followed by 0x80 to 0x9f. 0xc2 0xa0, the no-break
        // space, is accepted.
        const bool c1Control = byte == 0xc2 && i + 1 < size && (unsigned char) name[i + 1] < 0xa0;

        if (byte < 0x20 || byte == 0x7f || c1Control)
            return juce::Result::fail ("the archive entry name " + Velmora::Utf8::decode (name, i).value_or (juce::String()).quoted()
                                       + "... holds a control character");

        // Either separator starts a new part. A part of 255 bytes passes and the 256th byte fails.
        part = (byte == '/' || byte == '\\') ? 0 : part + 1;

        if (part > maxPartBytes)
            return juce::Result::fail ("the archive entry " + shown() + " has a part longer than "
                                       + juce::String (maxPartBytes) + " bytes");
    }

    return juce::Result::ok();
}

juce::Result checkArchive (const void* zipData, size_t zipSize)
{
    // No data means no names to refuse, so this counts as a pass.
    if (zipData == nullptr || zipSize == 0)
        return juce::Result::ok();

    // The stream reads the caller's bytes without copying them.
    juce::MemoryInputStream in (zipData, zipSize, false);
    int numEntries = 0;
    const auto start = findDirectory (in, numEntries);

    if (start < 0 || start >= (juce::int64) zipSize)
        return juce::Result::ok();

    // The directory runs from its start to the end of the archive; entries follow each other
    // without any check of their signature, as the reader walks them.
    const auto* directory = static_cast<const char*> (zipData) + start;
    const auto size = zipSize - (size_t) start;
    size_t pos = 0;

    for (int i = 0; i < numEntries; ++i)
    {
        // The fixed part of a header is 46 bytes; it must fit before the lengths in it are read.
        if (pos + 46 > size)
            break;

        const auto* header = directory + pos;
        const auto nameLength = (size_t) shortAt (header + 28);

        if (pos + 46 + nameLength > size)
            break;

        if (auto checked = checkName (header + 46, nameLength); checked.failed())
            return juce::Result::fail (checked.getErrorMessage() + " (entry " + juce::String (i + 1) + "); the archive is refused");

        // Skips the name, the extra field and the comment. A 9-byte name with neither puts the
        // next header 55 bytes on.
        pos += 46 + nameLength + shortAt (header + 30) + shortAt (header + 32);
    }

    return juce::Result::ok();
}
}
