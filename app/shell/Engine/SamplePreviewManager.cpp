// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/Engine/SamplePreviewManager.h"

#include "Utils/RegularFileMedia.h"


// Plays one decoded stream at a time and mixes it into buffers the caller passes in. `playFile`
// prepares a stream and publishes it through the atomics `audioSource`, `fadeRemaining` and
// `playing`, which the render methods read; `stop` withdraws it. `prepare` has to give the
// temporary buffer a size first, or `renderPreview` returns without output.
SamplePreviewManager::SamplePreviewManager()
{
    formatManager.registerBasicFormats();
    readAheadThread.startThread();
}

SamplePreviewManager::~SamplePreviewManager()
{
    stop();
    readAheadThread.stopThread (1000);
}

void SamplePreviewManager::playFile (const juce::File& file)
{
    auto reader = Velmora::Platform::createReaderFor (formatManager, file);

    if (reader == nullptr)
    {
        stop();
        return;
    }

    // Built and filled while the old stream still plays, so the switch itself is short.
    auto next = std::make_unique<PreviewStream> (std::move (reader), sampleRate);
    next->fillAhead();

    stop();
    currentSource = std::move (next);
    fadeRemaining = fadeInSamples;
    audioSource = currentSource.get();
    readAheadThread.addTimeSliceClient (currentSource.get());
    // Set last, so a block that sees it also finds the source and its fade in place.
    playing = true;
}

void SamplePreviewManager::stop()
{
    playing = false;
    audioSource = nullptr;

    if (currentSource != nullptr)
    {
        // Taken off the read-ahead thread before ownership moves on, so no time slice runs on a
        // retired stream.
        readAheadThread.removeTimeSliceClient (currentSource.get());
        retiredSources.retire (std::move (currentSource));
    }

    fadeRemaining = 0;
}

//==============================================================================
void SamplePreviewManager::prepare (double newSampleRate, int blockSize, int numOutputChannels)
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;
    tempBuffer.setSize (juce::jmax (1, numOutputChannels), juce::jmax (1, blockSize));
}

void SamplePreviewManager::audioDeviceAboutToStart (juce::AudioIODevice* device)
{
    if (device != nullptr)
        prepare (device->getCurrentSampleRate(), device->getCurrentBufferSizeSamples(),
                 device->getActiveOutputChannels().countNumberOfSetBits());
}

void SamplePreviewManager::audioDeviceStopped()
{
    tempBuffer.setSize (0, 0);
}

//==============================================================================
void SamplePreviewManager::renderPreview (float* const* outputs, int numChannels, int numSamples) noexcept
{
    const auto capacity = tempBuffer.getNumSamples();

    if (! playing.load() || outputs == nullptr || capacity <= 0)
        return;

    // A block larger than the buffer goes out in pieces: 1200 samples at capacity 512 become 512,
    // 512 and 176.
    for (int start = 0; start < numSamples; start += capacity)
        renderPiece (outputs, numChannels, start, juce::jmin (capacity, numSamples - start));
}

void SamplePreviewManager::renderPiece (float* const* outputs, int numChannels, int offset, int numSamples) noexcept
{
    auto* source = audioSource.load();

    if (source == nullptr)
        return;

    // `read` leaves samples it lacks untouched, so clearing makes them silence.
    tempBuffer.clear();
    source->read (tempBuffer, numSamples);

    if (const auto f = fadeRemaining.load(); f > 0)
    {
        const auto m = juce::jmin (f, numSamples);
        // With pieces of 100 samples the gain runs from 0 to 100/128, then from there to 1 over
        // the last 28.
        const auto from = (float) (fadeInSamples - f) / (float) fadeInSamples;
        const auto to = (float) (fadeInSamples - f + m) / (float) fadeInSamples;

        for (int c = 0; c < tempBuffer.getNumChannels(); ++c)
            tempBuffer.applyGainRamp (c, 0, m, from, to);

        fadeRemaining = f - m;
    }

    for (int c = 0; c < juce::jmin (numChannels, tempBuffer.getNumChannels()); ++c)
        if (outputs[c] != nullptr)
            juce::FloatVectorOperations::add (outputs[c] + offset, tempBuffer.getReadPointer (c), numSamples);

    // Only the flag changes here; the stream stays owned until the message thread calls `stop`.
    if (source->isFinished())
        playing = false;
}
