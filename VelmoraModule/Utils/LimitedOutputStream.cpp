// SPDX-License-Identifier: GPL-3.0-or-later
#include "Utils/LimitedOutputStream.h"

#include "Utils/FileSizeLimits.h"

#include <algorithm>
#include <cstring>

namespace Velmora
{
LimitedOutputStream::LimitedOutputStream (juce::OutputStream& destinationToUse, size_t limitInBytes) noexcept
    : destination (destinationToUse), limit (limitInBytes),
      memory (dynamic_cast<juce::MemoryOutputStream*> (&destinationToUse))
{
}

LimitedOutputStream::~LimitedOutputStream()
{
    passOnGathered();
}

bool LimitedOutputStream::passOn (const void* data, size_t numBytes)
{
    if (memory != nullptr && passedOn + numBytes > room)
    {
        // What the stream held before this one began writing into it counts too.
        room = std::min ((std::uint64_t) limit, std::max ((passedOn + numBytes) * 2, (std::uint64_t) 1 << 16));
        memory->preallocate ((size_t) memory->getPosition() + (size_t) (room - passedOn));
    }

    failed = ! destination.write (data, numBytes);
    passedOn += numBytes;
    return ! failed;
}

bool LimitedOutputStream::passOnGathered()
{
    if (numGathered > 0 && ! pastLimit && ! failed)
        passOn (gathered.data(), numGathered);

    numGathered = 0;
    return ! failed;
}

bool LimitedOutputStream::write (const void* data, size_t numBytes)
{
    written += numBytes;

    // Past the limit the writer goes on, as the file it makes will not be written anyway:
    // only its length is wanted now.
    if (pastLimit || ! FileSizeLimits::fits (written, limit))
    {
        pastLimit = true;
        numGathered = 0;
        return ! failed;
    }

    if (failed)
        return false;

    if (numBytes > gathered.size() - numGathered && ! passOnGathered())
        return false;

    if (numBytes >= gathered.size())
        return passOn (data, numBytes);

    std::memcpy (gathered.data() + numGathered, data, numBytes);
    numGathered += numBytes;
    return true;
}

void LimitedOutputStream::flush()
{
    passOnGathered();
    destination.flush();
}
}
