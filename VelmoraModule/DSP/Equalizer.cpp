// SPDX-License-Identifier: GPL-3.0-or-later
#include "DSP/Equalizer.h"

#include "DSP/StereoLoop.h"

#include <algorithm>

void Equalizer::prepare (const juce::dsp::ProcessSpec& spec)
{
    numChannels = static_cast<int> (spec.numChannels);
    sampleRate = static_cast<float> (spec.sampleRate);

    for (size_t c = 0; c < Velmora::DSP::maxUnitChannels; ++c)
    {
        for (auto* filter : { &lowShelf[c], &midNotch[c], &highShelf[c] })
        {
            // A reset keeps the design, and unchanged settings are not redesigned: design for
            // this rate explicitly, or a new rate would move every band.
            filter->reset (spec.sampleRate);
            filter->setSampleRate (spec.sampleRate);
        }
    }

    applyBandSettings();
}

void Equalizer::setParameters (const EqualizerParameters& p) noexcept
{
    // As given: the filters keep their design frequency below half the rate and give a Q of
    // 0 or less the default, so no value makes them unstable.
    parameters = p;

    lowShelfParameters.fc = parameters.lowFc;
    lowShelfParameters.boostCut_dB = parameters.lowGain;
    lowShelfParameters.Q = parameters.lowQ;

    midParameters.algorithm = parameters.midGain >= 0.0f ? ASPiK::filterAlgorithm::kCQParaEQ
                                                         : ASPiK::filterAlgorithm::kNCQParaEQ;
    midParameters.fc = parameters.midFc;
    midParameters.boostCut_dB = parameters.midGain;
    midParameters.Q = parameters.midQ;

    highShelfParameters.fc = parameters.highFc;
    highShelfParameters.boostCut_dB = parameters.highGain;
    highShelfParameters.Q = parameters.highQ;

    applyBandSettings();
}

void Equalizer::applyBandSettings() noexcept
{
    for (size_t c = 0; c < Velmora::DSP::maxUnitChannels; ++c)
    {
        lowShelf[c].setParameters (lowShelfParameters);
        midNotch[c].setParameters (midParameters);
        highShelf[c].setParameters (highShelfParameters);
    }
}

float Equalizer::processSample (size_t channel, float sample) noexcept
{
    auto x = lowShelf[channel].processAudioSample (sample);
    x = midNotch[channel].processAudioSample (x);
    return static_cast<float> (highShelf[channel].processAudioSample (x));
}

void Equalizer::processBlock (juce::dsp::AudioBlock<float> block) noexcept
{
    juce::ScopedNoDenormals noDenormals;

    Velmora::DSP::processStereoInPlace (block, [this] (size_t channel, float sample) noexcept
    {
        return processSample (channel, sample);
    });
}
