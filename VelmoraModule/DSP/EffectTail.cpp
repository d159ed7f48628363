// SPDX-License-Identifier: GPL-3.0-or-later
#include "DSP/EffectTail.h"

#include "DSP/StereoChainUpdater.h"

#include <algorithm>
#include <cmath>

namespace EffectTail
{
namespace
{
    /** Loop passes for a loop gain to fall by 60 dB. */
    double passesToMinus60dB (double loopGain) noexcept
    {
        return loopGain > 0.0 ? std::ceil (std::log (0.001) / std::log (loopGain)) : 0.0;
    }

    // The framework reverb: comb feedback = room size x 0.28 + 0.7, longest comb 1617 samples
    // plus the stereo spread of 23, at 44.1 kHz (its lengths scale with the rate).
    constexpr double reverbRoomScale = 0.28, reverbRoomOffset = 0.7;
    constexpr double longestCombSeconds = (1617.0 + 23.0) / 44100.0;
}

double delaySeconds (const EffectParams& p, double tempoBpm) noexcept
{
    if (! (p.delayMix > 0.0f))
        return 0.0;

    const auto echoSeconds = (double) StereoChainUpdater::getDelayTimeMs (p, tempoBpm) / 1000.0;
    const auto feedback = std::clamp (std::abs ((double) p.delayFeedbackPct) / 100.0, 0.0, 0.99);
    return echoSeconds * (1.0 + passesToMinus60dB (feedback));
}

double reverbSeconds (const EffectParams& p) noexcept
{
    if (! (p.reverbMix > 0.0f))
        return 0.0;

    const auto feedback = std::clamp ((double) p.reverbSize, 0.0, 1.0) * reverbRoomScale + reverbRoomOffset;
    return longestCombSeconds * passesToMinus60dB (feedback);
}

double chainSeconds (const EffectParams& p, double tempoBpm, double convolutionSeconds) noexcept
{
    const auto convolution = p.convReverbMix > 0.0f ? std::max (0.0, convolutionSeconds) : 0.0;
    return std::min (maxSeconds, delaySeconds (p, tempoBpm) + reverbSeconds (p) + convolution);
}
}
