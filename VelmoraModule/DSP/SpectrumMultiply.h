// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#if defined(__SSE2__) || defined(_M_X64)
 #include <emmintrin.h>
 #define VELMORA_SPECTRUM_SSE2 1
#endif

namespace Velmora::DSP
{
    /** Prepares a fixed spectrum (interleaved re, im for `bins` bins) as the factor of
        `multiplySpectra`: `real` holds each real part twice, `imag` each imaginary part negated
        and then as it is. Storing the factor this way leaves one shuffle per two products. */
    inline void makeMultiplier (const float* spectrum, float* real, float* imag, int bins) noexcept
    {
        for (int k = 0; k < bins; ++k)
        {
            real[2 * k] = real[2 * k + 1] = spectrum[2 * k];
            imag[2 * k] = -spectrum[2 * k + 1];
            imag[2 * k + 1] = spectrum[2 * k + 1];
        }
    }

    /** Complex product of the interleaved spectrum `x` with a factor made by `makeMultiplier`,
        written to `out` or added to it: out[i] (+)= x[i] * real[i] + x[i ^ 1] * imag[i].
        `count` floats, a multiple of 4; all arrays 16-byte aligned. */
    inline void multiplySpectra (const float* x, const float* real, const float* imag, float* out, int count,
                                 bool accumulate) noexcept
    {
       #if VELMORA_SPECTRUM_SSE2
        for (int i = 0; i < count; i += 4)
        {
            const auto v = _mm_load_ps (x + i);
            const auto swapped = _mm_shuffle_ps (v, v, _MM_SHUFFLE (2, 3, 0, 1));
            auto product = _mm_add_ps (_mm_mul_ps (v, _mm_load_ps (real + i)), _mm_mul_ps (swapped, _mm_load_ps (imag + i)));

            if (accumulate)
                product = _mm_add_ps (product, _mm_load_ps (out + i));

            _mm_store_ps (out + i, product);
        }
       #else
        for (int i = 0; i < count; i += 2)
        {
            const auto re = x[i] * real[i] + x[i + 1] * imag[i];
            const auto im = x[i + 1] * real[i + 1] + x[i] * imag[i + 1];
            out[i] = accumulate ? out[i] + re : re;
            out[i + 1] = accumulate ? out[i + 1] + im : im;
        }
       #endif
    }
}
