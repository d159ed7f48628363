// SPDX-License-Identifier: GPL-3.0-or-later
#include "DSP/LFO.h"

#include <cmath>

// Hands the framework's oscillator a shape function that it calls with its running phase, so
// choosing a type swaps only that function. The constructor installs the sine, so a shape is in
// place before `setType` is called.
LFO::LFO()
{
    initialise (&LFO::sine);
}

float LFO::sine (float x) noexcept { return std::sin (x); }
float LFO::saw (float x) noexcept { return x / juce::MathConstants<float>::pi; }
// The phase 0 belongs to the upper half, so the output is only ever -1 or 1.
float LFO::square (float x) noexcept { return x < 0.0f ? -1.0f : 1.0f; }

void LFO::prepareLfo (double sampleRate, int samplesPerBlock, int outputChannels)
{
    // Counts of 0 or less are raised to 1 before the conversion to unsigned, where a negative one
    // would become huge.
    prepare ({ sampleRate, (juce::uint32) juce::jmax (1, samplesPerBlock), (juce::uint32) juce::jmax (1, outputChannels) });
}

void LFO::setRate (float rateHz) noexcept
{
    setFrequency (rateHz, true);
}

void LFO::setType (LfoType type) noexcept
{
    // A plain function pointer fits the std::function's local storage: no allocation here.
    switch (type)
    {
        case lfoSin:    initialise (&LFO::sine); break;
        case lfoSaw:    initialise (&LFO::saw); break;
        case lfoSquare: initialise (&LFO::square); break;
        default:        break;
    }
}
