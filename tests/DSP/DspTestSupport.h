// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <cmath>
#include <complex>
#include <functional>
#include <random>
#include <vector>

/** Measuring helpers shared by the DSP tests. */
namespace Velmora::Testing
{
    constexpr double pi = 3.14159265358979323846;

    inline double toDb (double gain) { return 20.0 * std::log10 (gain); }
    inline double fromDb (double dB) { return std::pow (10.0, dB / 20.0); }

    /** Steady-state gain of a linear mono process at `frequencyHz` (0: DC): a unit sine is run
        for `settleSeconds`, then the response is projected onto sine and cosine over a whole
        number of periods. */
    inline double measureGain (const std::function<double (double)>& process, double frequencyHz,
                               double sampleRate, double settleSeconds = 0.5)
    {
        const auto settle = static_cast<int> (settleSeconds * sampleRate);

        if (frequencyHz <= 0.0)
        {
            double y = 0.0;

            for (int n = 0; n < settle; ++n)
                y = process (1.0);

            return std::abs (y);
        }

        const auto w = 2.0 * pi * frequencyHz / sampleRate;

        for (int n = 0; n < settle; ++n)
            process (std::sin (w * n));

        const auto periods = std::max (1, static_cast<int> (std::round (0.1 * frequencyHz)));
        const auto length = static_cast<int> (std::round (periods * sampleRate / frequencyHz));
        double s = 0.0, c = 0.0;

        for (int i = 0; i < length; ++i)
        {
            const auto n = settle + i;
            const auto y = process (std::sin (w * n));
            s += y * std::sin (w * n);
            c += y * std::cos (w * n);
        }

        return 2.0 * std::sqrt (s * s + c * c) / length;
    }

    /** Deterministic white noise in -amplitude .. amplitude. */
    inline std::vector<float> makeNoise (int length, float amplitude = 1.0f, unsigned seed = 1234)
    {
        std::mt19937 rng (seed);
        std::uniform_real_distribution<float> dist (-amplitude, amplitude);
        std::vector<float> v ((size_t) length);

        for (auto& x : v)
            x = dist (rng);

        return v;
    }
}
