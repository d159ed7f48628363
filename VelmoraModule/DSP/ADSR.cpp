// SPDX-License-Identifier: GPL-3.0-or-later
#include "DSP/ADSR.h"

#include <algorithm>
#include <cmath>

namespace kvo
{
namespace
{
    constexpr double minimumTargetRatio = 0.000000001;
}

ADSR::ADSR() noexcept
{
    // Ratios first: every coefficient and base below is derived from them.
    setTargetRatioA (0.3);
    setTargetRatioDR (0.0001);
    setAttackRate (0.0);
    setDecayRate (0.0);
    setReleaseRate (0.0);
    setQuickKillRate (0.0);
    setSustainLevel (1.0);
    reset();
}

double ADSR::calcCoef (double rateSamples, double targetRatio) noexcept
{
    return rateSamples <= 0.0 ? 0.0 : std::exp (-std::log ((1.0 + targetRatio) / targetRatio) / rateSamples);
}

void ADSR::setSampleRate (double newSampleRate) noexcept
{
    if (newSampleRate <= 0.0)
        return;

    sampleRate = newSampleRate;
    // Without this, a voice whose rate changes keeps segment lengths counted at the old rate
    // until its owner happens to set the parameters again.
    setParameters (parameters);
}

void ADSR::setParameters (const ADSRParameters& newParameters) noexcept
{
    parameters = newParameters;
    setAttackRate (parameters.attack * sampleRate);
    setDecayRate (parameters.decay * sampleRate);
    setSustainLevel (parameters.sustain);
    setReleaseRate (parameters.release * sampleRate);
    setQuickKillRate (quickKillSeconds * sampleRate);
}

void ADSR::setAttackRate (double rateSamples) noexcept
{
    attackRate = rateSamples;
    attackCoef = calcCoef (rateSamples, targetRatioA);
    attackBase = (1.0 + targetRatioA) * (1.0 - attackCoef);
}

void ADSR::setDecayRate (double rateSamples) noexcept
{
    decayRate = rateSamples;
    decayCoef = calcCoef (rateSamples, targetRatioDR);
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
    sustainLevel = std::clamp (level, 0.0, 1.0);
    decayBase = (sustainLevel - targetRatioDR) * (1.0 - decayCoef);
}

void ADSR::setTargetRatioA (double ratio) noexcept
{
    targetRatioA = std::max (ratio, minimumTargetRatio);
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
    if (on)
        state = env_attack;
    else if (state != env_idle)
        state = env_release;
}

void ADSR::reset() noexcept
{
    state = env_idle;
    output = 0.0;
}
} // namespace kvo
