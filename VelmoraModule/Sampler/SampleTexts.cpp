// SPDX-License-Identifier: GPL-3.0-or-later
#include "Sampler/SampleTexts.h"

#include "Utils/RegularFile.h"
#include "Utils/Utf8.h"

#include <algorithm>
#include <cstring>

namespace Velmora::SampleTexts
{
namespace
{
    constexpr juce::uint32 fourCC (const char (&name)[5]) noexcept
    {
        return (juce::uint32) (unsigned char) name[0] | ((juce::uint32) (unsigned char) name[1] << 8)
             | ((juce::uint32) (unsigned char) name[2] << 16) | ((juce::uint32) (unsigned char) name[3] << 24);
    }

    constexpr auto riff = fourCC ("RIFF"), rf64 = fourCC ("RF64"), wave = fourCC ("WAVE"), ds64 = fourCC ("ds64"),
                   data = fourCC ("data"), list = fourCC ("LIST"), bext = fourCC ("bext"), axml = fourCC ("axml"),
                   ixml = fourCC ("iXML"), adtl = fourCC ("adtl"), info = fourCC ("INFO"), infoLower = fourCC ("info"),
                   labl = fourCC ("labl"), note = fourCC ("note"), ltxt = fourCC ("ltxt");

    // A text chunk larger than this is not looked into (and the framework's writer makes its own).
    constexpr juce::uint32 largestTextChunk = 16u << 20;

    juce::uint32 readLE32 (const char* bytes) noexcept
    {
        return juce::ByteOrder::littleEndianInt (bytes);
    }

    /** The length of the text of `size` bytes, which ends at a NUL byte. */
    size_t textLength (const char* bytes, size_t size) noexcept
    {
        const auto* nul = static_cast<const char*> (std::memchr (bytes, 0, size));
        return nul != nullptr ? (size_t) (nul - bytes) : size;
    }

    bool isText (const char* bytes, size_t size) noexcept
    {
        return Utf8::isValid (bytes, textLength (bytes, size));
    }

    /** Calls `visit (id, bytes, size)` for each sub-chunk of a chunk's `size` bytes, as long as
        they hold one whole. */
    template <typename Visit>
    void forEachSubChunk (const char* bytes, size_t size, Visit&& visit)
    {
        for (size_t at = 0; at + 8 <= size;)
        {
            const auto id = readLE32 (bytes + at);
            const size_t length = readLE32 (bytes + at + 4);
            at += 8;

            if (length > size - at)
                return;

            visit (id, bytes + at, length);
            at += length + (length & 1);
        }
    }

    bool broadcastTextsAreText (const char* bytes, size_t size) noexcept
    {
        // Description, originator, its reference, date and time at fixed places; the coding
        // history from byte 602 to the end.
        constexpr size_t fields[][2] { { 0, 256 }, { 256, 32 }, { 288, 32 }, { 320, 10 }, { 330, 8 } };
        constexpr size_t codingHistory = 602;

        for (const auto& [start, length] : fields)
            if (start < size && ! isText (bytes + start, std::min (length, size - start)))
                return false;

        return size <= codingHistory || isText (bytes + codingHistory, size - codingHistory);
    }

    /** The framework's reader numbers the labels, notes and region texts of every adtl list
        of a file in one count each. */
    struct CueTextCounts
    {
        int labels = 0, notes = 0, regions = 0;
    };

    /** Reads the texts of an adtl list into `metadata` by the rule, under the names the
        framework's reader gives them; whether all of them are UTF-8. */
    bool readCueTexts (const char* bytes, size_t size, CueTextCounts& counts, juce::StringPairArray& metadata)
    {
        bool allText = true;

        forEachSubChunk (bytes, size, [&] (juce::uint32 id, const char* body, size_t length)
        {
            juce::String name;
            size_t textStart = 0;

            if (id == labl)       { name << "CueLabel" << counts.labels++;   textStart = 4; }
            else if (id == note)  { name << "CueNote" << counts.notes++;     textStart = 4; }
            else if (id == ltxt)  { name << "CueRegion" << counts.regions++; textStart = 20; }
            else                  return;

            if (length < textStart)
                return;

            const auto* text = body + textStart;
            const auto textBytes = textLength (text, length - textStart);
            allText = allText && Utf8::isValid (text, textBytes);

            // Read as the framework's parts read bytes said to be UTF-8: String::fromUTF8 is
            // wrapped in every binary (SystemTexts), so this is that one rule.
            if (metadata.containsKey (name + "Text"))
                metadata.set (name + "Text", juce::String::fromUTF8 (text, (int) textBytes));
        });

        return allText;
    }

    bool infoTextsAreText (const char* bytes, size_t size)
    {
        bool allText = true;

        forEachSubChunk (bytes, size, [&allText] (juce::uint32, const char* body, size_t length)
                         { allText = allText && isText (body, length); });

        return allText;
    }

    bool isTextChunk (juce::uint32 id) noexcept
    {
        return id == bext || id == list || id == axml || id == ixml;
    }

