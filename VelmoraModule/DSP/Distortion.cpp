// SPDX-License-Identifier: GPL-3.0-or-later
#include "DSP/Distortion.h"

#include <algorithm>

void Distortion::prepare (const juce::dsp::ProcessSpec& spec)
{
    numChannels = static_cast<int> (spec.numChannels);
    sampleRate = static_cast<float> (spec.sampleRate);

    for (auto& tube : amplifier)
    {
        // A fresh amplifier: filters whose settings did not change are not redesigned by a
        // reset, so a reused one would keep the previous rate's tone filter.
        tube = ASPiK::ClassATubePre();
        tube.reset (spec.sampleRate);
        tube.setParameters (tubeParameters);
    }
}

void Distortion::setParameters (const DistortionParameters& p) noexcept
{
    // As given: the shelf keeps its design frequency below half the rate.
    parameters = p;

    tubeParameters.inputLevel_dB = parameters.inputGain_dB;
    tubeParameters.saturation = 1.0;
    tubeParameters.asymmetry = 0.0;
    tubeParameters.outputLevel_dB = parameters.outputGain_dB;
    tubeParameters.lowShelf_fc = 0.0;
    tubeParameters.lowShelfBoostCut_dB = 0.0;
    tubeParameters.highShelf_fc = parameters.filterFrequency;
    tubeParameters.highShelfBoostCut_dB = parameters.filterGain_dB;

    for (auto& tube : amplifier)
        tube.setParameters (tubeParameters);
}

void Distortion::processBlock (juce::dsp::AudioBlock<float> block) noexcept
{
    juce::ScopedNoDenormals noDenormals;

    // Stage by stage over short chunks: successive samples' waveshaping can then overlap,
    // which a sample-by-sample walk through twelve serial stages does not allow.
    constexpr size_t chunkSize = 64;
    double chunk[chunkSize];
    const auto channels = std::min (block.getNumChannels(), Velmora::DSP::maxUnitChannels);

    for (size_t c = 0; c < channels; ++c)
    {
        auto* samples = block.getChannelPointer (c);

        for (size_t start = 0; start < block.getNumSamples(); start += chunkSize)
        {
            const auto n = std::min (chunkSize, block.getNumSamples() - start);
            std::copy (samples + start, samples + start + n, chunk);
            amplifier[c].processAudioBlock (chunk, n);

            for (size_t i = 0; i < n; ++i)
                samples[start + i] = static_cast<float> (chunk[i]);
        }
    }
}
