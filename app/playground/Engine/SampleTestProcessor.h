// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

/** The Playground's test source for a loaded sample: the sample plays on every note of every
    channel, at its own pitch on note 60 (middle C), in stereo, up to eight notes at once.

    The file is read once, on the message thread, when the processor is made; the audio
    thread only renders. The only lock on the audio path is the framework synthesiser's own.
*/
class SampleTestProcessor final : public juce::AudioProcessor
{
public:
    static constexpr int rootNote = 60;
    static constexpr int numVoices = 8;
    static constexpr double maxSampleSeconds = 60.0;

    /** Reads the file; null with `error` set when no registered format reads it. */
    static std::unique_ptr<SampleTestProcessor> create (const juce::File& file, juce::String& error);

    const juce::String getName() const override { return name; }
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    int getNumSounds() const { return synth.getNumSounds(); }

private:
    SampleTestProcessor (const juce::String& sampleName, juce::AudioFormatReader& reader);

    juce::String name;
    juce::Synthesiser synth;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SampleTestProcessor)
};
