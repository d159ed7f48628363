// SPDX-License-Identifier: GPL-3.0-or-later
// Compiled for AVX2 (the module's CMakeLists.txt sets the flag for this file alone) and called
// only where the processor has it. So nothing here may be an inline function the rest of the
// program shares, not even one from a library header: the linker could keep this file's copy,
// compiled for AVX2, for every caller.
#include "Sampler/InterpolatedRunAvx2.h"

#if VELMORA_INTERPOLATED_RUN_AVX2
 #include <immintrin.h>

namespace InterpolatedRunAvx2
{
template <bool stereoIn, bool stereoOut>
int addGroups (const float* in0, const float* in1, float* out0, float* out1, int n, double base, double& position,
               double increment, const float* envelope, float heldLevel, float leftGain, float rightGain) noexcept
{
    auto s = position;
    const auto groupStep = 4.0 * increment;
    const auto step = (long long) (increment * InterpolatedRun::unitsPerSample + 0.5);
    const auto fractionSteps = _mm256_set_epi32 ((int) (unsigned) (7 * step), (int) (unsigned) (6 * step), (int) (unsigned) (5 * step),
                                                 (int) (unsigned) (4 * step), (int) (unsigned) (3 * step), (int) (unsigned) (2 * step),
                                                 (int) (unsigned) step, 0);
    const auto octetFractionStep = _mm256_set1_epi32 ((int) (unsigned) (8 * step));
    const auto weightPerHalfUnit = _mm256_set1_ps (1.0f / 2147483648.0f);
    const auto heldLeft = _mm256_set1_ps (heldLevel * leftGain), heldRight = _mm256_set1_ps (heldLevel * rightGain);
    const auto leftGains = _mm256_set1_ps (leftGain), rightGains = _mm256_set1_ps (rightGain);
    const auto halves = _mm256_set1_ps (0.5f);

    // Four floats in the lower half, zeros above.
    const auto widen = [] (__m128 lower) noexcept { return _mm256_insertf128_ps (_mm256_setzero_ps(), lower, 0); };

    // [a b] pairs at the given indices -> the a's and the b's; eight (four per 128-bit half,
    // in order) or, for the last group of a stretch, four in the lower half.
    const auto gather = [widen] (const float* samples, const unsigned* i, bool eight, __m256& a, __m256& b) noexcept
    {
        const auto pair = [samples] (unsigned x) { return _mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (samples + x))); };
        const auto upper = [samples] (__m128 lower, unsigned x) { return _mm_loadh_pi (lower, reinterpret_cast<const __m64*> (samples + x)); };
        auto low = widen (upper (pair (i[0]), i[1]));
        auto high = widen (upper (pair (i[2]), i[3]));

        if (eight)
        {
            low = _mm256_insertf128_ps (low, upper (pair (i[4]), i[5]), 1);
            high = _mm256_insertf128_ps (high, upper (pair (i[6]), i[7]), 1);
        }

        a = _mm256_shuffle_ps (low, high, _MM_SHUFFLE (2, 0, 2, 0));
        b = _mm256_shuffle_ps (low, high, _MM_SHUFFLE (3, 1, 3, 1));
    };

    // Eight samples from k, or four in the lower lanes (the upper lanes are not stored).
    const auto addSamples = [&] (int k, long long units, __m256i fractions, bool eight) noexcept
    {
        unsigned indices[8];

        for (auto& index : indices)
        {
            index = (unsigned) (units >> 32);
            units += step;
        }

        const auto alpha = _mm256_mul_ps (_mm256_cvtepi32_ps (_mm256_srli_epi32 (fractions, 1)), weightPerHalfUnit);

        __m256 a, b;
        gather (in0, indices, eight, a, b);
        const auto left = _mm256_add_ps (a, _mm256_mul_ps (alpha, _mm256_sub_ps (b, a)));
        auto right = left;

        if constexpr (stereoIn)
        {
            gather (in1, indices, eight, a, b);
            right = _mm256_add_ps (a, _mm256_mul_ps (alpha, _mm256_sub_ps (b, a)));
        }

        auto gainL = heldLeft, gainR = heldRight;

        if (envelope != nullptr)
        {
            const auto env = eight ? _mm256_loadu_ps (envelope + k) : widen (_mm_loadu_ps (envelope + k));
            gainL = _mm256_mul_ps (env, leftGains);
            gainR = _mm256_mul_ps (env, rightGains);
        }

        const auto accumulate = [eight] (float* out, __m256 value) noexcept
        {
            if (eight)
                _mm256_storeu_ps (out, _mm256_add_ps (_mm256_loadu_ps (out), value));
            else
                _mm_storeu_ps (out, _mm_add_ps (_mm_loadu_ps (out), _mm256_castps256_ps128 (value)));
        };

        if constexpr (stereoOut)
        {
            accumulate (out0 + k, _mm256_mul_ps (left, gainL));
            accumulate (out1 + k, _mm256_mul_ps (right, gainR));
        }
        else
        {
            accumulate (out0 + k, _mm256_mul_ps (_mm256_add_ps (_mm256_mul_ps (left, gainL), _mm256_mul_ps (right, gainR)), halves));
        }
    };

    int k = 0;

    while (k + 4 <= n)
    {
        const auto remainingGroups = (n - k) / 4;
        const auto groups = remainingGroups < InterpolatedRun::groupsPerStretch ? remainingGroups : InterpolatedRun::groupsPerStretch;
        auto units = _mm_cvtsd_si64 (_mm_set_sd ((s + base) * InterpolatedRun::unitsPerSample));
        auto fractions = _mm256_add_epi32 (_mm256_set1_epi32 ((int) (unsigned) units), fractionSteps);
        int g = 0;

        for (; g + 2 <= groups; g += 2, k += 8)
        {
            addSamples (k, units, fractions, true);
            units += 8 * step;
            fractions = _mm256_add_epi32 (fractions, octetFractionStep);
            s += groupStep;
            s += groupStep;
        }

        if (g < groups)
        {
            addSamples (k, units, fractions, false);
            k += 4;
            s += groupStep;
        }
    }

    position = s;
    return k;
}

template int addGroups<false, false> (const float*, const float*, float*, float*, int, double, double&, double, const float*,
                                      float, float, float) noexcept;
template int addGroups<false, true> (const float*, const float*, float*, float*, int, double, double&, double, const float*,
                                     float, float, float) noexcept;
template int addGroups<true, false> (const float*, const float*, float*, float*, int, double, double&, double, const float*,
                                     float, float, float) noexcept;
template int addGroups<true, true> (const float*, const float*, float*, float*, int, double, double&, double, const float*,
                                    float, float, float) noexcept;
}
#endif
