// SPDX-License-Identifier: GPL-3.0-or-later
#include "DSP/SilenceGate.h"

#include "DSP/StereoChain.h"

#include <limits>

namespace
{
    // Measures how long an effect section has been silent at both ends and tells the caller when
    // it can be skipped. For each block shouldProcess tests the input and decides; if the section
    // runs, processed must follow with the buffer now holding the output, to extend or restart the
    // count. This constant marks an empty section: half the integer range passes any ordinary hold
    // time, yet adding a block to it cannot overflow.
    constexpr juce::int64 holdsNothing = std::numeric_limits<juce::int64>::max() / 2;

    /** The delay's right line is this much longer than its time (see AudioDelay). */
    constexpr double delayWidthFactor = 1.03;
}

void SilenceGate::prepare (double rate) noexcept
{
    sampleRate = rate > 0.0 ? rate : 44100.0;
    reset();
}

void SilenceGate::reset() noexcept
{
    quietSamples = holdsNothing;
    inputWasSilent = true;
    asleep.store (true, std::memory_order_relaxed);
}

bool SilenceGate::isSilent (const juce::AudioBuffer<float>& buffer, int numChannels) noexcept
{
    const auto channels = juce::jmin (numChannels, buffer.getNumChannels());

    for (int channel = 0; channel < channels; ++channel)
    {
        const auto range = juce::FloatVectorOperations::findMinAndMax (buffer.getReadPointer (channel), buffer.getNumSamples());

        if (range.getEnd() > silenceThreshold || range.getStart() < -silenceThreshold)
            return false;
    }

    return true;
}

double SilenceGate::quietGapOf (const StereoChain& chain) noexcept
{
    if (chain.isBypassed (DelayPos))
        return 0.0;

    // The time is in milliseconds: 500 gives 500 x 1.03 / 1000 = 0.515 s.
    return chain.get<DelayPos>().getDelayTime() * delayWidthFactor / 1000.0;
}

bool SilenceGate::shouldProcess (const juce::AudioBuffer<float>& buffer, int numChannels, double quietGapSeconds) noexcept
{
    inputWasSilent = isSilent (buffer, numChannels);
    // A gap of 0.515 s at 48000 Hz holds for about 1.015 x 48000 = 48720 samples.
    const auto holdSamples = (juce::int64) ((juce::jmax (0.0, quietGapSeconds) + marginSeconds) * sampleRate);
    const auto skip = inputWasSilent && quietSamples >= holdSamples;
    asleep.store (skip, std::memory_order_relaxed);
    return ! skip;
}

void SilenceGate::processed (const juce::AudioBuffer<float>& buffer, int numChannels) noexcept
{
    if (inputWasSilent && isSilent (buffer, numChannels))
        quietSamples = juce::jmin (holdsNothing, quietSamples + buffer.getNumSamples());
    else
        quietSamples = 0;
}
