// SPDX-License-Identifier: GPL-3.0-or-later
#include "DSP/EQResponse.h"

#include <algorithm>
#include <cmath>

namespace Velmora::DSP::EQResponse
{
namespace
{
    // The defaults describe a pass-through section.
    struct Coefficients { double b0 = 1.0, b1 = 0.0, b2 = 0.0, a0 = 1.0, a1 = 0.0, a2 = 0.0; };

    // Second-order section for one band by the widely used audio EQ cookbook formulas, scaled so
    // that a0 = 1. `sampleRate` must not be 0.
    Coefficients design (const EQBandParameters& band, double sampleRate) noexcept
    {
        // Square root of the linear gain, hence 40 and not 20: a bell reaches A / (1 / A) = A * A
        // at its centre. For 12 dB, A is about 1.995 and A * A about 3.98.
        const auto A = std::pow (10.0, band.gain / 40.0);
        const auto w0 = 2.0 * juce::MathConstants<double>::pi * band.frequency / sampleRate;
        // The floor on Q keeps the division away from zero.
        const auto alpha = std::sin (w0) / (2.0 * std::max (band.q, 0.1));
        const auto c = std::cos (w0);
        const auto s = 2.0 * std::sqrt (A) * alpha;

        Coefficients k;

        switch (band.type)
        {
            case EQBandType::Bell:
                k = { 1.0 + alpha * A, -2.0 * c, 1.0 - alpha * A, 1.0 + alpha / A, -2.0 * c, 1.0 - alpha / A };
                break;

            case EQBandType::LowShelf:
            case EQBandType::Tilt:
                // At 0 Hz the b terms sum to 4 * A * A * (1 - c) and the a terms to 4 * (1 - c),
                // which leaves the full gain A * A.
                k = { A * ((A + 1.0) - (A - 1.0) * c + s), 2.0 * A * ((A - 1.0) - (A + 1.0) * c), A * ((A + 1.0) - (A - 1.0) * c - s),
                      (A + 1.0) + (A - 1.0) * c + s, -2.0 * ((A - 1.0) + (A + 1.0) * c), (A + 1.0) + (A - 1.0) * c - s };
                break;

            case EQBandType::HighShelf:
                k = { A * ((A + 1.0) + (A - 1.0) * c + s), -2.0 * A * ((A - 1.0) + (A + 1.0) * c), A * ((A + 1.0) + (A - 1.0) * c - s),
                      (A + 1.0) - (A - 1.0) * c + s, 2.0 * ((A - 1.0) - (A + 1.0) * c), (A + 1.0) - (A - 1.0) * c - s };
                break;

            case EQBandType::LowPass:
                k = { (1.0 - c) / 2.0, 1.0 - c, (1.0 - c) / 2.0, 1.0 + alpha, -2.0 * c, 1.0 - alpha };
                break;

            case EQBandType::HighPass:
                k = { (1.0 + c) / 2.0, -(1.0 + c), (1.0 + c) / 2.0, 1.0 + alpha, -2.0 * c, 1.0 - alpha };
                break;

            case EQBandType::Notch:
                k = { 1.0, -2.0 * c, 1.0, 1.0 + alpha, -2.0 * c, 1.0 - alpha };
                break;

            case EQBandType::BandPass:
                // Peaks at 0 dB at the band's frequency whatever the Q; `band.gain` plays no part
                // here.
                k = { alpha, 0.0, -alpha, 1.0 + alpha, -2.0 * c, 1.0 - alpha };
                break;
        }

        // a0 is replaced last because the other five are divided by it.
        if (k.a0 != 0.0)
        {
            k.b0 /= k.a0; k.b1 /= k.a0; k.b2 /= k.a0;
            k.a1 /= k.a0; k.a2 /= k.a0;
            k.a0 = 1.0;
        }

        return k;
    }
}

std::complex<double> bandResponse (const EQBandParameters& band, double sampleRate, double frequencyHz) noexcept
{
    // Unity, so a disabled band drops out of the product in `magnitudeDb`.
    if (! band.enabled)
        return 1.0;

    const auto k = design (band, sampleRate);
    const auto w = 2.0 * juce::MathConstants<double>::pi * frequencyHz / sampleRate;
    // One sample of delay at this frequency, z^-1 = e^(-jw): the transfer function is evaluated on
    // the unit circle.
    const auto z1 = 1.0 / std::complex<double> (std::cos (w), std::sin (w));
    const auto z2 = z1 * z1;

    return (k.b0 + k.b1 * z1 + k.b2 * z2) / (k.a0 + k.a1 * z1 + k.a2 * z2);
}

double magnitudeDb (const EQBandParameters* bands, int numBands, double sampleRate, double frequencyHz) noexcept
{
    // Bands in series multiply, so their dB values add up; with no bands the result is 0 dB.
    std::complex<double> response (1.0, 0.0);

    for (int i = 0; i < numBands; ++i)
        response *= bandResponse (bands[i], sampleRate, frequencyHz);

    // The floor limits the result to -200 dB, where the centre of a notch would otherwise ask for
    // the logarithm of 0.
    return 20.0 * std::log10 (std::max (std::abs (response), 1.0e-10));
}
}
