// SPDX-License-Identifier: GPL-3.0-or-later
#include "Utils/RegularFile.h"

#include "Utils/FileReplacement.h"
#include "Utils/RealPath.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Velmora::Platform
{
RegularFileStream::RegularFileStream (int openDescriptor) noexcept
    : descriptor (openDescriptor)
{
}

RegularFileStream::~RegularFileStream()
{
    if (descriptor >= 0)
        ::close (descriptor);
}

juce::int64 RegularFileStream::getTotalLength()
{
    struct stat info {};
    return ::fstat (descriptor, &info) == 0 ? (juce::int64) info.st_size : -1;
}

bool RegularFileStream::isExhausted()
{
    return position >= getTotalLength();
}

int RegularFileStream::read (void* destination, int maxBytes)
{
    if (maxBytes <= 0 || ! ok)
        return 0;

    auto* bytes = static_cast<char*> (destination);
    int total = 0;

    while (total < maxBytes)
    {
        const auto got = ::read (descriptor, bytes + total, (size_t) (maxBytes - total));

        if (got < 0 && errno == EINTR)
            continue;

        if (got < 0)
            ok = false;

        if (got <= 0)
            break;

        total += (int) got;
    }

    position += total;
    return total;
}

bool RegularFileStream::setPosition (juce::int64 newPosition)
{
    if (newPosition < 0)
        return false;

    if (newPosition == position)
        return true;

    if (::lseek (descriptor, (off_t) newPosition, SEEK_SET) != (off_t) newPosition)
        return false;

    position = newPosition;
    return true;
}

juce::File RegularFileStream::getOpenedPath() const
{
    return juce::File ("/proc/self/fd/" + juce::String (descriptor));
}

//==============================================================================
OpenedFile openFile (const juce::File& path)
{
    // A name that is no regular file now is not opened at all: opening a device may act.
    if (! isRegularFile (path))
        return { nullptr, true };

    // Without waiting: a named pipe put there since opens at once, and is judged below.
    auto descriptor = ::open (path.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);

    while (descriptor < 0 && errno == EINTR)
        descriptor = ::open (path.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);

    if (descriptor < 0)
        return { nullptr, errno == ENOENT || errno == ENOTDIR || errno == ELOOP || errno == ENXIO };

    if (! isRegularFile (descriptor))
    {
        ::close (descriptor);
        return { nullptr, true };
    }

    // A regular file reads the same either way; the flag is cleared all the same.
    if (const auto flags = ::fcntl (descriptor, F_GETFL); flags < 0 || ::fcntl (descriptor, F_SETFL, flags & ~O_NONBLOCK) != 0)
    {
        ::close (descriptor);
        return {};
    }

    return { std::make_unique<RegularFileStream> (descriptor), false };
}

std::unique_ptr<RegularFileStream> openRegularFile (const juce::File& path)
{
    return openFile (path).stream;
}

std::optional<juce::MemoryBlock> readRegularFile (const juce::File& path, size_t maxBytes, bool* missing)
{
    auto opened = openFile (path);

    if (missing != nullptr)
        *missing = opened.missing;

    if (opened.stream == nullptr)
        return std::nullopt;

    auto& in = *opened.stream;
    const auto length = in.getTotalLength();

    if (length < 0 || (juce::uint64) length > (juce::uint64) maxBytes)
        return std::nullopt;

    const auto limit = std::min (maxBytes, (size_t) std::numeric_limits<int>::max() - 1);
    juce::MemoryBlock bytes;

    if ((size_t) in.readIntoMemoryBlock (bytes, (ssize_t) limit + 1) > limit || ! in.readsOk())
        return std::nullopt;

    return bytes;
}

bool readRegularFile (const juce::File& path, juce::MemoryBlock& bytes)
{
    auto read = readRegularFile (path);
    bytes = read ? std::move (*read) : juce::MemoryBlock();
    return read.has_value();
}

bool haveIdenticalContent (const juce::File& a, const juce::File& b)
{
    const auto first = openRegularFile (a);
    const auto second = first != nullptr ? openRegularFile (b) : nullptr;

    if (second == nullptr || first->getTotalLength() != second->getTotalLength())
        return false;

    constexpr int chunk = 1 << 16;
    juce::HeapBlock<char> one (chunk), two (chunk);

    for (;;)
    {
        const auto got = first->read (one, chunk);

        if (got != second->read (two, chunk) || std::memcmp (one, two, (size_t) got) != 0)
            return false;

        if (got < chunk)
            return first->readsOk() && second->readsOk();
    }
}

bool copyRegularFile (const juce::File& source, const juce::File& target)
{
    const auto in = openRegularFile (source);

    if (in == nullptr)
        return false;

    // Written whole beside the target first: a copy cut short leaves nothing at its name.
    FileReplacement::StagedFile staged (target);
    auto out = staged.createOutputStream();

    if (out == nullptr)
        return false;

    const auto length = in->getTotalLength();
    const auto copied = out->writeFromInputStream (*in, -1) == length && in->readsOk();
    out.reset();
    return copied && staged.commit().wasOk();
}
}
