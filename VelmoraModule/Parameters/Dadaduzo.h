// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

/** The data container (PluginData.rom): the one file in which an exported instrument travels.

    It is a plain sequence of chunks, no header and no index. Each chunk is

        offset  0   4 bytes  cipher state at which the enciphered part begins   plain
        offset  4   4 bytes  chunk identifier (ChunkID), signed                enciphered
        offset  8   8 bytes  chunk size = data length + 8                       enciphered
        offset 16   8 bytes  unique ID, signed                                  enciphered
        offset 24   size - 8 data                                               enciphered

    all little-endian, so a chunk occupies 16 + size bytes. The keystream runs unbroken from
    offset 4 to the last data byte; each chunk starts with the state the previous one ended
    at, and since every chunk stores its own start state a reader can skip one with one seek.

    Every value here is part of a file format that shipped plug-ins read: never renumber.
*/
namespace Dadaduzo
{
    /** Bytes of a chunk before its data: state, identifier, size and unique ID. */
    constexpr int chunkHeaderSize = 24;

    /** What a chunk holds. Stored as a signed 32-bit integer. */
    enum class ChunkID : std::int32_t
    {
        Raw = 0,        ///< raw bytes under the caller's unique ID
        Instrument = 1, ///< the project root tree in binary value-tree form, unique ID 0
        Sample = 2,     ///< one complete audio file under getUniqueID of its path
        Image = 3,      ///< one PNG file under the caller's unique ID
        Font = 4        ///< reserved
    };

    /** The key of a named item in a container: the text with backslashes turned into slashes,
        hashed code point by code point (value = value * 101 + c, modulo 2^64). Only an
        identifier; collisions are not checked. */
    juce::int64 getUniqueID (const juce::String& name);

    enum class SampleBitDepth : int { Bit16 = 16, Bit24 = 24 };
    enum class SampleCompression : int { None = 0, FLAC = 1, OggVorbis = 2 };

    /** How the export re-encodes the samples it puts into a container. */
    struct ExportSettings
    {
        SampleBitDepth bitDepth = SampleBitDepth::Bit24;
        SampleCompression compression = SampleCompression::FLAC;
    };
}
