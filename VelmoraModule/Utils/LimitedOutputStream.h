// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>

namespace Velmora
{
/** Passes what a writer writes on to another stream (a file built in memory) until it would
    pass a limit (a kind's in FileSizeLimits), and from then on passes nothing and only counts:
    a writer that builds a file whole before it replaces the old one never holds more than the
    limit for a file that will not be written, and can still say how large it would have been.
    Once past the limit, the stream it passes to holds a beginning only, and is no file.

    Small writes (the framework's XML writer gives one character at a time) are gathered and
    passed on in pieces; what is gathered reaches the other stream on `flush` and when this
    stream goes. Where the other stream is one in memory, room is made in it ahead, doubling up
    to the limit: the framework's stream grows a megabyte at a time, which copies all it holds
    each time where the system cannot grow a block where it is (Windows, a sanitizer's
    allocator), so a file of a gigabyte took a thousand copies. Used by one thread at a time. */
class LimitedOutputStream final : public juce::OutputStream
{
public:
    LimitedOutputStream (juce::OutputStream& destination, size_t limit) noexcept;
    ~LimitedOutputStream() override;

    /** Everything written, counted whether or not it was passed on. */
    std::uint64_t getBytesWritten() const noexcept { return written; }

    /** Whether more than the limit was written: nothing past it was passed on. */
    bool isPastLimit() const noexcept { return pastLimit; }

    bool write (const void* data, size_t numBytes) override;
    juce::int64 getPosition() override { return (juce::int64) written; }
    bool setPosition (juce::int64) override { return false; }
    void flush() override;

private:
    bool passOnGathered();

    /** Passes `numBytes` at `data` on, with room made ahead in a stream in memory. */
    bool passOn (const void* data, size_t numBytes);

    juce::OutputStream& destination;
    const size_t limit;
    std::uint64_t written = 0;
    bool pastLimit = false;
    bool failed = false;

    juce::MemoryOutputStream* const memory;   ///< the other stream, where it is one in memory
    std::uint64_t passedOn = 0, room = 0;

    std::array<char, 8192> gathered {};
    size_t numGathered = 0;

    JUCE_DECLARE_NON_COPYABLE (LimitedOutputStream)
};
}
