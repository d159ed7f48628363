// SPDX-License-Identifier: GPL-3.0-or-later
#include "Parameters/SampleFileResolver.h"

#include "Parameters/SampleEncrypt.h"
#include "Parameters/SampleFileSearch.h"
#include "Parameters/SampleParameters.h"

namespace Dadaduzo
{
// Runs the shared sample search for the export and repacks its result. Without a folder,
// SampleParameters deciphers into the process's own folder and no reason is reported; with one,
// the copy is made there.
ResolvedSampleFile resolveSampleFile (const juce::ValueTree& sampleNode, const ::Velmora::Platform::PrivateFolder* decipherIn)
{
    if (decipherIn == nullptr)
    {
        const auto resolved = SampleParameters::resolveSampleAudioFile (sampleNode);
        return { resolved.file, resolved.isTemporaryCopy, {} };
    }

    juce::String why;
    // `why` is declared outside the callback so that the reason for a failed copy outlives the
    // search.
    const auto resolved = SampleFileSearch::resolve (sampleNode, [decipherIn, &why] (const juce::File& encrypted, const juce::String& key,
                                                                                    const juce::String& extension)
    {
        return SampleEncryption::decipherInto (*decipherIn, encrypted, key, extension, why);
    });

    return { resolved.file, resolved.isTemporaryCopy, why };
}
}
