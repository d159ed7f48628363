// SPDX-License-Identifier: GPL-3.0-or-later
#include "Parameters/DadaduzoChunks.h"

#include "Utils/CipherInputStream.h"
#include "Utils/FileSizeLimits.h"
#include "Utils/StatefulXOR.h"
#include "Utils/Utf8.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <string_view>
#include <unordered_set>

namespace Dadaduzo::Chunks
{
namespace
{
    std::uint32_t readLE32 (const std::uint8_t* p) noexcept
    {
        return (std::uint32_t) p[0] | ((std::uint32_t) p[1] << 8) | ((std::uint32_t) p[2] << 16) | ((std::uint32_t) p[3] << 24);
    }

    std::uint64_t readLE64 (const std::uint8_t* p) noexcept
    {
        return (std::uint64_t) readLE32 (p) | ((std::uint64_t) readLE32 (p + 4) << 32);
    }
}

//==============================================================================
std::uint32_t Header::getDataState() const noexcept
{
    return Crypto::StatefulXOR::stateAfter (state, (std::uint64_t) (headerSize - 4));
}

bool Header::operator== (const Header& o) const noexcept
{
    return offset == o.offset && state == o.state && identifier == o.identifier
        && size == o.size && uniqueID == o.uniqueID;
}

std::optional<Header> readHeader (juce::InputStream& plain, juce::int64 offset, juce::int64 totalLength)
{
    if (offset < 0 || totalLength - offset < headerSize)
        return std::nullopt;

    if (! plain.setPosition (offset))
        return std::nullopt;

    std::uint8_t bytes[headerSize];

    if (plain.read (bytes, headerSize) != headerSize)
        return std::nullopt;

    Header h;
    h.offset = offset;
    h.state = readLE32 (bytes);

    Crypto::StatefulXOR cipher;
    cipher.init (h.state);
    cipher.process (bytes + 4, (size_t) (headerSize - 4));

    h.identifier = (std::int32_t) readLE32 (bytes + 4);
    h.size = (juce::int64) readLE64 (bytes + 8);
    h.uniqueID = (juce::int64) readLE64 (bytes + 16);

    // The size counts the unique ID, so anything below 8 is damage; a size running past the
    // end would make the next "chunk" start outside the file. Either ends the scan, which
    // thereby only ever moves forward.
    if (h.size < 8 || h.size > totalLength - offset - 16)
        return std::nullopt;

    return h;
}

std::unique_ptr<juce::InputStream> openData (std::unique_ptr<juce::InputStream> plain, const Header& expected)
{
    if (plain == nullptr)
        return {};

    const auto found = readHeader (*plain, expected.offset, plain->getTotalLength());

    if (! found || *found != expected)
        return {};

    // The header read left the stream at the first data byte.
    auto cipher = std::make_unique<Crypto::InputStream> (plain.release(), expected.getDataState());

    if (cipher->getPosition() != expected.getDataOffset()
         && ! cipher->setPosition (expected.getDataOffset(), expected.getDataState()))
        return {};

    std::unique_ptr<juce::InputStream> window (cipher->subregion (expected.getDataSize(), true));
    cipher.release();   // now owned by the window
    return window;
}

//==============================================================================
size_t Index::KeyHash::operator() (const Key& k) const noexcept
{
    return std::hash<juce::int64>() (k.uniqueID) ^ ((size_t) (std::uint32_t) k.identifier * 0x9e3779b97f4a7c15ull);
}

void Index::clear()
{
    const std::lock_guard<std::mutex> guard (lock);
    clearLocked();
    sourceLength = -1;
}

void Index::clearLocked()
{
    firstChunks.clear();
    scanOffset = 0;
    scanFinished = false;
}

std::optional<Header> Index::find (juce::InputStream& plain, juce::int64 totalLength,
                                   std::int32_t identifier, juce::int64 uniqueID)
{
    const std::lock_guard<std::mutex> guard (lock);

    if (totalLength != sourceLength)
    {
        clearLocked();
        sourceLength = totalLength;
    }

    const Key key { identifier, uniqueID };

    if (auto known = firstChunks.find (key); known != firstChunks.end())
        return known->second;

    const bool fresh = scanOffset == 0 && ! scanFinished;

    if (auto found = scanOn (plain, key))
        return found;

    // A miss only counts when this very call scanned the whole source: it may have been
    // rewritten to the same length since the earlier part of the scan. Hits need no such
    // care, because the caller checks the header again when it opens the chunk.
    if (fresh)
        return std::nullopt;

    clearLocked();
    return scanOn (plain, key);
}

std::optional<Header> Index::scanOn (juce::InputStream& plain, const Key& key)
{
    while (! scanFinished)
    {
        const auto header = readHeader (plain, scanOffset, sourceLength);

        if (! header)
        {
            scanFinished = true;
            break;
        }

        // Strictly forward: getNextOffset() >= scanOffset + 24.
        scanOffset = header->getNextOffset();

        const Key found { header->identifier, header->uniqueID };

        // The first chunk in file order wins; later duplicates are never returned.
        if (firstChunks.emplace (found, *header).second && found == key)
            return header;
    }

    return std::nullopt;
}

//==============================================================================
namespace
{
    /** Walks the binary value-tree form exactly as the framework's reader consumes it, but
        checks every count and length against the bytes that are left. */
    class TreeChecker
    {
    public:
        TreeChecker (const void* data, size_t size, int depthLimit)
            : p (static_cast<const std::uint8_t*> (data)), end (p + size), maxDepth (depthLimit) {}

