// SPDX-License-Identifier: GPL-3.0-or-later
#include "Utils/RegularFile.h"

#include "Utils/FileReplacement.h"
#include "Utils/FileSizeLimits.h"
#include "Utils/RealPath.h"
#include "Utils/SystemError.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <new>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Velmora::Platform
{
// `position` starts at 0 without asking the descriptor where it stands, so a descriptor handed
// over should be at its start for positions to match the file.
RegularFileStream::RegularFileStream (int openDescriptor) noexcept
    : descriptor (openDescriptor)
{
}

RegularFileStream::~RegularFileStream()
{
    if (descriptor >= 0)
        ::close (descriptor);
}

// Asked of the system on each call, so a file that grows or shrinks while open is seen. On failure
// it gives -1, which makes isExhausted true.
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

    // Short reads are gathered until `maxBytes` are there, so a smaller count means the end of the
    // file or a failure. haveIdenticalContent relies on this to compare two files block by block.
    while (total < maxBytes)
    {
        const auto got = ::read (descriptor, bytes + total, (size_t) (maxBytes - total));

        if (got < 0 && errno == EINTR)
            continue;

        // Nothing sets `ok` back: later reads give 0 at once, even after a seek. The bytes
        // gathered before the failure are still returned, and errno is left for readWholeFile to
        // pick up.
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

    // Only read and setPosition move the descriptor, each keeping `position` in step, so the
    // system call can be spared here. When a seek fails below, `position` keeps its old value.
    if (newPosition == position)
        return true;

    if (::lseek (descriptor, (off_t) newPosition, SEEK_SET) != (off_t) newPosition)
        return false;

    position = newPosition;
    return true;
}

juce::File RegularFileStream::getOpenedPath() const
{
    // On Linux this entry leads to the open file itself, not to its name. Once the stream has
    // closed the descriptor, the same number may stand for another file.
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

    // These errors mean that no regular file can be reached by the name, ENXIO being what opening
    // a socket gives. Any other, such as EACCES, leaves `missing` false, and readWholeFile then
    // takes the reason from errno.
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
        // The empty result has no stream and `missing` false, so readWholeFile tells it as
        // unreadable, not as absent.
        return {};
    }

    return { std::make_unique<RegularFileStream> (descriptor), false };
}

std::unique_ptr<RegularFileStream> openRegularFile (const juce::File& path)
{
    return openFile (path).stream;
}

juce::String describeSize (juce::int64 bytes)
{
    // The exact count, its digits grouped in threes, beside the framework's rounded form.
    auto digits = juce::String (bytes);

    // Working from the right keeps the places still to come valid: 1234567 becomes 1234,567 at 4,
    // then 1,234,567 at 1, and stops at -2. A negative number is left ungrouped.
    for (auto at = digits.length() - 3; bytes >= 0 && at > 0; at -= 3)
        digits = digits.substring (0, at) + "," + digits.substring (at);

    return juce::File::descriptionOfSizeInBytes (bytes) + " (" + digits + (bytes == 1 ? " byte)" : " bytes)");
}

juce::String WholeFile::describeFailure (const juce::String& kinds) const
{
    const auto reason = [this] { return error != 0 ? " (" + systemErrorText (error) + ")" : juce::String(); };

    switch (outcome)
    {
        case Outcome::read:        return {};
        case Outcome::missing:     return "does not exist";
        case Outcome::unreadable:  return "could not be read" + reason();
        case Outcome::tooLarge:    return "is " + describeSize (size) + ", more than the limit of " + describeSize ((juce::int64) limit)
                                          + " for " + kinds + ", so it was not read";
        // The size is still -1 when memory ran out before the open file was measured, so the text
        // then does without it.
        case Outcome::outOfMemory: return "could not be read: there is not enough memory "
                                          + (size >= 0 ? "for its " + describeSize (size) : juce::String ("to read it"));
        case Outcome::interrupted: return interruptedSave.has_value() ? interruptedSave->describe() : juce::String ("was not opened");
    }

    return {};
}

juce::Result checkSizeToWrite (std::uint64_t size, const FileSizeLimits::Kind& kind)
{
    if (FileSizeLimits::fits (size, kind.limit))
        return juce::Result::ok();

    // Said as the reader says it when it refuses such a file, with what to do about it.
    const auto shown = (juce::int64) std::min (size, (std::uint64_t) std::numeric_limits<juce::int64>::max());
    // `shown` is capped at the largest int64, since a greater unsigned size would turn negative in
    // the cast and in the message.
    return juce::Result::fail ("it would be " + describeSize (shown) + ", more than the limit of "
                               + describeSize ((juce::int64) kind.limit) + " for " + kind.kinds
                               + ", so the program would not open it. " + kind.remedy);
}

