// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DSP/ParametricEQ.h"

#include <complex>

/** The frequency response of parametric bands as displays draw it: computed from each band's
    settings with the textbook biquad designs (not read from the running filters), in double
    precision. Pure functions; any thread. */
namespace Velmora::DSP::EQResponse
{
    /** The level that a response of modulus 0 reads as. */
    constexpr double floorDb = -200.0;

    /** The complex response at `frequencyHz` of one band running at `sampleRate`. A disabled
        band gives exactly 1; a q below 0.1 counts as 0.1; a type outside the known ones has
        unity coefficients; when the a0 coefficient is 0 the coefficients are used as they are. */
    std::complex<double> bandResponse (const EQBandParameters& band, double sampleRate, double frequencyHz) noexcept;

    /** The level in dB of `numBands` bands in series at `frequencyHz`: 20 log10 of the modulus of
        the product of their responses, never below `floorDb`. No bands give 0 dB. */
    double magnitudeDb (const EQBandParameters* bands, int numBands, double sampleRate, double frequencyHz) noexcept;
}
