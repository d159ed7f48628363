// SPDX-License-Identifier: GPL-3.0-or-later
#include "Utils/LimitedOutputStream.h"

#include "Utils/FileSizeLimits.h"

#include <cstring>

namespace Velmora
{
LimitedOutputStream::LimitedOutputStream (juce::OutputStream& destinationToUse, size_t limitInBytes) noexcept
    : destination (destinationToUse), limit (limitInBytes)
{
}

LimitedOutputStream::~LimitedOutputStream()
{
    passOnGathered();
}

bool LimitedOutputStream::passOnGathered()
{
    if (numGathered > 0 && ! pastLimit && ! failed)
        failed = ! destination.write (gathered.data(), numGathered);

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
    {
        failed = ! destination.write (data, numBytes);
        return ! failed;
    }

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
