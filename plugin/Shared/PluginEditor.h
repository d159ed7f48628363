// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class VelmorAudioProcessor;

/** The window content the host shows for one plug-in instance. */
class VelmorAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    explicit VelmorAudioProcessorEditor (VelmorAudioProcessor& processor);
    ~VelmorAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    VelmorAudioProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelmorAudioProcessorEditor)
};
