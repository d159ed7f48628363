// SPDX-License-Identifier: GPL-3.0-or-later
#include "Utils/TextFile.h"

#include "Utils/FileReplacement.h"
#include "Utils/RegularFile.h"
#include "Utils/Utf8.h"

#include <cstring>
#include <limits>
#include <new>
#include <string>

namespace Velmora::TextFile
{
namespace
{
    // Encodes without checking: the caller must pass no surrogate and nothing above 0x10ffff.
    // decodeUtf16 joins its pairs first, and decodeWindows1252 passes only byte values and table
    // entries.
    void appendUtf8 (std::string& out, juce::uint32 codePoint)
    {
        if (codePoint < 0x80)
        {
            out += (char) codePoint;
        }
        else if (codePoint < 0x800)
        {
            out += (char) (0xc0 | (codePoint >> 6));
            out += (char) (0x80 | (codePoint & 0x3f));
        }
        else if (codePoint < 0x10000)
        {
            // 0x20ac becomes e2 82 ac: the top four bits go into the lead, then six bits into each
            // continuation byte.
            out += (char) (0xe0 | (codePoint >> 12));
            out += (char) (0x80 | ((codePoint >> 6) & 0x3f));
            out += (char) (0x80 | (codePoint & 0x3f));
        }
        else
        {
            out += (char) (0xf0 | (codePoint >> 18));
            out += (char) (0x80 | ((codePoint >> 12) & 0x3f));
            out += (char) (0x80 | ((codePoint >> 6) & 0x3f));
            out += (char) (0x80 | (codePoint & 0x3f));
        }
    }

    /** What `read` gives, or nothing when there was no memory for the file: that file fails,
        nothing else. */
    template <typename Read>
    auto whileMemoryLasts (Read&& read) -> decltype (read())
    {
        try
        {
            return read();
        }
        catch (const std::bad_alloc&)
        {
            // Only a failed allocation ends here; any other exception passes through. `Read` must
            // return an optional, as nullopt is converted to its type.
            return std::nullopt;
        }
    }

    /** The file's bytes, when it exists, can be read and holds at most `maxBytes` of them. */
    std::optional<juce::MemoryBlock> readBytes (const juce::File& file, size_t maxBytes)
    {
        return Velmora::Platform::readRegularFile (file, maxBytes);
    }

    /** UTF-16 code units after the byte-order mark; surrogates must come in pairs. */
    std::optional<juce::String> decodeUtf16 (const juce::uint8* bytes, size_t size, bool bigEndian)
    {
        // unitAt reads two bytes at a time, so an odd size would take it past the end. It is
        // refused even when a NUL unit stands earlier.
        if (size % 2 != 0)
            return std::nullopt;

        const auto unitAt = [&] (size_t i)
        {
            return (juce::uint32) (bigEndian ? (bytes[i] << 8) | bytes[i + 1] : bytes[i] | (bytes[i + 1] << 8));
        };

        std::string utf8;
        // Only a first guess: a unit of two bytes can become three in UTF-8, and the string then
        // grows.
        utf8.reserve (size);

        for (size_t i = 0; i < size; i += 2)
        {
            auto codePoint = unitAt (i);

            // A NUL unit ends the text, so units after it are not checked, not even for lone
            // surrogates.
            if (codePoint == 0)
                break;

            // A low surrogate is taken together with its high one below, so one met here has no
            // partner.
            if (codePoint >= 0xdc00 && codePoint <= 0xdfff)
                return std::nullopt;

            if (codePoint >= 0xd800 && codePoint <= 0xdbff)
            {
                // Tested before the second unit is read: a high surrogate in the last two bytes
                // has nothing after it.
                if (i + 4 > size)
                    return std::nullopt;

                const auto low = unitAt (i + 2);

                if (low < 0xdc00 || low > 0xdfff)
                    return std::nullopt;

                // Each half carries ten bits: d83d de00 gives 0x10000 + 0xf400 + 0x200 = 0x1f600.
                codePoint = 0x10000 + ((codePoint - 0xd800) << 10) + (low - 0xdc00);
                // Steps over the low half, with the loop's own step for the high one; otherwise
                // the next round would refuse it as unpaired.
                i += 2;
            }

            appendUtf8 (utf8, codePoint);
        }

        return Utf8::decode (utf8.data(), utf8.size());
    }

