// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cmath>
#include <cstddef>

namespace Velmora::Testing
{
    /** Signal-to-noise ratio in dB of `y` against `reference` over the reference's length;
        400 dB when the two are identical. */
    template <typename Reference, typename Signal>
    double snrDb (const Reference& reference, const Signal& y)
    {
        double signal = 0.0, noise = 0.0;

        for (std::size_t i = 0; i < reference.size(); ++i)
        {
            const auto r = (double) reference[i];
            const auto difference = (double) y[i] - r;
            signal += r * r;
            noise += difference * difference;
        }

        return noise == 0.0 ? 400.0 : 10.0 * std::log10 (signal / noise);
    }
}
