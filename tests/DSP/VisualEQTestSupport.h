// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <functional>

/** Block-level measuring helpers for the visual EQ tests. */
namespace Velmora::Testing
{
    constexpr double eqSampleRate = 48000.0;
    constexpr int eqBlockSize = 256;

    using BlockProcess = std::function<void (juce::AudioBuffer<float>&)>;

    /** Steady-state gain (dB) of a stereo block process at `frequencyHz`: the same sine on
        both channels is run in blocks for `settleSeconds`, then channel `channel` is projected
        onto sine and cosine over whole periods. */
    inline double measureBlockGainDb (const BlockProcess& process, double frequencyHz, double amplitude = 0.1,
                                      double settleSeconds = 0.5, int channel = 0)
    {
        const auto w = 2.0 * juce::MathConstants<double>::pi * frequencyHz / eqSampleRate;
        const auto settle = static_cast<int> (settleSeconds * eqSampleRate);
        const auto periods = std::max (1.0, std::round (0.1 * frequencyHz));
        const auto length = static_cast<int> (std::round (periods * eqSampleRate / frequencyHz));

        juce::AudioBuffer<float> block (2, eqBlockSize);
        double s = 0.0, c = 0.0;

        for (int start = 0; start < settle + length; start += eqBlockSize)
        {
            for (int i = 0; i < eqBlockSize; ++i)
            {
                const auto x = static_cast<float> (amplitude * std::sin (w * (start + i)));
                block.setSample (0, i, x);
                block.setSample (1, i, x);
            }

            process (block);

            for (int i = 0; i < eqBlockSize; ++i)
            {
                const auto n = start + i;

                if (n >= settle && n < settle + length)
                {
                    const double y = block.getSample (channel, i);
                    s += y * std::sin (w * n);
                    c += y * std::cos (w * n);
                }
            }
        }

        return 20.0 * std::log10 (2.0 * std::sqrt (s * s + c * c) / length / amplitude);
    }

    /** Runs `seconds` of a constant `level` on both channels through `process` and returns the
        last output sample of channel 0. */
    inline float settleConstant (const BlockProcess& process, float level, double seconds)
    {
        juce::AudioBuffer<float> block (2, eqBlockSize);
        const auto blocks = static_cast<int> (seconds * eqSampleRate / eqBlockSize) + 1;

        for (int b = 0; b < blocks; ++b)
        {
            for (int ch = 0; ch < 2; ++ch)
                juce::FloatVectorOperations::fill (block.getWritePointer (ch), level, eqBlockSize);

            process (block);
        }

        return block.getSample (0, eqBlockSize - 1);
    }
}
