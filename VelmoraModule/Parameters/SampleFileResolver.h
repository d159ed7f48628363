// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace Velmora::Platform { class PrivateFolder; }

namespace Dadaduzo
{
/** The audio file the export reads for one SAMPLE node. */
struct ResolvedSampleFile
{
    /** The file to read; may not exist. */
    juce::File file;

    /** True when `file` is a temporary copy made for this export (such as a deciphered copy
        of an enciphered sample); the caller deletes it once it has been read. */
    bool isTemporaryCopy = false;

    /** Where a deciphered copy could not be made: why, naming the file and giving the
        system's reason. */
    juce::String whyNoCopy;
};

/** Finds the audio file of a SAMPLE node for the export, in the sample wrapper's order
    (SampleParameters::resolveSampleAudioFile): the instrument's copy (deciphered into a
    temporary copy when enciphered), the stored path (normalised for this system), the
    expansions, the samples folder, documents / Velmora, the copy folder, the folder of the
    running module, and last the stored path as it is. The deciphered copy goes into
    `decipherIn` when one is given (the export's working folder), else into the process's own
    folder in the temporary folder. Touches the file system: never call it on the audio thread.
*/
ResolvedSampleFile resolveSampleFile (const juce::ValueTree& sampleNode, const ::Velmora::Platform::PrivateFolder* decipherIn = nullptr);
}
