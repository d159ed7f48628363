// SPDX-License-Identifier: GPL-3.0-or-later
// The data container reader takes a file that travels with every exported plug-in and can be
// damaged or edited on the way. This drives the reader's own scan, chunk windows and tree
// check over memory, and checks what the scan promises: every chunk it lists is found again
// by lookup as the first of its kind, and its window delivers exactly its bytes.
#include "Parameters/DadaduzoChunks.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace
{
    std::unique_ptr<juce::InputStream> memory (const std::uint8_t* data, std::size_t size)
    {
        return std::make_unique<juce::MemoryInputStream> (data, size, false);
    }

    juce::int64 drain (juce::InputStream& in)
    {
        char buffer[331];
        juce::int64 total = 0;

        for (;;)
        {
            const auto n = in.read (buffer, (int) sizeof (buffer));
            if (n <= 0)
                return total;
            total += n;
        }
    }
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    using namespace Dadaduzo::Chunks;
    const auto length = (juce::int64) size;

    std::vector<Header> headers;
    {
        juce::MemoryInputStream in (data, size, false);

        for (auto offset = (juce::int64) 0; auto h = readHeader (in, offset, length);)
        {
            if (h->getNextOffset() <= offset || h->getNextOffset() > length)
                __builtin_trap();

            headers.push_back (*h);
            offset = h->getNextOffset();
        }
    }

    Index index;
    auto scan = memory (data, size);

    for (const auto& h : headers)
    {
        const auto found = index.find (*scan, length, h.identifier, h.uniqueID);

        if (! found || found->offset > h.offset || found->identifier != h.identifier || found->uniqueID != h.uniqueID)
            __builtin_trap();

        auto window = openData (memory (data, size), *found);

        if (window == nullptr || drain (*window) != found->getDataSize())
            __builtin_trap();

        // Seeking inside the window: back to a middle byte, then to the start.
        if (! window->setPosition (found->getDataSize() / 2)
             || drain (*window) != found->getDataSize() - found->getDataSize() / 2
             || ! window->setPosition (0))
            __builtin_trap();

        if (found->identifier == (std::int32_t) Dadaduzo::ChunkID::Instrument)
            readValueTree (*window);
    }

    // A key no chunk has is not found, and the miss scan ends.
    bool taken = false;
    for (const auto& h : headers)
        taken = taken || (h.identifier == -1 && h.uniqueID == 0x7fffffff);

    if (! taken && index.find (*scan, length, -1, 0x7fffffff).has_value())
        __builtin_trap();

    // The tree check on its own, over the raw bytes (the data of any chunk is only these
    // bytes XORed with a keystream).
    if (isWellFormedValueTree (data, size))
        juce::ValueTree::readFromData (data, size);

    return 0;
}
