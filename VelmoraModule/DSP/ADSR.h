// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Parameters/PresetRecords.h"

namespace kvo
{
/** Per-voice amplitude envelope: attack, decay, sustain, release, plus a 5 ms quick-kill
    segment used when a voice is stolen.

    Each segment is a one-pole approach towards a target just beyond its end point (attack
    towards 1 + targetRatioA, the others towards their end minus targetRatioDR), so a segment of
    r samples covers its span in about r samples and then stops exactly at its end.

    Owned by a voice and used on the audio thread only; every call is allocation-free. Rates are
    lengths in samples, times in `ADSRParameters` are seconds.
*/
class ADSR
{
public:
    enum envState
    {
        env_idle = 0,
        env_attack = 1,
        env_decay = 2,
        env_sustain = 3,
        env_release = 4,
        env_quick_kill = 5
    };

    ADSR() noexcept;

    /** Stores the rate; it takes effect at the next `setParameters`. */
    void setSampleRate (double newSampleRate) noexcept;

    void setParameters (const ADSRParameters& newParameters) noexcept;
    const ADSRParameters& getParameters() const noexcept { return parameters; }

    void setAttackRate (double rateSamples) noexcept;
    void setDecayRate (double rateSamples) noexcept;
    void setReleaseRate (double rateSamples) noexcept;
    void setQuickKillRate (double rateSamples) noexcept;
    /** Kept as given. Above 1 the decay ends at once at that level; below 0 the level is
        held below silence (the sound inverted) and a release from it ends at once. */
    void setSustainLevel (double level) noexcept;
    void setTargetRatioA (double ratio) noexcept;
    void setTargetRatioDR (double ratio) noexcept;

    /** On: attack from the current level (no jump to 0). Off: release unless idle. */
    void gate (bool on) noexcept;

    /** Advances one sample and returns the new level. */
    double process() noexcept
    {
        switch (state)
        {
            case env_idle:
            case env_sustain:
                break;

            case env_attack:
                output = attackBase + output * attackCoef;
                if (output >= 1.0)
                {
                    output = 1.0;
                    state = env_decay;
                }
                break;

            case env_decay:
                output = decayBase + output * decayCoef;
                if (output <= sustainLevel)
                {
                    output = sustainLevel;
                    state = env_sustain;
                }
                break;

            case env_release:
                output = releaseBase + output * releaseCoef;
                if (output <= 0.0)
                {
                    output = 0.0;
                    state = env_idle;
                }
                break;

            case env_quick_kill:
                output = quickKillBase + output * quickKillCoef;
                if (output <= 0.0)
                {
                    output = 0.0;
                    state = env_idle;
                }
                break;
        }

        return output;
    }

    /** Advances up to `count` samples and writes each new level to `levels`, as `count` calls
        of process() would, but stops after the sample at which the envelope falls idle (none
        while it is idle). Returns the number of levels written.

        A moving segment is stepped four samples at a time: the four levels are computed from
        the first with the segment's coefficient raised to the powers 1 to 4, so only one step
        per four samples waits for the one before. They differ from levels summed one sample at
        a time by rounding in the last bits of a double. */
    int processInto (float* levels, int count) noexcept;

    double getOutput() const noexcept { return output; }
    envState getState() const noexcept { return state; }
    bool isActive() const noexcept { return state != env_idle; }

    void reset() noexcept;
    void quickKill() noexcept { state = env_quick_kill; }

    static constexpr double quickKillSeconds = 0.005;

private:
    static double calcCoef (double rateSamples, double targetRatio) noexcept;

    /** One segment of processInto: levels from `filled` on until `count` or until the level
        reaches `end` (rising: from below; falling: from above), where it is clamped and the
        state becomes `next`. Returns the new fill. */
    int processSegmentInto (float* levels, int filled, int count, double base, double coef, bool rising,
                            double end, envState next) noexcept;

    double sampleRate = 44100.0;
    envState state = env_idle;
    double output = 0.0;

    double attackRate = 0.0, decayRate = 0.0, releaseRate = 0.0, quickKillRate = 0.0;
    double attackCoef = 0.0, decayCoef = 0.0, releaseCoef = 0.0, quickKillCoef = 0.0;
    double attackBase = 0.0, decayBase = 0.0, releaseBase = 0.0, quickKillBase = 0.0;
    double sustainLevel = 1.0;
    double targetRatioA = 0.3;
    double targetRatioDR = 0.0001;

    ADSRParameters parameters;
};
} // namespace kvo
