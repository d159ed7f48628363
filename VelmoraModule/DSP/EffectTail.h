// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Parameters/PresetRecords.h"

/** How long the effect chain keeps sounding after its input stops, for a host's tail query:
    the delay's echoes until they have fallen by 60 dB, then the reverb's decay to -60 dB, then
    the convolution response, each after the one before it, as the stages run in that order.

    Pure functions of a preset snapshot; any thread.
*/
namespace EffectTail
{
    /** Longest tail reported: an hour, whatever the settings. */
    constexpr double maxSeconds = 3600.0;

    /** The echoes of the delay stage: the delay time for each repeat until the repeats are
        60 dB down (feedback limited to 99 %, as the stage runs it), 0 while it is bypassed. */
    double delaySeconds (const EffectParams& p, double tempoBpm) noexcept;

    /** The framework reverb's decay to -60 dB at the snapshot's room size (its longest comb
        loop at its feedback), 0 while it is bypassed. */
    double reverbSeconds (const EffectParams& p) noexcept;

    /** The whole chain: delay, reverb and, while the convolution reverb runs, the length of
        its response (`convolutionSeconds`); at most `maxSeconds`. */
    double chainSeconds (const EffectParams& p, double tempoBpm, double convolutionSeconds) noexcept;
}
