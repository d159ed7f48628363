// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DSP/AspikDynamics.h"
#include "DSP/EffectUnitContext.h"
#include "DSP/StereoLoop.h"
#include "Parameters/PresetRecords.h"

#include <algorithm>

/** The compressor stage: one feed-forward compressor per channel (soft knee, 10 dB wide) with
    a wet/dry mix in percent. The `knee` setting is carried but does not change the processing.

    Threads: `prepare` while no block runs; `setParams` and `process` on the audio thread.
*/
template <typename SampleType>
class VCompressorProcessor
{
public:
    VCompressorProcessor()
    {
        for (auto& p : processor)
            p.reset (sampleRate);
    }

    void prepare (const juce::dsp::ProcessSpec& spec)
    {
        numChannels = static_cast<int> (spec.numChannels);
        sampleRate = spec.sampleRate;

        for (auto& p : processor)
            p.reset (sampleRate);

        updateProcessor();
    }

    /** Clears every channel's detector and side chain at the stored rate. */
    void reset() noexcept
    {
        for (auto& p : processor)
            p.reset (sampleRate);
    }

    CompressorParameters& getParams() noexcept { return params; }

    /** Stores the settings as given (the dynamics processor keeps a ratio below 1 at 1 and
        negative times at 0) and hands them to every channel. */
    void setParams (const CompressorParameters& p) noexcept
    {
        params = p;
        updateProcessor();
    }

    template <typename ProcessContext>
    void process (const ProcessContext& context) noexcept
    {
        if (! Velmora::DSP::routeInputToOutput (context))
            return;

        juce::ScopedNoDenormals noDenormals;
        const auto wet = static_cast<double> (params.mix) / 100.0;

        Velmora::DSP::processStereoInPlace (context.getOutputBlock(), [this, wet] (size_t channel, SampleType sample) noexcept
        {
            const double x = sample;
            const auto w = processor[channel].processAudioSample (x);
            return static_cast<SampleType> (wet >= 1.0 ? w : x * (1.0 - wet) + w * wet);
        });
    }

private:
    void updateProcessor() noexcept
    {
        auto p = processor[0].getParameters();
        p.ratio = params.ratio;
        p.threshold_dB = params.threshold;
        p.outputGain_dB = params.makeup;
        p.attackTime_mSec = params.attack;
        p.releaseTime_mSec = params.release;

        for (auto& each : processor)
            each.setParameters (p);
    }

    int numChannels = 2;
    double sampleRate = 44100.0;
    ASPiK::DynamicsProcessor processor[Velmora::DSP::maxUnitChannels];
    CompressorParameters params;
};
