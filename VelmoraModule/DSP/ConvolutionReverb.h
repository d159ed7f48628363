// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DSP/ConvolutionEngine.h"
#include "DSP/EffectUnitContext.h"
#include "Parameters/PresetRecords.h"

#include <array>
#include <atomic>
#include <memory>

/** An audio buffer and the sample rate it was recorded at. */
struct BufferWithSampleRate
{
    juce::AudioBuffer<float> buffer;
    double sampleRate = 0.0;
};

/** The hand-over slot of one built-in impulse response, from the thread that selects it to the
    audio thread that gives it to the convolution engine.

    The slot is bound once per preparation to the decoded response, which stays in place until
    the next preparation; handing it over copies nothing: the audio thread passes the engine a
    buffer that refers to the decoded samples, and the engine's own loader thread copies them.
    So neither side ever waits, allocates or frees.
*/
class BufferTransfer
{
public:
    /** Message thread, while no block is processed: the response this slot hands over. */
    void bind (juce::AudioBuffer<float>& decodedResponse, double sampleRate) noexcept;

    /** Any thread, wait-free: marks the response new, so the next `get` hands it over once. */
    void set() noexcept { newBuffer.store (true, std::memory_order_release); }

    /** Audio thread, wait-free: when the response is marked new, clears the mark and calls
        `use (BufferWithSampleRate&)` with a buffer referring to the decoded samples (empty when
        the response could not be decoded). */
    template <typename Function>
    void get (Function&& use) noexcept
    {
        if (! newBuffer.exchange (false, std::memory_order_acq_rel))
            return;

        BufferWithSampleRate handOver;
        handOver.sampleRate = sampleRate;

        // At most two channels: the framework keeps up to 32 channel pointers inside the
        // buffer object, so referring to the samples allocates nothing.
        if (numChannels > 0 && numSamples > 0)
            handOver.buffer = juce::AudioBuffer<float> (channels, numChannels, numSamples);

        use (handOver);
    }

    bool isNew() const noexcept { return newBuffer.load (std::memory_order_acquire); }

private:
    float* channels[Velmora::DSP::maxUnitChannels] {};
    int numChannels = 0, numSamples = 0;
    double sampleRate = 0.0;
    std::atomic<bool> newBuffer { false };
};

/** The convolution reverb stage: one of five built-in impulse responses (plate, room, hall,
    church, gallery; compiled into the program, never read from disk) convolved with the
    signal by a zero-latency, non-uniformly partitioned convolution (`ConvolutionEngine`) and
    mixed with the dry signal by the framework's dry/wet mixer, by the
    linear rule: dry x (1 - w) + w x convolved, with w = mix / 100.

    Threads: construct, `prepare` and `reset` while no block is processed (preparation decodes
    all five responses and builds the selected one, so it plays from the first block);
    `setParameters`, `setNonRealtime` and `process` on the audio thread, where they never
    allocate, copy a response or lock: a newly selected response is handed to the engine's
    background loader at once and swapped in (cross-faded) once it is ready; until then the
    previous one keeps playing. While the host renders offline the engine waits for the build
    instead, so the new response plays from the next block. `getResponseSeconds` on any thread.
*/
class ConvolutionReverb
{
public:
    static constexpr int numResponses = 5;

    ConvolutionReverb();
    ~ConvolutionReverb();

    void prepare (const juce::dsp::ProcessSpec& spec);

    /** Decodes the five embedded responses and marks each slot new. Decoding stops at the first
        response that cannot be read; it and the ones after it stay empty. */
    void loadImpulseResponses();

    void reset() noexcept;

    /** Audio thread: whether the host renders offline (a new response is then in place at the
        next block instead of when the loader gets to it). */
    void setNonRealtime (bool isNonRealtime) noexcept { convolver->setNonRealtime (isNonRealtime); }

    /** Length in seconds of a decoded response (an index outside 0 .. 4: the plate's); 0 before
        preparation or when it did not decode. Any thread. */
    double getResponseSeconds (ImpulseResponse ir) const noexcept;

    ConvolutionReverbParameters getParameters() const noexcept { return parameters; }

    /** Selecting another response queues it for the engine (an index outside 0 .. 4 plays the
        plate); the mix in percent is clamped to 0 .. 100. */
    void setParameters (const ConvolutionReverbParameters& p) noexcept;

    template <typename ProcessContext>
    void process (const ProcessContext& context) noexcept
    {
        if (Velmora::DSP::routeInputToOutput (context))
            processBlock (context.getOutputBlock());
    }

    /** Length in samples of the response the engine plays now (after its trimming and
        resampling); one (a pass-through) before the first response arrives. */
    int getCurrentIRSize() const noexcept { return convolver->getCurrentIRSize(); }

    /** The decoded response of a slot (empty before preparation or when it did not decode). */
    const juce::AudioBuffer<float>& getDecodedResponse (ImpulseResponse ir) const noexcept;

private:
    void processBlock (juce::dsp::AudioBlock<float> block) noexcept;
    void handOverSelectedResponse() noexcept;
    BufferTransfer& slotFor (ImpulseResponse ir) noexcept;
    juce::AudioBuffer<float>& bufferFor (ImpulseResponse ir) noexcept;

    int numChannels = 2;
    unsigned int blockSize = 2048;
    float sampleRate = 44100.0f;
    double sampleRateIR = 44100.0;
    std::unique_ptr<Velmora::DSP::ConvolutionEngine> convolver;
    std::unique_ptr<juce::dsp::DryWetMixer<float>> mixer;
    ImpulseResponse previousIR = plate, currentIR = plate;
    juce::AudioBuffer<float> plateBuffer, roomBuffer, hallBuffer, churchBuffer, galleryBuffer;
    std::unique_ptr<BufferTransfer> bufferTransferPlate, bufferTransferRoom, bufferTransferHall,
                                    bufferTransferChurch, bufferTransferGallery;
    float wetAmount = 0.0f;
    ConvolutionReverbParameters parameters;
    bool prepared = false;
    std::array<std::atomic<float>, numResponses> responseSeconds {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConvolutionReverb)
};
