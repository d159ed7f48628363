// SPDX-License-Identifier: GPL-3.0-or-later
#include "PluginInfo/FactoryIdentityReader.h"
#include "PluginInfo/PluginInfo.h"
#include "Utils/FileSizeLimits.h"
#include "Utils/RegularFile.h"

namespace VelmoraPluginInfo
{
namespace
{
    bool readLE32 (juce::InputStream& in, std::uint32_t& value)
    {
        std::uint8_t bytes[4] = {};

        if (in.read (bytes, 4) != 4)
            return false;

        value = juce::ByteOrder::littleEndianInt (bytes);
        return true;
    }

    // A record is a few hundred bytes. The processor's identity reads no larger file either,
    // so both identities accept and refuse the same files.
    constexpr auto largestPlausibleRecord = (juce::int64) Velmora::FileSizeLimits::identityRecord;

    // Empty when the length is missing; false when the length runs past the end of the file
    // or of the largest plausible record (so nothing is allocated for bytes that are not there)
    // and when the name is not UTF-8.
    bool readName (juce::InputStream& in, juce::String& name)
    {
        std::uint32_t length = 0;

        if (! readLE32 (in, length))
        {
            name = {};
            return true;
        }

        const auto end = in.getPosition() + static_cast<juce::int64> (length);

        if (static_cast<juce::int64> (length) > in.getNumBytesRemaining() || end > largestPlausibleRecord)
            return false;

        juce::MemoryBlock bytes (length);

        if (in.read (bytes.getData(), static_cast<int> (length)) != static_cast<int> (length))
            return false;

        return textFromRecord (bytes.getData(), length, name);
    }
}

void readFactoryIdentity (const juce::File& file, FactoryFields& fields)
{
    if (file.getFullPathName().isEmpty())
        return;

    if (const auto whole = Velmora::Platform::readWholeFile (file, Velmora::FileSizeLimits::identityRecord); whole.wasRead())
    {
        juce::MemoryInputStream in (whole.bytes, false);
        readFactoryIdentity (in, fields);
    }
}

void readFactoryIdentity (juce::InputStream& in, FactoryFields& fields)
{
    std::uint32_t marker = 0;

    if (! readLE32 (in, marker) || marker != Data::k_encryptionToken)
        return;

    FactoryFields read;
    std::uint32_t code = 0;
    read.pluginCode = readLE32 (in, code) ? static_cast<std::int32_t> (code) : 0;
    code = 0;
    read.manufacturerCode = readLE32 (in, code) ? static_cast<std::int32_t> (code) : 0;

    if (! readName (in, read.pluginName) || ! readName (in, read.manufacturerName))
        return;

    // The version, when the record carries one, follows the zero byte after the names.
    read.version = Data::legacyVersion;
    std::uint8_t zero = 1;
    std::uint32_t versionBytes = 0;

    if (in.read (&zero, 1) == 1 && zero == 0 && readLE32 (in, versionBytes)
        && versionBytes <= (std::uint32_t) Data::maxVersionBytes && (juce::int64) versionBytes <= in.getNumBytesRemaining())
    {
        char text[Data::maxVersionBytes] = {};

        if (in.read (text, (int) versionBytes) == (int) versionBytes)
            if (juce::String version; textFromRecord (text, versionBytes, version) && Data::isValidVersion (version))
                read.version = version;
    }

    fields = read;
}
}
