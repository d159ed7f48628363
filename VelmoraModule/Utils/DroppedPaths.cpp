// SPDX-License-Identifier: GPL-3.0-or-later
#include "Utils/DroppedPaths.h"

#include "Utils/RealPath.h"
#include "Utils/ShortList.h"
#include "Utils/Utf8.h"

#include <cstring>

namespace Velmora::DroppedPaths
{
namespace
{
    /** Begins each line of a drop's list as fromListLine hands it on: no path starts so, and the
        framework's trim takes it for no white space. */
    constexpr char listLineMark = '\x01';

    /** The string's own bytes, read without making another string of them. */
    std::string bytesOf (const juce::String& text)
    {
        const auto* bytes = text.getCharPointer().getAddress();
        return { bytes, std::strlen (bytes) };
    }

    int hexDigitValue (char c) noexcept
    {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    bool startsWithIgnoringCase (const std::string& text, const char* start)
    {
        const auto length = std::strlen (start);
        return text.size() >= length && juce::String (text.substr (0, length)).equalsIgnoreCase (start);
    }

    /** A valid UTF-8 path as a message names it: each control character as \xNN, so that a tab
        or a carriage return at the end of a name shows. */
    juce::String shown (const std::string& bytes)
    {
        static constexpr char digits[] = "0123456789ABCDEF";
        std::string text;

        for (const auto c : bytes)
        {
            if (const auto byte = static_cast<unsigned char> (c); byte < 0x20 || byte == 0x7f)
            {
                text += "\\x";
                text += digits[byte >> 4];
                text += digits[byte & 15];
            }
            else
            {
                text += c;
            }
        }

        return Utf8::decode (text.data(), text.size()).value_or (juce::String());
    }

    /** What one dropped path or list line is. */
    struct Reading
    {
        enum class Kind { nothing, path, refused };
        Kind kind = Kind::nothing;
        juce::String text; ///< the path, or the refused text as a message shows it
    };

    Reading refusedAs (const juce::String& text) { return { Reading::Kind::refused, text }; }

    /** A path as it came (a drag within the program, or a string made elsewhere). */
    Reading readPath (const juce::String& path)
    {
        const auto bytes = bytesOf (path);

        if (bytes.empty())
            return {};

        if (! Utf8::isValid (bytes.data(), bytes.size()))
            return refusedAs (juce::String (Utf8::printable (bytes)));

        return { Reading::Kind::path, path };
    }

    /** A line of a drop's list, undecoded, as fromListLine kept it. */
    Reading readListLine (std::string line)
    {
        // White space written plainly is no part of a URL: a name's own is escaped.
        constexpr const char* whiteSpace = " \t\r\n\v\f";
        const auto first = line.find_first_not_of (whiteSpace);

        if (first == std::string::npos)
            return {};

        line = line.substr (first, line.find_last_not_of (whiteSpace) + 1 - first);

        if (line[0] == '#')
            return {};

        // The framework has taken "file://" off: what is left of file:///p is /p, of
        // file://localhost/p is localhost/p; file:/p keeps its scheme.
        auto path = line;

        if (startsWithIgnoringCase (path, "localhost/"))
            path.erase (0, std::strlen ("localhost"));
        else if (startsWithIgnoringCase (path, "file:/"))
            path.erase (0, std::strlen ("file:"));

        // Each %XX as its byte; an escaped folder separator stays as it was written, for it
        // would join two names into another path.
        std::string decoded;
        bool holdsEscapedSeparator = false;

        for (size_t i = 0; i < path.size(); ++i)
        {
            const auto high = path[i] == '%' && i + 2 < path.size() ? hexDigitValue (path[i + 1]) : -1;
            const auto low = high >= 0 ? hexDigitValue (path[i + 2]) : -1;

            if (low < 0)
            {
                decoded += path[i];
                continue;
            }

            if (const auto byte = static_cast<char> ((high << 4) + low); byte == '/')
            {
                holdsEscapedSeparator = true;
                decoded.append (path, i, 3);
            }
            else
            {
                decoded += byte;
            }

            i += 2;
        }

        // A zero byte would end the path early, and so name another file.
        if (decoded.find ('\0') != std::string::npos || ! Utf8::isValid (decoded.data(), decoded.size()))
            return refusedAs (Utf8::withInvalidBytesEscaped (decoded));

        if (holdsEscapedSeparator || decoded[0] != '/')
            return refusedAs (shown (decoded));

        return { Reading::Kind::path, Utf8::decode (decoded.data(), decoded.size()).value_or (juce::String()) };
    }

    Reading read (const juce::String& entry)
    {
        const auto bytes = bytesOf (entry);

        if (! bytes.empty() && bytes[0] == listLineMark)
            return readListLine (bytes.substr (1));

        return readPath (entry);
    }

    /** Whether a file or a folder is at `path`, itself or as a link's target: both ask through
        a link (the system's, never reading the target as a string), so a link whose target is
        missing leads to nothing. A named pipe, a socket or a device is neither (isFolder,
        isRegularFile): opening one named like a sample would stop the program, and a socket
        is no folder to walk. */
    bool leadsToAnItem (const juce::File& path)
    {
        return Platform::isFolder (path) || Platform::isRegularFile (path);
    }
}

Sorted sort (const juce::StringArray& paths)
{
    Sorted sorted;

    for (const auto& entry : paths)
    {
        const auto reading = read (entry);

        if (reading.kind == Reading::Kind::refused)
            sorted.refused.add (reading.text);
        else if (reading.kind == Reading::Kind::path && reading.text.startsWithChar ('/') && leadsToAnItem (juce::File (reading.text)))
            sorted.taken.add (reading.text);
        else if (reading.kind == Reading::Kind::path)
            sorted.refused.add (shown (bytesOf (reading.text)));
    }

    return sorted;
}

juce::String fromListLine (const juce::String& line)
{
    // An empty line stays empty, and the framework leaves it out.
    if (line.isEmpty())
        return {};

    return juce::String::charToString (listLineMark) + Utf8::withInvalidBytesEscaped (bytesOf (line));
}

juce::String describeRefused (const juce::StringArray& refused)
{
    return "These dropped paths name no file or folder that exists here, or no name that can be taken as it is "
           "(not valid UTF-8, or holding an escaped \"/\"), and were left out:\n"
           + ShortList::of (refused, "\n");
}
}
