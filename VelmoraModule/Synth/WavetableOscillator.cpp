// SPDX-License-Identifier: GPL-3.0-or-later
#include "Synth/WavetableOscillator.h"
#include "Synth/BasicWaveTables.h"

#include <juce_core/juce_core.h>

#include <cmath>

namespace
{
    using Table = WavetableOscillator::Table;
    constexpr int size = WavetableOscillator::tableSize;

    const BasicWaveTables<WavetableOscillator::tableSize>& tables()
    {
        return BasicWaveTables<WavetableOscillator::tableSize>::get();
    }

    const Table& tableForType (int type)
    {
        switch (type)
        {
            case 0:  return tables().sine;
            case 1:  return tables().saw;
            case 2:  return tables().square;
            case 3:  return tables().triangle;
            default: return tables().silence;
        }
    }
}

WavetableOscillator::WavetableOscillator()
    : currentWavetable (&tables().sine)
{
}

void WavetableOscillator::prepare (double sampleRate)
{
    if (sampleRate <= 0.0)
        return;

    currentSampleRate = sampleRate;
    // A note sounding across a rate change would otherwise play at the wrong pitch.
    updateIncrement();
}

void WavetableOscillator::setFrequency (float hz)
{
    currentFrequency = hz;
    updateIncrement();
}

void WavetableOscillator::updateIncrement() noexcept
{
    phaseIncrement = currentSampleRate > 0.0 ? (double) currentFrequency * size / currentSampleRate : 0.0;

    // Keep the step inside one table length, so a single wrap per sample keeps the read in
    // bounds whatever the frequency (negative or non-finite frequencies stop the phase).
    if (! (phaseIncrement >= 0.0 && phaseIncrement < (double) size))
        phaseIncrement = phaseIncrement >= (double) size && std::isfinite (phaseIncrement) ? std::fmod (phaseIncrement, (double) size) : 0.0;
}

void WavetableOscillator::setWaveform (int type)
{
    currentWavetable = &tableForType (type);
}

float WavetableOscillator::getNextSample()
{
    const auto& t = *currentWavetable;
    const int i0 = (int) currentPhase;
    const int i1 = i0 + 1 == size ? 0 : i0 + 1;
    const auto frac = (float) (currentPhase - i0);

    auto v = t[(size_t) i0] + frac * (t[(size_t) i1] - t[(size_t) i0]);
    v = 0.95f * v + 0.05f * lastVal;
    lastVal = v;

    currentPhase += phaseIncrement;
    if (currentPhase >= size)
        currentPhase -= size;

    return v * 0.5f;
}