    /** Whether every text of `chunk` is UTF-8, reading an adtl list's texts into `metadata`. */
    bool holdsOnlyText (const Chunk& chunk, CueTextCounts& counts, juce::StringPairArray& metadata)
    {
        const auto* bytes = static_cast<const char*> (chunk.bytes.getData());
        const auto size = chunk.bytes.getSize();

        if (chunk.id == bext)
            return broadcastTextsAreText (bytes, size);

        if (chunk.id == axml || chunk.id == ixml)
            return isText (bytes, size);

        if (size < 4)
            return true;

        const auto type = readLE32 (bytes);

        if (type == adtl)
            return readCueTexts (bytes + 4, size - 4, counts, metadata);

        if (type == info || type == infoLower)
            return infoTextsAreText (bytes + 4, size - 4);

        return true;
    }

    bool isSameKind (const Chunk& kept, juce::uint32 id, const char* bytes, size_t size) noexcept
    {
        if (kept.id != id)
            return false;

        // Lists are of the same kind when they have the same type.
        return id != list || (size >= 4 && kept.bytes.getSize() >= 4 && std::memcmp (bytes, kept.bytes.getData(), 4) == 0);
    }
}

Found read (const juce::File& source, const juce::StringPairArray& readerMetadata)
{
    Found found { readerMetadata, {} };

    const auto opened = Platform::openRegularFile (source);

    if (opened == nullptr)
        return found;

    auto& in = *opened;
    char header[12];

    if (in.read (header, 12) != 12 || (readLE32 (header) != riff && readLE32 (header) != rf64)
        || readLE32 (header + 8) != wave)
        return found;

    const auto total = in.getTotalLength();
    juce::int64 dataSizeOf64BitFile = -1;
    CueTextCounts counts;

    while (in.getPosition() + 8 <= total)
    {
        char chunkHeader[8];

        if (in.read (chunkHeader, 8) != 8)
            break;

        const auto id = readLE32 (chunkHeader);
        const auto start = in.getPosition();
        juce::int64 length = readLE32 (chunkHeader + 4);

        // An RF64 file gives its data's size in its ds64 chunk.
        if (id == data && length == 0xffffffff && dataSizeOf64BitFile >= 0)
            length = dataSizeOf64BitFile;

        if (length > total - start)
            break;

        if (id == ds64 && length >= 16)
        {
            in.readInt64();
            dataSizeOf64BitFile = in.readInt64();
        }
        else if (isTextChunk (id) && length <= largestTextChunk)
        {
            Chunk chunk { id, {} };

            if (in.readIntoMemoryBlock (chunk.bytes, (ssize_t) length) != (size_t) length)
                break;

            if (! holdsOnlyText (chunk, counts, found.metadata))
                found.keptAsFound.push_back (std::move (chunk));
        }

        if (! in.setPosition (start + length + (length & 1)))
            break;
    }

    return found;
}

void putChunks (juce::MemoryBlock& wav, const std::vector<Chunk>& kept)
{
    const auto* bytes = static_cast<const char*> (wav.getData());
    const auto size = wav.getSize();

    if (kept.empty() || size < 12 || readLE32 (bytes) != riff || readLE32 (bytes + 8) != wave)
        return;

    struct Piece
    {
        juce::uint32 id;
        const char* bytes;
        size_t size;
        bool fromKept;
    };

    std::vector<Piece> pieces;

    for (size_t at = 12; at < size;)
    {
        if (size - at < 8)
            return;

        const auto id = readLE32 (bytes + at);
        const size_t length = readLE32 (bytes + at + 4);
        at += 8;

        if (length > size - at)
            return;

        pieces.push_back ({ id, bytes + at, length, false });
        at += length;

        // An odd size is followed by a pad byte, which the last chunk may go without.
        if ((length & 1) != 0 && at < size)
            ++at;
    }

    for (const auto& chunk : kept)
    {
        const auto* keptBytes = static_cast<const char*> (chunk.bytes.getData());
        const auto same = std::find_if (pieces.begin(), pieces.end(), [&chunk] (const Piece& piece)
                                        { return ! piece.fromKept && isSameKind (chunk, piece.id, piece.bytes, piece.size); });

        if (same != pieces.end())
        {
            *same = { chunk.id, keptBytes, chunk.bytes.getSize(), true };
        }
        else
        {
            const auto dataChunk = std::find_if (pieces.begin(), pieces.end(), [] (const Piece& piece) { return piece.id == data; });
            pieces.insert (dataChunk, Piece { chunk.id, keptBytes, chunk.bytes.getSize(), true });
        }
    }

    juce::uint64 riffSize = 4;

    for (const auto& piece : pieces)
        riffSize += 8 + piece.size + (piece.size & 1);

    if (riffSize > 0xffffffffu)
        return;

    juce::MemoryOutputStream out ((size_t) riffSize + 8);
    out.writeInt ((int) riff);
    out.writeInt ((int) (juce::uint32) riffSize);
    out.writeInt ((int) wave);

    for (const auto& piece : pieces)
    {
        out.writeInt ((int) piece.id);
        out.writeInt ((int) (juce::uint32) piece.size);
        out.write (piece.bytes, piece.size);

        if ((piece.size & 1) != 0)
            out.writeByte (0);
    }

    wav = out.getMemoryBlock();
}
}
