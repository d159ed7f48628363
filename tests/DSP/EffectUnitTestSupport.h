// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DSP/DspTestSupport.h"

#include <juce_dsp/juce_dsp.h>

#include <complex>
#include <vector>

/** Running effect units over whole signals, block by block, and the analytic responses of the
    filter designs they use. */
namespace Velmora::Testing
{
    using Signal = std::vector<float>;

    // A unit prepared with this spec is promised at most `blockSize` samples per call, so give
    // runUnit the same size or a smaller one. Both default to 256.
    inline juce::dsp::ProcessSpec stereoSpec (double sampleRate, int blockSize = 256)
    {
        return { sampleRate, (juce::uint32) blockSize, 2 };
    }

    /** Processes the channels (all the same length) in place, in blocks of `blockSize`, through
        replacing contexts as the chain does. */
    template <typename Unit>
    void runUnit (Unit& unit, std::vector<Signal*> channels, int blockSize = 256)
    {
        // The first channel sets the length for all, so the list must not be empty.
        const auto length = channels.front()->size();
        std::vector<float*> pointers;

        for (size_t start = 0; start < length; start += (size_t) blockSize)
        {
            // The last block takes what is left: 600 samples in blocks of 256 run as 256, 256 and
            // 88.
            const auto n = std::min ((size_t) blockSize, length - start);
            pointers.clear();

            for (auto* channel : channels)
                pointers.push_back (channel->data() + start);

            // The block only refers to the pointer array, so `pointers` has to stay untouched
            // until process returns.
            juce::dsp::AudioBlock<float> block (pointers.data(), pointers.size(), n);
            unit.process (juce::dsp::ProcessContextReplacing<float> (block));
        }
    }

    template <typename Unit>
    void runStereo (Unit& unit, Signal& left, Signal& right, int blockSize = 256)
    {
        runUnit (unit, { &left, &right }, blockSize);
    }

    inline Signal makeSineSignal (double frequency, double sampleRate, int length, double amplitude = 1.0)
    {
        Signal s ((size_t) length);

        for (int n = 0; n < length; ++n)
            s[(size_t) n] = (float) (amplitude * std::sin (2.0 * pi * frequency * n / sampleRate));

        return s;
    }

    /** Amplitude of the `frequency` component of y[from ..], over whole periods. */
    inline double sineAmplitude (const Signal& y, double frequency, double sampleRate, size_t from)
    {
        // Sine and cosine are orthogonal only over whole periods, so the tail is cut off. At 1 kHz
        // and 48 kHz a period is 48 samples; 4700 remaining samples give 97 periods, or 4656
        // samples. At least one period must follow `from`, or the length is zero.
        const auto period = sampleRate / frequency;
        const auto periods = std::floor ((double) (y.size() - from) / period);
        const auto length = (size_t) std::round (periods * period);
        const auto w = 2.0 * pi * frequency / sampleRate;
        double s = 0.0, c = 0.0;

        for (size_t i = from; i < from + length; ++i)
        {
            s += y[i] * std::sin (w * (double) i);
            c += y[i] * std::cos (w * (double) i);
        }

        // A sine of amplitude A sums to A * length / 2 whatever its phase, hence the factor 2 /
        // length.
        return 2.0 * std::sqrt (s * s + c * c) / (double) length;
    }

    namespace Analytic
    {
        using cd = std::complex<double>;

        /** The bilinear transform's analog frequency at f, normalised to fc. */
        inline double warped (double f, double fc, double fs) { return std::tan (pi * f / fs) / std::tan (pi * fc / fs); }

        inline cd lowShelf (double f, double fc, double gainDb, double fs)
        {
            const auto mu = fromDb (gainDb), w = warped (f, fc, fs);
            // At f = 0 this is 1 + (mu - 1) = mu; for large w the second term fades and the
            // response tends to 1.
            return 1.0 + (mu - 1.0) / (1.0 + cd (0.0, 1.0) * w / (4.0 / (1.0 + mu)));
        }

        inline cd highShelf (double f, double fc, double gainDb, double fs)
        {
            // b is the reciprocal of the low shelf's 4 / (1 + mu), so the magnitude at w equals
            // the low shelf's at 1 / w.
            const auto mu = fromDb (gainDb), w = warped (f, fc, fs), b = (1.0 + mu) / 4.0;
            const cd jw (0.0, w / b);
            return 1.0 + (mu - 1.0) * jw / (1.0 + jw);
        }

        /** Constant-Q peak (boost or cut). */
        inline cd constantQPeak (double f, double fc, double Q, double gainDb, double fs)
        {
            const auto V = fromDb (gainDb), w = warped (f, fc, fs);
            const cd j (0.0, 1.0);
            // At fc, w is 1 and both branches give V. The cut is the reciprocal of the boost by 1
            // / V, so equal boost and cut cancel.
            return gainDb >= 0.0 ? (1.0 - w * w + j * w * V / Q) / (1.0 - w * w + j * w / Q)
                                 : (1.0 - w * w + j * w / Q) / (1.0 - w * w + j * w / (V * Q));
        }

        /** Non-constant-Q peak: a unity-peak band-pass added with weight mu - 1; cuts widen it. */
        inline cd nonConstantQPeak (double f, double fc, double Q, double gainDb, double fs)
        {
            const auto mu = fromDb (gainDb);
            const auto W = std::tan (pi * fc / fs), w = std::tan (pi * f / fs);
            // The cap keeps the tangent below its pole at pi / 2. With fc = fs / 4 and Q = 0.5 the
            // first term is exactly pi / 2, and about 1.49 is used instead.
            const auto t = std::min (2.0 * pi * fc / fs / (2.0 * Q), 0.95 * pi / 2.0);
            // The middle factor is 2 at 0 dB, 3.2 for mu = 0.25 and 0.8 for mu = 4.
            const auto bandwidth = (1.0 + W * W) * (4.0 / (1.0 + mu)) * std::tan (t);
            const cd jwb (0.0, w * bandwidth);
            return 1.0 + (mu - 1.0) * jwb / (W * W - w * w + jwb);
        }
    }
}
