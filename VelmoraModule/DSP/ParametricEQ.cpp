// SPDX-License-Identifier: GPL-3.0-or-later
#include "DSP/ParametricEQ.h"

namespace Velmora::DSP
{
//==============================================================================
EQBandParameters EQBandParameters::limited() const noexcept
{
    const EQBandParameters defaults;
    EQBandParameters p = *this;
    p.type = ASPiK::clampEnum (type, EQBandType::Bell, EQBandType::Tilt);
    p.frequency = clampSetting (frequency, 20.0, 20000.0, defaults.frequency);
    p.gain = clampSetting (gain, -24.0, 24.0, defaults.gain);
    p.q = clampSetting (q, 0.1, 10.0, defaults.q);
    return p;
}

//==============================================================================
EQBand::EQBand()
{
    for (auto& f : filter)
        f.reset (sampleRate);

    updateFilters();
}

ASPiK::AudioFilterParameters EQBand::designFor (const EQBandParameters& p) noexcept
{
    using ASPiK::filterAlgorithm;
    auto algorithm = filterAlgorithm::kCQParaEQ;

    switch (p.type)
    {
        case EQBandType::Bell:      algorithm = p.gain >= 0.0 ? filterAlgorithm::kCQParaEQ : filterAlgorithm::kNCQParaEQ; break;
        case EQBandType::LowShelf:  algorithm = filterAlgorithm::kLowShelf; break;
        case EQBandType::HighShelf: algorithm = filterAlgorithm::kHiShelf; break;
        case EQBandType::LowPass:   algorithm = filterAlgorithm::kLPF2; break;
        case EQBandType::HighPass:  algorithm = filterAlgorithm::kHPF2; break;
        case EQBandType::Notch:     algorithm = filterAlgorithm::kBSF2; break;
        case EQBandType::BandPass:  algorithm = filterAlgorithm::kBPF2; break;
        case EQBandType::Tilt:      algorithm = filterAlgorithm::kLowShelf; break;
    }

    return { algorithm, p.frequency, p.q, p.gain };
}

void EQBand::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;

    for (auto& f : filter)
    {
        f.reset (sampleRate);
        f.setParameters (designFor (parameters));
        f.calculateFilterCoeffs();   // the settings may be unchanged while the rate is new
    }
}

void EQBand::setParameters (const EQBandParameters& newParameters) noexcept
{
    if (newParameters == parameters)
        return;

    parameters = newParameters;
    updateFilters();
}

void EQBand::updateFilters() noexcept
{
    const auto design = designFor (parameters);

    for (auto& f : filter)
        f.setParameters (design);
}

//==============================================================================
void ParametricEQ::prepare (double newSampleRate, int samplesPerBlock)
{
    sampleRate = newSampleRate;
    blockSize = samplesPerBlock;
    control.prepare (newSampleRate);
}

int ParametricEQ::addBand (const EQBandParameters& parameters)
{
    return control.add (parameters.limited());
}

void ParametricEQ::removeBand (int index)
{
    control.remove (index);
}

void ParametricEQ::setBandParameters (int index, const EQBandParameters& parameters)
{
    control.set (index, parameters.limited());
}

EQBandParameters ParametricEQ::getBandParameters (int index) const
{
    return control.get (index);
}

int ParametricEQ::getNumBands() const
{
    return control.size();
}

void ParametricEQ::clearBands()
{
    control.clear();
}

void ParametricEQ::processBlock (juce::AudioBuffer<float>& buffer) noexcept
{
    const juce::ScopedNoDenormals noDenormals;

    if (control.acquire())
        slots.apply (control.current());

    const auto& list = control.current();
    const auto numSamples = buffer.getNumSamples();

    if (buffer.getNumChannels() <= 0)
        return;

    auto* left = buffer.getWritePointer (0);
    auto* right = buffer.getNumChannels() > 1 ? buffer.getWritePointer (1) : nullptr;

    for (int i = 0; i < list.numBands; ++i)
    {
        if (! list.parameters[(size_t) i].enabled)
            continue;

        auto& band = slots.bands[(size_t) list.slots[(size_t) i]];
        auto& leftFilter = band.getFilter (0);

        if (right == nullptr)
        {
            for (int n = 0; n < numSamples; ++n)
                left[n] = static_cast<float> (leftFilter.processAudioSample (left[n]));

            continue;
        }

        // The channels are independent: running them side by side overlaps their filter chains.
        auto& rightFilter = band.getFilter (1);

        for (int n = 0; n < numSamples; ++n)
        {
            left[n] = static_cast<float> (leftFilter.processAudioSample (left[n]));
            right[n] = static_cast<float> (rightFilter.processAudioSample (right[n]));
        }
    }
}
}
