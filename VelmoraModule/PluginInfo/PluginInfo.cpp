// SPDX-License-Identifier: GPL-3.0-or-later
#include "PluginInfo/PluginInfo.h"
#include "Utils/FileSizeLimits.h"
#include "Utils/RegularFile.h"
#include "Utils/TraceFile.h"
#include "Utils/Utf8.h"

#include <algorithm>
#include <mutex>
#include <random>

namespace VelmoraPluginInfo
{
namespace
{
    // Turns an identity record into bytes and back, placing each byte by hand so that the image
    // does not depend on the machine's byte order. `init` stores the fields and builds the image
    // from them; `load` goes the other way, from a file through `parseRecord` to the fields,
    // tracing its progress. `checkReadsBack` sends the stored image through that same parser and
    // compares the fields, so a change to the layout in `init` needs its match in `parseRecord`.
    void writeLE32 (std::uint8_t* dest, std::uint32_t value) noexcept
    {
        for (int i = 0; i < 4; ++i)
            dest[i] = static_cast<std::uint8_t> ((value >> (8 * i)) & 0xffu);
    }

    // Each byte is widened to 32 bits before its shift; promoted to a signed int instead, a top
    // byte of 0x80 or more would not fit after the shift by 24. The caller makes sure that four
    // bytes are there.
    std::uint32_t readLE32 (const std::uint8_t* src) noexcept
    {
        return static_cast<std::uint32_t> (src[0])
             | (static_cast<std::uint32_t> (src[1]) << 8)
             | (static_cast<std::uint32_t> (src[2]) << 16)
             | (static_cast<std::uint32_t> (src[3]) << 24);
    }

