// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <limits>
#include <memory>
#include <optional>

/** Opening a file the program reads by a name a user or a document gives (a sample, a project,
    a preset, a template, an image, a font, the identity record, the data container), decided
    in one place for the program, the plug-ins and the installer.

    A look at a name and an open of the same name are two questions: the name may lead to a
    named pipe by the time of the open (it was renamed over, or exchanged with one), and
    opening a pipe by its name waits for a writer, on the message thread the whole program.
    So the name is looked at first (a name that is no regular file now is never opened), then
    opened without waiting, and what was opened is judged (isRegularFile of the descriptor):
    anything but a regular file is closed again and taken, as the look takes it, for a file
    that is not there. Everything then reads from that descriptor, so what is read is what was
    judged. Any thread but the audio thread. */
namespace Velmora::Platform
{
    /** A regular file opened for reading, read, sought and measured through its descriptor,
        as the framework's FileInputStream reads a file. */
    class RegularFileStream final : public juce::InputStream
    {
    public:
        /** Takes over `descriptor`, a regular file open for reading (openRegularFile). */
        explicit RegularFileStream (int descriptor) noexcept;
        ~RegularFileStream() override;

        juce::int64 getTotalLength() override;
        bool isExhausted() override;
        int read (void* destination, int maxBytes) override;
        juce::int64 getPosition() override { return position; }
        bool setPosition (juce::int64 newPosition) override;

        /** False once a read failed (not at the end of the file). */
        bool readsOk() const noexcept { return ok; }

        /** A path that names what this stream reads, however its name changes meanwhile:
            for the few framework calls that take only a path (a memory map), while this
            stream lives. */
        juce::File getOpenedPath() const;

    private:
        int descriptor = -1;
        juce::int64 position = 0;
        bool ok = true;

        JUCE_DECLARE_NON_COPYABLE (RegularFileStream)
    };

    /** What an open found. */
    struct OpenedFile
    {
        std::unique_ptr<RegularFileStream> stream; ///< the file, or null when none was opened
        bool missing = false; ///< no regular file was there: a file that is not there
    };

    /** Opens the regular file at `path` (itself or at the end of its links) for reading, as
        told above: never waits, and opens nothing else. */
    OpenedFile openFile (const juce::File& path);

    /** openFile's stream alone: null for a file that is not there or cannot be read. */
    std::unique_ptr<RegularFileStream> openRegularFile (const juce::File& path);

    /** The whole of the regular file at `path`, read through openFile: nothing when there is
        none (then `missing`, when given, is set), when it cannot be read, or when it holds more
        than `maxBytes` (one byte past the limit is asked for, so a file that grew since its
        length was told is refused as well). */
    std::optional<juce::MemoryBlock> readRegularFile (const juce::File& path,
                                                      size_t maxBytes = std::numeric_limits<size_t>::max(),
                                                      bool* missing = nullptr);

    /** The same as the framework's loadFileAsData: false, with `bytes` empty, when nothing was read. */
    bool readRegularFile (const juce::File& path, juce::MemoryBlock& bytes);

    /** The framework's hasIdenticalContentTo, both files opened through openFile: false
        unless both are regular files with the same bytes. */
    bool haveIdenticalContent (const juce::File& a, const juce::File& b);

    /** The framework's copyFileTo with the source read through openFile: `target` gets the
        regular file's bytes, written whole beside it first and then put in its place (as a
        save replaces a file, FileReplacement::StagedFile). False when there is no regular file
        at `source` or the copy fails; `target` is then as it was. */
    bool copyRegularFile (const juce::File& source, const juce::File& target);
}
