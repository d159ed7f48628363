// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#if defined(__x86_64__) || defined(_M_X64)
 #include <emmintrin.h>
 #define VELMORA_INTERPOLATED_RUN_SSE2 1
#endif

/** The inner loop of a sampler voice's steady stretch: linear interpolation of the source at
    evenly spaced positions, scaled and added to the output. */
namespace InterpolatedRun
{
    /** Adds `n` output samples. Output sample k reads the source at base + position + k x
        increment (the integer part picks samples i and i + 1, the fraction interpolates), and
        adds left x (envelope x leftGain) to out0 and right x (envelope x rightGain) to out1, or
        (left x ... + right x ...) x 0.5 to out0 alone without a second output. `envelope` holds
        one level per output sample, or is null for the constant level `heldLevel`. A mono
        source (stereoIn false) reads in0 for both sides. `position` is advanced by n
        increments.

        Four output samples are computed at once; their positions are taken from the position of
        the group's first sample, so they are not summed one increment at a time (they differ
        from a running sum by rounding in the last bits of a double). Every other operation is
        the same single-precision arithmetic, in the same order, as one sample at a time. */
    template <bool stereoIn, bool stereoOut>
    inline void add (const float* in0, const float* in1, float* out0, float* out1, int n, double base,
                     double& position, double increment, const float* envelope, float heldLevel,
                     float leftGain, float rightGain) noexcept
    {
        const auto interpolate = [] (const float* samples, int index, float alpha) noexcept
        {
            const auto a = samples[index];
            return a + alpha * (samples[index + 1] - a);
        };

        const auto addOne = [&] (int k, double exact) noexcept
        {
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
        };

        double s = position;
        int k = 0;

       #if VELMORA_INTERPOLATED_RUN_SSE2
        const auto steps01 = _mm_set_pd (increment, 0.0);
        const auto steps23 = _mm_set_pd (3.0 * increment, 2.0 * increment);
        const auto groupStep = 4.0 * increment;
        const auto base2 = _mm_set1_pd (base);
        const auto heldLeft = _mm_set1_ps (heldLevel * leftGain), heldRight = _mm_set1_ps (heldLevel * rightGain);
        const auto leftGains = _mm_set1_ps (leftGain), rightGains = _mm_set1_ps (rightGain);

        // [a b] pairs of four positions -> four a's and four b's. The indices are not negative:
        // unsigned, they need no sign extension. The second pair of each half is loaded straight
        // into the upper half of the register.
        const auto gather = [] (const float* samples, unsigned i0, unsigned i1, unsigned i2, unsigned i3, __m128& a, __m128& b) noexcept
        {
            const auto pair = [samples] (unsigned i) { return _mm_castpd_ps (_mm_load_sd (reinterpret_cast<const double*> (samples + i))); };
            const auto upper = [samples] (__m128 lower, unsigned i) { return _mm_loadh_pi (lower, reinterpret_cast<const __m64*> (samples + i)); };
            const auto low = upper (pair (i0), i1);
            const auto high = upper (pair (i2), i3);
            a = _mm_shuffle_ps (low, high, _MM_SHUFFLE (2, 0, 2, 0));
            b = _mm_shuffle_ps (low, high, _MM_SHUFFLE (3, 1, 3, 1));
        };

        for (; k + 4 <= n; k += 4)
        {
            const auto s2 = _mm_set1_pd (s);
            const auto exact01 = _mm_add_pd (_mm_add_pd (s2, steps01), base2);
            const auto exact23 = _mm_add_pd (_mm_add_pd (s2, steps23), base2);
            const auto index01 = _mm_cvttpd_epi32 (exact01);
            const auto index23 = _mm_cvttpd_epi32 (exact23);
            const auto alpha = _mm_movelh_ps (_mm_cvtpd_ps (_mm_sub_pd (exact01, _mm_cvtepi32_pd (index01))),
                                              _mm_cvtpd_ps (_mm_sub_pd (exact23, _mm_cvtepi32_pd (index23))));
            // Two indices per move to an integer register, split there: cheaper than moving
            // each lane out of the vector register on its own.
            const auto q01 = (unsigned long long) _mm_cvtsi128_si64 (index01);
            const auto q23 = (unsigned long long) _mm_cvtsi128_si64 (index23);
            const auto i0 = (unsigned) q01, i1 = (unsigned) (q01 >> 32), i2 = (unsigned) q23, i3 = (unsigned) (q23 >> 32);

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
       #endif

        int j = 0;

        for (; k < n; ++k, ++j)
            addOne (k, (s + j * increment) + base);

        position = s + j * increment;
    }
}
