// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>

#if defined(__x86_64__) || defined(_M_X64)
 #include <emmintrin.h>
 #define VELMORA_INTERPOLATED_RUN_SSE2 1
#endif

/** The inner loop of a sampler voice's steady stretch: linear interpolation of the source at
    evenly spaced positions, scaled and added to the output. */
namespace InterpolatedRun
{
    /** Within a stretch the read positions are counted in 32.32 fixed point: one unit is 2^-32
        of a sample. Positions stay below 2^31 samples, so they fit a signed 64-bit integer. */
    constexpr double unitsPerSample = 4294967296.0;

    /** Groups of four samples per stretch: each stretch starts again from the position summed
        in double precision, so the rounding of the fixed-point step cannot add up. */
    constexpr int groupsPerStretch = 16;

    /** The samples from `k` to `n`, one at a time, at base + s + j x increment for the j-th of
        them; hands the position after the last one back in `position`. */
    template <bool stereoIn, bool stereoOut>
    inline void addRemaining (const float* in0, const float* in1, float* out0, float* out1, int k, int n, double base,
                              double s, double& position, double increment, const float* envelope, float heldLevel,
                              float leftGain, float rightGain) noexcept
    {
        const auto interpolate = [] (const float* samples, int index, float alpha) noexcept
        {
            const auto a = samples[index];
            return a + alpha * (samples[index + 1] - a);
        };

        int j = 0;

        for (; k < n; ++k, ++j)
        {
            const auto exact = (s + j * increment) + base;
            const auto index = (int) exact;
            const auto alpha = (float) (exact - index);
            const auto env = envelope != nullptr ? envelope[k] : heldLevel;
            const auto left = interpolate (in0, index, alpha);
            const auto right = stereoIn ? interpolate (in1, index, alpha) : left;

            if constexpr (stereoOut)
            {
                out0[k] += left * (env * leftGain);
                out1[k] += right * (env * rightGain);
            }
            else
            {
                out0[k] += (left * (env * leftGain) + right * (env * rightGain)) * 0.5f;
            }
        }

        position = s + j * increment;
    }

