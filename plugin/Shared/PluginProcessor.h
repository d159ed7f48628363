// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Shared/PluginVariant.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** The audio processor of both plug-in templates (one per plug-in instance).

    Thread rules: construction, the editor and state calls run on the message thread;
    `processBlock` runs on the host's audio thread and neither allocates nor locks.
*/
class VelmorAudioProcessor : public juce::AudioProcessor
{
public:
    explicit VelmorAudioProcessor (PluginVariant variant);
    ~VelmorAudioProcessor() override;

    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override;
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    PluginVariant getVariant() const noexcept { return variant; }

private:
    static BusesProperties makeBuses (PluginVariant variant);

    const PluginVariant variant;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelmorAudioProcessor)
};
