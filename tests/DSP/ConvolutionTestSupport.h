// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Support/SignalToNoise.h"
#include "DSP/EffectUnitTestSupport.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <complex>
#include <thread>
#include <vector>

/** Waiting for the convolution engine's background loader, measuring reverb tails, and a
    reference convolution in double precision. */
namespace Velmora::Testing
{
    /** In-place radix-2 complex FFT (size a power of two); `inverse` scales by 1 / size. */
    inline void referenceFft (std::vector<std::complex<double>>& a, bool inverse)
    {
        const auto n = a.size();

        for (size_t i = 1, j = 0; i < n; ++i)
        {
            auto bit = n >> 1;

            for (; (j & bit) != 0; bit >>= 1)
                j ^= bit;

            j ^= bit;

            if (i < j)
                std::swap (a[i], a[j]);
        }

        for (size_t length = 2; length <= n; length <<= 1)
        {
            const auto angle = 2.0 * juce::MathConstants<double>::pi / (double) length * (inverse ? 1.0 : -1.0);

            for (size_t start = 0; start < n; start += length)
                for (size_t k = 0; k < length / 2; ++k)
                {
                    const auto w = std::polar (1.0, angle * (double) k);
                    const auto u = a[start + k], v = a[start + k + length / 2] * w;
                    a[start + k] = u + v;
                    a[start + k + length / 2] = u - v;
                }
        }

        if (inverse)
            for (auto& x : a)
                x /= (double) n;
    }

    /** The first `length` samples of the linear convolution of x and h, in double precision
        by one transform over both whole signals. */
    inline std::vector<double> referenceConvolution (const Signal& x, const float* h, int hLength, size_t length)
    {
        size_t n = 1;

        while (n < x.size() + (size_t) hLength)
            n <<= 1;

        std::vector<std::complex<double>> a (n), b (n);

        for (size_t i = 0; i < x.size(); ++i)
            a[i] = x[i];

        for (int i = 0; i < hLength; ++i)
            b[(size_t) i] = h[i];

        referenceFft (a, false);
        referenceFft (b, false);

        for (size_t i = 0; i < n; ++i)
            a[i] *= b[i];

        referenceFft (a, true);
        std::vector<double> y (length);

        for (size_t i = 0; i < length && i < n; ++i)
            y[i] = a[i].real();

        return y;
    }

    /** Processes silent blocks through `unit` until `irSize()` differs from `previousSize` (the
        engine swapped a new response in), then one more block so its cross-fade has started.
        The loader runs on its own thread, so this polls with short sleeps, for at most 20 s. */
    template <typename Unit, typename IrSize>
    bool waitForNewResponse (Unit& unit, IrSize&& irSize, int previousSize, int blockSize = 256)
    {
        std::vector<float> left ((size_t) blockSize), right ((size_t) blockSize);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (20);

        while (std::chrono::steady_clock::now() < deadline)
        {
            std::fill (left.begin(), left.end(), 0.0f);
            std::fill (right.begin(), right.end(), 0.0f);
            float* channels[] = { left.data(), right.data() };
            juce::dsp::AudioBlock<float> block (channels, 2, (size_t) blockSize);
            unit.process (juce::dsp::ProcessContextReplacing<float> (block));

            if (irSize() != previousSize)
                return true;

            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }

        return false;
    }

    /** Reverberation time from Schroeder's backward-integrated energy of both channels: the
        slope from -5 dB to -35 dB, extended to 60 dB (T30). */
    inline double measureRt60 (const Signal& left, const Signal& right, double sampleRate)
    {
        std::vector<double> energy (left.size());

        for (size_t n = 0; n < left.size(); ++n)
            energy[n] = (double) left[n] * left[n] + (double) right[n] * right[n];

        for (size_t n = energy.size() - 1; n-- > 0;)
            energy[n] += energy[n + 1];

        const auto timeAt = [&] (double dB)
        {
            const auto level = energy[0] * std::pow (10.0, dB / 10.0);
            const auto it = std::find_if (energy.begin(), energy.end(), [level] (double e) { return e < level; });
            return (double) std::distance (energy.begin(), it) / sampleRate;
        };

        return 2.0 * (timeAt (-35.0) - timeAt (-5.0));
    }
}
