// SPDX-License-Identifier: GPL-3.0-or-later
#include "Utils/Utf8.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace Velmora::Utf8
{
// Gives the offset of the first byte of the first malformed sequence, or -1 when there is none. A
// zero byte counts as valid here, so callers for whom it ends the text must look for it
// themselves.
juce::int64 findInvalid (const char* data, size_t size) noexcept
{
    const auto* bytes = reinterpret_cast<const unsigned char*> (data);
    size_t i = 0;

    while (i < size)
    {
        const auto lead = bytes[i];

        if (lead < 0x80)
        {
            ++i;
            continue;
        }

        size_t length = 0;
        juce::uint32 codePoint = 0;

        // The ranges leave out stray continuation bytes (80 to bf), c0 and c1, which could only
        // begin overlong forms, and f5 upwards, which would exceed 0x10ffff.
        if (lead >= 0xc2 && lead <= 0xdf)      { length = 2; codePoint = lead & 0x1fu; }
        else if (lead >= 0xe0 && lead <= 0xef) { length = 3; codePoint = lead & 0x0fu; }
        else if (lead >= 0xf0 && lead <= 0xf4) { length = 4; codePoint = lead & 0x07u; }
        else                                   return (juce::int64) i;

        // The sequence is cut off by the end of the data. Comparing with what remains keeps the
        // reads below in bounds.
        if (size - i < length)
            return (juce::int64) i;

        for (size_t k = 1; k < length; ++k)
        {
            // The offset of the lead is returned, not that of the byte that failed, so a caller
            // can step over the lead and test the next byte afresh.
            if ((bytes[i + k] & 0xc0) != 0x80)
                return (juce::int64) i;

            codePoint = (codePoint << 6) | (bytes[i + k] & 0x3fu);
        }

        // Two-byte forms need no test, as c2 already starts at 0x80. e0 80 af would give 0x2f
        // (overlong), ed a0 80 gives 0xd800 (a surrogate) and f4 90 80 80 gives 0x110000 (too
        // high).
        const bool overlong = (length == 3 && codePoint < 0x800) || (length == 4 && codePoint < 0x10000);
        const bool surrogate = codePoint >= 0xd800 && codePoint <= 0xdfff;

        if (overlong || surrogate || codePoint > 0x10ffff)
            return (juce::int64) i;

        i += length;
    }

    return -1;
}

// Looks at the end of the data only and does not vouch for what comes before. For "a" followed by
// e2 82, the lead is found at the second step, needs three bytes and has two, so 1 is returned.
size_t lengthOfWholeCharacters (const char* data, size_t size) noexcept
{
    const auto* bytes = reinterpret_cast<const unsigned char*> (data);

    // A cut character keeps at most three of its four bytes: its lead is among the last three.
    for (size_t kept = 1; kept <= 3 && kept <= size; ++kept)
    {
        const auto lead = bytes[size - kept];

        if ((lead & 0xc0) == 0x80)
            continue;

        const size_t needed = lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc0 ? 2 : 1;

        // The last character has all the bytes its lead asks for, so nothing was cut.
        if (needed <= kept)
            return size;

        // The lowest and the highest continuation cover every lead's range of second bytes
        // (E0 needs A0..BF, ED 80..9F, F0 90..BF, F4 80..8F): the kept bytes begin a valid
        // character when one of the two completes them into one.
        for (const unsigned char filler : { (unsigned char) 0x80, (unsigned char) 0xbf })
        {
            // For a lone e0, e0 80 80 is overlong but e0 bf bf is valid, so the e0 counts as a cut
            // character. The buffer holds the longest form, four bytes.
            unsigned char completed[4] {};
            std::memcpy (completed, bytes + size - kept, kept);
            std::fill (completed + kept, completed + needed, filler);

            if (isValid (reinterpret_cast<const char*> (completed), needed))
                return size - kept;
        }

        // No completion is valid, so these bytes are wrong rather than cut. They stay in the
        // length, and a later strict check still finds them.
        return size;
    }

    // Reached for empty data, or when the last three bytes are all continuations: a character cut
    // short would have shown its lead by now.
    return size;
}
}

