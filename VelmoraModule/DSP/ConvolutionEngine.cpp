// SPDX-License-Identifier: GPL-3.0-or-later
#include "DSP/ConvolutionEngine.h"

#include "DSP/ImpulseResponsePreparation.h"

#include <algorithm>
#include <utility>

namespace Velmora::DSP
{
namespace Preparation = ImpulseResponsePreparation;

/** The convolvers of one prepared response. */
struct ConvolutionEngine::Engines
{
    // One convolver for each output channel, since each keeps its own signal history; a mono
    // response is given to both.
    std::array<std::unique_ptr<PartitionedConvolver>, 2> channels;
    int responseLength = 1;
};

// Builds new engines and frees old ones away from the audio thread, which only swaps pointers. It
// uses the engine's members, so it must start after they are set up and stop before they go.
class ConvolutionEngine::Loader : public juce::Thread
{
public:
    explicit Loader (ConvolutionEngine& e) : juce::Thread ("Convolution loader"), engine (e) {}

    void run() override
    {
        // Woken at once by every response handed in and every engine retired; the time-out
        // only lets it notice that it should stop.
        while (! threadShouldExit())
        {
            engine.serviceLoader();
            engine.loaderWake.wait (idleWaitMs);
        }
    }

    static constexpr int idleWaitMs = 250;

private:
    ConvolutionEngine& engine;
};

//==============================================================================
ConvolutionEngine::ConvolutionEngine()
{
    // A single sample of 1 is the identity for convolution, so there is a working engine to run
    // before any response arrives.
    source.setSize (1, 1);
    source.setSample (0, 0, 1.0f);
    current = makeEngines().release();
    currentSize = current->responseLength;
    fadeGains.setSize (1, (int) spec.maximumBlockSize);
    previousOutput.setSize (2, (int) spec.maximumBlockSize);

    loader = std::make_unique<Loader> (*this);
    loader->startThread();
}

ConvolutionEngine::~ConvolutionEngine()
{
    // The flag is raised before the wake-up, so the loader finds it set when its wait returns. A
    // time-out of -1 waits for the thread however long a build takes; only then may the engines be
    // deleted.
    loader->signalThreadShouldExit();
    loaderWake.signal();
    loader->stopThread (-1);

    delete ready.exchange (nullptr);
    deleteRetired();
    delete previous;
    delete current;
}

void ConvolutionEngine::prepare (const juce::dsp::ProcessSpec& newSpec)
{
    // The lock keeps the loader out but not the audio thread, which takes no lock. No block may
    // run during this call, because `rebuildNow` deletes the engines that `process` uses.
    const std::lock_guard<std::mutex> lock (buildLock);
    spec = newSpec;

    // A response still queued is the latest one: it is built now instead of later.
    const auto queued = requests.acquireLatest();

    if (queued)
        takeRequest();

    rebuildNow();

    if (queued)
        builtGeneration.store (requests.getReadBuffer().generation, std::memory_order_release);
}

void ConvolutionEngine::prepare (const juce::dsp::ProcessSpec& newSpec, const juce::AudioBuffer<float>& response,
                                 double sampleRate)
{
    const std::lock_guard<std::mutex> lock (buildLock);
    spec = newSpec;

    // A queued older response is given up in favour of the one passed in, yet its generation still
    // counts as built, so nobody waits for it in vain.
    if (requests.acquireLatest())
        builtGeneration.store (requests.getReadBuffer().generation, std::memory_order_release);

    takeResponse (response.getArrayOfReadPointers(), std::min (response.getNumChannels(), 2), response.getNumSamples(),
                  sampleRate);
    rebuildNow();
}

void ConvolutionEngine::dropQueuedResponse()
{
    // Requests are read only under this lock, so taking it also waits for a build in progress.
    // Once this returns, the dropped request's samples are no longer read.
    const std::lock_guard<std::mutex> lock (buildLock);

    if (requests.acquireLatest())
        builtGeneration.store (requests.getReadBuffer().generation, std::memory_order_release);
}

// The caller holds `buildLock` and no block is running.
void ConvolutionEngine::rebuildNow()
{
    spec.maximumBlockSize = std::max<juce::uint32> (1, spec.maximumBlockSize);

    // An engine waiting here was built for the old settings, so it must not be picked up after the
    // rebuild.
    delete ready.exchange (nullptr);
    deleteRetired();
    // The pointers are cleared before the new engine is built, so a failed allocation in
    // `makeEngines` cannot leave them pointing at deleted objects.
    delete std::exchange (previous, nullptr);
    delete std::exchange (current, nullptr);
    current = makeEngines().release();
    currentSize = current->responseLength;

    fadeGains.setSize (1, (int) spec.maximumBlockSize);
    previousOutput.setSize (2, (int) spec.maximumBlockSize);
    crossfade.reset (spec.sampleRate, 0.05);
    // The value is the outgoing engine's gain. Setting current and target together ends any fade,
    // so the next block runs the current engine alone.
    crossfade.setCurrentAndTargetValue (1.0f);
}

void ConvolutionEngine::reset() noexcept
{
    crossfade.setCurrentAndTargetValue (1.0f);

    for (auto& channel : current->channels)
        channel->reset();

    retirePrevious();
}

void ConvolutionEngine::loadImpulseResponse (const juce::AudioBuffer<float>& response, double sampleRate) noexcept
{
    auto& request = requests.getWriteBuffer();
    request.numChannels = std::min (response.getNumChannels(), 2);
    request.numSamples = response.getNumSamples();
    request.sampleRate = sampleRate;
    request.generation = ++requestedGeneration;

    // Only pointers are handed over, not samples. The response has to stay alive and unchanged
    // until this generation or a later one is marked as built.
    for (int c = 0; c < request.numChannels; ++c)
        request.channels[(size_t) c] = response.getReadPointer (c);

    requests.publish();
    loaderWake.signal();

    // Offline nothing is late: this block waits for the build (on a semaphore, not a lock),
    // unless the loader is gone.
    if (nonRealtime)
        while (! isBuilt (request.generation))
            if (! builtWake.wait (100) && ! loader->isThreadRunning())
                break;
}

bool ConvolutionEngine::isBuilt (juce::uint32 generation) const noexcept
{
    // The signed difference keeps the order right when the counter wraps: built 2 against
    // requested 0xFFFFFFFF gives 3, so it is built, while 5 against 6 gives -1.
    return (juce::int32) (builtGeneration.load (std::memory_order_acquire) - generation) >= 0;
}

//==============================================================================
void ConvolutionEngine::serviceLoader()
{
    const std::lock_guard<std::mutex> lock (buildLock);
    deleteRetired();

    if (! requests.acquireLatest())
        return;

    takeRequest();

    // A finished engine the audio thread never picked up is replaced by the newer one.
    delete ready.exchange (makeEngines().release(), std::memory_order_acq_rel);
    // Stored after the engine is in `ready`, so a thread that sees this generation as built finds
    // the engine there for its next block. It is stored even if the request was rejected for its
    // rate, which keeps an offline caller from waiting forever.
    builtGeneration.store (requests.getReadBuffer().generation, std::memory_order_release);
    builtWake.signal();
}

void ConvolutionEngine::takeRequest()
{
    const auto& request = requests.getReadBuffer();
    takeResponse (request.channels.data(), request.numChannels, request.numSamples, request.sampleRate);
}

void ConvolutionEngine::takeResponse (const float* const* channels, int numChannels, int numSamples, double sampleRate)
{
    // A response without a valid rate is ignored and the previous one stays in use.
    if (sampleRate <= 0.0)
        return;

    // The response is kept at its own rate, so each new `prepare` resamples from the original
    // rather than from an already resampled copy.
    source = Preparation::trimSilence (Preparation::limitChannels (channels, numChannels, numSamples));
    sourceRate = sampleRate;
    hasResponse = true;
}

std::unique_ptr<ConvolutionEngine::Engines> ConvolutionEngine::makeEngines() const
{
    // Before the first response the unit impulse passes the signal through at any rate.
    auto response = hasResponse ? Preparation::resample (source, sourceRate, spec.sampleRate) : source;

    // Applied to the resampled copy, so `source` keeps its level and repeated builds do not add
    // up.
    if (hasResponse)
        Preparation::normalise (response);

    auto engines = std::make_unique<Engines>();
    engines->responseLength = response.getNumSamples();

    for (int c = 0; c < 2; ++c)
        engines->channels[(size_t) c] = std::make_unique<PartitionedConvolver> (
            response.getReadPointer (std::min (c, response.getNumChannels() - 1)), response.getNumSamples(), c);

    return engines;
}

//==============================================================================
void ConvolutionEngine::process (juce::dsp::AudioBlock<float> block) noexcept
{
    // The scratch buffers hold one prepared block, so longer blocks are cut to their length.
    const auto chunk = (size_t) fadeGains.getNumSamples();

    for (size_t start = 0; start < block.getNumSamples(); start += chunk)
        processChunk (block.getSubBlock (start, std::min (chunk, block.getNumSamples() - start)));
}

void ConvolutionEngine::processChunk (juce::dsp::AudioBlock<float> block) noexcept
{
    // A new engine is taken only when no old one is left, so at most two run at once. A response
    // that arrives during a fade waits in `ready`, where a newer one may replace it.
    if (previous == nullptr)
    {
        if (auto* incoming = ready.exchange (nullptr, std::memory_order_acq_rel))
        {
            previous = current;
            current = incoming;
            currentSize.store (current->responseLength, std::memory_order_relaxed);
            // The last fade ended at 0. Without this jump back to 1 the target would already be
            // reached and the switch would be abrupt.
            crossfade.setCurrentAndTargetValue (1.0f);
            crossfade.setTargetValue (0.0f);
        }
    }

    const auto numChannels = std::min<size_t> (block.getNumChannels(), 2);
    const auto numSamples = (int) block.getNumSamples();

    if (crossfade.isSmoothing())
    {
        // The outgoing engine fades from 1 to 0 while the incoming one fades in.
        auto* gains = fadeGains.getWritePointer (0);

        // The ramp is read once into a buffer because both channels need the same gains. If it
        // ends within the chunk, the remaining gains are 0.
        for (int i = 0; i < numSamples; ++i)
            gains[i] = crossfade.getNextValue();

        // The outgoing engine runs first for both channels, since the incoming one overwrites the
        // block in place and the input would be gone.
        for (size_t c = 0; c < numChannels; ++c)
        {
            auto* out = previousOutput.getWritePointer ((int) c);
            const auto* in = block.getChannelPointer (c);

            if (previous != nullptr)
                previous->channels[c]->process (in, out, numSamples);
            else
                juce::FloatVectorOperations::copy (out, in, numSamples);

            juce::FloatVectorOperations::multiply (out, gains, numSamples);
        }

        // Turns each gain g into 1 - g, for example 0.25 into 0.75, so the two engines' weights
        // add up to 1 at every sample.
        juce::FloatVectorOperations::multiply (gains, -1.0f, numSamples);
        juce::FloatVectorOperations::add (gains, 1.0f, numSamples);

        for (size_t c = 0; c < numChannels; ++c)
        {
            auto* samples = block.getChannelPointer (c);
            current->channels[c]->process (samples, samples, numSamples);
            juce::FloatVectorOperations::multiply (samples, gains, numSamples);
            juce::FloatVectorOperations::add (samples, previousOutput.getReadPointer ((int) c), numSamples);
        }
    }
    else
    {
        for (size_t c = 0; c < numChannels; ++c)
        {
            auto* samples = block.getChannelPointer (c);
            current->channels[c]->process (samples, samples, numSamples);
        }
    }

    // Reached on every chunk, so an engine that found the queue full is offered again until a slot
    // is free.
    if (! crossfade.isSmoothing())
        retirePrevious();

    // Channels past the second carry a copy of the first one's convolved output.
    for (auto c = numChannels; c < block.getNumChannels(); ++c)
        block.getSingleChannelBlock (c).copyFrom (block.getSingleChannelBlock (0));
}

//==============================================================================
void ConvolutionEngine::retirePrevious() noexcept
{
    if (previous == nullptr)
        return;

    // Freed on the loader thread; while the queue is full the engine stays here.
    auto& slot = retired[(size_t) retireWrite];

    // A slot still occupied means the reader has not come round to it, so the ring is full.
    if (slot.load (std::memory_order_acquire) != nullptr)
        return;

    slot.store (std::exchange (previous, nullptr), std::memory_order_release);
    retireWrite = (retireWrite + 1) % (int) retired.size();
    loaderWake.signal();
}

// The reading end: callers hold `buildLock`, or have stopped the loader. Slots fill in order, so
// the first empty one ends the search; the result tells whether anything was freed.
bool ConvolutionEngine::deleteRetired() noexcept
{
    for (bool any = false;; any = true)
    {
        auto& slot = retired[(size_t) retireRead];
        auto* engines = slot.load (std::memory_order_acquire);

        if (engines == nullptr)
            return any;

        delete engines;
        // Clearing the slot hands it back to the audio thread, so it comes after the delete.
        slot.store (nullptr, std::memory_order_release);
        retireRead = (retireRead + 1) % (int) retired.size();
    }
}
}
