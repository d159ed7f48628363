// SPDX-License-Identifier: GPL-3.0-or-later
#include "Synth/WavetableOscillator.h"
#include "Synth/BasicWaveTables.h"

#include <juce_core/juce_core.h>

#include <cmath>

namespace
{
    using Table = WavetableOscillator::Table;

    // Reads a single cycle from a shared table, interpolating between entries and smoothing the
    // result. `prepare` stores the rate, `setFrequency` turns it into a phase step, and
    // `getNextSample` reads at the current phase before moving on by that step.
    const BasicWaveTables<WavetableOscillator::tableSize>& waveTables()
    {
        return BasicWaveTables<WavetableOscillator::tableSize>::get();
    }

    const Table& tableForType (int type)
    {
        switch (type)
        {
            case 0:  return waveTables().sine;
            case 1:  return waveTables().saw;
            case 2:  return waveTables().square;
            case 3:  return waveTables().triangle;
            default: return waveTables().silence;
        }
    }
}

// Starting on a real table means `getNextSample` has no null pointer to check for. The step is
// zero until the first `setFrequency`.
WavetableOscillator::WavetableOscillator()
    : currentWavetable (&waveTables().sine)
{
}

void WavetableOscillator::prepare (double sampleRate)
{
    if (sampleRate <= 0.0)
        return;

    // The increment follows at the next `setFrequency` (every note sets one).
    currentSampleRate = sampleRate;
}

void WavetableOscillator::setFrequency (float hz)
{
    currentFrequency = hz;
    updateIncrement();
}

void WavetableOscillator::updateIncrement() noexcept
{
    // In table entries per sample: 440 Hz at 44100 Hz gives 440 * 1024 / 44100, about 10.22.
    phaseIncrement = currentSampleRate > 0.0 ? (double) currentFrequency * tableSize / currentSampleRate : 0.0;

    // Keep the step inside one table length, so a single wrap per sample keeps the read in
    // bounds whatever the frequency (negative or non-finite frequencies stop the phase).
    if (! (phaseIncrement >= 0.0 && phaseIncrement < (double) tableSize))
        phaseIncrement = phaseIncrement >= (double) tableSize && std::isfinite (phaseIncrement)
                             ? std::fmod (phaseIncrement, (double) tableSize)
                             : 0.0;
}

void WavetableOscillator::setWaveform (int type)
{
    currentWavetable = &tableForType (type);
}

float WavetableOscillator::getNextSample()
{
    const auto& t = *currentWavetable;
    const int i0 = (int) currentPhase;
    // The last entry interpolates towards the first, which closes the cycle.
    const int i1 = i0 + 1 == tableSize ? 0 : i0 + 1;
    const auto frac = (float) (currentPhase - i0);

    auto v = t[(size_t) i0] + frac * (t[(size_t) i1] - t[(size_t) i0]);
    // `lastVal` outlives `reset` and a change of waveform, so the smoother blends the first new
    // sample with the last old one.
    v = 0.95f * v + 0.05f * lastVal;
    lastVal = v;

    currentPhase += phaseIncrement;
    if (currentPhase >= tableSize)
        currentPhase -= tableSize;

    return v * 0.5f;
}
