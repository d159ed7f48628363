// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DSP/AspikDynamics.h"
#include "DSP/EffectUnitContext.h"
#include "DSP/StereoLoop.h"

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

        Velmora::DSP::processStereoInPlace (context.getOutputBlock(), [this] (size_t channel, SampleType sample) noexcept
        {
            return static_cast<SampleType> (outLimiter[channel].processAudioSample (sample));
        });
    }

private:
    int numChannels = 2;
    double sampleRate = 44100.0;
    ASPiK::PeakLimiter outLimiter[Velmora::DSP::maxUnitChannels];
};
