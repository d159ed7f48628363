// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Parameters/Dadaduzo.h"
#include "Parameters/DadaduzoChunks.h"

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

namespace Dadaduzo
{
/** Reads a data container: looks a chunk up and hands out a stream over its data.

    Every lookup opens its own file stream, so returned streams are independent of each other
    and of the reader, and may outlive it. Lookups may run on any thread at once (never on the
    audio thread: they touch the file system). The reader remembers where the chunks it has
    scanned lie, so a plug-in that looks up all its samples pays one pass over the headers in
    total. That memory never hands out wrong data: each hit is checked against the header in
    the file, and a miss or a changed file length scans again, so chunks appended or a file
    rewritten since are seen.

    A damaged container never makes a lookup crash, hang or read outside the file: the scan
    stops at the first header that cannot be a chunk, and what lies behind it is not found.
*/
class Reader
{
public:
    Reader() = default;
    explicit Reader (const juce::File& containerFile);

    /** Remembers the file; nothing is read yet. Not while lookups run on other threads. */
    void open (const juce::File& containerFile);

    const juce::File& getFile() const noexcept { return file; }

    /** The first chunk in file order with this identifier and unique ID, as a window over its
        data positioned at the start; null when the file is missing, unreadable, empty or has
        no such chunk. The caller owns the stream. */
    std::unique_ptr<juce::InputStream> findChunk (ChunkID identifier, juce::int64 uniqueID);

    std::unique_ptr<juce::InputStream> findInstrument() { return findChunk (ChunkID::Instrument, 0); }
    std::unique_ptr<juce::InputStream> findSample (juce::int64 uniqueID) { return findChunk (ChunkID::Sample, uniqueID); }

    /** The tree stored in the Instrument chunk; an invalid tree when there is none or its
        data is damaged. */
    juce::ValueTree getInstrument();

private:
    juce::File file;
    Chunks::Index index;

    JUCE_DECLARE_NON_COPYABLE (Reader)
};
}
