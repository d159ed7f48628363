// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Synth/SynthOscillator.h"

#include <array>

/** Single-cycle table oscillator with linear interpolation and a light one-pole smoother on
    its output (0.95 new, 0.05 previous), at half amplitude.

    Waveforms: 0 sine, 1 saw, 2 square, 3 triangle; any other type is silence. The tables are
    built once per process and shared by every oscillator, so switching waveform on the audio
    thread only changes a pointer.
*/
class WavetableOscillator final : public SynthOscillator
{
public:
    static constexpr int tableSize = 1024;
    using Table = std::array<float, tableSize>;

    WavetableOscillator();

    /** Keeps the frequency in Hz: the step is recomputed for the new rate. Ignores rates <= 0. */
    void prepare (double sampleRate) override;
    /** Phase back to the start of the table. */
    void reset() override { currentPhase = 0.0; }
    float getNextSample() override;
    void setFrequency (float hz) override;
    /** Phase and step are kept. */
    void setWaveform (int type) override;
    /** The tables have a fixed shape: no pulse width. */
    void setPulseWidth (float) override {}

private:
    void updateIncrement() noexcept;

    double currentSampleRate = 44100.0;
    float currentFrequency = 440.0f;
    double currentPhase = 0.0;
    double phaseIncrement = 0.0;
    const Table* currentWavetable = nullptr;
    float lastVal = 0.0f;
};
