// SPDX-License-Identifier: GPL-3.0-or-later
#include "DSP/ADSR.h"

#include <algorithm>
#include <cmath>

namespace kvo
{
namespace
{
    // Floor for both target ratios. calcCoef divides by the ratio and takes a logarithm, so it
    // needs a ratio above zero.
    constexpr double minimumTargetRatio = 0.000000001;
}

ADSR::ADSR() noexcept
{
    // Ratios first: every coefficient and base below is derived from them.
    setTargetRatioA (0.3);
    setTargetRatioDR (0.0001);
    // A rate of 0 gives a coefficient of 0, so until setParameters runs, each moving segment jumps
    // to its end in one step.
    setAttackRate (0.0);
    setDecayRate (0.0);
    setReleaseRate (0.0);
    setQuickKillRate (0.0);
    setSustainLevel (1.0);
    reset();
}

// Solves coef^rateSamples = targetRatio / (1 + targetRatio): over that many steps the distance to
// the target shrinks from 1 + ratio to ratio, which is one full span. With ratio 0.3 and 100
// samples, ln(1.3 / 0.3) is 1.466 and the coefficient is exp(-0.01466), about 0.9854.
double ADSR::calcCoef (double rateSamples, double targetRatio) noexcept
{
    return rateSamples <= 0.0 ? 0.0 : std::exp (-std::log ((1.0 + targetRatio) / targetRatio) / rateSamples);
}

void ADSR::setSampleRate (double newSampleRate) noexcept
{
    if (newSampleRate <= 0.0)
        return;

    // Takes effect at the next setParameters, which every owner calls after it.
    sampleRate = newSampleRate;
}

// Leaves state and output alone, so a moving segment continues from its current level on the new
// curve, and a held sustain keeps the level it reached.
void ADSR::setParameters (const ADSRParameters& newParameters) noexcept
{
    parameters = newParameters;
    // Seconds become samples here: 0.01 s at 44100 Hz is 441.
    setAttackRate (parameters.attack * sampleRate);
    setDecayRate (parameters.decay * sampleRate);
    setSustainLevel (parameters.sustain);
    setReleaseRate (parameters.release * sampleRate);
    // Depends on the sample rate alone, but is refreshed here because setSampleRate only stores
    // the rate.
    setQuickKillRate (quickKillSeconds * sampleRate);
}

void ADSR::setAttackRate (double rateSamples) noexcept
{
    attackRate = rateSamples;
    attackCoef = calcCoef (rateSamples, targetRatioA);
    // Repeating level = base + coef x level settles at base / (1 - coef), here 1 + targetRatioA.
    // Aiming past 1 lets the curve cross 1 after finitely many steps.
    attackBase = (1.0 + targetRatioA) * (1.0 - attackCoef);
}

void ADSR::setDecayRate (double rateSamples) noexcept
{
    decayRate = rateSamples;
    decayCoef = calcCoef (rateSamples, targetRatioDR);
    // Uses sustainLevel, so setSustainLevel must rebuild this base too; whichever of the two
    // setters runs last, the result agrees.
    decayBase = (sustainLevel - targetRatioDR) * (1.0 - decayCoef);
}

void ADSR::setReleaseRate (double rateSamples) noexcept
{
    releaseRate = rateSamples;
    releaseCoef = calcCoef (rateSamples, targetRatioDR);
    releaseBase = -targetRatioDR * (1.0 - releaseCoef);
}

void ADSR::setQuickKillRate (double rateSamples) noexcept
{
    quickKillRate = rateSamples;
    quickKillCoef = calcCoef (rateSamples, targetRatioDR);
    quickKillBase = -targetRatioDR * (1.0 - quickKillCoef);
}

void ADSR::setSustainLevel (double level) noexcept
{
    // Kept as given: above 1 the decay ends at once at that level; below 0 the decay falls
    // through silence to it, and a release or quick kill from there ends at its first step.
    sustainLevel = level;
    decayBase = (sustainLevel - targetRatioDR) * (1.0 - decayCoef);
}

void ADSR::setTargetRatioA (double ratio) noexcept
{
    targetRatioA = std::max (ratio, minimumTargetRatio);
    // Feeding the stored rate back in rebuilds the coefficient and base for the new ratio.
    setAttackRate (attackRate);
}

void ADSR::setTargetRatioDR (double ratio) noexcept
{
    targetRatioDR = std::max (ratio, minimumTargetRatio);
    setDecayRate (decayRate);
    setReleaseRate (releaseRate);
    // Same target ratio for every falling segment, so quick kill keeps ending where release does.
    setQuickKillRate (quickKillRate);
}

void ADSR::gate (bool on) noexcept
{
    // Only the state changes. The next step starts from the current output, so retriggering causes
    // no jump in level.
    if (on)
        state = env_attack;
    else if (state != env_idle)
        state = env_release;
}

// One call can cross several segments: if the attack ends at index 9, the decay continues from
// index 10. The loop always advances, because a segment called with room left writes at least one
// level.
int ADSR::processInto (float* levels, int count) noexcept
{
    int filled = 0;

    while (filled < count)
    {
        switch (state)
        {
            case env_idle:
                // Entries from filled onwards are left unwritten, so the caller must use the
                // returned count.
                return filled;

            case env_sustain:
                std::fill (levels + filled, levels + count, (float) output);
                return count;

            case env_attack:
                filled = processSegmentInto (levels, filled, count, attackBase, attackCoef, true, 1.0, env_decay);
                break;

            case env_decay:
                filled = processSegmentInto (levels, filled, count, decayBase, decayCoef, false, sustainLevel, env_sustain);
                break;

            case env_release:
                filled = processSegmentInto (levels, filled, count, releaseBase, releaseCoef, false, 0.0, env_idle);
                break;

            case env_quick_kill:
                filled = processSegmentInto (levels, filled, count, quickKillBase, quickKillCoef, false, 0.0, env_idle);
                break;
        }
    }

    return filled;
}

int ADSR::processSegmentInto (float* levels, int filled, int count, double base, double coef, bool rising,
                              double end, envState next) noexcept
{
    const auto reached = [rising, end] (double level) noexcept { return rising ? level >= end : level <= end; };

    // level(n + j) = base x (1 + coef + ... + coef^(j - 1)) + coef^j x level(n)
    const double coef2 = coef * coef, coef3 = coef2 * coef, coef4 = coef2 * coef2;
    // Running sums of the series: with base 0.1 and coef 0.5 they are 0.1, 0.15, 0.175 and 0.1875,
    // the levels reached from 0.
    const double base2 = base + base * coef, base3 = base2 + base * coef2, base4 = base3 + base * coef3;
    double level = output;

    for (; filled + 4 <= count; filled += 4)
    {
        const double l1 = base + level * coef, l2 = base2 + level * coef2, l3 = base3 + level * coef3,
                     l4 = base4 + level * coef4;

        // The segment ends within these four: the rest is stepped one sample at a time.
        if (reached (l1) || reached (l2) || reached (l3) || reached (l4))
            break;

        levels[filled] = (float) l1;
        levels[filled + 1] = (float) l2;
        levels[filled + 2] = (float) l3;
        levels[filled + 3] = (float) l4;
        level = l4;
    }

    // Handles both the block in which the segment ends and the last one to three samples of a
    // buffer.
    for (; filled < count; ++filled)
    {
        level = base + level * coef;

        if (reached (level))
        {
            // Stores the exact end instead of the overshoot, so the next segment starts from a
            // known level.
            output = end;
            state = next;
            levels[filled] = (float) end;
            return filled + 1;
        }

        levels[filled] = (float) level;
    }

    output = level;
    return filled;
}

void ADSR::reset() noexcept
{
    state = env_idle;
    output = 0.0;
}
} // namespace kvo
