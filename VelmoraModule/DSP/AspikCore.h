// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cmath>
#include <cstdint>

/** Shared interfaces, constants and helpers of the mono double-precision signal objects
    (filters, detectors, dynamics, delays, LFO, tube stages).

    Every object turns one input sample into one output sample; callers run one object per
    channel. Objects are used by one thread at a time (the audio thread, which also applies
    parameter changes between samples); they hold no locks and no atomics, and only the
    delay lines allocate, when they are created.
*/
namespace ASPiK
{
    constexpr double kPi = 3.14159265358979323846264338327950288;
    constexpr double kTwoPi = 2.0 * kPi;
    constexpr double kSqrtTwo = 1.41421356237309504880168872420969808;

    /** ln(0.368): with it a detector time of t ms reaches 63.2 % of a step in t ms, as an analog
        RC envelope does. */
    constexpr double TLD_AUDIO_ENVELOPE_ANALOG_TC = -0.99967234081320612357829304641019;

    /** Detector modes. */
    constexpr int detectModePeak = 0;
    constexpr int detectModeMeanSquare = 1;
    constexpr int detectModeRootMeanSquare = 2;

    /** The smallest normal float: anything non-zero below it becomes 0 so feedback paths never
        run on denormals. */
    constexpr double smallestNormalFloat = 1.175494351e-38;

    inline double flushUnderflow (double value) noexcept
    {
        return (value != 0.0 && std::abs (value) < smallestNormalFloat) ? 0.0 : value;
    }

    /** 10^(dB/20), written with exp, which is cheaper than pow on the per-sample paths. */
    inline double dB2Raw (double dB) noexcept { return std::exp (dB * 0.11512925464970228420089957273422); }

    /** -1, 0 or +1. */
    inline double sgn (double x) noexcept { return double ((x > 0.0) - (x < 0.0)); }

    /** The interface of every one-in, one-out processor. */
    class IAudioSignalProcessor
    {
    public:
        virtual ~IAudioSignalProcessor() = default;

        /** Clears the running state for a (possibly new) sample rate. Call before processing. */
        virtual bool reset (double sampleRate) = 0;

        virtual double processAudioSample (double xn) = 0;

        virtual bool canProcessAudioFrame() { return false; }

        virtual void setSampleRate (double) {}

        virtual void enableAuxInput (bool) {}

        virtual double processAuxInputAudioSample (double xn) { return xn; }

        /** Processes one multi-channel frame; false when the object does not handle frames. */
        virtual bool processAudioFrame (const float* inputFrame, float* outputFrame,
                                        uint32_t inputChannels, uint32_t outputChannels)
        {
            return false;
        }
    };

    struct SignalGenData
    {
        double normalOutput = 0.0;
        double invertedOutput = 0.0;
        double quadPhaseOutput_pos = 0.0;
        double quadPhaseOutput_neg = 0.0;
    };

    /** The interface of a signal generator (the LFO). */
    class IAudioSignalGenerator
    {
    public:
        virtual ~IAudioSignalGenerator() = default;
        virtual bool reset (double sampleRate) = 0;
        virtual SignalGenData renderAudioOutput() = 0;
    };

    /** Clamps an enumeration (or int) setting into [first, last]. */
    template <typename Enum>
    Enum clampEnum (Enum value, Enum first, Enum last) noexcept
    {
        const auto v = static_cast<int> (value);

        if (v < static_cast<int> (first))
            return first;

        if (v > static_cast<int> (last))
            return last;

        return value;
    }
}
