// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DSP/PartitionedConvolver.h"
#include "DSP/TripleBuffer.h"
#include "Utils/WakeSignal.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <memory>
#include <mutex>

namespace Velmora::DSP
{
    /** The convolution reverb's engine: two channels convolved without latency by
        `PartitionedConvolver`s, each with its own channel of a stereo response (a mono response
        serves both), further channels copying the first.

        A response handed in on the audio thread is prepared on the engine's own loader thread
        (limited to two channels, trimmed, resampled to the processing rate, normalised, then
        partitioned and transformed); the audio thread picks the finished engine up at the
        start of a block and cross-fades to it over 50 ms, playing the previous one until then.
        Before the first response the engine passes the signal through (a one-sample unit
        impulse).

        Threads: construct, `prepare` and destroy on the message thread while no block is
        processed; `loadImpulseResponse`, `process`, `reset` and `setNonRealtime` on the audio
        thread, where they never allocate, free or lock. A response handed in wakes the loader
        at once (through a semaphore, which the audio thread signals without a lock). In real
        time the audio thread never waits: the previous response plays until the new one is
        built. While the host renders offline, `loadImpulseResponse` waits for the loader to
        build it, so the new response is in place from the very next block: an offline render
        sounds the same however fast it runs.
    */
    class ConvolutionEngine
    {
    public:
        ConvolutionEngine();
        ~ConvolutionEngine();

        /** Builds the engine of the latest response for the new rate and block size at once
            (running any load still queued), so the next block already plays it. */
        void prepare (const juce::dsp::ProcessSpec& spec);

        /** As `prepare`, with this response built at once in place of the latest one (a load
            still queued is dropped): the first block after it plays the response, without a
            cross-fade. The samples are copied before it returns. */
        void prepare (const juce::dsp::ProcessSpec& spec, const juce::AudioBuffer<float>& response, double sampleRate);

        /** Forgets a load still queued, so nothing refers to its samples any more. Message
            thread, while no block is processed. */
        void dropQueuedResponse();

        /** Audio thread: whether the host renders offline (see the class notes). */
        void setNonRealtime (bool isNonRealtime) noexcept { nonRealtime = isNonRealtime; }

        /** Ends a running cross-fade and forgets all past input. */
        void reset() noexcept;

        /** Queues a response for the loader and wakes it; a newer one replaces a queued one. The
            samples are read on the loader thread: they must stay in place until the next
            `prepare`. Offline, returns once the loader has built it. */
        void loadImpulseResponse (const juce::AudioBuffer<float>& response, double sampleRate) noexcept;

        /** Convolves the block in place (at most two channels are convolved). */
        void process (juce::dsp::AudioBlock<float> block) noexcept;

        /** Length in samples of the response played now (after trimming and resampling). */
        int getCurrentIRSize() const noexcept { return currentSize.load (std::memory_order_relaxed); }

    private:
        struct Engines;
        class Loader;

        struct Request
        {
            std::array<const float*, 2> channels {};
            int numChannels = 0, numSamples = 0;
            double sampleRate = 0.0;
            juce::uint32 generation = 0;
        };

        /** Loader thread: builds a queued response and frees retired engines. */
        void serviceLoader();
        void takeRequest();
        void takeResponse (const float* const* channels, int numChannels, int numSamples, double sampleRate);
        void rebuildNow();
        bool isBuilt (juce::uint32 generation) const noexcept;
        std::unique_ptr<Engines> makeEngines() const;
        void processChunk (juce::dsp::AudioBlock<float> block) noexcept;
        void retirePrevious() noexcept;
        bool deleteRetired() noexcept;   ///< true when it freed any

        // Loader side, guarded by buildLock: the latest response before resampling.
        std::mutex buildLock;
        juce::dsp::ProcessSpec spec { 44100.0, 512, 2 };
        juce::AudioBuffer<float> source;
        double sourceRate = 44100.0;
        bool hasResponse = false;

        // Hand-overs between the threads. Requests are numbered; `builtGeneration` is the
        // number of the last one built (or dropped), so an offline block knows when to go on.
        TripleBuffer<Request> requests;
        juce::uint32 requestedGeneration = 0;   // audio side
        std::atomic<juce::uint32> builtGeneration { 0 };
        WakeSignal loaderWake, builtWake;
        bool nonRealtime = false;
        std::atomic<Engines*> ready { nullptr };
        std::array<std::atomic<Engines*>, 8> retired {};
        int retireWrite = 0, retireRead = 0;

        // Audio side.
        Engines* current = nullptr;
        Engines* previous = nullptr;
        std::atomic<int> currentSize { 1 };
        juce::LinearSmoothedValue<float> crossfade;
        juce::AudioBuffer<float> fadeGains, previousOutput;

        std::unique_ptr<Loader> loader;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConvolutionEngine)
    };
}