WholeFile readWholeFile (RegularFileStream& in, size_t maxBytes)
{
    WholeFile whole;
    whole.limit = maxBytes;

    // A block one byte longer than the limit is the most ever taken.
    const auto most = std::min (maxBytes, (size_t) std::numeric_limits<juce::int64>::max() - 1) + 1;

    try
    {
        // Cleared first, so that an error number found after a failure comes from this call and
        // not from earlier work. The outcome starts as unreadable, so the early return needs only
        // the number.
        errno = 0;
        whole.size = in.getTotalLength();

        if (whole.size < 0)
        {
            whole.error = errno;
            return whole;
        }

        // Judged on the open file before anything is read or taken.
        if (! FileSizeLimits::fits ((std::uint64_t) whole.size, maxBytes))
        {
            whole.outcome = WholeFile::Outcome::tooLarge;
            return whole;
        }

        // Room for what the file holds now and one byte more, to see whether it grew: it is
        // read until its end or one byte past the limit, whichever comes first.
        auto capacity = std::min ((size_t) whole.size + 1, most);
        size_t filled = 0;
        whole.bytes.setSize (capacity);

        for (;;)
        {
            // With a limit of 100 and a file of 40 bytes, the block starts at 41, and the spare
            // byte lets the next read find the end. If the file grew and filled it, the block goes
            // to min(101, 65536) = 101. Once 101 bytes are in, reading stops and the size check
            // below refuses them.
            if (filled == capacity)
            {
                if (capacity == most)
                    break;

                capacity = std::min (most, std::max (capacity * 2, (size_t) 1 << 16));
                whole.bytes.setSize (capacity);
            }

            // read takes an int, so a larger remainder is asked for in pieces of at most 2^30
            // bytes, over several turns of the loop.
            constexpr size_t piece = 1 << 30;
            errno = 0;
            const auto got = in.read (static_cast<char*> (whole.bytes.getData()) + filled, (int) std::min (capacity - filled, piece));

            if (got <= 0)
                break;

            filled += (size_t) got;
        }

        // The loop ends alike at the end of the file and on a failure; only this tells them apart.
        // Without it a partly read file would pass as whole.
        if (! in.readsOk())
        {
            whole.error = errno;
            whole.bytes.reset();
            return whole;
        }

        if (! FileSizeLimits::fits (filled, maxBytes))
        {
            whole.size = std::max (whole.size, (juce::int64) filled);
            whole.outcome = WholeFile::Outcome::tooLarge;
            whole.bytes.reset();
            return whole;
        }

        // Cuts off the spare room. A file that shrank since it was measured gives the bytes really
        // found, and `size` follows them.
        whole.bytes.setSize (filled);
        whole.size = (juce::int64) filled;
        whole.outcome = WholeFile::Outcome::read;
    }
    catch (const std::bad_alloc&)
    {
        // `size` is kept if it was already known, so that describeFailure can say how much memory
        // was wanted.
        whole.bytes.reset();
        whole.outcome = WholeFile::Outcome::outOfMemory;
    }

    return whole;
}

WholeFile readWholeFile (const juce::File& path, size_t maxBytes, Reading reading)
{
    try
    {
        errno = 0;
        auto opened = openFile (path);

        if (opened.stream == nullptr)
        {
            WholeFile whole;
            whole.limit = maxBytes;
            // A missing file carries no error number, because openFile may have turned the name
            // down by its look alone, without a failed open to explain.
            whole.error = opened.missing ? 0 : errno;
            whole.outcome = opened.missing ? WholeFile::Outcome::missing : WholeFile::Outcome::unreadable;
            return whole;
        }

        // A document a save cut short left part new and part old is not read as good.
        if (auto interrupted = reading == Reading::document ? FileReplacement::findInterruptedSave (path) : std::nullopt)
        {
            WholeFile whole;
            whole.limit = maxBytes;
            whole.size = opened.stream->getTotalLength();
            whole.outcome = WholeFile::Outcome::interrupted;
            whole.interruptedSave = std::move (interrupted);
            return whole;
        }

        return readWholeFile (*opened.stream, maxBytes);
    }
    catch (const std::bad_alloc&)
    {
        // Reached when memory runs out while opening or while looking for an interrupted save; the
        // reader called above catches its own.
        WholeFile whole;
        whole.limit = maxBytes;
        whole.outcome = WholeFile::Outcome::outOfMemory;
        return whole;
    }
}

std::optional<juce::MemoryBlock> readRegularFile (const juce::File& path, size_t maxBytes, bool* missing, Reading reading)
{
    auto whole = readWholeFile (path, maxBytes, reading);

    // Written on every outcome, so a caller's flag is also set to false after a successful read.
    if (missing != nullptr)
        *missing = whole.outcome == WholeFile::Outcome::missing;

    if (! whole.wasRead())
        return std::nullopt;

    // A member of a local is not moved by itself on return; without std::move the whole block
    // would be copied.
    return std::move (whole.bytes);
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

        // A short block is the last one. A file of exactly 65536 bytes takes a second round that
        // reads 0 from both. The streams are asked because two reads failing at the same place
        // would otherwise look like equal ends.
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
    // The count must match the length measured just before, so a source that grew or shrank during
    // the copy makes it fail. A failed read is asked for separately.
    const auto copied = out->writeFromInputStream (*in, -1) == length && in->readsOk();
    // The output stream is destroyed first, so that what it still buffers is written out before
    // commit puts the staged file in place.
    out.reset();
    return copied && staged.commit().wasOk();
}
}
