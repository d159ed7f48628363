// SPDX-License-Identifier: GPL-3.0-or-later
// Files of any size that take no disk (the bytes past their head are a hole that reads as
// zeros), and how many bytes the calling thread has read or written, for tests of readers that
// must refuse a file by its size before they read it and of writers that must refuse one
// before they write it.
#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace Velmora::Testing
{
    /** Writes `head` into `file` (replacing it) and makes the file `size` bytes long, the rest
        a hole. False when that could not be done. */
    inline bool makeSparseFile (const juce::File& file, const std::string& head, std::int64_t size)
    {
        const auto fd = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);

        if (fd < 0)
            return false;

        const auto written = ::write (fd, head.data(), head.size()) == (ssize_t) head.size()
                          && ::ftruncate (fd, (off_t) size) == 0;
        return ::close (fd) == 0 && written;
    }

    /** A counter of the calling thread's input and output ("rchar:") from the system; -1 when
        the system does not say. */
    inline std::int64_t countOfThisThread (const char* counter)
    {
        const auto fd = ::open ("/proc/thread-self/io", O_RDONLY | O_CLOEXEC);

        if (fd < 0)
            return -1;

        char text[1024] = {};
        const auto length = ::read (fd, text, sizeof (text) - 1);
        ::close (fd);

        if (length <= 0)
            return -1;

        const std::string io (text, (size_t) length);
        const auto at = io.find (counter);
        return at == std::string::npos ? -1 : std::stoll (io.substr (at + std::strlen (counter)));
    }

    /** The bytes the calling thread has read through the system's read calls so far (its
        `rchar`), whatever other threads of the process read meanwhile; -1 when the system does
        not say. The number itself is read as well, a hundred bytes or so each time. */
    inline std::int64_t bytesReadByThisThread()
    {
        return countOfThisThread ("rchar:");
    }

    /** The bytes the calling thread has written through the system's write calls so far (its
        `wchar`), for tests of writers that must refuse before they write; -1 when the system
        does not say. */
    inline std::int64_t bytesWrittenByThisThread()
    {
        return countOfThisThread ("wchar:");
    }
}
