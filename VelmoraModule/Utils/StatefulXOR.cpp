// SPDX-License-Identifier: GPL-3.0-or-later
#include "Utils/StatefulXOR.h"
#include "Utils/CipherSettings.h"

// The block kernel uses SSE2 on x86-64 (every 64-bit Windows machine has it) and plain
// lane arithmetic elsewhere; both give the same bytes.
#ifndef VELMORA_CIPHER_SSE2
 #if defined (__SSE2__) || defined (_M_X64)
  #define VELMORA_CIPHER_SSE2 1
 #else
  #define VELMORA_CIPHER_SSE2 0
 #endif
#endif

#if VELMORA_CIPHER_SSE2
 #include <emmintrin.h>
#endif

namespace Crypto
{
namespace
{
    constexpr std::uint32_t M = CipherSettings::multiplier;
    constexpr std::uint32_t C = CipherSettings::addend;
    constexpr int shift = CipherSettings::keystreamShift;

    /** The affine map x -> x * mul + add (mod 2^32) of a number of cipher steps. */
    struct Affine
    {
        std::uint32_t mul, add;

        constexpr Affine then (Affine next) const noexcept
        {
            return { next.mul * mul, next.mul * add + next.add };
        }
    };

    constexpr Affine power (Affine step, std::uint64_t count) noexcept
    {
        Affine result { 1u, 0u };

        for (; count != 0; count >>= 1)
        {
            if ((count & 1u) != 0)
                result = result.then (step);

            step = step.then (step);
        }

        return result;
    }

    inline std::uint32_t step (std::uint32_t s) noexcept { return s * M + C; }

    // The stream is processed in interleaved lanes: lane k holds the state of byte k of the
    // current block, and every lane jumps a whole block ahead per iteration. That breaks the
    // serial multiply chain of one step per byte and lets the block run in vector registers.
    constexpr int lanes = 32;
    constexpr Affine laneJump = power ({ M, C }, lanes);

   #if VELMORA_CIPHER_SSE2
    // SSE2 has no 32-bit lane multiply: multiply the even and odd lanes as 64-bit products
    // and interleave the low halves back.
    inline __m128i mul32 (__m128i a, __m128i b) noexcept
    {
        const auto even = _mm_mul_epu32 (a, b);
        const auto odd = _mm_mul_epu32 (_mm_srli_epi64 (a, 32), _mm_srli_epi64 (b, 32));
        return _mm_unpacklo_epi32 (_mm_shuffle_epi32 (even, _MM_SHUFFLE (0, 0, 2, 0)),
                                   _mm_shuffle_epi32 (odd, _MM_SHUFFLE (0, 0, 2, 0)));
    }

    /** Runs whole blocks; returns the number of bytes done. */
    std::size_t runBlocks (std::uint32_t state, const std::uint8_t* src, std::uint8_t* dst, std::size_t blocks) noexcept
    {
        alignas (16) std::uint32_t first[lanes];
        for (int k = 0; k < lanes; ++k)
            first[k] = state = step (state);

        __m128i v[lanes / 4];
        for (int j = 0; j < lanes / 4; ++j)
            v[j] = _mm_load_si128 (reinterpret_cast<const __m128i*> (first + 4 * j));

        const auto mul = _mm_set1_epi32 ((int) laneJump.mul);
        const auto add = _mm_set1_epi32 ((int) laneJump.add);
        const auto low = _mm_set1_epi32 (0xff);

        for (std::size_t b = 0; b < blocks; ++b, src += lanes, dst += lanes)
        {
            for (int j = 0; j < lanes / 4; j += 4)
            {
                const auto k0 = _mm_and_si128 (_mm_srli_epi32 (v[j + 0], shift), low);
                const auto k1 = _mm_and_si128 (_mm_srli_epi32 (v[j + 1], shift), low);
                const auto k2 = _mm_and_si128 (_mm_srli_epi32 (v[j + 2], shift), low);
                const auto k3 = _mm_and_si128 (_mm_srli_epi32 (v[j + 3], shift), low);
                const auto key = _mm_packus_epi16 (_mm_packs_epi32 (k0, k1), _mm_packs_epi32 (k2, k3));

                const auto* in = reinterpret_cast<const __m128i*> (src + 4 * j);
                _mm_storeu_si128 (reinterpret_cast<__m128i*> (dst + 4 * j), _mm_xor_si128 (_mm_loadu_si128 (in), key));
            }

            for (int j = 0; j < lanes / 4; ++j)
                v[j] = _mm_add_epi32 (mul32 (v[j], mul), add);
        }

        return blocks * (std::size_t) lanes;
    }
   #else
    std::size_t runBlocks (std::uint32_t state, const std::uint8_t* src, std::uint8_t* dst, std::size_t blocks) noexcept
    {
        std::uint32_t lane[lanes];
        for (int k = 0; k < lanes; ++k)
            lane[k] = state = step (state);

        for (std::size_t b = 0; b < blocks; ++b, src += lanes, dst += lanes)
        {
            for (int k = 0; k < lanes; ++k)
            {
                dst[k] = (std::uint8_t) (src[k] ^ (std::uint8_t) (lane[k] >> shift));
                lane[k] = lane[k] * laneJump.mul + laneJump.add;
            }
        }

        return blocks * (std::size_t) lanes;
    }
   #endif

    /** XORs `length` bytes of src with the keystream that follows `state` into dst (which may
        equal src, but not overlap it otherwise) and returns the state of the last byte. */
    std::uint32_t run (std::uint32_t state, const std::uint8_t* src, std::uint8_t* dst, std::size_t length) noexcept
    {
        std::size_t i = 0;

        if (length >= 2 * (std::size_t) lanes)
        {
            i = runBlocks (state, src, dst, length / lanes);
            state = StatefulXOR::stateAfter (state, (std::uint64_t) i);
        }

        for (; i < length; ++i)
        {
            state = step (state);
            dst[i] = (std::uint8_t) (src[i] ^ (std::uint8_t) (state >> shift));
        }

        return state;
    }
}

std::uint8_t StatefulXOR::advance() noexcept
{
    state = step (state);
    return (std::uint8_t) (state >> shift);
}

void StatefulXOR::process (void* data, std::size_t length) noexcept
{
    auto* bytes = static_cast<std::uint8_t*> (data);
    state = run (state, bytes, bytes, length);
}

void StatefulXOR::process (const void* source, void* destination, std::size_t length) noexcept
{
    state = run (state, static_cast<const std::uint8_t*> (source), static_cast<std::uint8_t*> (destination), length);
}

std::uint32_t StatefulXOR::stateAfter (std::uint32_t start, std::uint64_t steps) noexcept
{
    const auto map = power ({ M, C }, steps);
    return start * map.mul + map.add;
}
}
