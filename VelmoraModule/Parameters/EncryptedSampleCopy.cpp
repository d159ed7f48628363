// SPDX-License-Identifier: GPL-3.0-or-later
#include "Parameters/EncryptedSampleCopy.h"

#include "Utils/Platform.h"

namespace EncryptedSampleCopy
{
// Folders go first, so a dot in one cannot cut the name: Kits.v2/Kick 01.wav gives Kick
// 01_enc.renc.
juce::String copyNameFor (const juce::String& sampleName)
{
    const auto name = Velmora::Platform::fileNameOfStoredPath (sampleName);
    return name.upToFirstOccurrenceOf (".", false, false) + "_enc.renc";
}
}
