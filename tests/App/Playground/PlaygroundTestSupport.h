// SPDX-License-Identifier: GPL-3.0-or-later
// Fakes for the Playground tests: a device whose rate the test picks, an instrument and a
// plug-in loader that record what the engine asks of them, and a processor that notices being
// used after it was released.
#pragma once

#include "playground/Engine/PlaygroundEngine.h"

#include "Sampler/SamplerTestSupport.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <atomic>
#include <vector>

namespace Velmora::Testing
{
    /** Only what `audioDeviceAboutToStart` reads: the rate and the block size. */
    class RateDevice final : public juce::AudioIODevice
    {
    public:
        RateDevice (double rate, int block) : AudioIODevice ("Rate Device", "Test"), sampleRate (rate), blockSize (block) {}

        juce::StringArray getOutputChannelNames() override { return { "Out 1", "Out 2" }; }
        juce::StringArray getInputChannelNames() override  { return { "In 1", "In 2" }; }
        juce::Array<double> getAvailableSampleRates() override { return { sampleRate }; }
        juce::Array<int> getAvailableBufferSizes() override { return { blockSize }; }
        int getDefaultBufferSize() override { return blockSize; }
        juce::String open (const juce::BigInteger&, const juce::BigInteger&, double, int) override { return {}; }
        void close() override {}
        bool isOpen() override { return true; }
        void start (juce::AudioIODeviceCallback*) override {}
        void stop() override {}
        bool isPlaying() override { return true; }
        juce::String getLastError() override { return {}; }
        int getCurrentBufferSizeSamples() override { return blockSize; }
        double getCurrentSampleRate() override { return sampleRate; }
        int getCurrentBitDepth() override { return 32; }
        juce::BigInteger getActiveOutputChannels() const override { return 3; }
        juce::BigInteger getActiveInputChannels() const override { return 3; }
        int getOutputLatencyInSamples() override { return 0; }
        int getInputLatencyInSamples() override { return 0; }

    private:
        double sampleRate;
        int blockSize;
    };

    /** Device-side buffers for calling the engine's block callback by hand. */
    struct Block
    {
        Block (int numInputs, int numOutputs, int numSamples)
            : inputs (juce::jmax (1, numInputs), numSamples), outputs (juce::jmax (1, numOutputs), numSamples),
              ins (numInputs), outs (numOutputs), length (numSamples)
        {
            outputs.clear();

            for (int c = 0; c < inputs.getNumChannels(); ++c)
                for (int i = 0; i < numSamples; ++i)
                    inputs.setSample (c, i, 0.001f * (float) (i + 1) * (float) (c + 1));
        }

        void run (juce::AudioIODeviceCallback& callback)
        {
            // Stale content, as a device leaves it: the engine must clear what it does not write.
            for (int c = 0; c < outputs.getNumChannels(); ++c)
                juce::FloatVectorOperations::fill (outputs.getWritePointer (c), 0.5f, length);

            callback.audioDeviceIOCallbackWithContext (inputs.getArrayOfReadPointers(), ins, outputs.getArrayOfWritePointers(),
                                                       outs, length, {});
        }

        bool isSilent (int channel) const
        {
            const auto range = outputs.findMinMax (channel, 0, length);
            return range.getStart() == 0.0f && range.getEnd() == 0.0f;
        }

        juce::AudioBuffer<float> inputs, outputs;
        int ins, outs, length;
    };

    /** Records each call of the engine's mode 0 and writes 0.25 into what it is given. */
    struct FakeInstrument final : PlaygroundEngine::Instrument
    {
        void renderInstrument (const float* const*, int, float* const* outputs, int numOutputs, int numSamples,
                               juce::MidiBuffer& midi) noexcept override
        {
            ++calls;
            lastNumOutputs = numOutputs;
            lastOutputs[0] = outputs[0];
            lastOutputs[1] = numOutputs > 1 ? outputs[1] : nullptr;
            lastMidiEvents = midi.getNumEvents();

            for (int c = 0; c < numOutputs; ++c)
                juce::FloatVectorOperations::fill (outputs[c], 0.25f, numSamples);
        }

        int calls = 0, lastNumOutputs = 0, lastMidiEvents = 0;
        float* lastOutputs[2] = { nullptr, nullptr };
    };

    /** A stereo processor that adds 0.1 to what it is given and counts blocks it got while not
        prepared or after it was released (neither may happen). */
    class CheckingProcessor final : public juce::AudioProcessor
    {
    public:
        static inline std::atomic<int> misuses { 0 }, alive { 0 }, deleted { 0 };

        explicit CheckingProcessor (bool effect)
            : AudioProcessor (effect ? BusesProperties().withInput ("In", juce::AudioChannelSet::stereo(), true)
                                                        .withOutput ("Out", juce::AudioChannelSet::stereo(), true)
                                     : BusesProperties().withOutput ("Out", juce::AudioChannelSet::stereo(), true))
        {
            ++alive;
        }

        ~CheckingProcessor() override
        {
            released = true;
            --alive;
            ++deleted;
        }

        const juce::String getName() const override { return "Checking"; }
        void prepareToPlay (double, int) override { prepared = true; released = false; }
        void releaseResources() override { released = true; }

        void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
        {
            if (! prepared || released)
                ++misuses;

            for (int c = 0; c < buffer.getNumChannels(); ++c)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    buffer.setSample (c, i, buffer.getSample (c, i) + 0.1f);

            // Long enough that a release during the block would be seen at its end.
            for (const auto end = juce::Time::getHighResolutionTicks() + juce::Time::secondsToHighResolutionTicks (20e-6);
                 juce::Time::getHighResolutionTicks() < end;)
            {
            }

            if (released)
                ++misuses;
        }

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

    private:
        std::atomic<bool> prepared { false }, released { false };
    };

    /** Loads every file as a `CheckingProcessor` named after the description (an effect unless
        the name starts with "Synth"), or fails with `failure` when that is set. */
    struct FakePluginLoader final : PlaygroundEngine::PluginLoader
    {
        Loaded load (const juce::PluginDescription& description, double, int, juce::String& error) override
        {
            descriptions.push_back (description);

            if (failure.isNotEmpty())
            {
                error = failure;
                return {};
            }

            Loaded loaded;
            loaded.isInstrument = description.name.startsWith ("Synth");
            loaded.processor = std::make_unique<CheckingProcessor> (! loaded.isInstrument);
            loaded.name = description.name;
            return loaded;
        }

        std::vector<juce::PluginDescription> descriptions;
        juce::String failure;
    };

    /** A button's click, delivered (the framework posts it). */
    inline void press (juce::Button& button)
    {
        button.triggerClick();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    }

    /** A short sine written as a WAV file (what a user loads as a sample). */
    inline juce::File writeTestSample (const juce::File& file, double rate = 44100.0)
    {
        writeAudioFile (file, makeSine (440.0, rate, 4410, 1, 0.5f), rate);
        return file;
    }
}
