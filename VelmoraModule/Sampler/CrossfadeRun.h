// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>

#if defined(__x86_64__) || defined(_M_X64)
 #include <emmintrin.h>
 #define VELMORA_CROSSFADE_RUN_SSE2 1
#endif

/** The inner loop of a sampler voice inside its loop's crossfade: the outgoing side read where
    the voice plays, fading out towards the loop end, plus the incoming side read the same
    distance before the loop start, fading in, scaled and added to the output. */
namespace CrossfadeRun
{
    /** Where the crossfade lies, in source samples. */
    struct Loop
    {
        double start = 0.0, end = 0.0;
        int crossfade = 1;    ///< length of the crossfade; the incoming side starts at start - crossfade
        int lastReadable = 0; ///< highest index whose next sample may be read
    };

    /** The factors of every output sample: velocity x level x gain, then x pan per side. */
    struct Gains
    {
        float velocity = 1.0f, gain = 1.0f, leftPan = 1.0f, rightPan = 1.0f;
    };

    /** Adds `n` output samples. Output sample k reads the source at base + position + k x
        increment; `levels` holds the envelope level of each. A mono source (stereoIn false)
        reads in0 for both sides; without a second output, the mean of both sides goes to out0.
        `position` is advanced by n increments.

        Four output samples are computed at once, their positions taken from the position of the
        group's first sample (they differ from a running sum by rounding in the last bits of a
        double); every other operation is the same arithmetic, in the same order, as one sample
        at a time. */
    template <bool stereoIn, bool stereoOut>
    inline void add (const float* in0, const float* in1, float* out0, float* out1, int n, double base,
                     double& position, double increment, const float* levels, const Loop& loop,
                     const Gains& gains) noexcept
    {
        const auto interpolate = [] (const float* samples, int index, float alpha) noexcept
        {
            const auto a = samples[index];
            return a + alpha * (samples[index + 1] - a);
        };

        const double crossfade = loop.crossfade, incomingStart = loop.start - crossfade;

        const auto addOne = [&] (int k, double exact) noexcept
        {
            const int pos = (int) exact;
            const auto alpha = (float) (exact - pos);
            const double fadeOutPos = crossfade - (loop.end - exact);
            const auto fadeInGain = (float) std::min (1.0, std::max (0.0, fadeOutPos / crossfade));
            const auto fadeOutGain = 1.0f - fadeInGain;
            const double incoming = std::max (0.0, incomingStart + fadeOutPos);
            const int inPos = std::min ((int) incoming, loop.lastReadable);
            const auto inAlpha = (float) (incoming - inPos);

            auto left = interpolate (in0, pos, alpha) * fadeOutGain + interpolate (in0, inPos, inAlpha) * fadeInGain;
            auto right = stereoIn ? interpolate (in1, pos, alpha) * fadeOutGain + interpolate (in1, inPos, inAlpha) * fadeInGain
                                  : left;

            const auto sampleGain = gains.velocity * levels[k] * gains.gain;
            left *= sampleGain * gains.leftPan;
            right *= sampleGain * gains.rightPan;

            if constexpr (stereoOut)
            {
                out0[k] += left;
                out1[k] += right;
            }
            else
            {
                out0[k] += (left + right) * 0.5f;
            }
        };

        double s = position;
        int k = 0;

       #if VELMORA_CROSSFADE_RUN_SSE2
        const auto steps01 = _mm_set_pd (increment, 0.0), steps23 = _mm_set_pd (3.0 * increment, 2.0 * increment);
        const auto groupStep = 4.0 * increment;
        const auto base2 = _mm_set1_pd (base), end2 = _mm_set1_pd (loop.end), crossfade2 = _mm_set1_pd (crossfade);
        const auto incomingStart2 = _mm_set1_pd (incomingStart), lastReadable2 = _mm_set1_pd (loop.lastReadable);
        const auto zero2 = _mm_setzero_pd(), one2 = _mm_set1_pd (1.0);
        const auto ones = _mm_set1_ps (1.0f), halves = _mm_set1_ps (0.5f), velocity = _mm_set1_ps (gains.velocity),
                   gain = _mm_set1_ps (gains.gain), leftPan = _mm_set1_ps (gains.leftPan), rightPan = _mm_set1_ps (gains.rightPan);

        // Index and weight of two positions, and their fade-in gain; the weights as the low
        // half of a float vector.
        struct Pair
        {
            __m128i outIndex, inIndex;
            __m128 alpha, inAlpha, fadeIn;
        };

        const auto pair = [&] (__m128d exact) noexcept
        {
            Pair p;
            p.outIndex = _mm_cvttpd_epi32 (exact);
            p.alpha = _mm_cvtpd_ps (_mm_sub_pd (exact, _mm_cvtepi32_pd (p.outIndex)));
            const auto fadeOutPos = _mm_sub_pd (crossfade2, _mm_sub_pd (end2, exact));
            p.fadeIn = _mm_cvtpd_ps (_mm_min_pd (_mm_max_pd (_mm_div_pd (fadeOutPos, crossfade2), zero2), one2));
            const auto incoming = _mm_max_pd (_mm_add_pd (incomingStart2, fadeOutPos), zero2);
            const auto inIndex = _mm_min_pd (_mm_cvtepi32_pd (_mm_cvttpd_epi32 (incoming)), lastReadable2);
            p.inIndex = _mm_cvttpd_epi32 (inIndex);
            p.inAlpha = _mm_cvtpd_ps (_mm_sub_pd (incoming, inIndex));
            return p;
        };

        // [a b] pairs of four indices (two per 64-bit lane) -> four a's and four b's.
        const auto gather = [] (const float* samples, __m128i low, __m128i high, __m128& a, __m128& b) noexcept
        {
            const auto q01 = (unsigned long long) _mm_cvtsi128_si64 (low), q23 = (unsigned long long) _mm_cvtsi128_si64 (high);
            const auto load = [samples] (unsigned long long i) { return _mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (samples + i))); };
            const auto upper = [samples] (__m128 lower, unsigned long long i) { return _mm_loadh_pi (lower, reinterpret_cast<const __m64*> (samples + i)); };
            const auto v01 = upper (load ((unsigned) q01), q01 >> 32);
            const auto v23 = upper (load ((unsigned) q23), q23 >> 32);
            a = _mm_shuffle_ps (v01, v23, _MM_SHUFFLE (2, 0, 2, 0));
            b = _mm_shuffle_ps (v01, v23, _MM_SHUFFLE (3, 1, 3, 1));
        };

        for (; k + 4 <= n; k += 4)
        {
            const auto s2 = _mm_set1_pd (s);
            const auto p01 = pair (_mm_add_pd (_mm_add_pd (s2, steps01), base2));
            const auto p23 = pair (_mm_add_pd (_mm_add_pd (s2, steps23), base2));
            const auto alpha = _mm_movelh_ps (p01.alpha, p23.alpha), inAlpha = _mm_movelh_ps (p01.inAlpha, p23.inAlpha);
            const auto fadeIn = _mm_movelh_ps (p01.fadeIn, p23.fadeIn), fadeOut = _mm_sub_ps (ones, fadeIn);

            const auto side = [&] (const float* samples) noexcept
            {
                __m128 a, b, c, d;
                gather (samples, p01.outIndex, p23.outIndex, a, b);
                gather (samples, p01.inIndex, p23.inIndex, c, d);
                const auto outgoing = _mm_add_ps (a, _mm_mul_ps (alpha, _mm_sub_ps (b, a)));
                const auto incoming = _mm_add_ps (c, _mm_mul_ps (inAlpha, _mm_sub_ps (d, c)));
                return _mm_add_ps (_mm_mul_ps (outgoing, fadeOut), _mm_mul_ps (incoming, fadeIn));
            };

            auto left = side (in0);
            auto right = stereoIn ? side (in1) : left;

            const auto sampleGain = _mm_mul_ps (_mm_mul_ps (velocity, _mm_loadu_ps (levels + k)), gain);
            left = _mm_mul_ps (left, _mm_mul_ps (sampleGain, leftPan));
            right = _mm_mul_ps (right, _mm_mul_ps (sampleGain, rightPan));

            if constexpr (stereoOut)
            {
                _mm_storeu_ps (out0 + k, _mm_add_ps (_mm_loadu_ps (out0 + k), left));
                _mm_storeu_ps (out1 + k, _mm_add_ps (_mm_loadu_ps (out1 + k), right));
            }
            else
            {
                _mm_storeu_ps (out0 + k, _mm_add_ps (_mm_loadu_ps (out0 + k), _mm_mul_ps (_mm_add_ps (left, right), halves)));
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
