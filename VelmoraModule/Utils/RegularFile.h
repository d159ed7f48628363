// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Utils/FileSizeLimits.h"
#include "Utils/InterruptedSaves.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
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

    /** What a read of a whole file found (readWholeFile). */
    struct WholeFile
    {
        enum class Outcome
        {
            read,        ///< `bytes` hold the whole file
            missing,     ///< no regular file was there
            unreadable,  ///< it could not be opened or read
            tooLarge,    ///< it holds more than the limit, and was not read
            outOfMemory, ///< there was no memory for it: this file fails, nothing else
            interrupted  ///< a save of it was interrupted (`interruptedSave`), and it was not read
        };

        Outcome outcome = Outcome::unreadable;
        juce::MemoryBlock bytes;  ///< the file's bytes, when read
        juce::int64 size = -1;    ///< its size as the open file told it (-1 when none was opened); when
                                  ///< it grew past the limit while it was read, what was found by then
        size_t limit = 0;         ///< the most that was to be read
        int error = 0;            ///< the system's error number of a failed open or read, or 0
        std::optional<FileReplacement::InterruptedSave> interruptedSave; ///< where the whole content of that save is

        bool wasRead() const noexcept { return outcome == Outcome::read; }

        /** Why nothing was read, to follow the file's name in a message: "does not exist",
            "could not be read (Permission denied)", "is 50.0 GB (53,687,091,200 bytes), more
            than the limit of 1.0 GB (1,073,741,824 bytes) for projects, so it was not read"
            (`kinds` says whose limit it is: "projects"), "could not be read: there is not
            enough memory for its 300.0 MB (314,572,800 bytes)", "was not opened: a save of it
            by another account (nobody, user id 65534) was interrupted, …" (InterruptedSave).
            Empty when it was read. */
        juce::String describeFailure (const juce::String& kinds = "files of its kind") const;
    };

    /** Whether a read looks for the copy of an interrupted save of the file: the one decision
        of which files do. Only the documents a user opens and may share (projects, templates,
        FX chain presets: `document`) do, and their loaders ask what to open when one counts.
        Every other file (fonts, images, the system's texts, settings, a plug-in's identity
        record) is read `asItIs`, whatever stands beside it: nothing put beside such a file
        changes what is read. */
    enum class Reading { asItIs, document };

    /** The one reader of a whole file from outside (a project, a template, a preset, a
        settings file, a font, an image): the regular file at `path`, opened through openFile,
        when it holds at most `maxBytes`. Its size is judged on the open file before any byte
        is read, so a larger one is refused at once, whatever its size; and no more than one
        byte past `maxBytes` is ever read, however the file grows meanwhile. A failed
        allocation fails this read (outOfMemory), never the caller. Each kind of file has its
        limit in FileSizeLimits. A document whose save was cut short as it wrote into it
        (FileReplacement::findInterruptedSave: a copy that counts, so the file may be part new
        and part old) is not read: `interrupted`, naming the copy. Any thread but the audio
        thread. */
    WholeFile readWholeFile (const juce::File& path, size_t maxBytes, Reading reading = Reading::asItIs);

    /** The same read of a regular file its caller opened and judged by rules of its own (the
        installer's records, opened without following a link), read from where it stands: the
        same bound, judged on the open file, and a failed allocation fails this read alone.
        Never `missing`: the file was there. */
    WholeFile readWholeFile (RegularFileStream& file, size_t maxBytes);

    /** readWholeFile's bytes alone: nothing when they were not read (then `missing`, when
        given, says whether no regular file was there). */
    std::optional<juce::MemoryBlock> readRegularFile (const juce::File& path, size_t maxBytes, bool* missing = nullptr,
                                                      Reading reading = Reading::asItIs);

    /** `bytes` as a size for a person to read with the exact count beside it: "50.0 GB
        (53,687,091,200 bytes)". */
    juce::String describeSize (juce::int64 bytes);

    /** For a writer of a kind of file that is read whole: ok when a file of `size` bytes fits
        the kind's limit by the readers' own rule (FileSizeLimits::fits), so it opens again.
        Otherwise why it may not be written, to follow the name of the file and a word that
        nothing was written (SafeXml::writeFile): "it would be 1.1 GB (1,181,116,006 bytes),
        more than the limit of 1.0 GB (1,073,741,824 bytes) for projects, so the program would
        not open it. " and what the user can do (`kind.remedy`). Asked before anything is
        written, so the file there stays as it was. */
    juce::Result checkSizeToWrite (std::uint64_t size, const FileSizeLimits::Kind& kind);

    /** The framework's hasIdenticalContentTo, both files opened through openFile: false
        unless both are regular files with the same bytes. */
    bool haveIdenticalContent (const juce::File& a, const juce::File& b);

    /** The framework's copyFileTo with the source read through openFile: `target` gets the
        regular file's bytes, written whole beside it first and then put in its place (as a
        save replaces a file, FileReplacement::StagedFile). False when there is no regular file
        at `source` or the copy fails; `target` is then as it was. */
    bool copyRegularFile (const juce::File& source, const juce::File& target);
}
