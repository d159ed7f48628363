// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cmath>

/** One cycle of sine, saw, square and triangle, `Size` samples each, plus silence. Built once
    per size on first use and read-only afterwards, so every oscillator and voice shares them
    and switching waveform on the audio thread never allocates. Call `get()` once off the audio
    thread (construction does) so the first use is not on it. */
template <int Size>
struct BasicWaveTables
{
    using Table = std::array<float, Size>;

    Table sine {}, saw {}, square {}, triangle {}, silence {};

    static const BasicWaveTables& get()
    {
        static const BasicWaveTables shared;
        return shared;
    }

private:
    BasicWaveTables()
    {
        for (int i = 0; i < Size; ++i)
        {
            const auto p = (double) i / Size;
            sine[(size_t) i] = (float) std::sin (juce::MathConstants<double>::twoPi * p);
            saw[(size_t) i] = (float) (2.0 * p - 1.0);
            square[(size_t) i] = i < Size / 2 ? 1.0f : -1.0f;
            triangle[(size_t) i] = (float) (p < 0.5 ? 4.0 * p - 1.0 : 3.0 - 4.0 * p);
        }
    }
};
