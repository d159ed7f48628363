// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DSP/EffectUnitTestSupport.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

/** Waiting for the convolution engine's background loader, and measuring reverb tails. */
namespace Velmora::Testing
{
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
