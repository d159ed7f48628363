// SPDX-License-Identifier: GPL-3.0-or-later
#include "playground/Engine/TestSource.h"

// Runs a hosted processor in a scratch buffer and copies the result to the device's outputs.
// prepare sizes that buffer, and process splits longer blocks into pieces that fit it, each with
// its share of the MIDI. Before prepare, or after release, process leaves the outputs untouched.
PlaygroundEngine::TestSource::TestSource (std::unique_ptr<juce::AudioProcessor> processorToUse, bool feedInput)
    : processor (std::move (processorToUse)), takesInput (feedInput)
{
    jassert (processor != nullptr);
}

PlaygroundEngine::TestSource::~TestSource()
{
    release();
}

void PlaygroundEngine::TestSource::prepare (double sampleRate, int blockSize)
{
    // process advances by this length, so zero would keep its loop from ending.
    blockSize = juce::jmax (1, blockSize);
    // Processing is in place, so the buffer needs room for the larger of the input and output
    // counts.
    const auto channels = juce::jmax (2, processor->getTotalNumInputChannels(), processor->getTotalNumOutputChannels());

    processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor->prepareToPlay (sampleRate, blockSize);
    scratch.setSize (channels, blockSize, false, true, false);
    pieceMidi.ensureSize (midiBytesPerBlock);
    prepared = true;
}

void PlaygroundEngine::TestSource::release()
{
    // The flag lets the destructor follow an explicit release without releasing the processor
    // twice.
    if (prepared)
        processor->releaseResources();

    prepared = false;
}

void PlaygroundEngine::TestSource::process (const float* const* inputs, int numInputs, float* const* outputs,
                                            int numOutputs, int numSamples, const juce::MidiBuffer& midi) noexcept
{
    if (! prepared)
        return;

    const auto pieceLength = scratch.getNumSamples();
    const auto inputChannels = takesInput ? juce::jmin (numInputs, processor->getTotalNumInputChannels()) : 0;

    for (int offset = 0; offset < numSamples; offset += pieceLength)
    {
        const auto length = juce::jmin (pieceLength, numSamples - offset);
        juce::AudioBuffer<float> piece (scratch.getArrayOfWritePointers(), scratch.getNumChannels(), length);
        piece.clear();

        for (int c = 0; c < inputChannels; ++c)
            if (inputs[c] != nullptr)
                piece.copyFrom (c, 0, inputs[c] + offset, length);

        // The block's events that fall in this piece, from its start.
        pieceMidi.clear();
        // With 512 prepared samples, a block of 1200 runs as 512, 512 and 176; an event at 700
        // lands at 188 in the second piece.
        pieceMidi.addEvents (midi, offset, length, -offset);

        processor->processBlock (piece, pieceMidi);

        for (int c = 0; c < juce::jmin (numOutputs, piece.getNumChannels()); ++c)
            if (outputs[c] != nullptr)
                juce::FloatVectorOperations::copy (outputs[c] + offset, piece.getReadPointer (c), length);
    }
}
