// SPDX-License-Identifier: GPL-3.0-or-later
#include "playground/Engine/PlaygroundEngine.h"

#include "playground/Engine/SampleTestProcessor.h"
#include "playground/Engine/TestSource.h"

namespace
{
    constexpr int captureChannels = 2;
    constexpr int capturePollMs = 50;

    int captureLengthFor (double rate) noexcept
    {
        return (int) (rate * 60.0 * 5.0);
    }
}

PlaygroundEngine::PlaygroundEngine()
    : pluginLoader (PluginLoader::createDefault())
{
    sizeCaptureBuffer (initialSampleRate);
    collector.reset (initialSampleRate);
    blockMidi.ensureSize (midiBytesPerBlock);
    hostMidi.ensureSize (midiBytesPerBlock);
}

PlaygroundEngine::~PlaygroundEngine()
{
    stopTimer();
    publishedSource.store (nullptr);
    ownedSource = nullptr;
}

//==============================================================================
void PlaygroundEngine::audioDeviceAboutToStart (juce::AudioIODevice* device)
{
    if (device != nullptr)
        prepare (device->getCurrentSampleRate(), device->getCurrentBufferSizeSamples());
}

void PlaygroundEngine::prepare (double newSampleRate, int newBlockSize)
{
    // A capture running at the old rate ends here with what it holds.
    stopCapture();
    deliverEndedCapture();

    sampleRate = newSampleRate > 0.0 ? newSampleRate : initialSampleRate;
    blockSize = juce::jmax (1, newBlockSize);

    {
        const juce::ScopedLock sl (midiLock);
        collector.reset (sampleRate);
    }

    if (ownedSource != nullptr)
        ownedSource->prepare (sampleRate, blockSize);

    sizeCaptureBuffer (sampleRate);
    deviceRunning = true;
}

void PlaygroundEngine::audioDeviceStopped()
{
    deviceRunning = false;

    if (ownedSource != nullptr)
        ownedSource->release();
}

void PlaygroundEngine::sizeCaptureBuffer (double rate)
{
    const auto length = captureLengthFor (rate);

    // Zeroed by the allocator, so the pages are only touched once a capture writes them.
    if (captureBuffer.getNumSamples() != length || captureBuffer.getNumChannels() != captureChannels)
        captureBuffer.setSize (captureChannels, length, false, true, false);
}

//==============================================================================
void PlaygroundEngine::audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs,
                                                         float* const* outputs, int numOutputs, int numSamples,
                                                         const juce::AudioIODeviceCallbackContext&)
{
    blocksStarted.fetch_add (1);

    for (int c = 0; c < numOutputs; ++c)
        if (outputs[c] != nullptr)
            juce::FloatVectorOperations::clear (outputs[c], numSamples);

    blockMidi.clear();
    collector.removeNextBlockOfMessages (blockMidi, numSamples);

    if (! hostMidi.isEmpty())
    {
        blockMidi.addEvents (hostMidi, 0, numSamples, 0);
        hostMidi.clear();
    }

    if (numSamples > 0)
    {
        renderSource (inputs, numInputs, outputs, numOutputs, numSamples);

        if (capturing.load())
            writeCapture (outputs, numOutputs, numSamples);
    }

    blocksEnded.fetch_add (1);
}

void PlaygroundEngine::renderSource (const float* const* inputs, int numInputs, float* const* outputs,
                                     int numOutputs, int numSamples) noexcept
{
    switch (mode.load())
    {
        case instrumentMode:
            if (auto* source = instrument.load(); source != nullptr && numOutputs > 0 && outputs[0] != nullptr)
            {
                // Outputs 0 and 1 (output 0 twice for a mono device); further outputs stay silent.
                float* channels[] = { outputs[0], numOutputs > 1 && outputs[1] != nullptr ? outputs[1] : outputs[0] };
                source->renderInstrument (inputs, numInputs, channels, juce::jmin (numOutputs, 2), numSamples, blockMidi);
            }
            break;

        case testSourceMode:
            if (auto* source = publishedSource.load())
                source->process (inputs, numInputs, outputs, numOutputs, numSamples, blockMidi);
            break;

        case inputMode:
            for (int c = 0; c < juce::jmin (numInputs, numOutputs); ++c)
                if (inputs[c] != nullptr && outputs[c] != nullptr)
                    juce::FloatVectorOperations::copy (outputs[c], inputs[c], numSamples);
            break;

        default:
            break;
    }
}

void PlaygroundEngine::addHostMidi (const juce::MidiBuffer& midi) noexcept
{
    hostMidi.addEvents (midi, 0, -1, 0);
}

//==============================================================================
void PlaygroundEngine::handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message)
{
    queue (message);
}

void PlaygroundEngine::sendNoteOn (int noteNumber, float velocity, int midiChannel)
{
    auto message = juce::MidiMessage::noteOn (juce::jlimit (1, 16, midiChannel), juce::jlimit (0, 127, noteNumber),
                                              juce::jlimit (0.0f, 1.0f, velocity));
    message.setTimeStamp (juce::Time::getMillisecondCounterHiRes() * 0.001);
    queue (message);
}

void PlaygroundEngine::sendNoteOff (int noteNumber, int midiChannel)
{
    auto message = juce::MidiMessage::noteOff (juce::jlimit (1, 16, midiChannel), juce::jlimit (0, 127, noteNumber));
    message.setTimeStamp (juce::Time::getMillisecondCounterHiRes() * 0.001);
    queue (message);
}

void PlaygroundEngine::queue (const juce::MidiMessage& message)
{
    const juce::ScopedLock sl (midiLock);
    collector.addMessageToQueue (message);
}

