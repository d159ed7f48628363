// SPDX-License-Identifier: GPL-3.0-or-later
#include "mapping/SampleEditor/StagedWavStream.h"

#include <algorithm>

// Turns a writer's output into appends to a staged file and overwrites of bytes already there.
// setPosition only notes the place; write does the seeking and splits its data at the end. After
// the first failure every write is refused. The staged file and the status must both outlive this
// stream.
StagedWavStream::StagedWavStream (Velmora::FileReplacement::StagedFile& file, juce::Result& statusToKeep)
    : staged (file), status (statusToKeep)
{
}

bool StagedWavStream::setPosition (juce::int64 newPosition)
{
    if (newPosition < 0 || newPosition > end)
        return false;

    position = newPosition;
    return true;
}

bool StagedWavStream::fail (const juce::Result& why)
{
    if (status.wasOk())
        status = why;

    return false;
}

bool StagedWavStream::write (const void* data, size_t size)
{
    if (status.failed())
        return false;

    const auto* bytes = static_cast<const char*> (data);

    // Over what is there already: the header written again once the length is known.
    if (position < end && size > 0)
    {
        // With position 40, end 100 and size 80, 60 bytes are overwritten and the other 20
        // appended below.
        const auto inside = (size_t) std::min ((juce::int64) size, end - position);

        if (overwriter == nullptr)
            overwriter = staged.createOutputStream();

        if (overwriter == nullptr || ! overwriter->setPosition (position) || ! overwriter->write (bytes, inside))
            return fail (juce::Result::fail ("Could not write " + staged.getTargetFile().getFullPathName() + " completely."));

        position += (juce::int64) inside;
        bytes += inside;
        size -= inside;
    }

    if (size > 0)
    {
        if (const auto appended = staged.write (bytes, size); appended.failed())
            return fail (appended);

        position += (juce::int64) size;
        // Any overwrite has already brought position up to the old end, so the two meet again
        // here.
        end = position;
    }

    return true;
}
