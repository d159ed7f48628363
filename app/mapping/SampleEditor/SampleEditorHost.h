// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

/** What the sample editor needs of the program around it: the preview player and the engine
    host that plays the project's samples. Whoever builds a sample editor hands it one (the hub
    gives the mapping page its own; tests give a fake). Message thread. */
class SampleEditorHost
{
public:
    virtual ~SampleEditorHost() = default;

    virtual void playSamplePreview (const juce::File& file) = 0;
    virtual void stopSamplePreview() = 0;

    /** The engine re-reads every sample's audio file (after a sample was pointed at another). */
    virtual void reloadSamples() = 0;
};
