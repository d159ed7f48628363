// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DSP/AspikDynamics.h"
#include "DSP/EffectUnitContext.h"

/** The limiter stage: one peak limiter per channel with its ceiling at -10 dBFS (5 ms attack,
    25 ms release, no make-up gain). It has no settings.

    Threads: `prepare` while no block runs; `process` on the audio thread.
*/
template <typename SampleType>
class PeakLimiterProcessor
{
public:
    static constexpr double ceiling_dB = -10.0;

    PeakLimiterProcessor()
    {
        for (auto& limiter : outLimiter)
            limiter.reset (sampleRate);
    }

    void prepare (const juce::dsp::ProcessSpec& spec)
    {
        numChannels = static_cast<int> (spec.numChannels);
        sampleRate = spec.sampleRate;

        for (auto& limiter : outLimiter)
        {
            limiter.reset (sampleRate);
            limiter.setThreshold_dB (ceiling_dB);
            limiter.setMakeUpGain_dB (0.0);
        }
    }

    void reset() noexcept {}

    template <typename ProcessContext>
    void process (const ProcessContext& context) noexcept
    {
        if (! Velmora::DSP::routeInputToOutput (context))
            return;

        juce::ScopedNoDenormals noDenormals;
        auto& block = context.getOutputBlock();
        const auto numSamples = block.getNumSamples();

        // Both channels in one loop: their detectors are independent, so the CPU overlaps them.
        if (block.getNumChannels() >= 2)
        {
            auto* left = block.getChannelPointer (0);
            auto* right = block.getChannelPointer (1);

            for (size_t i = 0; i < numSamples; ++i)
            {
                left[i] = static_cast<SampleType> (outLimiter[0].processAudioSample (left[i]));
                right[i] = static_cast<SampleType> (outLimiter[1].processAudioSample (right[i]));
            }
        }
        else if (block.getNumChannels() == 1)
        {
            auto* samples = block.getChannelPointer (0);

            for (size_t i = 0; i < numSamples; ++i)
                samples[i] = static_cast<SampleType> (outLimiter[0].processAudioSample (samples[i]));
        }
    }

private:
    int numChannels = 2;
    double sampleRate = 44100.0;
    ASPiK::PeakLimiter outLimiter[Velmora::DSP::maxUnitChannels];
};
