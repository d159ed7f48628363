// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

/** Naming of an enciphered sample copy (the format is described at SampleEncryption).

    Any thread except the audio thread; no state.
*/
namespace EncryptedSampleCopy
{
    /** The copy's file name for a sample file name: the name up to its first "." (the whole
        name when it has none), then "_enc.renc" (Kick 01.wav gives Kick 01_enc.renc, Snare
        gives Snare_enc.renc). Names that agree up to their first dot (Kick.1.wav, Kick.2.wav)
        share one copy name, as the copies are stored. Folder parts of the stored name are
        dropped: the copy is always a plain file name. */
    juce::String copyNameFor (const juce::String& sampleName);
}