        bool checkTree (int depth)
        {
            if (depth > maxDepth || ! skipString (false))
                return false;

            int numProperties = 0;

            if (! readCompressedInt (numProperties) || numProperties < 0 || (size_t) numProperties > left())
                return false;

            // A name given twice makes the framework compare the two values, converting
            // between kinds where that is undefined (NaN or huge numbers to int); its own
            // writer never repeats a name.
            std::unordered_set<std::string_view> names;

            for (int i = 0; i < numProperties; ++i)
            {
                const auto* name = p;

                if (! skipString (false)
                    || ! names.emplace (reinterpret_cast<const char*> (name), (size_t) (p - name - 1)).second
                    || ! checkVar (depth + 1))
                    return false;
            }

            int numChildren = 0;

            if (! readCompressedInt (numChildren) || numChildren < 0 || (size_t) numChildren > left())
                return false;

            for (int i = 0; i < numChildren; ++i)
                if (! checkTree (depth + 1))
                    return false;

            return true;
        }

    private:
        // The framework's var markers (juce_Variant.cpp), part of its stream format.
        enum Marker : std::uint8_t { int32 = 1, boolTrue = 2, boolFalse = 3, float64 = 4, string = 5,
                                     int64 = 6, array = 7, binary = 8 };

        size_t left() const noexcept { return (size_t) (end - p); }

        bool skip (size_t count) noexcept
        {
            if (count > left())
                return false;

            p += count;
            return true;
        }

        /** A zero-terminated UTF-8 text, checked strictly (the framework's own check lets
            overlong forms through, which its strings then copy past their block); names and
            types must not be empty. */
        bool skipString (bool mayBeEmpty)
        {
            const auto* start = p;

            while (p < end && *p != 0)
                ++p;

            if (p == end)
                return false;

            const auto length = (int) (p - start);
            ++p;

            if (length == 0)
                return mayBeEmpty;

            return Velmora::Utf8::isValid (reinterpret_cast<const char*> (start), (size_t) length);
        }

        /** A little-endian IEEE double that is a number: the framework's reader compares
            repeated properties by converting their values, which is undefined for NaN and
            infinity, and no value of ours is ever one of them. */
        bool skipFiniteDouble()
        {
            if (left() < 8)
                return false;

            std::uint64_t bits = 0;

            for (int i = 0; i < 8; ++i)
                bits |= (std::uint64_t) p[i] << (8 * i);

            double value = 0.0;
            std::memcpy (&value, &bits, sizeof (value));
            p += 8;
            return std::isfinite (value);
        }

        bool readCompressedInt (int& value)
        {
            if (left() < 1)
                return false;

            const auto sizeByte = *p++;
            value = 0;

            if (sizeByte == 0)
                return true;

            const int numBytes = sizeByte & 0x7f;

            if (numBytes > 4 || left() < (size_t) numBytes)
                return false;

            std::uint32_t magnitude = 0;

            for (int i = 0; i < numBytes; ++i)
                magnitude |= (std::uint32_t) p[i] << (8 * i);

            p += numBytes;

            if (magnitude > (std::uint32_t) std::numeric_limits<int>::max())
                return false;

            value = (sizeByte & 0x80) != 0 ? -(int) magnitude : (int) magnitude;
            return true;
        }

        bool checkVar (int depth)
        {
            if (depth > maxDepth)
                return false;

            int numBytes = 0;

            if (! readCompressedInt (numBytes))
                return false;

            if (numBytes <= 0)
                return true;   // void; nothing follows

            if (left() < 1)
                return false;

            const auto marker = *p++;
            const auto payload = (size_t) numBytes - 1;

            switch (marker)
            {
                case int32:     return skip (4);
                case int64:     return skip (8);
                case float64:   return skipFiniteDouble();
                case boolTrue:
                case boolFalse: return true;

                case string:
                {
                    // The framework writes the UTF-8 bytes and their terminating zero; its
                    // reader decodes the whole payload, so accept only exactly that shape.
                    if (payload == 0 || payload > left() || payload > (size_t) std::numeric_limits<int>::max())
                        return false;

                    const auto* text = reinterpret_cast<const char*> (p);
                    p += payload;
                    return ::strnlen (text, payload) == payload - 1
                        && Velmora::Utf8::isValid (text, payload);
                }

                case array:
                {
                    int numElements = 0;

                    if (! readCompressedInt (numElements) || numElements < 0 || (size_t) numElements > left())
                        return false;

                    for (int i = 0; i < numElements; ++i)
                        if (! checkVar (depth + 1))
                            return false;

                    return true;
                }

                case binary:
                default:
                    return skip (payload);
            }
        }

        const std::uint8_t* p;
        const std::uint8_t* const end;
        const int maxDepth;
    };
}

bool isWellFormedValueTree (const void* data, size_t size, int maxDepth)
{
    if (data == nullptr || size == 0)
        return false;

    TreeChecker checker (data, size, maxDepth);
    return checker.checkTree (0);
}

juce::ValueTree readValueTree (juce::InputStream& chunkData)
{
    const auto size = chunkData.getTotalLength() - chunkData.getPosition();

    // The project tree, as a project file holds it: a chunk larger than any project is no tree.
    if (size <= 0 || ! Velmora::FileSizeLimits::fits ((std::uint64_t) size, Velmora::FileSizeLimits::containerTrees.limit))
        return {};

    // A container is read inside a host: a chunk there is no memory for is no tree, never an
    // exception that reaches the host.
    try
    {
        juce::MemoryBlock block ((size_t) size);
        auto* dest = static_cast<char*> (block.getData());

        for (juce::int64 done = 0; done < size;)
        {
            const auto got = chunkData.read (dest + done, (int) (size - done));

            if (got <= 0)
                return {};

            done += got;
        }

        if (! isWellFormedValueTree (block.getData(), block.getSize()))
            return {};

        return juce::ValueTree::readFromData (block.getData(), block.getSize());
    }
    catch (const std::bad_alloc&)
    {
        return {};
    }
}
}