namespace Velmora::Utf8
{
std::optional<juce::String> decode (const char* data, size_t size)
{
    if (data == nullptr || size == 0)
        return juce::String();

    // Cut before the check, so bytes after a NUL cannot make the text invalid and do not count
    // towards the length limit.
    if (const auto* nul = static_cast<const char*> (std::memchr (data, 0, size)))
        size = (size_t) (nul - data);

    // fromUTF8 takes its length as an int, so a longer text is refused rather than converted to a
    // wrong number.
    if (size > (size_t) std::numeric_limits<int>::max() || ! isValid (data, size))
        return std::nullopt;

    return juce::String::fromUTF8 (data, (int) size);
}

std::optional<juce::String> decode (const char* cString)
{
    // A null pointer must not reach strlen; it gives an empty string, as empty text does.
    return decode (cString, cString != nullptr ? std::strlen (cString) : 0);
}

std::optional<juce::String> decode (const juce::MemoryBlock& bytes)
{
    return decode (static_cast<const char*> (bytes.getData()), bytes.getSize());
}

bool isValid (const juce::String& text) noexcept
{
    // The string's own bytes, up to its terminating zero: nothing is decoded or copied.
    const auto* bytes = text.getCharPointer().getAddress();
    return isValid (bytes, std::strlen (bytes));
}

// The result points into `argv` and copies nothing, so `argv` must outlive it. Dropping an invalid
// word moves the later ones down.
std::vector<const char*> validArguments (int argc, const char* const* argv)
{
    std::vector<const char*> words;

    // The first word, the program's name, is kept even when invalid, so the arguments still start
    // at index 1.
    for (int i = 0; i < argc && argv != nullptr && argv[i] != nullptr; ++i)
        if (i == 0 || isValid (argv[i], std::strlen (argv[i])))
            words.push_back (argv[i]);

    // Ends the list with a null as `argv` itself ends, so the number of words is one less than the
    // vector's size.
    words.push_back (nullptr);
    return words;
}

std::string printable (const std::string& bytes)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;

    for (const auto c : bytes)
    {
        const auto byte = static_cast<unsigned char> (c);

        // The backslash is escaped as well, so a `\x` in the result always comes from this
        // function: byte e9 becomes \xE9. The result is plain ASCII.
        if (byte >= 0x20 && byte < 0x7f && byte != '\\')
        {
            text += c;
        }
        else
        {
            text += "\\x";
            text += digits[byte >> 4];
            text += digits[byte & 15];
        }
    }

    return text;
}

juce::String forMessage (const std::string& bytes)
{
    // One invalid byte switches the whole text to the escaped form, in which valid characters
    // outside ASCII are escaped too.
    return isValid (bytes.data(), bytes.size()) ? juce::String::fromUTF8 (bytes.data(), (int) bytes.size())
                                                : juce::String (printable (bytes));
}

juce::String withInvalidBytesEscaped (const std::string& bytes)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    size_t done = 0;

    while (done < bytes.size())
    {
        // Each round copies a valid stretch and escapes one byte after it. "a", e9, "b" gives
        // a%E9b: the search stops at offset 1, e9 is written as %E9, and the next round starts at
        // "b".
        const auto invalid = findInvalid (bytes.data() + done, bytes.size() - done);
        const auto validLength = invalid < 0 ? bytes.size() - done : (size_t) invalid;
        const auto zero = bytes.find ('\0', done);
        // findInvalid passes over zero bytes, but `decode` would end the text at one, so the
        // stretch stops there and the zero is written as %00.
        const auto textLength = juce::jmin (validLength, zero == std::string::npos ? validLength : zero - done);
        text.append (bytes, done, textLength);
        done += textLength;

        if (done < bytes.size())
        {
            const auto byte = static_cast<unsigned char> (bytes[done++]);
            text += '%';
            text += digits[byte >> 4];
            text += digits[byte & 15];
        }
    }

    return decode (text.data(), text.size()).value_or (juce::String());
}

juce::String quoted (const juce::String& text, juce::int64 offset)
{
    // Enough to recognise the text by, short enough for a message box.
    constexpr size_t shownAround = 24;

    const auto* bytes = text.getCharPointer().getAddress();
    const auto size = std::strlen (bytes);
    // A negative offset means the first invalid byte, or the start when the text is valid. An
    // offset past the end is held to the end.
    const auto at = (size_t) juce::jlimit<juce::int64> (0, (juce::int64) size,
                                                       offset >= 0 ? offset : std::max<juce::int64> (0, findInvalid (bytes, size)));
    const auto whole = size <= 2 * shownAround;
    const auto start = whole || at <= shownAround ? 0 : at - shownAround;
    // For 100 bytes and offset 60, bytes 36 to 83 are shown with dots on both sides. The cut may
    // split a character, which does no harm because `printable` escapes byte by byte.
    const auto end = whole ? size : std::min (size, start + 2 * shownAround);

    return "\"" + juce::String (start > 0 ? "..." : "") + juce::String (printable (std::string (bytes + start, end - start)))
         + juce::String (end < size ? "..." : "") + "\"";
}

juce::String codePointName (juce::uint32 character)
{
    // Padding only fills up to four digits: 0xe9 gives U+00E9, and 0x1f600 keeps its five as
    // U+1F600.
    return "U+" + juce::String::toHexString ((juce::int64) character).toUpperCase().paddedLeft ('0', 4);
}

juce::Result check (const juce::String& text, const juce::String& what)
{
    if (isValid (text))
        return juce::Result::ok();

    // The message has no full stop, as TextFile's `write` sets it inside a longer sentence and
    // adds its own.
    return juce::Result::fail (what + " holds " + quoted (text) + ", which is not valid UTF-8 text "
                               "(it has a surrogate, an overlong form or a byte of another encoding in it)");
}
}