//==============================================================================
juce::Result PlaygroundEngine::loadPlugin (const juce::PluginDescription& description)
{
    if (pluginLoader == nullptr)
        return juce::Result::fail ("no plug-in format can be hosted");

    juce::String error;
    auto loaded = pluginLoader->load (description, sampleRate, blockSize, error);

    if (loaded.processor == nullptr)
        return juce::Result::fail (error.isNotEmpty() ? error : "the plug-in could not be loaded");

    const auto feedsInput = ! loaded.isInstrument && loaded.processor->getTotalNumInputChannels() > 0;
    installSource (std::make_unique<TestSource> (std::move (loaded.processor), feedsInput));

    loadedName = loaded.name.isNotEmpty() ? loaded.name : description.name;
    loadedType = loaded.isInstrument ? instrumentType : fxType;
    mode.store (testSourceMode);

    if (onStateChanged)
        onStateChanged();

    return juce::Result::ok();
}

juce::Result PlaygroundEngine::loadSamplePlugin (const juce::ValueTree& samplePlugin, const juce::String& name, int type)
{
    juce::String error;
    auto processor = SampleTestProcessor::create (juce::File (samplePlugin.getProperty ("sampleFile").toString()), error);

    if (processor == nullptr)
        return juce::Result::fail (error);

    installSource (std::make_unique<TestSource> (std::move (processor), false));

    sampleState = samplePlugin.createCopy();
    loadedName = name;
    loadedType = type;
    mode.store (testSourceMode);

    if (onStateChanged)
        onStateChanged();

    return juce::Result::ok();
}

void PlaygroundEngine::useInstrument (const juce::String& name, int type)
{
    installSource (nullptr);
    sampleState = {};
    loadedName = name;
    loadedType = type;
    mode.store (instrumentMode);

    if (onStateChanged)
        onStateChanged();
}

void PlaygroundEngine::setPluginLoader (std::unique_ptr<PluginLoader> loader)
{
    pluginLoader = std::move (loader);
}

void PlaygroundEngine::installSource (std::unique_ptr<TestSource> source)
{
    // Prepared before the audio thread can see it: only a device start prepares otherwise.
    if (source != nullptr && deviceRunning)
        source->prepare (sampleRate, blockSize);

    auto old = std::exchange (ownedSource, std::move (source));
    publishedSource.store (ownedSource.get());

    if (old == nullptr)
        return;

    // A block that began before the swap may still be processing with the old source.
    if (waitForBlocksInProgress())
        old = nullptr;
    else
        retiredSources.retire (std::move (old));
}

juce::AudioProcessor* PlaygroundEngine::getProcessor() const noexcept
{
    return ownedSource != nullptr ? &ownedSource->getProcessor() : nullptr;
}

bool PlaygroundEngine::canPlayTestNote() const noexcept
{
    return ownedSource != nullptr || (mode.load() == instrumentMode && instrument.load() != nullptr && loadedName.isNotEmpty());
}

void PlaygroundEngine::setInstrument (Instrument* newInstrument)
{
    if (instrument.exchange (newInstrument) != newInstrument)
        waitForBlocksInProgress();
}

bool PlaygroundEngine::waitForBlocksInProgress (int timeoutMs) const
{
    const auto target = blocksStarted.load();
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (blocksEnded.load() < target)
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;

        juce::Thread::yield();
    }

    return true;
}

//==============================================================================
void PlaygroundEngine::writeCapture (float* const* outputs, int numOutputs, int numSamples) noexcept
{
    const auto length = captureBuffer.getNumSamples();
    const auto m = juce::jmin (numSamples, length - writePosition);

    if (m > 0)
    {
        for (int c = 0; c < captureBuffer.getNumChannels(); ++c)
        {
            auto* target = captureBuffer.getWritePointer (c, writePosition);

            if (c < numOutputs && outputs[c] != nullptr)
                juce::FloatVectorOperations::copy (target, outputs[c], m);
            else
                juce::FloatVectorOperations::clear (target, m);
        }

        writePosition += m;
    }

    if (writePosition >= length)
        finishCapture();
}

void PlaygroundEngine::finishCapture() noexcept
{
    // Only flags the end: the message thread copies the audio and calls the callbacks.
    auto expected = true;

    if (capturing.compare_exchange_strong (expected, false))
    {
        capturedLength = writePosition;
        captureEnded.store (true);
    }
}

void PlaygroundEngine::startCapture()
{
    deliverEndedCapture();

    if (capturing.load())
        return;

    writePosition = 0;
    capturing.store (true);
    startTimer (capturePollMs);
}

bool PlaygroundEngine::stopCapture()
{
    auto expected = true;

    if (capturing.compare_exchange_strong (expected, false))
    {
        // The block running now may still be writing; no later one will.
        waitForBlocksInProgress();
        capturedLength = writePosition;
        deliverCapture();
        return true;
    }

    const auto ended = captureEnded.load();
    deliverEndedCapture();
    return ended;
}

void PlaygroundEngine::deliverEndedCapture()
{
    if (captureEnded.exchange (false))
        deliverCapture();
}

void PlaygroundEngine::timerCallback()
{
    deliverEndedCapture();

    if (! capturing.load() && ! captureEnded.load())
        stopTimer();
}

void PlaygroundEngine::deliverCapture()
{
    const auto length = juce::jlimit (0, captureBuffer.getNumSamples(), capturedLength);
    capturedAudio.setSize (captureBuffer.getNumChannels(), length, false, false, false);

    for (int c = 0; c < captureBuffer.getNumChannels(); ++c)
        capturedAudio.copyFrom (c, 0, captureBuffer, c, 0, length);

    captureSampleRate = sampleRate;

    if (onCaptureFinished)
        onCaptureFinished();

    if (onCaptureAudio)
        onCaptureAudio (capturedAudio);
}
