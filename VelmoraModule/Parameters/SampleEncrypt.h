// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

namespace Velmora::Platform { class PrivateFolder; }

/** Turns an enciphered sample copy back into a playable audio file.

    An enciphered copy is the complete source audio file, padded to a multiple of 8 bytes
    (n bytes of value n, 1 to 8 of them) and enciphered block by block with Blowfish in ECB
    mode, keyed with the UTF-8 bytes of the sample's key text: exactly what the framework's
    BlowFish::encrypt (MemoryBlock&) writes on a little-endian machine.

    The key text is a secret: nothing here logs or traces it. The deciphered file is the
    protected audio in the clear: it goes into a folder of the process's own that only this
    user can enter, and whoever asks for one owns it and deletes it when done
    (SampleParameters and the data container's writer remove the copies they make).

    Holds nothing but the private folder; any thread except the audio thread (file I/O).
*/
struct SampleEncryption
{
    /** Deciphers `encFile` with `key` into a new file whose name ends with the copy's stem
        and `fileEndingToUse` (Kick_enc.renc with ".wav" gives a name ending in Kick_enc.wav);
        returns that file. The file lies in a folder of this process that only this user can
        enter (getDecipheredFolder), never in the shared temporary folder itself, and is named
        through the descriptor that folder was made with (Platform::PrivateFolder), so it leads
        there wherever the folder's name leads. Whatever
        decryptBlock gives is written, also for a wrong key or a damaged copy (the audio
        readers then refuse the bytes); when the copy is missing, empty or cannot be read,
        nothing is written and the returned file does not exist (it is invalid when no
        private folder could be made). The caller hands the file back with
        releaseTempAudioFile once it has been read. */
    static juce::File getTempAudioFile (const juce::File& encFile, const juce::String& key,
                                        const juce::String& fileEndingToUse);

    /** As getTempAudioFile, into `folder` (an export's own working folder, beside where its
        results go, rather than the temporary folder, which is often far smaller): the file
        made there, named through the folder's descriptor; the caller removes it from the
        folder. Where it cannot be made, an invalid file or one that does not exist, with `why`
        naming the file and giving the system's reason ("No space left on device"); `why` stays
        empty where the enciphered copy is missing. */
    static juce::File decipherInto (const Velmora::Platform::PrivateFolder& folder, const juce::File& encFile, const juce::String& key,
                                    const juce::String& fileEndingToUse, juce::String& why);

    /** Deletes a file getTempAudioFile made (nothing else). */
    static void releaseTempAudioFile (const juce::File& file);

    /** The private folder (mode 0700) the deciphered files are in, made below the temporary
        folder under a fresh random name by the first getTempAudioFile of the process and
        removed with its content when the process ends or the module is unloaded, as a path
        through its descriptor (the files getTempAudioFile gives are named below it); invalid
        before. */
    static juce::File getDecipheredFolder();

    /** Deciphers `data` in place and drops the pad bytes: when the length is a multiple of 8,
        every 8-byte block is deciphered and, when the last byte n is 1 to 8, the last n bytes
        are removed. Any other length leaves the block unchanged. An empty key deciphers too,
        as the framework's cipher keyed with no bytes enciphers. */
    static void decryptBlock (juce::MemoryBlock& data, const juce::String& key);

};
