// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

class MainComponent;

/** What the sample editor needs of the program around it: the preview player and the engine
    host that plays the project's samples. Message thread. */
class SampleEditorHost
{
public:
    virtual ~SampleEditorHost() = default;

    virtual void playSamplePreview (const juce::File& file) = 0;
    virtual void stopSamplePreview() = 0;

    /** The engine re-reads every sample's audio file (after a sample was pointed at another). */
    virtual void reloadSamples() = 0;
};

/** The host given by the hub: its preview player and its engine host's sampler. */
class HubSampleEditorHost final : public SampleEditorHost
{
public:
    explicit HubSampleEditorHost (MainComponent& hub) : hub (hub) {}

    void playSamplePreview (const juce::File& file) override;
    void stopSamplePreview() override;
    void reloadSamples() override;

private:
    MainComponent& hub;
};
