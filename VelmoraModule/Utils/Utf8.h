// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <string>
#include <vector>

/** Checks on UTF-8 bytes before anything else reads them as text: the framework's string
    functions assume valid UTF-8, read past the end of sequences that are cut short, and write
    past their own block when a string holding an overlong form or a stray Latin-1 byte is
    copied. Every text that comes from outside (a file, a folder entry, another process, the
    environment) is turned into a string through `decode`, never through the framework's own
    conversions. */
namespace Velmora::Utf8
{
    /** The offset of the first byte that does not belong to a valid UTF-8 sequence (overlong
        forms, surrogates and code points above U+10FFFF count as invalid), or -1. */
    juce::int64 findInvalid (const char* data, size_t size) noexcept;

    inline bool isValid (const char* data, size_t size) noexcept { return findInvalid (data, size) < 0; }

    /** `size` less the bytes of a character cut short at the very end: a lead byte followed by
        fewer continuation bytes than it needs, which more bytes could still complete into a
        valid character (by `findInvalid`'s rule). `size` when the bytes end on a whole
        character or on a byte that is invalid anyway. For a text a reader took only the first
        bytes of; a text that is whole and ends so is not valid (`isValid`). */
    size_t lengthOfWholeCharacters (const char* data, size_t size) noexcept;

    /** The text of `size` bytes, or nothing when they are not valid UTF-8. A NUL byte ends the
        text, as it ends every string of the framework. */
    std::optional<juce::String> decode (const char* data, size_t size);

    /** The text of a NUL-terminated C string (nullptr reads as empty), or nothing when it is not
        valid UTF-8. */
    std::optional<juce::String> decode (const char* cString);

    /** The text of a block of bytes, or nothing when it is not valid UTF-8. */
    std::optional<juce::String> decode (const juce::MemoryBlock& bytes);

    /** Whether the bytes a string holds are valid UTF-8. For the strings the framework makes
        from outside bytes without a strict check and hands over as they are (the paths of files
        dropped from another program): such a string is checked here before anything else reads
        it or builds a string from it. */
    bool isValid (const juce::String& text) noexcept;

    /** The words of a command line as a program's `main` hands them on to the framework, which
        makes strings of them unchecked: the program's own name, then the arguments that are
        valid UTF-8, in their order, ended by a null pointer. */
    std::vector<const char*> validArguments (int argc, const char* const* argv);

    /** The bytes with every one outside printable ASCII (and the backslash) written as \xNN:
        how a text that may not be UTF-8 (a path) is shown in a message or a trace. */
    std::string printable (const std::string& bytes);

    /** The bytes (a name or a path) as a message names them: the text they are when that is
        valid UTF-8, else as `printable` shows them. */
    juce::String forMessage (const std::string& bytes);

    /** The bytes as a string, each byte that is not part of a valid UTF-8 sequence, and each
        zero byte, written as %XX, the form a URL gives such a byte: text that names no file
        those bytes name. */
    juce::String withInvalidBytesEscaped (const std::string& bytes);

    /** The text for a message, in double quotes, its bytes shown as `printable` shows them
        (the string's bytes are read as they are, never decoded). Of a long text only the bytes
        around `offset` are shown (the first byte not valid UTF-8 when `offset` is negative),
        with "..." where the rest is left out. */
    juce::String quoted (const juce::String& text, juce::int64 offset = -1);

    /** A character as messages name it: "U+" and at least four upper-case hexadecimal digits
        ("U+0085", "U+1F941"). */
    juce::String codePointName (juce::uint32 character);

    /** Ok when the string's bytes are valid UTF-8 text (`isValid`); otherwise the failure says
        that `what` (a field or a place, "Company name") holds `quoted` text that is not. */
    juce::Result check (const juce::String& text, const juce::String& what);
}