    bool isMarkedUtf16 (const juce::uint8* bytes, size_t size)
    {
        // ff fe marks little-endian units, fe ff big-endian ones. Neither byte can occur in valid
        // UTF-8, so no UTF-8 text is mistaken for UTF-16.
        return size >= 2 && ((bytes[0] == 0xff && bytes[1] == 0xfe) || (bytes[0] == 0xfe && bytes[1] == 0xff));
    }

    bool isMarkedUtf8 (const juce::uint8* bytes, size_t size)
    {
        return size >= 3 && bytes[0] == 0xef && bytes[1] == 0xbb && bytes[2] == 0xbf;
    }
}

std::optional<juce::String> decode (const void* data, size_t size)
{
    const auto* bytes = static_cast<const juce::uint8*> (data);

    // No bytes are an empty text, not a failure, so an empty file reads as "".
    if (bytes == nullptr || size == 0)
        return juce::String();

    // The mark decides: when the units after it are malformed the result is nothing, and UTF-8 is
    // not tried.
    if (isMarkedUtf16 (bytes, size))
        return decodeUtf16 (bytes + 2, size - 2, bytes[0] == 0xfe);

    // The mark is dropped here so that it does not become the first character of the text.
    if (isMarkedUtf8 (bytes, size))
        return Utf8::decode (reinterpret_cast<const char*> (bytes + 3), size - 3);

    return Utf8::decode (reinterpret_cast<const char*> (bytes), size);
}

std::optional<juce::String> read (const juce::File& file, size_t maxBytes)
{
    // Decoding runs inside the guard too, since it builds strings as large as the file. The lambda
    // names its return type because its two returns differ in type.
    return whileMemoryLasts ([&]() -> std::optional<juce::String>
    {
        if (const auto bytes = readBytes (file, maxBytes))
            return decode (bytes->getData(), bytes->getSize());

        return std::nullopt;
    });
}

juce::String decodeWindows1252 (const void* data, size_t size)
{
    const auto* bytes = static_cast<const juce::uint8*> (data);

    // 0x80 to 0x9f; the rest of the bytes are the code points of their own value. The
    // five the encoding leaves undefined (0x81, 0x8d, 0x8f, 0x90, 0x9d) are kept as the
    // control characters of that number, as Windows itself converts them.
    static constexpr juce::uint16 upperControls[32] {
        0x20ac, 0x0081, 0x201a, 0x0192, 0x201e, 0x2026, 0x2020, 0x2021,
        0x02c6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008d, 0x017d, 0x008f,
        0x0090, 0x2018, 0x2019, 0x201c, 0x201d, 0x2022, 0x2013, 0x2014,
        0x02dc, 0x2122, 0x0161, 0x203a, 0x0153, 0x009d, 0x017e, 0x0178
    };

    std::string utf8;
    // Room for two bytes per character, which covers ASCII and 0xa0 to 0xff; table entries such as
    // 0x20ac take three and may make the string grow.
    utf8.reserve (size * 2);

    for (size_t i = 0; bytes != nullptr && i < size && bytes[i] != 0; ++i)
    {
        const auto byte = bytes[i];
        // 0x80 is looked up and becomes U+20AC (e2 82 ac), while 0xe9 is its own code point and
        // becomes c3 a9.
        appendUtf8 (utf8, byte >= 0x80 && byte < 0xa0 ? upperControls[byte - 0x80] : byte);
    }

    // Made here from code points, so always valid.
    return Utf8::decode (utf8.data(), utf8.size()).value_or (juce::String());
}

std::optional<juce::String> decodeHandWritten (const void* data, size_t size)
{
    // The strict reading has to come first: the valid UTF-8 pair c3 a9 would turn into two
    // characters as Windows-1252. Null and empty input also return here, as an empty string, so
    // the bytes below exist.
    if (auto text = decode (data, size))
        return text;

    const auto* bytes = static_cast<const juce::uint8*> (data);

    // A text marked as UTF-16 that is not is no text of any encoding: its bytes as
    // Windows-1252 would be nothing a person wrote.
    if (isMarkedUtf16 (bytes, size))
        return std::nullopt;

    // One invalid byte sends the whole text this way, its valid UTF-8 sequences included. The mark
    // is skipped, or it would show as three characters at the start.
    const size_t start = isMarkedUtf8 (bytes, size) ? 3 : 0;
    return decodeWindows1252 (bytes + start, size - start);
}

std::optional<juce::String> readHandWritten (const juce::File& file, size_t maxBytes)
{
    // Works as `read` does, under the same limit and memory guard; only the decoder differs.
    return whileMemoryLasts ([&]() -> std::optional<juce::String>
    {
        if (const auto bytes = readBytes (file, maxBytes))
            return decodeHandWritten (bytes->getData(), bytes->getSize());

        return std::nullopt;
    });
}

std::optional<std::vector<std::optional<juce::String>>> readLines (const juce::File& file, size_t maxBytes)
{
    return whileMemoryLasts ([&]() -> std::optional<std::vector<std::optional<juce::String>>>
    {
        const auto bytes = readBytes (file, maxBytes);

        if (! bytes)
            return std::nullopt;

        const auto* text = static_cast<const char*> (bytes->getData());
        const auto size = bytes->getSize();
        const size_t start = size >= 3 && std::memcmp (text, "\xef\xbb\xbf", 3) == 0 ? 3 : 0;
        std::vector<std::optional<juce::String>> lines;

        // Each round takes one line and its line end. "a\r\nb\n" gives "a" and "b": after the last
        // LF `i` equals the size, so no empty line is added. An empty file gives an empty list,
        // not nothing.
        for (size_t i = start, lineStart = start; i < size; lineStart = i)
        {
            while (i < size && text[i] != '\n' && text[i] != '\r')
                ++i;

            // An empty line decodes to an empty string, so it stays distinct from an invalid one,
            // and positions in the list match the lines of the file. A NUL byte cuts only its own
            // line.
            lines.push_back (Utf8::decode (text + lineStart, i - lineStart));

            // CR LF counts as one line end; without this step the LF would add an empty line.
            if (i < size && text[i] == '\r' && i + 1 < size && text[i + 1] == '\n')
                ++i;

            if (i < size)
                ++i;
        }

        return lines;
    });
}

juce::Result write (const juce::File& file, const juce::String& text, const juce::String& what)
{
    // Checked before the replacement starts, which is what makes the message's promise about the
    // existing file hold.
    if (const auto checked = Utf8::check (text, what); checked.failed())
        return juce::Result::fail ("Nothing was written to " + file.getFullPathName() + " (a file there stays as it was): "
                                   + checked.getErrorMessage() + ".");

    // The byte count leaves out the string's terminating zero, so none ends up in the file.
    return FileReplacement::replace (file, text.toRawUTF8(), text.getNumBytesAsUTF8());
}

juce::Result write (const juce::File& file, const juce::String& text, const juce::String& what, const FileSizeLimits::Kind& kind)
{
    // Measured in UTF-8 bytes, the same count that is written, not in characters.
    if (const auto fits = Platform::checkSizeToWrite (text.getNumBytesAsUTF8(), kind); fits.failed())
        return juce::Result::fail ("Nothing was written to " + file.getFullPathName() + " (a file there stays as it was): "
                                   + fits.getErrorMessage() + ".");

    return write (file, text, what);
}
}
