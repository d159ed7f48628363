// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

/** Turns an enciphered sample copy back into a playable audio file.

    An enciphered copy is the complete source audio file, padded to a multiple of 8 bytes
    (n bytes of value n, 1 to 8 of them) and enciphered block by block with Blowfish in ECB
    mode, keyed with the UTF-8 bytes of the sample's key text: exactly what the framework's
    BlowFish::encrypt (MemoryBlock&) writes on a little-endian machine.

    The key text is a secret: nothing here logs or traces it. The deciphered file is the
    protected audio in the clear, so whoever asks for one owns it and deletes it when done
    (SampleParameters keeps and removes the copies it makes).

    Stateless; any thread except the audio thread (file I/O).
*/
struct SampleEncryption
{
    /** Deciphers `encFile` with `key` into a new file in the temporary folder whose name ends
        with the copy's stem and `fileEndingToUse` (Kick_enc.renc with ".wav" gives a name
        ending in Kick_enc.wav); returns that file. When the copy is missing, empty or cannot
        be read, the key is empty, or the deciphered bytes do not end in whole padding (a
        wrong key or a damaged copy, which is reported), nothing is written and the returned
        file does not exist. */
    static juce::File getTempAudioFile (const juce::File& encFile, const juce::String& key,
                                        const juce::String& fileEndingToUse);

    /** Deciphers `data` in place and drops the pad bytes: when the length is a multiple of 8,
        every 8-byte block is deciphered and, when the last byte n is 1 to 8, the last n bytes
        are removed. Any other length leaves the block unchanged. An empty key leaves it
        unchanged too (there is no cipher without key bytes). */
    static void decryptBlock (juce::MemoryBlock& data, const juce::String& key);

    /** A file name in the temporary folder that does not exist yet, ending with `suffix`
        reduced to a legal single file name (no folder parts). Creates nothing. */
    static juce::File createTempFileName (const juce::String& suffix);
};
