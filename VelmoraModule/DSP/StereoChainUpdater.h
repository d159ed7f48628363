// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DSP/StereoChain.h"

/** Sets the stages of a `StereoChain` from a preset snapshot at the start of every block: which
    stages are bypassed, the settings of the others, the tempo-synchronised delay time, and the
    cut filter with its cutoff ramp. The effects processor's rules limit every setting to its
    range (`Limits::effectsProcessor`); the sampler's pass the values as the preset holds them
    (`Limits::sampler`), except where a value would make a stage run away: the phaser's
    feedback stays within -1 .. 1 and its centre frequency not below 0 Hz, the reverb's room
    size and damping within 0 .. 1 (the delay stage keeps its own feedback below 100 %).

    Expensive work is guarded: the cut filter is redesigned only while its ramped cutoff moves,
    or when slope, type or a forced update ask for it; the master gain is set only when it
    changes or is forced. A bypassed stage keeps its settings.

    Threads: `prepare` while no block runs; `update` and `advanceCutoffRamp` on the audio thread,
    where they never allocate.
*/
class StereoChainUpdater
{
public:
    /** Ramp length of the cut filter's cutoff. */
    static constexpr double smoothingLengthInSeconds = 0.125;

    enum class Limits { effectsProcessor, sampler };

    /** Restarts the cutoff ramp for the rate; its current value jumps to its target. */
    void prepare (double sampleRate) noexcept;

    /** Applies the snapshot, stage by stage in chain order, and takes one step of the cutoff
        ramp. With `forceUpdate` the cut filter and the master gain are loaded even when their
        values did not change. The first update after `prepare` sets the cutoff and the master
        gain without ramps: nothing was heard before it that a jump could disturb, and a host
        that set its parameters before rendering hears them from the first sample. Another
        filter type or slope, the filter switched on or off, and a cutoff step too fast for the
        cascade to glide crossfade (`CutFilterStereo`); a change that comes while a crossfade
        still runs waits for the next block. */
    void update (StereoChain& chain, const EffectParams& p, double sampleRate, double tempoBpm, bool forceUpdate,
                 Limits limits = Limits::effectsProcessor) noexcept;

    /** Advances the cutoff ramp by `numSteps` samples: the rest of the block after `update`'s
        step, so the ramp runs in real time. */
    void advanceCutoffRamp (int numSteps) noexcept;

    /** The delay time the snapshot asks for, in ms (0.1 .. 10000): the free time, or with sync
        the note division at the tempo. */
    static float getDelayTimeMs (const EffectParams& p, double tempoBpm) noexcept;

    float getCurrentCutoff() const noexcept { return filterFc_smoothed.getCurrentValue(); }

private:
    void updateCutFilter (StereoChain& chain, const EffectParams& p, double sampleRate, bool forceUpdate, bool cold) noexcept;

    float previousFilterFc = 0.0f;
    FilterSlope previousFilterSlope = slope_12;
    FilterType previousFilterType = none;
    float previousMasterGain_dB = 0.0f;
    bool startCold = true; // the next update is the first since prepare
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> filterFc_smoothed;
};
