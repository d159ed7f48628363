// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Parameters/SampleParameters.h"

#include <functional>

/** The search for a SAMPLE node's audio file (its order is documented at
    SampleParameters::resolveSampleAudioFile). The deciphering of an enciphered copy is passed
    in, so a wrapper can keep and reuse the copies it makes while the export receives fresh
    ones it deletes itself.

    Touches the file system: never on the audio thread.
*/
namespace SampleFileSearch
{
    /** Makes the deciphered temporary copy of `encrypted`; the result may not exist. */
    using Decipher = std::function<juce::File (const juce::File& encrypted, const juce::String& key,
                                               const juce::String& extension)>;

    SampleParameters::ResolvedFile resolve (const juce::ValueTree& sample, const Decipher& decipher);
}
