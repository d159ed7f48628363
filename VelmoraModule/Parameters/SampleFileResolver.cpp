// SPDX-License-Identifier: GPL-3.0-or-later
#include "Parameters/SampleFileResolver.h"

#include "Utils/Platform.h"

namespace Dadaduzo
{
ResolvedSampleFile resolveSampleFile (const juce::ValueTree& sampleNode)
{
    static const juce::Identifier sampleFilePath ("sampleFilePath");

    const auto stored = sampleNode.getProperty (sampleFilePath).toString();

    if (auto found = Velmora::Platform::resolveStoredPath (stored); found.existsAsFile())
        return { found, false };

    // Not found: still name the file, so that the caller can say which one is missing.
    const auto normalised = Velmora::Platform::normaliseStoredPath (stored);

    if (juce::File::isAbsolutePath (normalised))
        return { juce::File (normalised), false };

    return {};
}
}
