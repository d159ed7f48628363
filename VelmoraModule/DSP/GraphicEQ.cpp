// SPDX-License-Identifier: GPL-3.0-or-later
#include "DSP/GraphicEQ.h"

namespace Velmora::DSP
{
//==============================================================================
GraphicEQBandParameters GraphicEQBandParameters::limited() const noexcept
{
    const GraphicEQBandParameters defaults;
    GraphicEQBandParameters p;
    p.frequency = clampSetting (frequency, 20.0, 20000.0, defaults.frequency);
    p.gain = clampSetting (gain, -24.0, 24.0, defaults.gain);
    p.q = clampSetting (q, 0.1, 10.0, defaults.q);
    return p;
}

//==============================================================================
GraphicEQBand::GraphicEQBand()
{
    for (auto& f : filter)
    {
        f.reset (sampleRate);
        f.setParameters (designFor (parameters));
    }
}

ASPiK::AudioFilterParameters GraphicEQBand::designFor (const GraphicEQBandParameters& p) noexcept
{
    using ASPiK::filterAlgorithm;
    return { p.gain >= 0.0 ? filterAlgorithm::kCQParaEQ : filterAlgorithm::kNCQParaEQ, p.frequency, p.q, p.gain };
}

void GraphicEQBand::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;

    for (auto& f : filter)
    {
        f.reset (sampleRate);
        f.setParameters (designFor (parameters));
        f.calculateFilterCoeffs();
    }
}

void GraphicEQBand::setParameters (const GraphicEQBandParameters& newParameters) noexcept
{
    if (newParameters == parameters)
        return;

    parameters = newParameters;

    for (auto& f : filter)
        f.setParameters (designFor (parameters));
}

//==============================================================================
void GraphicEQ::prepare (double newSampleRate, int samplesPerBlock)
{
    sampleRate = newSampleRate;
    blockSize = samplesPerBlock;
    control.prepare (newSampleRate);
}

int GraphicEQ::addBand (const GraphicEQBandParameters& parameters) { return control.add (parameters.limited()); }
void GraphicEQ::removeBand (int index) { control.remove (index); }
void GraphicEQ::setBandParameters (int index, const GraphicEQBandParameters& parameters) { control.set (index, parameters.limited()); }
GraphicEQBandParameters GraphicEQ::getBandParameters (int index) const { return control.get (index); }
int GraphicEQ::getNumBands() const { return control.size(); }
void GraphicEQ::clearBands() { control.clear(); }

void GraphicEQ::processBlock (juce::AudioBuffer<float>& buffer) noexcept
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
        if (std::abs (list.parameters[(size_t) i].gain) < GraphicEQBand::minimumGain)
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