    void trace (const juce::String& message)
    {
        Velmora::TraceFile::append (Data::traceFileName, message);
    }
}

void Data::init (const juce::String& pluginName, const juce::String& manufacturerName,
                 std::int32_t pluginID, std::int32_t manufacturerID, const juce::String& version)
{
    m_pluginName = pluginName;
    m_manufacturerName = manufacturerName;
    m_pluginID = pluginID;
    m_manufacturerID = manufacturerID;
    m_version = version;

    const auto nameBytes = pluginName.getNumBytesAsUTF8();
    const auto makerBytes = manufacturerName.getNumBytesAsUTF8();
    const auto versionBytes = version.getNumBytesAsUTF8();
    // Twenty-one is five 32-bit words (marker, two codes, two lengths) and the closing zero byte.
    // Names of 3 and 4 bytes give 28; the version "1.2.0" then adds 4 for its length, 5 for its
    // text and 1 for its own zero byte, 38 in all.
    const auto coreBytes = 21 + nameBytes + makerBytes;

    // The version follows the zero byte that ends the record every reader knows.
    m_binaryData.assign (coreBytes + (versionBytes > 0 ? 5 + versionBytes : 0), 0);
    // The image is filled with zeros at its final size, so the closing zero bytes need no write of
    // their own.
    auto* out = m_binaryData.data();

    writeLE32 (out, k_encryptionToken);
    writeLE32 (out + 4, static_cast<std::uint32_t> (pluginID));
    writeLE32 (out + 8, static_cast<std::uint32_t> (manufacturerID));
    writeLE32 (out + 12, static_cast<std::uint32_t> (nameBytes));
    std::copy_n (pluginName.toRawUTF8(), nameBytes, out + 16);
    writeLE32 (out + 16 + nameBytes, static_cast<std::uint32_t> (makerBytes));
    std::copy_n (manufacturerName.toRawUTF8(), makerBytes, out + 20 + nameBytes);

    if (versionBytes > 0)
    {
        writeLE32 (out + coreBytes, static_cast<std::uint32_t> (versionBytes));
        std::copy_n (version.toRawUTF8(), versionBytes, out + coreBytes + 4);
    }
}

void Data::init (const juce::String& pluginName, const juce::String& manufacturerName,
                 const juce::String& uniqueCode)
{
    const auto code = codeFromText (uniqueCode);
    // Passes no version, so the image ends at the zero byte after the names.
    init (pluginName, manufacturerName, code, code);
}

std::int32_t Data::codeFromText (const juce::String& code) noexcept
{
    std::uint8_t codeBytes[4] = {};
    // Counts bytes, not characters, so a letter outside ASCII uses up more than one of the four.
    // "Vlmo" gives 0x6f6d6c56, "A" gives 0x41 and an empty text 0.
    std::copy_n (code.toRawUTF8(), std::min<size_t> (4, code.getNumBytesAsUTF8()), codeBytes);
    return static_cast<std::int32_t> (readLE32 (codeBytes));
}

bool Data::isValidVersion (const juce::String& version)
{
    if (version.isEmpty() || version.getNumBytesAsUTF8() > static_cast<size_t> (maxVersionBytes)
        || ! version.containsOnly ("0123456789."))
        return false;

    // Empty tokens are kept: "1..2" and "1." each yield an empty part, which the loop below
    // refuses.
    const auto parts = juce::StringArray::fromTokens (version, ".", "");

    if (parts.size() > 4)
        return false;

    for (const auto& part : parts)
        if (part.isEmpty() || part.length() > 5 || ! part.containsOnly ("0123456789"))
            return false;

    return true;
}

std::int32_t Data::versionCode (const juce::String& version)
{
    if (! isValidVersion (version))
        return 0;

    const auto parts = juce::StringArray::fromTokens (version, ".", "");
    // An index past the last part gives an empty string, which counts as 0, so "1" packs like
    // "1.0.0".
    const auto part = [&parts] (int index, int limit) { return juce::jmin (parts[index].getIntValue(), limit); };

    return (part (0, 0x7fff) << 16) | (part (1, 0xff) << 8) | part (2, 0xff);
}

bool textFromRecord (const void* bytes, size_t numBytes, juce::String& out)
{
    const auto text = Velmora::Utf8::decode (static_cast<const char*> (bytes), numBytes);

    if (! text)
        return false;

    out = *text;
    return true;
}

bool parseRecord (const std::uint8_t* bytes, size_t numBytes, ParsedRecord& out)
{
    // The size test comes first: it makes the marker readable, and it keeps `numBytes - 16` below
    // at 4 or more, so that the unsigned subtraction cannot wrap.
    if (bytes == nullptr || numBytes < Data::minimumSize || readLE32 (bytes) != Data::k_encryptionToken)
        return false;

    // Lengths come from the file: compare against what is left, never add them blindly.
    const size_t nameBytes = readLE32 (bytes + 12);

    // The second test keeps room for the manufacturer's length word. In 30 bytes, a name of 12
    // leaves 2 and is refused; a name of 10 leaves exactly the 4 needed.
    if (nameBytes > numBytes - 16 || numBytes - 16 - nameBytes < 4)
        return false;

    const size_t makerOffset = 16 + nameBytes;
    const size_t makerBytes = readLE32 (bytes + makerOffset);

    if (makerBytes > numBytes - makerOffset - 4)
        return false;

    // Both names are decoded into locals, so that a bad second name cannot leave `out` half
    // filled.
    juce::String pluginName, manufacturerName;

    if (! textFromRecord (bytes + 16, nameBytes, pluginName)
        || ! textFromRecord (bytes + makerOffset + 4, makerBytes, manufacturerName))
        return false;

    out.pluginID = static_cast<std::int32_t> (readLE32 (bytes + 4));
    out.manufacturerID = static_cast<std::int32_t> (readLE32 (bytes + 8));
    out.pluginName = pluginName;
    out.manufacturerName = manufacturerName;
    // Cleared first, so that a reused `out` does not keep the version of an earlier record.
    out.version = {};

    // After the zero byte that ends the names: the version's length and text, when there.
    const size_t zeroOffset = makerOffset + 4 + makerBytes;

    // Five bytes are the zero byte and the length word. The checks above keep `zeroOffset` within
    // `numBytes`, and a record that ends right after the names simply has no version.
    if (numBytes - zeroOffset >= 5 && bytes[zeroOffset] == 0)
    {
        const size_t versionBytes = readLE32 (bytes + zeroOffset + 1);

        // A version that is too long, cut off or malformed does not refuse the record: the names
        // and codes still count and the version stays empty.
        if (versionBytes <= static_cast<size_t> (Data::maxVersionBytes) && versionBytes <= numBytes - zeroOffset - 5)
        {
            juce::String version;

            if (textFromRecord (bytes + zeroOffset + 5, versionBytes, version) && Data::isValidVersion (version))
                out.version = version;
        }
    }

    return true;
}

void Data::load (const juce::File& file)
{
    trace ("Loading: " + file.getFullPathName());

    const auto whole = Velmora::Platform::readWholeFile (file, Velmora::FileSizeLimits::identityRecord);

    // Each way of failing has its own trace line, so the order of these tests decides which reason
    // is reported.
    if (whole.outcome == Velmora::Platform::WholeFile::Outcome::missing)
    {
        trace ("ERROR: File does not exist");
        return;
    }

    if (whole.size < 0)
    {
        trace ("ERROR: Failed to open file");
        return;
    }

    trace ("File size: " + juce::String (whole.size) + " bytes");

    // A record is a few hundred bytes; anything larger than the limit is not one.
    if (whole.outcome == Velmora::Platform::WholeFile::Outcome::tooLarge)
    {
        trace ("ERROR: File too large");
        return;
    }

    if (! whole.wasRead())
    {
        trace ("ERROR: Failed to read file");
        return;
    }

    if (whole.bytes.getSize() < minimumSize)
    {
        trace ("ERROR: File too small");
        return;
    }

    const auto* read = static_cast<const std::uint8_t*> (whole.bytes.getData());
    const std::vector<std::uint8_t> bytes (read, read + whole.bytes.getSize());

    // Replaces the earlier image before the contents are checked. The two failures below empty it
    // again, while the names, codes and version keep their old values.
    m_binaryData = bytes;

    const auto token = readLE32 (bytes.data());
    trace ("Token read: 0x" + juce::String::toHexString (static_cast<juce::int64> (token)));
    trace ("Expected:   0x" + juce::String::toHexString (static_cast<juce::int64> (k_encryptionToken)));

    if (token != k_encryptionToken)
    {
        trace ("ERROR: Invalid token - file may be corrupt or wrong format");
        m_binaryData.clear();
        return;
    }

    ParsedRecord parsed;

    // The size and the marker have passed by now, which leaves only the two causes that the trace
    // line names.
    if (! parseRecord (bytes.data(), bytes.size(), parsed))
    {
        trace ("ERROR: A name runs past the end of the file or is not UTF-8");
        m_binaryData.clear();
        return;
    }

    trace ("Read plugin name: " + parsed.pluginName);
    trace ("Read manufacturer: " + parsed.manufacturerName);

    // The fields change only here, after the whole record has parsed.
    m_pluginName = parsed.pluginName;
    m_manufacturerName = parsed.manufacturerName;
    m_pluginID = parsed.pluginID;
    m_manufacturerID = parsed.manufacturerID;
    m_version = parsed.version.isNotEmpty() ? parsed.version : juce::String (legacyVersion);

    trace ("SUCCESS: Loaded PluginInfo.dat");
}

juce::Result Data::checkReadsBack() const
{
    // Holds references to the members, not copies; it must not outlive this call.
    const struct { const juce::String& text; const char* field; } fields[] {
        { m_pluginName, "The plug-in name" }, { m_manufacturerName, "The manufacturer name" }, { m_version, "The version" }
    };

    // The texts are checked before the round trip below, which could only report that something
    // differs, not which field.
    for (const auto& field : fields)
        if (const auto checked = Velmora::Utf8::check (field.text, field.field); checked.failed())
            return juce::Result::fail (checked.getErrorMessage() + ". The identity record was not written.");

    if (m_version.isNotEmpty() && ! isValidVersion (m_version))
        return juce::Result::fail ("The version \"" + m_version + "\" is no version. The identity record was not written.");

    // Both readers take a record no larger than this (load, readFactoryIdentity).
    constexpr Velmora::FileSizeLimits::Kind records { Velmora::FileSizeLimits::identityRecord, "identity records",
                                                      "Give the plug-in and its manufacturer shorter names" };

    if (const auto fits = Velmora::Platform::checkSizeToWrite (m_binaryData.size(), records); fits.failed())
        return juce::Result::fail ("The identity record was not written: " + fits.getErrorMessage() + ".");

    ParsedRecord parsed;

    // An image that was never built is empty and fails in `parseRecord`. An empty `m_version`
    // matches a record without one, because the parser leaves the version empty and only `load`
    // fills in the legacy one.
    if (! parseRecord (m_binaryData.data(), m_binaryData.size(), parsed) || parsed.pluginName != m_pluginName
        || parsed.manufacturerName != m_manufacturerName || parsed.version != m_version
        || parsed.pluginID != m_pluginID || parsed.manufacturerID != m_manufacturerID)
        return juce::Result::fail ("The identity record does not read back as written, so it was not written.");

    return juce::Result::ok();
}

std::unique_ptr<juce::InputStream> Data::createInputStream() const
{
    // The last argument makes the stream keep its own copy, so it stays valid after this object is
    // changed or destroyed.
    return std::make_unique<juce::MemoryInputStream> (m_binaryData.data(), m_binaryData.size(), true);
}

juce::String Data::getRandomAUCode()
{
    // One generator serves all calls, and each shuffle changes its state, hence the lock.
    static std::mutex lock;
    static std::mt19937 generator { std::random_device{}() };

    std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

    {
        const std::lock_guard<std::mutex> guard (lock);
        std::shuffle (letters.begin(), letters.end(), generator);
    }

    // The first four of 52 shuffled letters cannot repeat within a code. Nothing compares the
    // result with codes given out earlier.
    return juce::String (letters.substr (0, 4));
}
}
