// SPDX-License-Identifier: GPL-3.0-or-later
#include "Parameters/SampleEncrypt.h"

#include "Parameters/EncryptedSampleCopy.h"
#include "Parameters/VLog.h"

#include "Utils/Platform.h"

#include <juce_cryptography/juce_cryptography.h>

#include <cstring>

void SampleEncryption::decryptBlock (juce::MemoryBlock& data, const juce::String& key)
{
    const auto keyBytes = (int) key.getNumBytesAsUTF8();

    if (keyBytes == 0 || data.getSize() % 8 != 0)
        return;

    const juce::BlowFish cipher (key.toRawUTF8(), keyBytes);
    auto* bytes = static_cast<juce::uint8*> (data.getData());

    for (size_t offset = 0; offset < data.getSize(); offset += 8)
    {
        // The framework's word order: two little-endian halves, left first.
        auto left = juce::ByteOrder::littleEndianInt (bytes + offset);
        auto right = juce::ByteOrder::littleEndianInt (bytes + offset + 4);
        cipher.decrypt (left, right);
        left = juce::ByteOrder::swapIfBigEndian (left);
        right = juce::ByteOrder::swapIfBigEndian (right);
        std::memcpy (bytes + offset, &left, 4);
        std::memcpy (bytes + offset + 4, &right, 4);
    }

    if (data.getSize() > 0)
    {
        const auto pad = bytes[data.getSize() - 1];

        if (pad >= 1 && pad <= 8)
            data.setSize (data.getSize() - pad);
    }
}

juce::File SampleEncryption::createTempFileName (const juce::String& suffix)
{
    // The suffix comes from stored names: only one legal file name may follow the prefix,
    // so the file cannot land outside the temporary folder.
    const auto legalSuffix = juce::File::createLegalFileName (suffix.removeCharacters ("/\\"));
    const auto folder = Velmora::Platform::getFolder (Velmora::Platform::Folder::temporary);

    return folder.getNonexistentChildFile ("temp_" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt()),
                                           legalSuffix, false);
}

juce::File SampleEncryption::getTempAudioFile (const juce::File& encFile, const juce::String& key,
                                               const juce::String& fileEndingToUse)
{
    const auto target = createTempFileName (encFile.getFileNameWithoutExtension() + fileEndingToUse);

    juce::MemoryBlock data;

    if (encFile.existsAsFile() && key.isNotEmpty())
        encFile.loadFileAsData (data);

    // A wrong key or a damaged copy gives bytes no audio reader should be fed: nothing is
    // written, and the sample then counts as missing.
    if (data.getSize() == 0 || ! EncryptedSampleCopy::decipher (data, key))
    {
        if (data.getSize() != 0)
            VLog::log ("Encrypted sample could not be deciphered (wrong key or damaged copy): "
                       + encFile.getFullPathName(), VLog::Level::Error);

        return target;
    }

    if (! target.getParentDirectory().isDirectory())
        target.getParentDirectory().createDirectory();

    if (! target.replaceWithData (data.getData(), data.getSize()))
        target.deleteFile();

    return target;
}
