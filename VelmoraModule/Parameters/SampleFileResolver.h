// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_data_structures/juce_data_structures.h>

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
};

/** Finds the audio file of a SAMPLE node for the export.

    For now this is the node's `sampleFilePath` normalised for this system (separators, drive
    letter, letter case of each folder, see Velmora::Platform::resolveStoredPath); when nothing
    is found there, the file at the stored path as it is. This is the one place the sample
    wrapper's full search (copy folder, enciphered copies, expansions, usual folders) takes
    over once it exists; the writer relies only on this contract. Touches the file system:
    never call it on the audio thread.
*/
ResolvedSampleFile resolveSampleFile (const juce::ValueTree& sampleNode);
}
