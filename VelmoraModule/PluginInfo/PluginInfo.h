// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace VelmoraPluginInfo
{
/** The identity record "PluginInfo.dat" that an exported bundle carries in
    Contents/Resources: plug-in name, manufacturer name and two 32-bit codes.

    Layout (little-endian, no padding): marker word, plug-in code, manufacturer code,
    N1, N1 bytes of UTF-8 name, N2, N2 bytes of UTF-8 manufacturer, one zero byte.

    Built by the export, read once per plug-in process. Not thread-safe; one thread builds or
    loads it, after which it is only read.
*/
class Data
{
public:
    /** Identifies the format; the same in writer and every reader. */
    static constexpr std::uint32_t k_encryptionToken = 0x564c4d31u;

    /** Size of the fixed part a reader needs before the two names. */
    static constexpr size_t minimumSize = 20;

    /** The trace file `load` appends its progress to. */
    static constexpr const char* traceFileName = "PluginInfoLoad.txt";

    Data() = default;

    /** Stores the four fields and builds the binary image. */
    void init (const juce::String& pluginName, const juce::String& manufacturerName,
               std::int32_t pluginID, std::int32_t manufacturerID);

    /** Takes the first four UTF-8 bytes of `uniqueCode` as one little-endian number and uses
        it as both codes. A shorter code is padded with zero bytes. */
    void init (const juce::String& pluginName, const juce::String& manufacturerName,
               const juce::String& uniqueCode);

    /** Reads a record. On any failure the names and codes keep their previous values; the
        outcome is traced. Never reads past the file's bytes. */
    void load (const juce::File& file);

    /** A new stream over a copy of the binary image; the caller owns it. */
    std::unique_ptr<juce::InputStream> createInputStream() const;

    const juce::String& getPluginName() const noexcept       { return m_pluginName; }
    const juce::String& getManufacturerName() const noexcept { return m_manufacturerName; }
    std::int32_t getPluginID() const noexcept                { return m_pluginID; }
    std::int32_t getManufacturerID() const noexcept          { return m_manufacturerID; }
    const std::vector<std::uint8_t>& getBinaryData() const noexcept { return m_binaryData; }

    /** Four distinct letters from A-Z and a-z, for the code of a new instrument. */
    static juce::String getRandomAUCode();

    /** The four-character code as a number with its first character in the most significant
        byte, the way plug-in codes are usually written ("Vlmo"). */
    static constexpr std::int32_t fourCharCode (const char (&code)[5]) noexcept
    {
        return static_cast<std::int32_t> ((static_cast<std::uint32_t> (static_cast<std::uint8_t> (code[0])) << 24)
                                        | (static_cast<std::uint32_t> (static_cast<std::uint8_t> (code[1])) << 16)
                                        | (static_cast<std::uint32_t> (static_cast<std::uint8_t> (code[2])) << 8)
                                        |  static_cast<std::uint32_t> (static_cast<std::uint8_t> (code[3])));
    }

private:
    juce::String m_pluginName;
    juce::String m_manufacturerName;
    std::int32_t m_pluginID = 0;
    std::int32_t m_manufacturerID = 0;
    std::vector<std::uint8_t> m_binaryData;

    JUCE_DECLARE_NON_COPYABLE (Data)
    JUCE_DECLARE_NON_MOVEABLE (Data)
};

/** The parsed fields of a record image. */
struct ParsedRecord
{
    std::int32_t pluginID = 0;
    std::int32_t manufacturerID = 0;
    juce::String pluginName;
    juce::String manufacturerName;
};

/** Parses a record image without touching the file system. Returns false, leaving `out`
    untouched, when the image is too small, carries another marker or has a length that runs
    past its end. */
bool parseRecord (const std::uint8_t* bytes, size_t numBytes, ParsedRecord& out);
}
