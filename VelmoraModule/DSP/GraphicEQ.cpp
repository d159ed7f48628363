// SPDX-License-Identifier: GPL-3.0-or-later
#include "DSP/GraphicEQ.h"

namespace Velmora::DSP
{
//==============================================================================
GraphicEQBandParameters GraphicEQBandParameters::limited() const noexcept
{
    // Every field of the result is written below, so no value reaches the filters unlimited.
    const GraphicEQBandParameters defaults;
    GraphicEQBandParameters p;
    p.frequency = clampSetting (frequency, 20.0, 20000.0, defaults.frequency);
    p.gain = clampSetting (gain, -24.0, 24.0, defaults.gain);
    p.q = clampSetting (q, 0.1, 10.0, defaults.q);
    return p;
}

//==============================================================================
ASPiK::AudioFilterParameters GraphicEQBand::designFor (const GraphicEQBandParameters& p) noexcept
{
    using ASPiK::filterAlgorithm;
    // A gain of +6 dB, or exactly 0, picks the constant-Q peak and -6 dB the other one. The
    // initialiser's order is algorithm, frequency, Q, gain, so swapping the last two would compile
    // and mistune the band.
    return { p.gain >= 0.0 ? filterAlgorithm::kCQParaEQ : filterAlgorithm::kNCQParaEQ, p.frequency, p.q, p.gain };
}

//==============================================================================
void GraphicEQ::processBlock (juce::AudioBuffer<float>& buffer) noexcept
{
    const juce::ScopedNoDenormals noDenormals;

    processBands (buffer, [] (const GraphicEQBandParameters& p)
    {
        // The absolute value keeps cuts in: -3 dB runs, while 0.005 dB is skipped.
        return std::abs (p.gain) >= GraphicEQBand::minimumGain;
    });
}
}
