// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** The steps that turn a decoded impulse response into the one the convolution plays, the
    same steps and rules as the framework's convolution loader: at most two channels, the
    silent ends trimmed, resampled to the processing rate, normalised. They allocate: call them
    off the audio thread. */
namespace Velmora::DSP::ImpulseResponsePreparation
{
    /** The first two channels (fewer when there are fewer); a response without channels or
        samples becomes a one-sample unit impulse. */
    juce::AudioBuffer<float> limitChannels (const float* const* channels, int numChannels, int numSamples);

    /** Cuts the stretches at both ends in which every channel stays below -80 dB; a response
        that never reaches it becomes one silent sample per channel. */
    juce::AudioBuffer<float> trimSilence (const juce::AudioBuffer<float>& response);

    /** The response resampled from `sourceRate` to `targetRate` by the framework's resampling
        source, round (length x target / source) samples long (at least one). */
    juce::AudioBuffer<float> resample (const juce::AudioBuffer<float>& response, double sourceRate, double targetRate);

    /** Scales every channel by 0.125 / sqrt (the largest channel energy), unless that energy is
        below 1e-8. */
    void normalise (juce::AudioBuffer<float>& response) noexcept;
}
