// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Parameters/Dadaduzo.h"

#include <juce_data_structures/juce_data_structures.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>

/** The reading side of the container format over any seekable stream: chunk headers, the
    lazily built chunk index and the checked value-tree read.

    `Dadaduzo::Reader` runs these over file streams; the fuzz target runs the same code over
    memory. Everything here treats the bytes as untrusted: a scan only ever moves forward,
    stops at the first header that cannot be a chunk, and never reads outside the stream.
*/
namespace Dadaduzo::Chunks
{
    constexpr int headerSize = chunkHeaderSize;

    /** One chunk header as found in a container, with its position. */
    struct Header
    {
        juce::int64 offset = 0;        ///< position of the chunk's first byte (the plain state)
        std::uint32_t state = 0;       ///< the stored cipher state
        std::int32_t identifier = 0;
        juce::int64 size = 0;          ///< data length + 8; at least 8
        juce::int64 uniqueID = 0;

        juce::int64 getDataOffset() const noexcept { return offset + headerSize; }
        juce::int64 getDataSize() const noexcept { return size - 8; }
        juce::int64 getNextOffset() const noexcept { return offset + 16 + size; }

        /** The cipher state at the first data byte. */
        std::uint32_t getDataState() const noexcept;

        bool operator== (const Header& other) const noexcept;
        bool operator!= (const Header& other) const noexcept { return ! operator== (other); }
    };

    /** Reads the chunk header at `offset` of a plain (not deciphering) stream whose length is
        `totalLength`. Returns nothing at the end of the stream and for anything that cannot
        be a chunk: a header cut short, a size below 8 (negative sizes included) or a size that
        runs past the end. */
    std::optional<Header> readHeader (juce::InputStream& plain, juce::int64 offset, juce::int64 totalLength);

    /** Takes over `plain`, checks that the chunk header at `expected.offset` still reads as
        `expected`, and returns a window over that chunk's data positioned at its start (a
        `Crypto::InputStream::Subregion` owning the cipher stream, which owns `plain`).
        Null when the stream is null or the header differs. */
    std::unique_ptr<juce::InputStream> openData (std::unique_ptr<juce::InputStream> plain, const Header& expected);

    /** The first chunk of every (identifier, unique ID) seen so far, filled by scanning
        forward only as far as a lookup needs. A lookup of a chunk already seen costs one
        hash probe instead of a scan from the start, so finding every one of N chunks is
        linear in N; a lookup that finds nothing scans the whole source again, so a chunk
        appended since is found too. Safe for
        lookups from several threads (one mutex around the table and the scan); each caller
        passes its own stream. */
    class Index
    {
    public:
        Index() = default;

        /** The first chunk with this identifier and unique ID in a source of `totalLength`
            bytes, read through `plain` when the scan has to go further. A length that differs
            from the previous lookup's discards what was learnt. A returned header may be out
            of date if the source was rewritten since: `openData` checks it again. */
        std::optional<Header> find (juce::InputStream& plain, juce::int64 totalLength,
                                    std::int32_t identifier, juce::int64 uniqueID);

        void clear();

    private:
        struct Key
        {
            std::int32_t identifier;
            juce::int64 uniqueID;

            bool operator== (const Key& o) const noexcept { return identifier == o.identifier && uniqueID == o.uniqueID; }
        };

        struct KeyHash
        {
            size_t operator() (const Key& k) const noexcept;
        };

        void clearLocked();
        std::optional<Header> scanOn (juce::InputStream& plain, const Key& key);

        std::mutex lock;
        juce::int64 sourceLength = -1;
        std::unordered_map<Key, Header, KeyHash> firstChunks;
        juce::int64 scanOffset = 0;   ///< where the next unscanned chunk starts
        bool scanFinished = false;    ///< reached the end or a header that is no chunk

        JUCE_DECLARE_NON_COPYABLE (Index)
    };

    /** True when `data` starts with one complete binary value tree (the framework's
        `ValueTree::writeToStream` form) whose every count and length fits the bytes there,
        nested at most `maxDepth` deep, whose every floating-point value is a finite number
        and whose nodes never name a property twice. Such data reads back with bounded time and memory;
        the framework's own reader trusts the counts and can allocate or loop without limit
        on damaged data. */
    bool isWellFormedValueTree (const void* data, size_t size, int maxDepth = 256);

    /** Reads a whole chunk into memory and parses it as a value tree after checking it with
        `isWellFormedValueTree`. An invalid tree when the data is damaged or cut short, when the
        chunk is larger than any project (FileSizeLimits::containerTrees; refused unread) and when
        there is no memory for it. */
    juce::ValueTree readValueTree (juce::InputStream& chunkData);
}
