// SPDX-License-Identifier: GPL-3.0-or-later
#include "Utils/DescriptorWrites.h"

#include <cerrno>
#include <limits>
#include <utility>

#include <unistd.h>

namespace Velmora::Platform
{
namespace
{
    /** Writes all the bytes, at `offset` when it is not negative, else where the descriptor
        stands; false, with errno set, when the system took only some. */
    bool writeAll (int descriptor, const char* bytes, size_t size, off_t offset)
    {
        while (size > 0)
        {
            const auto wrote = offset < 0 ? ::write (descriptor, bytes, size) : ::pwrite (descriptor, bytes, size, offset);

            // Interrupted before any byte was taken: the same bytes are tried again, with nothing
            // advanced.
            if (wrote < 0 && errno == EINTR)
                continue;

            if (wrote <= 0)
            {
                if (wrote == 0)
                    errno = ENOSPC;

                return false;
            }

            bytes += wrote;
            size -= (size_t) wrote;

            // pwrite leaves the descriptor's own position alone, so the offset is moved by hand:
            // if 60 of 100 bytes are taken at offset 50, the other 40 go to 110.
            if (offset >= 0)
                offset += wrote;
        }

        return true;
    }
}

bool writeAllTo (int descriptor, const void* data, size_t size)
{
    return writeAll (descriptor, static_cast<const char*> (data), size, -1);
}

bool writeAllAt (int descriptor, const void* data, size_t size, off_t offset)
{
    // writeAll takes a negative offset to mean the descriptor's current position, so one passed in
    // here would write to the wrong place.
    if (offset < 0)
    {
        errno = EINVAL;
        return false;
    }

    return writeAll (descriptor, static_cast<const char*> (data), size, offset);
}

DescriptorOutputStream::~DescriptorOutputStream()
{
    if (fd >= 0)
        ::close (fd);
}

juce::int64 DescriptorOutputStream::getPosition()
{
    return fd >= 0 ? (juce::int64) ::lseek (fd, 0, SEEK_CUR) : -1;
}

bool DescriptorOutputStream::setPosition (juce::int64 position)
{
    return fd >= 0 && ! failed && ::lseek (fd, (off_t) position, SEEK_SET) == (off_t) position;
}

bool DescriptorOutputStream::write (const void* data, size_t size)
{
    // A write after close counts as a failure, but sets no error: getError keeps what it had.
    if (fd < 0)
        failed = true;

    if (! failed && ! writeAllTo (fd, data, size))
    {
        failed = true;
        error = errno;
    }

    return ! failed;
}

juce::int64 DescriptorOutputStream::writeFromInputStream (juce::InputStream& source, juce::int64 maxBytes)
{
    constexpr int blockSize = 65536;
    juce::HeapBlock<char> block (blockSize);
    juce::int64 copied = 0;

    // A negative maxBytes copies until the source ends.
    for (auto left = maxBytes < 0 ? std::numeric_limits<juce::int64>::max() : maxBytes; left > 0;)
    {
        const auto read = source.read (block, (int) juce::jmin (left, (juce::int64) blockSize));

        // A block whose write fails is left out of the count, even if part of it reached the file.
        if (read <= 0 || ! write (block, (size_t) read))
            break;

        copied += read;
        left -= read;
    }

    return copied;
}

bool DescriptorOutputStream::close()
{
    if (fd < 0)
        return ! failed;

    // The field becomes -1 before the result is known, so the destructor cannot close the same
    // number again, which another open may have been given by then.
    const auto closed = ::close (std::exchange (fd, -1)) == 0;

    // An earlier write's error is kept, as the first cause.
    if (! closed && ! failed)
    {
        failed = true;
        error = errno;
    }

    return ! failed;
}
}
