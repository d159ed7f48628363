// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/Engine/PreviewStream.h"

// Turns an audio file reader into a stream of ready samples at the output rate, with one thread
// writing and another reading. The constructor builds the chain of sources, `decodeChunk` pulls
// blocks through it into the ring, and `read` takes them out again. `decodeChunk` assumes one
// caller at a time, so `fillAhead` has to end before time slices begin.
PreviewStream::PreviewStream (std::unique_ptr<juce::AudioFormatReader> reader, double outputSampleRate)
    : fileChannels (juce::jlimit (1, channels, (int) reader->numChannels)),
      totalOutputSamples ((juce::int64) std::ceil ((double) reader->lengthInSamples
                                                    * outputSampleRate / juce::jmax (1.0, reader->sampleRate)))
{
    const auto fileRate = reader->sampleRate > 0.0 ? reader->sampleRate : outputSampleRate;
    readerSource = std::make_unique<juce::AudioFormatReaderSource> (reader.release(), true);
    source = readerSource.get();

    // Files at the output rate are read as they are; others are converted on this thread.
    if (! juce::approximatelyEqual (fileRate, outputSampleRate))
    {
        resampler = std::make_unique<juce::ResamplingAudioSource> (readerSource.get(), false, fileChannels);
        resampler->setResamplingRatio (fileRate / outputSampleRate);
        source = resampler.get();
    }

    source->prepareToPlay (chunkSamples, outputSampleRate);
    chunk.setSize (channels, chunkSamples);

    if (totalOutputSamples <= 0)
        allDecoded = true;
}

PreviewStream::~PreviewStream()
{
    source->releaseResources();
}

bool PreviewStream::decodeChunk()
{
    if (allDecoded.load())
        return false;

    const auto room = fifo.getFreeSpace();
    // The smallest of free room, chunk size and samples left. The fifo keeps one slot empty, so an
    // empty ring takes fifteen chunks of 2048 and then one of 2047, 32767 in all.
    const auto length = (int) juce::jmin ((juce::int64) juce::jmin (room, chunkSamples), totalOutputSamples - decodedSamples);

    if (length <= 0)
    {
        if (decodedSamples >= totalOutputSamples)
            allDecoded = true;

        return false;
    }

    chunk.clear();
    juce::AudioBuffer<float> target (chunk.getArrayOfWritePointers(), fileChannels, length);
    source->getNextAudioBlock (juce::AudioSourceChannelInfo (&target, 0, length));

    int start1, size1, start2, size2;
    fifo.prepareToWrite (length, start1, size1, start2, size2);

    for (int c = 0; c < channels; ++c)
    {
        // Mono: min (1, 0) is 0, so both ring channels copy channel 0.
        const auto source = juce::jmin (c, fileChannels - 1);

        if (size1 > 0) ring.copyFrom (c, start1, chunk, source, 0, size1);
        if (size2 > 0) ring.copyFrom (c, start2, chunk, source, size1, size2);
    }

    // Publishes the samples to the reader, so it must follow the copies. `allDecoded` is set later
    // still, or `isFinished` could report the end too early.
    fifo.finishedWrite (size1 + size2);
    decodedSamples += size1 + size2;

    if (decodedSamples >= totalOutputSamples)
        allDecoded = true;

    return true;
}

void PreviewStream::fillAhead()
{
    while (decodeChunk()) {}
}

int PreviewStream::useTimeSlice()
{
    if (allDecoded.load())
        return 200;

    // Milliseconds until the next call: at once after a decoded chunk, 20 when the ring is full.
    return decodeChunk() ? 0 : 20;
}

int PreviewStream::read (juce::AudioBuffer<float>& destination, int numSamples) noexcept
{
    int start1, size1, start2, size2;
    fifo.prepareToRead (numSamples, start1, size1, start2, size2);

    for (int c = 0; c < juce::jmin (channels, destination.getNumChannels()); ++c)
    {
        if (size1 > 0) destination.copyFrom (c, 0, ring, c, start1, size1);
        if (size2 > 0) destination.copyFrom (c, size1, ring, c, start2, size2);
    }

    // Frees the slots for the writer, so it comes after the copying.
    fifo.finishedRead (size1 + size2);
    return size1 + size2;
}

bool PreviewStream::isFinished() const noexcept
{
    return allDecoded.load() && fifo.getNumReady() == 0;
}
