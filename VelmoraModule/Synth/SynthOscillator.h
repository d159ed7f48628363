// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

/** The oscillator of a synth voice. Owned by the voice; every call is made on the audio thread
    (prepare included, from the voice's sample-rate change) and must not allocate. */
class SynthOscillator
{
public:
    virtual ~SynthOscillator() = default;

    virtual void prepare (double sampleRate) = 0;
    virtual void reset() = 0;
    virtual float getNextSample() = 0;
    virtual void setFrequency (float hz) = 0;
    virtual void setWaveform (int type) = 0;
    virtual void setPulseWidth (float pulseWidth) = 0;
};
