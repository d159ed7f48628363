// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>

namespace Velmora::DSP
{
    /** Floats in one block aligned for the FFT library's vector code; zeroed on allocation.
        Allocating and freeing happen where the owner is built and destroyed (never on the audio
        thread); moving it only moves the pointer. */
    class AlignedFloats
    {
    public:
        AlignedFloats() noexcept = default;
        explicit AlignedFloats (std::size_t count);
        ~AlignedFloats();

        AlignedFloats (AlignedFloats&& other) noexcept;
        AlignedFloats& operator= (AlignedFloats&& other) noexcept;
        AlignedFloats (const AlignedFloats&) = delete;
        AlignedFloats& operator= (const AlignedFloats&) = delete;

        float* data() noexcept { return values; }
        const float* data() const noexcept { return values; }
        std::size_t size() const noexcept { return count; }

        /** Rounds a count up so that consecutive parts of one block stay aligned. */
        static constexpr std::size_t padded (std::size_t n) noexcept { return (n + 15) & ~(std::size_t) 15; }

    private:
        float* values = nullptr;
        std::size_t count = 0;
    };

    /** A real-input FFT of one power-of-two size, unnormalised, over FFTW's single-precision
        plans. The half spectrum is interleaved (re, im) for bins 0 .. size / 2, that is
        size + 2 floats.

        Building one plans the transform once per size and process (planning is serialised; it
        is not real-time safe). The transforms themselves are real-time safe and may run on
        several threads at once. Every array passed in must come from `AlignedFloats`, at an
        offset that is a multiple of 16 floats.
    */
    class RealFft
    {
    public:
        explicit RealFft (int size);

        int getSize() const noexcept { return size; }

        /** `size` reals in (left untouched) -> size + 2 floats of half spectrum out. */
        void forward (const float* input, float* spectrum) const noexcept;

        /** Half spectrum in (overwritten) -> `size` reals out, scaled by `size`. */
        void inverse (float* spectrum, float* output) const noexcept;

    private:
        int size;
        void* forwardPlan;
        void* inversePlan;
    };
}
