// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

/** An audio device without hardware: the test drives its callback block by block, so audio
    tests need neither a sound card nor sleeps. Added to a device manager through the hub's
    `prepareDeviceManager` hook as the device type "Test". */
class TestAudioDevice final : public juce::AudioIODevice
{
public:
    static constexpr double sampleRate = 44100.0;
    static constexpr int blockSize = 512;

    TestAudioDevice() : AudioIODevice ("Test Device", "Test") {}
    // Clears the pointer only if it still names this device, so destroying an older device after a
    // newer one was created leaves the newer one reachable.
    ~TestAudioDevice() override { if (lastCreated == this) lastCreated = nullptr; }

    juce::StringArray getOutputChannelNames() override { return { "Out 1", "Out 2" }; }
    juce::StringArray getInputChannelNames() override  { return { "In 1", "In 2" }; }
    juce::Array<double> getAvailableSampleRates() override { return { sampleRate }; }
    // The device manager takes a requested size only if it is listed here and otherwise uses the
    // default, so `blockSize` has to stay in the list for `select` to get it.
    juce::Array<int> getAvailableBufferSizes() override { return { 256, blockSize }; }
    int getDefaultBufferSize() override { return blockSize; }

    // The requested sample rate is ignored, since the device runs at 44100 Hz only. A buffer size
    // of zero or less falls back to 512, and the empty string returned means success.
    juce::String open (const juce::BigInteger& ins, const juce::BigInteger& outs, double, int bufferSize) override
    {
        currentBufferSize = bufferSize > 0 ? bufferSize : blockSize;
        activeInputs = ins;
        activeOutputs = outs;
        opened = true;
        return {};
    }

    void close() override { stop(); opened = false; }
    bool isOpen() override { return opened; }

    void start (juce::AudioIODeviceCallback* newCallback) override
    {
        // The callback is told before it is stored, so it can prepare from this device's rate and
        // buffer size before `renderBlock` can reach it.
        if (newCallback != nullptr)
            newCallback->audioDeviceAboutToStart (this);

        callback = newCallback;
    }

    void stop() override
    {
        // The pointer is emptied before the callback hears of it, so a `stop` followed by `close`
        // notifies it once, and `isPlaying` is already false inside that notification.
        if (auto* old = std::exchange (callback, nullptr))
            old->audioDeviceStopped();
    }

    bool isPlaying() override { return callback != nullptr; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return currentBufferSize; }
    double getCurrentSampleRate() override { return sampleRate; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return activeOutputs; }
    juce::BigInteger getActiveInputChannels() const override { return activeInputs; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

    /** Runs one block of `numSamples` through the callback; returns the output. */
    const juce::AudioBuffer<float>& renderBlock (int numSamples = 0)
    {
        // With no length given, a block has the size the device was opened with: 512 after
        // `select`.
        if (numSamples <= 0)
            numSamples = currentBufferSize;

        output.setSize (2, numSamples, false, false, true);
        // At an unchanged length this leaves the samples alone, so what a test wrote into `input`
        // reaches the callback. A change of length does not promise to keep them.
        input.setSize (2, numSamples, false, false, true);
        // Without a callback the result is therefore silence, not the previous block.
        output.clear();

        if (callback != nullptr)
            callback->audioDeviceIOCallbackWithContext (input.getArrayOfReadPointers(), 2,
                                                        output.getArrayOfWritePointers(), 2, numSamples, {});
        // This refers to the member buffer, which the next call overwrites; copy it to compare two
        // blocks.
        return output;
    }

    /** The input the next blocks see (channel, sample); prepare with `prepareInput`. */
    juce::AudioBuffer<float> input { 2, blockSize };
    juce::AudioBuffer<float> output { 2, blockSize };

    // Does not own the device; whoever called `createDevice` does.
    static inline TestAudioDevice* lastCreated = nullptr;

private:
    juce::AudioIODeviceCallback* callback = nullptr;
    juce::BigInteger activeInputs, activeOutputs;
    bool opened = false;
    int currentBufferSize = blockSize;
};

class TestAudioDeviceType final : public juce::AudioIODeviceType
{
public:
    TestAudioDeviceType() : AudioIODeviceType ("Test") {}

    void scanForDevices() override {}
    juce::StringArray getDeviceNames (bool) const override { return { "Test Device" }; }
    int getDefaultDeviceIndex (bool) const override { return 0; }
    int getIndexOfDevice (juce::AudioIODevice* device, bool) const override { return device != nullptr ? 0 : -1; }
    // One device serves both directions, which is why `select` gives input and output the same
    // name.
    bool hasSeparateInputsAndOutputs() const override { return false; }

    juce::AudioIODevice* createDevice (const juce::String&, const juce::String&) override
    {
        auto* device = new TestAudioDevice();
        TestAudioDevice::lastCreated = device;
        return device;
    }

    /** Adds the type and makes it the manager's current one. */
    static void install (juce::AudioDeviceManager& manager)
    {
        manager.addAudioDeviceType (std::make_unique<TestAudioDeviceType>());
    }

    /** After the manager was initialised: opens the test device at 44100 Hz / 512. */
    static TestAudioDevice* select (juce::AudioDeviceManager& manager)
    {
        // The switch comes first because the manager keeps a setup for each type, and the one read
        // next must belong to this type.
        manager.setCurrentAudioDeviceType ("Test", true);
        auto setup = manager.getAudioDeviceSetup();
        setup.outputDeviceName = setup.inputDeviceName = "Test Device";
        setup.sampleRate = TestAudioDevice::sampleRate;
        setup.bufferSize = TestAudioDevice::blockSize;
        setup.useDefaultInputChannels = setup.useDefaultOutputChannels = true;
        manager.setAudioDeviceSetup (setup, true);
        // Null when the manager has no open device or one of another class, so a failed setup
        // shows up here.
        return dynamic_cast<TestAudioDevice*> (manager.getCurrentAudioDevice());
    }
};
