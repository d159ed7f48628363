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
    N1, N1 bytes of UTF-8 name, N2, N2 bytes of UTF-8 manufacturer, one zero byte. A record
    that carries the plug-in's version continues after that zero byte with N3, N3 bytes of
    the version text (digits and dots, as "1.2.0") and another zero byte. Readers that stop
    at the first zero byte (every template before the version was added) read such a record
    unchanged, and a record without the version reads as version `legacyVersion`.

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

    /** The version of a plug-in whose record carries none: the one that the module
        information of those exports named. */
    static constexpr const char* legacyVersion = "1.0.0";

    /** The longest version text a record carries: it must fit a VST3 text field. */
    static constexpr int maxVersionBytes = 63;

    Data() = default;

    /** Stores the fields and builds the binary image; an empty version writes the record
        without one (the form every reader knows). */
    void init (const juce::String& pluginName, const juce::String& manufacturerName,
               std::int32_t pluginID, std::int32_t manufacturerID, const juce::String& version = {});

    /** Takes the first four UTF-8 bytes of `uniqueCode` as one little-endian number and uses
        it as both codes. A shorter code is padded with zero bytes. */
    void init (const juce::String& pluginName, const juce::String& manufacturerName,
               const juce::String& uniqueCode);

    /** Reads a record. On any failure the names, codes and version keep their previous
        values; the outcome is traced. A record without a version (or with one that is not a
        version) gives `legacyVersion`. Never reads past the file's bytes. */
    void load (const juce::File& file);

    /** Ok when a reader (`parseRecord`) takes the binary image back with these very fields:
        the names and the version valid UTF-8 text (`Velmora::Utf8`), the version empty or one
        `isValidVersion` takes, and the record no larger than both readers read
        (FileSizeLimits::identityRecord). Otherwise the failure names the field or the size and
        says that the record is not written; a plug-in would load such a record as its default
        identity. The export asks this before it writes the record. */
    juce::Result checkReadsBack() const;

    /** A new stream over a copy of the binary image; the caller owns it. */
    std::unique_ptr<juce::InputStream> createInputStream() const;

    const juce::String& getPluginName() const noexcept       { return m_pluginName; }
    const juce::String& getManufacturerName() const noexcept { return m_manufacturerName; }
    std::int32_t getPluginID() const noexcept                { return m_pluginID; }
    std::int32_t getManufacturerID() const noexcept          { return m_manufacturerID; }
    const juce::String& getVersion() const noexcept          { return m_version; }
    const std::vector<std::uint8_t>& getBinaryData() const noexcept { return m_binaryData; }

    /** Four distinct letters from A-Z and a-z, for the code of a new instrument. */
    static juce::String getRandomAUCode();

    /** The code a four-character text stands for in a record: its first four UTF-8 bytes as
        one little-endian number (the first letter in the lowest byte); a shorter text is
        padded with zero bytes. */
    static std::int32_t codeFromText (const juce::String& code) noexcept;

    /** True for a version a record may carry: one to four numbers of at most five digits,
        separated by dots ("1", "1.2", "2.10.3"). */
    static bool isValidVersion (const juce::String& version);

    /** The version as one number the way plug-in formats pack it: major in bits 16 and up,
        minor in bits 8 to 15, patch in bits 0 to 7 (each part limited to fit); 0 for a text
        that is not a version. */
    static std::int32_t versionCode (const juce::String& version);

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
    juce::String m_version;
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
    juce::String version;   ///< empty when the record carries none (or none that is a version)
};

/** Parses a record image without touching the file system. Returns false, leaving `out`
    untouched, when the image is too small, carries another marker or has a length that runs
    past its end. Whatever follows the manufacturer name is only read as the version. */
bool parseRecord (const std::uint8_t* bytes, size_t numBytes, ParsedRecord& out);

/** Text of a record: the writer stores UTF-8, so bytes that are not valid UTF-8 (overlong forms
    and stray Latin-1 bytes included) are not text it wrote. Returns false for them (a string made
    of them would let later reads and copies run past its end). */
bool textFromRecord (const void* bytes, size_t numBytes, juce::String& out);
}
