// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Sampler/InterpolatedRun.h"

#if defined(__x86_64__) || defined(_M_X64)
 #define VELMORA_INTERPOLATED_RUN_AVX2 1
#endif

/** InterpolatedRun with its groups computed eight samples at a time in 256-bit registers, for
    processors with AVX2 (the caller checks, e.g. with juce::SystemStats::hasAVX2()). The
    output and the position handed back are the same, bit for bit, as InterpolatedRun::add's:
    the same fixed-point positions, stretches and single-precision operations, more lanes. */
namespace InterpolatedRunAvx2
{
   #if VELMORA_INTERPOLATED_RUN_AVX2
    /** InterpolatedRun::addGroups with AVX2 (compiled for it in a file of its own). */
    template <bool stereoIn, bool stereoOut>
    int addGroups (const float* in0, const float* in1, float* out0, float* out1, int n, double base, double& s,
                   double increment, const float* envelope, float heldLevel, float leftGain, float rightGain) noexcept;

    /** InterpolatedRun::add with the groups above; the samples after them one at a time as there. */
    template <bool stereoIn, bool stereoOut>
    inline void add (const float* in0, const float* in1, float* out0, float* out1, int n, double base,
                     double& position, double increment, const float* envelope, float heldLevel,
                     float leftGain, float rightGain) noexcept
    {
        double s = position;
        const auto k = addGroups<stereoIn, stereoOut> (in0, in1, out0, out1, n, base, s, increment, envelope, heldLevel,
                                                       leftGain, rightGain);
        InterpolatedRun::addRemaining<stereoIn, stereoOut> (in0, in1, out0, out1, k, n, base, s, position, increment,
                                                            envelope, heldLevel, leftGain, rightGain);
    }
   #endif
}
