// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

/** Naming and checked deciphering of an enciphered sample copy (the format is described at
    SampleEncryption).

    Any thread except the audio thread; no state.
*/
namespace EncryptedSampleCopy
{
    /** The copy's file name for a sample file name: the name without its last extension,
        then "_enc.renc" (Kick 01.wav gives Kick 01_enc.renc, Snare gives Snare_enc.renc).
        Only the last extension goes, so Kick.1.wav and Kick.2.wav get copies of their own.
        Folder parts of the stored name are dropped: the copy is always a plain file name. */
    juce::String copyNameFor (const juce::String& sampleName);

    /** Deciphers `data` in place and removes the padding, but only when the result is whole:
        the length is a non-zero multiple of 8 and the last n bytes all hold n (1 to 8).
        Anything else (a wrong key, a damaged or cut copy) leaves `data` unchanged and
        returns false. An empty key never deciphers. */
    bool decipher (juce::MemoryBlock& data, const juce::String& key);
}
