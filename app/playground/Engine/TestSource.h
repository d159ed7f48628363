// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "playground/Engine/PlaygroundEngine.h"

/** The Playground engine's mode-1 source: a processor (a hosted plug-in or a sample player)
    with the buffers its blocks need, so the audio thread never sizes anything.

    The processor works in a scratch buffer of its own channel count, which the device's
    outputs are copied from: a plug-in may have more channels than the device, and never
    gets fewer than it asks for. An effect first gets the device's input.

    Made, prepared and released on the message thread (or while no block runs); `process`
    on the audio thread.
*/
class PlaygroundEngine::TestSource
{
public:
    TestSource (std::unique_ptr<juce::AudioProcessor> processorToUse, bool feedInput);
    ~TestSource();

    juce::AudioProcessor& getProcessor() noexcept { return *processor; }

    /** Prepares the processor and sizes the buffers for blocks of up to `blockSize`. */
    void prepare (double sampleRate, int blockSize);
    void release();

    /** Audio thread: renders into the outputs (already cleared), in pieces of the prepared
        block size; nothing before `prepare`. */
    void process (const float* const* inputs, int numInputs, float* const* outputs, int numOutputs,
                  int numSamples, const juce::MidiBuffer& midi) noexcept;

private:
    std::unique_ptr<juce::AudioProcessor> processor;
    const bool takesInput;
    bool prepared = false;
    juce::AudioBuffer<float> scratch;
    juce::MidiBuffer pieceMidi;

    JUCE_DECLARE_NON_COPYABLE (TestSource)
};
