// SPDX-License-Identifier: GPL-3.0-or-later
#include "DSP/ParametricEQ.h"

#include "DSP/EQResponse.h"

namespace Velmora::DSP
{
//==============================================================================
EQBandParameters EQBandParameters::limited() const noexcept
{
    // Supplies the fallback passed as the last argument of each clampSetting call below.
    const EQBandParameters defaults;
    EQBandParameters p = *this;
    // The bounds are the first and last enumerators, so a type added after Tilt needs the upper
    // bound moved too.
    p.type = ASPiK::clampEnum (type, EQBandType::Bell, EQBandType::Tilt);
    p.frequency = clampSetting (frequency, 20.0, 20000.0, defaults.frequency);
    p.gain = clampSetting (gain, -24.0, 24.0, defaults.gain);
    p.q = clampSetting (q, 0.1, 10.0, defaults.q);
    return p;
}

//==============================================================================
ASPiK::AudioFilterParameters EQBand::designFor (const EQBandParameters& p) noexcept
{
    using ASPiK::filterAlgorithm;
    // Stays in force if the type matches no case, since this function does not call limited()
    // itself.
    auto algorithm = filterAlgorithm::kCQParaEQ;

    switch (p.type)
    {
        // Boost and cut use different algorithms: +6 dB and exactly 0 dB take kCQParaEQ, -6 dB
        // takes kNCQParaEQ.
        case EQBandType::Bell:      algorithm = p.gain >= 0.0 ? filterAlgorithm::kCQParaEQ : filterAlgorithm::kNCQParaEQ; break;
        case EQBandType::LowShelf:  algorithm = filterAlgorithm::kLowShelf; break;
        case EQBandType::HighShelf: algorithm = filterAlgorithm::kHiShelf; break;
        case EQBandType::LowPass:   algorithm = filterAlgorithm::kLPF2; break;
        case EQBandType::HighPass:  algorithm = filterAlgorithm::kHPF2; break;
        case EQBandType::Notch:     algorithm = filterAlgorithm::kBSF2; break;
        case EQBandType::BandPass:  algorithm = filterAlgorithm::kBPF2; break;
        case EQBandType::Tilt:      algorithm = filterAlgorithm::kLowShelf; break;
    }

    // Positional: q goes before gain here, the reverse of their order in EQBandParameters.
    return { algorithm, p.frequency, p.q, p.gain };
}

//==============================================================================
void ParametricEQ::processBlock (juce::AudioBuffer<float>& buffer) noexcept
{
    // Decaying filter state can reach denormal values, which are slow to compute; they are flushed
    // to zero until this returns.
    const juce::ScopedNoDenormals noDenormals;

    processBands (buffer, [] (const EQBandParameters& p) { return p.enabled; });
}

double ParametricEQ::getMagnitudeAtFrequency (double frequencyHz) const
{
    // Bands, count and sample rate come from the same snapshot, so they belong together.
    const auto list = getSnapshot();
    return EQResponse::magnitudeDb (list.bands.data(), list.numBands, list.sampleRate, frequencyHz);
}

void ParametricEQ::getFrequencyResponse (float* magnitudes, const float* frequencies, int count) const
{
    // Taken once, before the loop: calling getMagnitudeAtFrequency per point could mix two lists
    // in one curve if an edit came between.
    const auto list = getSnapshot();

    // Both arrays must hold count elements; a count of zero or less writes nothing.
    for (int i = 0; i < count; ++i)
        magnitudes[i] = (float) EQResponse::magnitudeDb (list.bands.data(), list.numBands, list.sampleRate, frequencies[i]);
}
}
