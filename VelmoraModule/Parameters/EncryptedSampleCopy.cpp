// SPDX-License-Identifier: GPL-3.0-or-later
#include "Parameters/EncryptedSampleCopy.h"

#include "Utils/Platform.h"

#include <juce_cryptography/juce_cryptography.h>

namespace EncryptedSampleCopy
{
juce::String copyNameFor (const juce::String& sampleName)
{
    const auto name = Velmora::Platform::fileNameOfStoredPath (sampleName);
    const auto stem = name.containsChar ('.') ? name.upToLastOccurrenceOf (".", false, false) : name;
    return stem + "_enc.renc";
}

bool decipher (juce::MemoryBlock& data, const juce::String& key)
{
    if (key.isEmpty() || data.getSize() == 0 || data.getSize() % 8 != 0)
        return false;

    // The copies are the framework's cipher output, so its own deciphering reads them.
    juce::MemoryBlock plain (data);
    const juce::BlowFish cipher (key.toRawUTF8(), (int) key.getNumBytesAsUTF8());
    const auto plainSize = cipher.decrypt (plain.getData(), plain.getSize());

    if (plainSize < 0)
        return false;

    // Every pad byte must hold the pad length: with a wrong key that is all but impossible.
    const auto* bytes = static_cast<const juce::uint8*> (plain.getData());
    const auto pad = plain.getSize() - (size_t) plainSize;

    for (auto i = (size_t) plainSize; i < plain.getSize(); ++i)
        if ((size_t) bytes[i] != pad)
            return false;

    plain.setSize ((size_t) plainSize);
    data.swapWith (plain);
    return true;
}
}
