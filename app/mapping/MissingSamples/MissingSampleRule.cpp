// SPDX-License-Identifier: GPL-3.0-or-later
#include "mapping/MissingSamples/MissingSampleRule.h"

#include "Parameters/SampleParameters.h"
#include "Utils/RealPath.h"

namespace MissingSampleRule
{
bool isMissing (const juce::String& storedPath)
{
    // Tested first because juce::File expects an absolute path; anything else is reported missing
    // without touching the disk.
    if (! juce::File::isAbsolutePath (storedPath))
        return true;

    const juce::File file (storedPath);
    return ! Velmora::Platform::isRegularFile (file) || file.getSize() < 2;
}

std::vector<SampleParameters*> findMissing (const std::vector<SampleParameters*>& samples,
                                            const std::function<bool()>& shouldStop)
{
    std::vector<SampleParameters*> missing;

    for (auto* sample : samples)
    {
        // Asked before each sample is examined, so a stop returns only those found so far.
        if (shouldStop && shouldStop())
            break;

        if (sample != nullptr && isMissing (sample->getFilePath()))
            missing.push_back (sample);
    }

    return missing;
}

juce::StringArray storedPathsOf (const std::vector<SampleParameters*>& samples)
{
    juce::StringArray paths;

    // A null entry still adds a string, so path i always belongs to sample i.
    for (auto* sample : samples)
        paths.add (sample != nullptr ? sample->getFilePath() : juce::String());

    return paths;
}

bool isScannedAudioFile (const juce::File& file)
{
    // The extension is compared whole, dot included: "Kick.WAV" passes, "kick.aif" does not.
    static const juce::StringArray extensions { ".wav", ".mp3", ".aiff", ".flac" };
    return extensions.contains (file.getFileExtension(), true);
}
}
