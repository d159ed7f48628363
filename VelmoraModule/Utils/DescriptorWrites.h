// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

#include <sys/types.h>

/** Writing bytes to an open descriptor whole or not at all, the one way every writer of the
    program's files through a descriptor does it (a staged save, a private folder's files, an
    export's archive): the system may take only part of a write, or be interrupted, and a full
    device may take nothing without giving an error. Any thread but the audio thread. */
namespace Velmora::Platform
{
    /** Writes all `size` bytes of `data` to `descriptor` (retrying what the system leaves
        over); false, with errno set, when it takes fewer (a full device says so with no error:
        ENOSPC then). */
    bool writeAllTo (int descriptor, const void* data, size_t size);

    /** The same at `offset` of the file (pwrite), wherever the descriptor stands, which stays
        where it was. */
    bool writeAllAt (int descriptor, const void* data, size_t size, off_t offset);

    /** A stream that writes to a descriptor it takes over (and closes), every write whole or
        failed (writeAllTo), and after a failure nothing more: for files made with openat, and
        staged files written through a descriptor of their own. Nothing is buffered. */
    class DescriptorOutputStream final : public juce::OutputStream
    {
    public:
        explicit DescriptorOutputStream (int descriptorToOwn) noexcept : fd (descriptorToOwn) {}
        ~DescriptorOutputStream() override;

        void flush() override {}
        juce::int64 getPosition() override;
        bool setPosition (juce::int64 position) override;
        bool write (const void* data, size_t size) override;

        /** The framework's copy ignores a failed write: this one ends there, giving the count
            written. */
        juce::int64 writeFromInputStream (juce::InputStream& source, juce::int64 maxBytes) override;

        /** False once a write failed; errno as it then was in `getError`. */
        bool writesOk() const noexcept { return ! failed; }
        int getError() const noexcept { return error; }

        /** Closes the descriptor now, as its last close says whether the file system took
            everything (a network file system says so only then): false, with getError set,
            when it did not. Nothing can be written after. */
        bool close();

    private:
        int fd;
        bool failed = false;
        int error = 0;

        JUCE_DECLARE_NON_COPYABLE (DescriptorOutputStream)
    };
}
