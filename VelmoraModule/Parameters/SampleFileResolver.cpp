// SPDX-License-Identifier: GPL-3.0-or-later
#include "Parameters/SampleFileResolver.h"

#include "Parameters/SampleParameters.h"

namespace Dadaduzo
{
ResolvedSampleFile resolveSampleFile (const juce::ValueTree& sampleNode)
{
    const auto resolved = SampleParameters::resolveSampleAudioFile (sampleNode);
    return { resolved.file, resolved.isTemporaryCopy };
}
}
