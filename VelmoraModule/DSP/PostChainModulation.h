// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DSP/AspikDelays.h"
#include "Parameters/PresetRecords.h"

#include <juce_audio_basics/juce_audio_basics.h>

/** The flanger, tremolo and auto-pan that both sound engines run sample by sample after their
    effect chain, with the two oscillator phases they keep between blocks.

    Per sample, on channel 0 (left) and channel 1 (right; a mono buffer feeds its one channel
    to both sides and gets only channel 0 back):
    - flanger (mix > 0): the frame goes through the stereo flanger; each side moves towards its
      flanged value by the mix;
    - tremolo (mix > 0): both sides x 1 - mix x depth x (lfo + 1) / 2, with lfo the sine of the
      phase, a square of it (waveform 1) or a rising ramp from -1 (waveform 2);
    - auto-pan (mix > 0, two channels or more): with pan = depth x mix x sin(phase), left x
      clamp((2 - pan) / 2, 0, 1) and right x clamp((2 + pan) / 2, 0, 1).
    A phase advances only while its mix is above 0, so a paused effect resumes where it stopped.
    Rates are limited to 0.01 .. 20 Hz; flanger depth to 0 .. 100 % and feedback to -100 .. 100 %.

    Threads: `prepare` and `reset` while no block runs (the flanger's lines are allocated
    there); `process` on the audio thread, where it never allocates or locks.
*/
class PostChainModulation
{
public:
    /** Allocates the flanger's lines for the rate and restarts both phases. */
    void prepare (double sampleRate);

    /** Clears the flanger's lines and restarts both phases at the prepared rate. */
    void reset();

    /** In place over the whole buffer; does nothing to an empty buffer or before `prepare`. */
    void process (juce::AudioBuffer<float>& buffer, const EffectParams& params) noexcept;

    double getSampleRate() const noexcept { return sampleRate; }
    double getTremoloPhase() const noexcept { return tremoloPhase; }
    double getAutoPanPhase() const noexcept { return autoPanPhase; }

    static constexpr double minRateHz = 0.01;
    static constexpr double maxRateHz = 20.0;

private:
    ASPiK::ModulatedDelay flangerProcessor;
    double sampleRate = 0.0;
    double tremoloPhase = 0.0, autoPanPhase = 0.0;
};
