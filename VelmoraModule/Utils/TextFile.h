// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Utils/FileSizeLimits.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

/** Reads a whole text file from outside the process (a settings text, a licence text the user
    picks) through the strict UTF-8 decoding of `Velmora::Utf8`, in place of the framework's
    `loadFileAsString`, whose loose check lets overlong forms into a string. A text a person
    wrote is read in the encoding Windows saves it in where it is not UTF-8 (`readHandWritten`);
    a file the program wrote for itself is read strictly (`read`) and written through the same
    check (`write`). Each read takes the whole file through `Platform::readWholeFile` under the
    caller's limit (a larger file is refused by its size, unread), and a file there is no
    memory for is nothing, as an unreadable one is. Any thread. */
namespace Velmora::TextFile
{
    /** The file's text, or nothing when the file is missing, cannot be read, holds more than
        `maxBytes` bytes or is not text. Text is UTF-8, with or without a byte-order mark, or
        UTF-16 behind a byte-order mark (as the framework's reader takes it); bytes that are not
        valid in that encoding make the whole file unreadable. A NUL byte ends the text. */
    std::optional<juce::String> read (const juce::File& file, size_t maxBytes);

    /** The text of bytes in one of the encodings `read` takes, or nothing. */
    std::optional<juce::String> decode (const void* data, size_t size);

    /** The text of a file a person wrote and chose to be read as text (a licence): as `read`
        gives it when the file is text in one of those encodings, and otherwise each byte
        (after a UTF-8 byte-order mark) taken as a character of Windows-1252, the encoding of
        such texts saved on Windows; the five bytes that encoding leaves undefined stand for
        the control characters of the same number. So a Latin-1 text reads with its letters,
        and overlong forms become the characters of their bytes, never a string holding them.
        Nothing when the file is missing, cannot be read or holds more than `maxBytes` bytes,
        or when it is marked as UTF-16 and is not. A NUL byte ends the text. */
    std::optional<juce::String> readHandWritten (const juce::File& file, size_t maxBytes);

    /** The text `readHandWritten` gives for these bytes. */
    std::optional<juce::String> decodeHandWritten (const void* data, size_t size);

    /** Each byte (up to a NUL byte) taken as a character of Windows-1252, as `decodeHandWritten`
        reads a text that is not UTF-8; also how the framework's parts now read bytes said to be
        UTF-8 that are not (SystemTexts). Always text. */
    juce::String decodeWindows1252 (const void* data, size_t size);

    /** The lines of a UTF-8 text file (a byte-order mark is skipped), split as the framework
        splits them (at LF, CR LF or CR), each decoded on its own: a line that is not UTF-8 is
        nothing and the others are read. Nothing at all when the file is missing, cannot be read
        or holds more than `maxBytes` bytes. */
    std::optional<std::vector<std::optional<juce::String>>> readLines (const juce::File& file, size_t maxBytes);

    /** Writes `text` as UTF-8 (no byte-order mark) in place of `file`, as a whole or not at all
        (`FileReplacement`), when it is valid UTF-8 text, so that `read` and `readLines` give
        it back. Otherwise nothing is written, and the failure names the file and says that
        `what` ("the folder path", say) is not text. The folder must exist. */
    juce::Result write (const juce::File& file, const juce::String& text, const juce::String& what);

    /** `write`, for a file its reader takes only up to the limit of its `kind`: a text whose
        UTF-8 is longer is not written either (Platform::checkSizeToWrite), and the failure
        says so as `write` says why, so the file there stays as it was and is still read. */
    juce::Result write (const juce::File& file, const juce::String& text, const juce::String& what,
                        const FileSizeLimits::Kind& kind);
}
