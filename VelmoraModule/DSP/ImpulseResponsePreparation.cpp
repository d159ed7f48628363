// SPDX-License-Identifier: GPL-3.0-or-later
#include "DSP/ImpulseResponsePreparation.h"

#include <algorithm>
#include <cmath>

namespace Velmora::DSP::ImpulseResponsePreparation
{
// The samples are copied, so the result no longer depends on the caller's pointers, and it always
// holds at least one sample for the steps that follow.
juce::AudioBuffer<float> limitChannels (const float* const* channels, int numChannels, int numSamples)
{
    const auto kept = std::min (numChannels, 2);

    if (kept <= 0 || numSamples <= 0)
    {
        // A unit impulse convolves to the input itself, so an empty response passes the signal
        // instead of silencing it.
        juce::AudioBuffer<float> unit (1, 1);
        unit.setSample (0, 0, 1.0f);
        return unit;
    }

    juce::AudioBuffer<float> result (kept, numSamples);

    for (int c = 0; c < kept; ++c)
        result.copyFrom (c, 0, channels[c], numSamples);

    return result;
}

juce::AudioBuffer<float> trimSilence (const juce::AudioBuffer<float>& response)
{
    // -80 dB is a gain of 0.0001. The comparisons below are strict, so a sample exactly at the
    // threshold is kept.
    const auto threshold = juce::Decibels::decibelsToGain (-80.0f);
    const auto numChannels = response.getNumChannels();
    const auto numSamples = response.getNumSamples();
    int leading = numSamples, trailing = numSamples;

    for (int c = 0; c < numChannels; ++c)
    {
        const auto* samples = response.getReadPointer (c);
        int first = 0, fromEnd = 0;

        while (first < numSamples && std::abs (samples[first]) < threshold)
            ++first;

        while (fromEnd < numSamples && std::abs (samples[numSamples - 1 - fromEnd]) < threshold)
            ++fromEnd;

        // The shortest silence of all channels decides, which keeps the channels aligned: 100
        // quiet samples on the left and 40 on the right cut 40 from both.
        leading = std::min (leading, first);
        trailing = std::min (trailing, fromEnd);
    }

    // Here `leading` and `trailing` both cover the whole response, so the copy below would start
    // past its end.
    if (leading == numSamples)
    {
        juce::AudioBuffer<float> silent (numChannels, 1);
        silent.clear();
        return silent;
    }

    juce::AudioBuffer<float> result (numChannels, std::max (1, numSamples - leading - trailing));

    for (int c = 0; c < numChannels; ++c)
        result.copyFrom (c, 0, response, c, leading, result.getNumSamples());

    return result;
}

juce::AudioBuffer<float> resample (const juce::AudioBuffer<float>& response, double sourceRate, double targetRate)
{
    if (sourceRate == targetRate)
        return response;

    const auto ratio = sourceRate / targetRate;
    // The memory source only refers to this buffer, so the copy has to outlive the resampler.
    auto source = response;
    juce::MemoryAudioSource memory (source, false);
    juce::ResamplingAudioSource resampler (&memory, false, response.getNumChannels());

    // The ratio is source samples per output sample: 1000 samples from 48 kHz to 96 kHz give 1000
    // / 0.5 = 2000.
    const auto length = juce::roundToInt (std::max (1.0, response.getNumSamples() / ratio));
    // The ratio is set first because `prepareToPlay` sizes its working buffer from it.
    resampler.setResamplingRatio (ratio);
    resampler.prepareToPlay (length, sourceRate);

    juce::AudioBuffer<float> result (response.getNumChannels(), length);
    resampler.getNextAudioBlock ({ &result, 0, length });
    return result;
}

void normalise (juce::AudioBuffer<float>& response) noexcept
{
    // Summed in single precision, channel by channel, as the framework does.
    float largest = 0.0f;

    for (int c = 0; c < response.getNumChannels(); ++c)
    {
        const auto* samples = response.getReadPointer (c);
        float energy = 0.0f;

        for (int i = 0; i < response.getNumSamples(); ++i)
            energy += samples[i] * samples[i];

        largest = std::max (largest, energy);
    }

    if (largest < 1.0e-8f)
        return;

    // One gain for all channels keeps their balance: energies of 4 and 1 give 0.125 / 2 = 0.0625
    // for both.
    response.applyGain (0.125f / std::sqrt (largest));
}
}