    /** The whole groups of four of `add` (none without SSE2); returns the samples rendered and
        advances `s` by four increments per group. */
    template <bool stereoIn, bool stereoOut>
    inline int addGroups (const float* in0, const float* in1, float* out0, float* out1, int n, double base,
                          double& s, double increment, const float* envelope, float heldLevel,
                          float leftGain, float rightGain) noexcept
    {
        int k = 0;

       #if VELMORA_INTERPOLATED_RUN_SSE2
        const auto groupStep = 4.0 * increment;
        const auto heldLeft = _mm_set1_ps (heldLevel * leftGain), heldRight = _mm_set1_ps (heldLevel * rightGain);
        const auto leftGains = _mm_set1_ps (leftGain), rightGains = _mm_set1_ps (rightGain);

        // The fractions of a group's four positions are the low 32 bits, kept in one vector;
        // halved, they convert exactly to a float weight.
        const auto step = (long long) (increment * unitsPerSample + 0.5);
        const auto fractionSteps = _mm_set_epi32 ((int) (unsigned) (3 * step), (int) (unsigned) (2 * step), (int) (unsigned) step, 0);
        const auto groupFractionStep = _mm_set1_epi32 ((int) (unsigned) (4 * step));
        const auto weightPerHalfUnit = _mm_set1_ps (1.0f / 2147483648.0f);

        // [a b] pairs of four positions -> four a's and four b's. The indices are not negative:
        // unsigned, they need no sign extension. The second pair of each half is loaded straight
        // into the upper half of the register. A pair sits anywhere a float may, so it is read
        // with the unaligned 64-bit load.
        const auto gather = [] (const float* samples, unsigned i0, unsigned i1, unsigned i2, unsigned i3, __m128& a, __m128& b) noexcept
        {
            const auto pair = [samples] (unsigned i) { return _mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (samples + i))); };
            const auto upper = [samples] (__m128 lower, unsigned i) { return _mm_loadh_pi (lower, reinterpret_cast<const __m64*> (samples + i)); };
            const auto low = upper (pair (i0), i1);
            const auto high = upper (pair (i2), i3);
            a = _mm_shuffle_ps (low, high, _MM_SHUFFLE (2, 0, 2, 0));
            b = _mm_shuffle_ps (low, high, _MM_SHUFFLE (3, 1, 3, 1));
        };

        while (k + 4 <= n)
        {
            const auto groups = std::min ((n - k) / 4, groupsPerStretch);
            auto units = _mm_cvtsd_si64 (_mm_set_sd ((s + base) * unitsPerSample));
            auto fractions = _mm_add_epi32 (_mm_shuffle_epi32 (_mm_cvtsi64_si128 (units), 0), fractionSteps);

            for (int g = 0; g < groups; ++g, k += 4)
            {
                const auto i0 = (unsigned) (units >> 32), i1 = (unsigned) ((units + step) >> 32),
                           i2 = (unsigned) ((units + 2 * step) >> 32), i3 = (unsigned) ((units + 3 * step) >> 32);
                const auto alpha = _mm_mul_ps (_mm_cvtepi32_ps (_mm_srli_epi32 (fractions, 1)), weightPerHalfUnit);
                units += 4 * step;
                fractions = _mm_add_epi32 (fractions, groupFractionStep);

                __m128 a, b;
                gather (in0, i0, i1, i2, i3, a, b);
                const auto left = _mm_add_ps (a, _mm_mul_ps (alpha, _mm_sub_ps (b, a)));
                auto right = left;

                if constexpr (stereoIn)
                {
                    gather (in1, i0, i1, i2, i3, a, b);
                    right = _mm_add_ps (a, _mm_mul_ps (alpha, _mm_sub_ps (b, a)));
                }

                __m128 gainL = heldLeft, gainR = heldRight;

                if (envelope != nullptr)
                {
                    const auto env = _mm_loadu_ps (envelope + k);
                    gainL = _mm_mul_ps (env, leftGains);
                    gainR = _mm_mul_ps (env, rightGains);
                }

                if constexpr (stereoOut)
                {
                    _mm_storeu_ps (out0 + k, _mm_add_ps (_mm_loadu_ps (out0 + k), _mm_mul_ps (left, gainL)));
                    _mm_storeu_ps (out1 + k, _mm_add_ps (_mm_loadu_ps (out1 + k), _mm_mul_ps (right, gainR)));
                }
                else
                {
                    const auto sum = _mm_add_ps (_mm_mul_ps (left, gainL), _mm_mul_ps (right, gainR));
                    _mm_storeu_ps (out0 + k, _mm_add_ps (_mm_loadu_ps (out0 + k), _mm_mul_ps (sum, _mm_set1_ps (0.5f))));
                }

                s += groupStep;
            }
        }
       #else
        (void) in0; (void) in1; (void) out0; (void) out1; (void) n; (void) base; (void) s; (void) increment;
        (void) envelope; (void) heldLevel; (void) leftGain; (void) rightGain;
       #endif

        return k;
    }

    /** Adds `n` output samples. Output sample k reads the source at base + position + k x
        increment (the integer part picks samples i and i + 1, the fraction interpolates), and
        adds left x (envelope x leftGain) to out0 and right x (envelope x rightGain) to out1, or
        (left x ... + right x ...) x 0.5 to out0 alone without a second output. `envelope` holds
        one level per output sample, or is null for the constant level `heldLevel`. A mono
        source (stereoIn false) reads in0 for both sides. `position` is advanced by n
        increments.

        Four output samples are computed at once. Within a stretch of up to 64 samples the read
        positions are counted in 32.32 fixed point from the stretch's first position: the integer
        part is the index, the fraction the interpolation weight. They differ from positions
        summed in double precision by at most 64 roundings of the increment to 2^-32 (below
        1e-8 of a sample); the position handed back is summed in double precision as before.
        Every other operation is the same single-precision arithmetic, in the same order, as one
        sample at a time. */
    template <bool stereoIn, bool stereoOut>
    inline void add (const float* in0, const float* in1, float* out0, float* out1, int n, double base,
                     double& position, double increment, const float* envelope, float heldLevel,
                     float leftGain, float rightGain) noexcept
    {
        double s = position;
        const auto k = addGroups<stereoIn, stereoOut> (in0, in1, out0, out1, n, base, s, increment, envelope, heldLevel,
                                                       leftGain, rightGain);
        addRemaining<stereoIn, stereoOut> (in0, in1, out0, out1, k, n, base, s, position, increment, envelope, heldLevel,
                                           leftGain, rightGain);
    }
}
