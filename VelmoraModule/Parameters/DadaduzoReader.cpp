// SPDX-License-Identifier: GPL-3.0-or-later
#include "Parameters/DadaduzoReader.h"

#include "Utils/RealPath.h"
#include "Utils/RegularFile.h"

namespace Dadaduzo
{
Reader::Reader (const juce::File& containerFile)
    : file (containerFile)
{
}

void Reader::open (const juce::File& containerFile)
{
    file = containerFile;
    index.clear();
}

std::unique_ptr<juce::InputStream> Reader::findChunk (ChunkID identifier, juce::int64 uniqueID)
{
    if (file == juce::File() || ! Velmora::Platform::isRegularFile (file))
        return {};

    // Two tries: a header that no longer matches what the index remembers (the file was
    // rewritten since an earlier lookup) sends the scan round once more.
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        std::unique_ptr<juce::InputStream> stream = Velmora::Platform::openRegularFile (file);

        if (stream == nullptr)
            return {};

        const auto length = stream->getTotalLength();

        if (length <= 0)
            return {};

        const auto header = index.find (*stream, length, (std::int32_t) identifier, uniqueID);

        if (! header)
            return {};

        if (auto data = Chunks::openData (std::move (stream), *header))
            return data;

        index.clear();
    }

    return {};
}

juce::ValueTree Reader::getInstrument()
{
    if (auto stream = findInstrument())
        return Chunks::readValueTree (*stream);

    return {};
}
}
