// SPDX-License-Identifier: GPL-3.0-or-later
#include "DSP/AspikFilters.h"

#include <algorithm>
#include <complex>

namespace ASPiK
{
//==============================================================================
bool Biquad::reset (double)
{
    // The four structures give these delay cells different meanings, so a change of structure
    // should be followed by this clearing. Coefficients and the chosen structure survive.
    x_z1 = x_z2 = y_z1 = y_z2 = 0.0;
    return true;
}

double Biquad::processAudioSample (double xn)
{
    const auto& c = coeffArray;

    switch (parameters.biquadCalcType)
    {
        case BiquadCalcType::kDirect:
        {
            // Direct form: the x cells hold the last two inputs and the y cells the last two
            // outputs.
            const auto yn = flushUnderflow (c[a0] * xn + c[a1] * x_z1 + c[a2] * x_z2 - c[b1] * y_z1 - c[b2] * y_z2);
            // The older cell is filled first; the other order would lose the sample from two steps
            // back.
            x_z2 = x_z1;
            x_z1 = xn;
            y_z2 = y_z1;
            y_z1 = yn;
            return yn;
        }

        case BiquadCalcType::kCanonical:
        {
            // Both x cells hold past values of the intermediate signal wn here, not past inputs,
            // and the y cells stay unused.
            const auto wn = xn - c[b1] * x_z1 - c[b2] * x_z2;
            const auto yn = flushUnderflow (c[a0] * wn + c[a1] * x_z1 + c[a2] * x_z2);
            x_z2 = x_z1;
            x_z1 = wn;
            return yn;
        }

        case BiquadCalcType::kTransposeDirect:
        {
            // The y cells carry the feedback sums and the x cells the feedforward sums, each
            // already multiplied by its coefficient for a later sample.
            const auto wn = xn + y_z1;
            const auto yn = flushUnderflow (c[a0] * wn + x_z1);
            // Reads y_z2 as left by the previous sample, so it must come before the line that
            // overwrites y_z2. The x pair below follows the same order.
            y_z1 = y_z2 - c[b1] * wn;
            y_z2 = -c[b2] * wn;
            x_z1 = x_z2 + c[a1] * wn;
            x_z2 = c[a2] * wn;
            return yn;
        }

        case BiquadCalcType::kTransposeCanonical:
        {
            // Two cells are enough: x_z1 holds what earlier samples add to this output, x_z2 what
            // they add to the next one.
            const auto yn = flushUnderflow (c[a0] * xn + x_z1);
            // Uses the old x_z2, which the next line replaces.
            x_z1 = c[a1] * xn - c[b1] * yn + x_z2;
            x_z2 = c[a2] * xn - c[b2] * yn;
            return yn;
        }
    }

    // Reached only when the stored type matches none of the four cases.
    return xn;
}

//==============================================================================
bool AudioFilter::reset (double newSampleRate)
{
    // The structure is switched before the biquad is cleared below, so no state from another
    // structure is carried into this one.
    BiquadParameters bqp = biquad.getParameters();
    bqp.biquadCalcType = BiquadCalcType::kTransposeCanonical;
    biquad.setParameters (bqp);

    sampleRate = newSampleRate;
    return biquad.reset (newSampleRate);
}

double AudioFilter::processAudioSample (double xn)
{
    // For a shelf with mu = 2, c0 is 1 and d0 is 1: where the biquad passes fully the output is
    // 2x, where it blocks the output is x. The biquad runs even when c0 is 0, so its state keeps
    // following the input.
    return coeffArray[d0] * xn + coeffArray[c0] * biquad.processAudioSample (xn);
}

void AudioFilter::processAudioBlock (double* samples, size_t numSamples) noexcept
{
    for (size_t i = 0; i < numSamples; ++i)
        samples[i] = processAudioSample (samples[i]);
}

void AudioFilter::setSampleRate (double newSampleRate)
{
    // The rate must be stored first because the design reads it. The biquad's delay cells are not
    // cleared.
    sampleRate = newSampleRate;
    calculateFilterCoeffs();
}

void AudioFilter::setParameters (const AudioFilterParameters& p)
{
    // Compares the incoming Q before it is corrected: passing Q = 0 again differs from the stored
    // 0.707, so it designs again with the same result.
    if (p.algorithm == parameters.algorithm && p.fc == parameters.fc && p.Q == parameters.Q
        && p.boostCut_dB == parameters.boostCut_dB)
        return;

    parameters = p;

    // Written as a negated test so that NaN, which fails every comparison, is caught too. The
    // designs divide by Q and rely on it being positive.
    if (! (parameters.Q > 0.0))
        parameters.Q = 0.707;

    calculateFilterCoeffs();
}

namespace
{
    /** Poles of the analog second-order prototype mapped by impulse invariance (z = e^{sT}):
        the resonance lands exactly at fc without the bilinear transform's warping. */
    void impulseInvariantPoles (double theta, double Q, double& b1Out, double& b2Out) noexcept
    {
        // Damping ratio: Q = 0.5 gives 1, the border between a complex pole pair (higher Q) and
        // two real poles (lower Q).
        const auto zeta = 1.0 / (2.0 * Q);
        const auto decay = std::exp (-zeta * theta);

        // The cosine becomes a hyperbolic cosine once the poles are real, which avoids the root of
        // a negative number. At zeta = 1 both forms give -2 * decay, so the two branches join
        // without a jump.
        b1Out = zeta <= 1.0 ? -2.0 * decay * std::cos (std::sqrt (1.0 - zeta * zeta) * theta)
                            : -2.0 * decay * std::cosh (std::sqrt (zeta * zeta - 1.0) * theta);
        // The product of the two poles, in the complex and the real case alike.
        b2Out = decay * decay;
    }

    /** |A(e^{jw})| / |B(e^{jw})| of a biquad. */
    double magnitudeAt (const FilterCoefficients& c, double w) noexcept
    {
        // z1 stands for z^-1 on the unit circle; w is in radians per sample, 0 at DC and pi at
        // Nyquist.
        const std::complex<double> z1 = std::polar (1.0, -w), z2 = z1 * z1;
        return std::abs (c[a0] + c[a1] * z1 + c[a2] * z2) / std::abs (1.0 + c[b1] * z1 + c[b2] * z2);
    }

    /** Scales the numerator so the magnitude at w is 1. */
    void normaliseAt (FilterCoefficients& c, double w) noexcept
    {
        // Needs b1 and b2 in place already. A zero, infinite or NaN magnitude, as when a zero or
        // pole sits exactly at w, leaves the numerator as it was.
        const auto m = magnitudeAt (c, w);

        if (m > 0.0 && std::isfinite (m))
            for (auto i : { a0, a1, a2 })
                c[i] /= m;
    }

    /** Second-order low-pass whose magnitude matches the analog prototype at DC, at fc (a gain
        of Q) and in between, after the matched second-order design of M. Vicanek (2016). */
    void matchedLowPass (FilterCoefficients& c, double theta, double Q) noexcept
    {
        impulseInvariantPoles (theta, Q, c[b1], c[b2]);

        // A0 and A1 are the squared denominator magnitudes at DC and Nyquist. With the phi weights
        // below, A0 * phi0 + A1 * phi1 + A2 * phi2 is the squared denominator magnitude at theta.
        const auto A0 = (1.0 + c[b1] + c[b2]) * (1.0 + c[b1] + c[b2]);
        const auto A1 = (1.0 - c[b1] + c[b2]) * (1.0 - c[b1] + c[b2]);
        const auto A2 = -4.0 * c[b2];

        const auto s = std::sin (theta / 2.0);
        const auto phi1 = s * s;
        const auto phi0 = 1.0 - phi1;
        const auto phi2 = 4.0 * phi0 * phi1;

        // The squared numerator magnitude needed at fc for a gain of Q there. Setting B0 = A0
        // fixes the gain at DC to 1.
        const auto R1 = (A0 * phi0 + A1 * phi1 + A2 * phi2) * Q * Q;
        const auto B0 = A0;
        // Solves B0 * phi0 + B1 * phi1 = R1 and clamps at 0 so the root below stays real. The
        // argument order matters: at fc = 0 the quotient is 0/0, and std::max returns its first
        // argument, 0.0, when the second is NaN.
        const auto B1 = std::max (0.0, (R1 - B0 * phi0) / phi1);

        // The numerator must sum to sqrt(B0) at DC, a0 + a1, and give sqrt(B1) at Nyquist, a0 -
        // a1; these two lines solve that pair.
        c[a0] = 0.5 * (std::sqrt (B0) + std::sqrt (B1));
        c[a1] = std::sqrt (B0) - c[a0];
        c[a2] = 0.0;
    }
}

bool AudioFilter::calculateFilterCoeffs()
{
    const auto algorithm = parameters.algorithm;

    // Relies on the enumeration being contiguous with these two as its ends; an algorithm added
    // after kImpInvLP2 needs this bound moved. Returning here leaves the active coefficients
    // untouched.
    if (static_cast<int> (algorithm) < static_cast<int> (filterAlgorithm::kLPF1P)
        || static_cast<int> (algorithm) > static_cast<int> (filterAlgorithm::kImpInvLP2))
        return false;

    // The design is built in a local copy that starts as a plain pass-through, wet path only.
    // Cases that need a dry path overwrite c0 and d0.
    FilterCoefficients c {};
    c[a0] = 1.0;
    c[c0] = 1.0;
    c[d0] = 0.0;

    // Designs at or above Nyquist have no meaning and blow up (tan of pi/2); keep them just below.
    const auto fs = sampleRate;
    // At 44100 Hz the upper limit is 22005.9 Hz; a negative fc becomes 0.
    const auto fc = std::clamp (parameters.fc, 0.0, 0.499 * fs);
    const auto Q = parameters.Q;
    // Cutoff in radians per sample: fc = fs / 4 gives pi / 2.
    const auto theta = kTwoPi * fc / fs;
    const auto mu = dB2Raw (parameters.boostCut_dB);

    switch (algorithm)
    {
        case filterAlgorithm::kLPF1P:
        {
            // One pole, exactly -3 dB at fc.
            const auto gamma = 2.0 - std::cos (theta);
            // Setting the squared gain at fc to one half gives p^2 - 2 * gamma * p + 1 = 0. Its
            // roots are reciprocals, and the minus sign picks the one inside the unit circle. At
            // fc = fs / 4, gamma is 2 and the pole about 0.268.
            const auto pole = gamma - std::sqrt (gamma * gamma - 1.0);
            c[a0] = 1.0 - pole;
            c[a1] = c[a2] = 0.0;
            c[b1] = -pole;
            c[b2] = 0.0;
            break;
        }

        case filterAlgorithm::kLPF1:
        case filterAlgorithm::kHPF1:
        {
            // g is the pole. At fc = fs / 4 it is 0, and the low-pass becomes the average of two
            // neighbouring samples.
            const auto g = std::cos (theta) / (1.0 + std::sin (theta));

            if (algorithm == filterAlgorithm::kLPF1)
            {
                c[a0] = c[a1] = (1.0 - g) / 2.0;
            }
            else
            {
                // Opposite signs put the zero at DC, with unity gain at Nyquist; the low-pass is
                // the reverse.
                c[a0] = (1.0 + g) / 2.0;
                c[a1] = -(1.0 + g) / 2.0;
            }

            c[a2] = 0.0;
            c[b1] = -g;
            c[b2] = 0.0;
            break;
        }

        case filterAlgorithm::kLPF2:
        case filterAlgorithm::kHPF2:
        {
            const auto d = 1.0 / Q;
            const auto halfDSin = (d / 2.0) * std::sin (theta);
            // With Q = 1 and fc = fs / 4, halfDSin is 0.5, beta 1/6 and gamma 0. The low-pass is
            // then 1/3, 2/3, 1/3 over 1 + z^-2 / 3, which has a gain of 1 at DC.
            const auto beta = 0.5 * (1.0 - halfDSin) / (1.0 + halfDSin);
            const auto gamma = (0.5 + beta) * std::cos (theta);

            if (algorithm == filterAlgorithm::kLPF2)
            {
                const auto alpha = (0.5 + beta - gamma) / 2.0;
                c[a0] = alpha;
                c[a1] = 2.0 * alpha;
                c[a2] = alpha;
            }
            else
            {
                const auto alpha = (0.5 + beta + gamma) / 2.0;
                c[a0] = alpha;
                c[a1] = -2.0 * alpha;
                c[a2] = alpha;
            }

            c[b1] = -2.0 * gamma;
            c[b2] = 2.0 * beta;
            break;
        }

        case filterAlgorithm::kBPF2:
        case filterAlgorithm::kBSF2:
        {
            // The tangent offsets the frequency warping of the bilinear transform, so the centre
            // lands at fc. With K = 1 and Q = 1, D is 3 and the band-pass gain at fc is (2/3) /
            // (2/3) = 1.
            const auto K = std::tan (kPi * fc / fs);
            const auto D = K * K * Q + K + Q;

            if (algorithm == filterAlgorithm::kBPF2)
            {
                c[a0] = K / D;
                c[a1] = 0.0;
                c[a2] = -K / D;
                c[b1] = 2.0 * Q * (K * K - 1.0) / D;
            }
            else
            {
                c[a0] = c[a2] = Q * (1.0 + K * K) / D;
                // Numerator and denominator share the middle coefficient, which puts the notch
                // exactly at fc and keeps unity gain at DC and Nyquist.
                c[a1] = c[b1] = 2.0 * Q * (K * K - 1.0) / D;
            }

            c[b2] = (K * K * Q - K + Q) / D;
            break;
        }

        case filterAlgorithm::kButterLPF2:
        {
            // The low-pass uses the reciprocal of the tangent and the high-pass below the tangent
            // itself. That keeps a0 and b2 the same in form, while b1 changes sign.
            const auto C = 1.0 / std::tan (kPi * fc / fs);
            c[a0] = 1.0 / (1.0 + kSqrtTwo * C + C * C);
            c[a1] = 2.0 * c[a0];
            c[a2] = c[a0];
            c[b1] = 2.0 * c[a0] * (1.0 - C * C);
            c[b2] = c[a0] * (1.0 - kSqrtTwo * C + C * C);
            break;
        }

        case filterAlgorithm::kButterHPF2:
        {
            const auto C = std::tan (kPi * fc / fs);
            c[a0] = 1.0 / (1.0 + kSqrtTwo * C + C * C);
            c[a1] = -2.0 * c[a0];
            c[a2] = c[a0];
            c[b1] = 2.0 * c[a0] * (C * C - 1.0);
            c[b2] = c[a0] * (1.0 - kSqrtTwo * C + C * C);
            break;
        }

        case filterAlgorithm::kButterBPF2:
        case filterAlgorithm::kButterBSF2:
        {
            // Bandwidth fc / Q, kept below Nyquist.
            const auto bandwidth = std::min (fc / Q, 0.499 * fs);
            // Sets the centre alone, while C sets the bandwidth alone, so the two can be changed
            // independently.
            const auto D = 2.0 * std::cos (theta);

            if (algorithm == filterAlgorithm::kButterBPF2)
            {
                // Reciprocal tangent for the band-pass, plain tangent for the band-stop; swapping
                // them would give the wrong bandwidth.
                const auto C = 1.0 / std::tan (kPi * bandwidth / fs);
                c[a0] = 1.0 / (1.0 + C);
                c[a1] = 0.0;
                c[a2] = -c[a0];
                c[b1] = -c[a0] * C * D;
                c[b2] = c[a0] * (C - 1.0);
            }
            else
            {
                const auto C = std::tan (kPi * bandwidth / fs);
                c[a0] = 1.0 / (1.0 + C);
                c[a1] = -c[a0] * D;
                c[a2] = c[a0];
                c[b1] = -c[a0] * D;
                c[b2] = c[a0] * (1.0 - C);
            }
            break;
        }

        case filterAlgorithm::kMMALPF2:
        case filterAlgorithm::kMMALPF2B:
        {
            matchedLowPass (c, theta, Q);

            // The B variant trades the resonant peak for a response that never exceeds 0 dB.
            if (algorithm == filterAlgorithm::kMMALPF2B && Q > 1.0 / kSqrtTwo)
            {
                // Peak gain of the analog prototype, which exists only above Q = 0.7071 and equals
                // 1 there, so the scaling sets in without a jump. For Q = 2 it is about 2.066,
                // lowering the gain at DC to about 0.484, or -6.3 dB.
                const auto peak = Q / std::sqrt (1.0 - 1.0 / (4.0 * Q * Q));

                for (auto i : { a0, a1, a2 })
                    c[i] /= peak;
            }
            break;
        }

        case filterAlgorithm::kLowShelf:
        case filterAlgorithm::kHiShelf:
        {
            // Moves the corner with the gain. For mu = 3 both forms give 1; for mu = 1 the low
            // shelf gives 2 and the high shelf 0.5.
            const auto beta = algorithm == filterAlgorithm::kLowShelf ? 4.0 / (1.0 + mu) : (1.0 + mu) / 4.0;
            const auto delta = beta * std::tan (theta / 2.0);
            const auto g = (1.0 - delta) / (1.0 + delta);

            if (algorithm == filterAlgorithm::kLowShelf)
            {
                c[a0] = c[a1] = (1.0 - g) / 2.0;
            }
            else
            {
                c[a0] = (1.0 + g) / 2.0;
                c[a1] = -c[a0];
            }

            c[a2] = 0.0;
            c[b1] = -g;
            c[b2] = 0.0;
            // The biquad has unity gain on the shelf side, so the total there is 1 + (mu - 1) =
            // mu, and 1 on the other side. A cut makes this negative: mu = 0.5 subtracts half of
            // the filtered signal.
            c[c0] = mu - 1.0;
            c[d0] = 1.0;
            break;
        }

        case filterAlgorithm::kNCQParaEQ:
        {
            // Keeps the tangent below its pole at pi / 2, beyond which it turns negative. With fc
            // = fs / 4 and Q = 0.4 the raw value 1.963 is held at about 1.492.
            const auto t = std::min (theta / (2.0 * Q), 0.95 * kPi / 2.0);
            const auto zeta = 4.0 / (1.0 + mu);
            const auto zetaTan = zeta * std::tan (t);
            const auto beta = 0.5 * (1.0 - zetaTan) / (1.0 + zetaTan);
            const auto gamma = (0.5 + beta) * std::cos (theta);
            // Gives the band-pass unity gain at fc, so the dry path plus mu - 1 times the biquad
            // reaches mu there.
            const auto alpha = 0.5 - beta;

            c[a0] = alpha;
            c[a1] = 0.0;
            c[a2] = -alpha;
            c[b1] = -2.0 * gamma;
            c[b2] = 2.0 * beta;
            c[c0] = mu - 1.0;
            c[d0] = 1.0;
            break;
        }

        case filterAlgorithm::kCQParaEQ:
        {
            // Here the biquad carries the whole response, so c0 and d0 keep their defaults of 1
            // and 0.
            const auto K = std::tan (kPi * fc / fs);
            const auto V = mu;
            const auto d = 1.0 + K / Q + K * K;
            const auto e = 1.0 + K / (V * Q) + K * K;
            const auto alpha = 1.0 + (V / Q) * K + K * K;
            const auto beta = 2.0 * (K * K - 1.0);
            const auto gamma = 1.0 - (V / Q) * K + K * K;
            const auto delta = 1.0 - K / Q + K * K;
            const auto eta = 1.0 - K / (V * Q) + K * K;

            if (parameters.boostCut_dB >= 0.0)
            {
                // With K = 1, Q = 1 and V = 2 this gives a0 = 4/3, a2 = 0 and b2 = 1/3, a gain of
                // 2 at fc.
                c[a0] = alpha / d;
                c[a1] = beta / d;
                c[a2] = gamma / d;
                c[b1] = beta / d;
                c[b2] = delta / d;
            }
            else
            {
                // Uses 1 / V in the denominator, making a cut the exact inverse of the boost of
                // equal size: one after the other they cancel.
                c[a0] = d / e;
                c[a1] = beta / e;
                c[a2] = delta / e;
                c[b1] = beta / e;
                c[b2] = eta / e;
            }
            break;
        }

        case filterAlgorithm::kLWRLPF2:
        case filterAlgorithm::kLWRHPF2:
        {
            const auto w = kPi * fc;
            // w / tan(w / fs) tends to fs as fc tends to 0.
            const auto k = w > 0.0 ? w / std::tan (kPi * fc / fs) : fs;
            // Equals (k + w)^2, so both poles fall on (k - w) / (k + w) and the gain at fc is one
            // half, -6 dB. At fc = fs / 4, k equals w and the low-pass is 1/4, 1/2, 1/4.
            const auto D = k * k + w * w + 2.0 * k * w;

            if (algorithm == filterAlgorithm::kLWRLPF2)
            {
                c[a0] = w * w / D;
                c[a1] = 2.0 * w * w / D;
            }
            else
            {
                c[a0] = k * k / D;
                c[a1] = -2.0 * k * k / D;
            }

            c[a2] = c[a0];
            c[b1] = (2.0 * w * w - 2.0 * k * k) / D;
            c[b2] = (k * k + w * w - 2.0 * k * w) / D;
            break;
        }

        case filterAlgorithm::kAPF1:
        {
            const auto t = std::tan (kPi * fc / fs);
            const auto alpha = (t - 1.0) / (t + 1.0);
            // The numerator is the denominator in reverse order, which keeps the magnitude at 1
            // and changes only the phase. At fc = fs / 4, alpha is 0 and the filter is a
            // one-sample delay.
            c[a0] = alpha;
            c[a1] = 1.0;
            c[a2] = 0.0;
            c[b1] = alpha;
            c[b2] = 0.0;
            break;
        }

        case filterAlgorithm::kAPF2:
        {
            const auto bandwidth = std::min (fc / Q, 0.499 * fs);
            const auto t = std::tan (kPi * bandwidth / fs);
            const auto alpha = (t - 1.0) / (t + 1.0);
            const auto beta = -std::cos (theta);
            // a0, a1 and a2 must mirror b2, b1 and 1, otherwise the magnitude is no longer flat.
            c[a0] = -alpha;
            c[a1] = beta * (1.0 - alpha);
            c[a2] = 1.0;
            c[b1] = beta * (1.0 - alpha);
            c[b2] = -alpha;
            break;
        }

        case filterAlgorithm::kResonA:
        case filterAlgorithm::kResonB:
        {
            // Two-pole resonator, peak at fc, bandwidth fc / Q, unity gain at the peak.
            const auto bandwidth = fc / Q;
            c[b2] = std::exp (-kTwoPi * bandwidth / fs);
            // The factor built from b2 shifts the pole angle slightly so that the peak of the
            // response, not the pole itself, sits at fc.
            c[b1] = (-4.0 * c[b2] / (1.0 + c[b2])) * std::cos (theta);

            if (algorithm == filterAlgorithm::kResonA)
            {
                // The root's argument cannot be negative in exact arithmetic, but rounding can
                // push it just below 0 when b2 is close to 1; the clamp avoids a NaN.
                c[a0] = (1.0 - c[b2]) * std::sqrt (std::max (0.0, 1.0 - c[b1] * c[b1] / (4.0 * c[b2])));
                c[a1] = c[a2] = 0.0;
            }
            else
            {
                // Zeros at DC and Nyquist.
                c[a0] = 1.0;
                c[a1] = 0.0;
                c[a2] = -1.0;
                normaliseAt (c, theta);
            }
            break;
        }

        case filterAlgorithm::kMatchLP2A:
        case filterAlgorithm::kMatchLP2B:
        {
            // Poles by impulse invariance, unity gain at DC; B adds a zero at Nyquist.
            impulseInvariantPoles (theta, Q, c[b1], c[b2]);
            c[a0] = 1.0;
            c[a1] = algorithm == filterAlgorithm::kMatchLP2B ? 1.0 : 0.0;
            c[a2] = 0.0;
            // Runs last because it measures the finished poles and zeros; the 1.0 values above
            // only set the shape of the numerator.
            normaliseAt (c, 0.0);
            break;
        }

        case filterAlgorithm::kMatchBP2A:
        case filterAlgorithm::kMatchBP2B:
        {
            // Poles by impulse invariance, unity gain at fc; a zero at DC (A) or at DC and
            // Nyquist (B).
            impulseInvariantPoles (theta, Q, c[b1], c[b2]);
            c[a0] = 1.0;

            if (algorithm == filterAlgorithm::kMatchBP2A)
            {
                c[a1] = -1.0;
                c[a2] = 0.0;
            }
            else
            {
                c[a1] = 0.0;
                c[a2] = -1.0;
            }

            // Unity is set at fc rather than at DC, where the zero makes the gain 0.
            normaliseAt (c, theta);
            break;
        }

        case filterAlgorithm::kImpInvLP1:
        {
            // Samples the analog exponential decay directly; 1 - pole then makes the gain at DC 1.
            // At fc = fs / 4 the pole is about 0.208.
            const auto pole = std::exp (-theta);
            c[a0] = 1.0 - pole;
            c[a1] = c[a2] = 0.0;
            c[b1] = -pole;
            c[b2] = 0.0;
            break;
        }

        case filterAlgorithm::kImpInvLP2:
        {
            // Impulse invariance of 1 / (s^2/w^2 + s/(Q w) + 1): h[n] = T h(nT).
            impulseInvariantPoles (theta, Q, c[b1], c[b2]);
            const auto zeta = 1.0 / (2.0 * Q);
            const auto decay = std::exp (-zeta * theta);
            // The analog impulse response starts at 0, so its first sample is 0 and the output
            // lags by at least one sample.
            c[a0] = 0.0;
            c[a2] = 0.0;

            if (zeta < 1.0)
            {
                // Damped frequency relative to the cutoff. It shrinks to 0 as zeta nears 1, which
                // is why zeta = 1 has its own branch: dividing by it would give 0/0.
                const auto wd = std::sqrt (1.0 - zeta * zeta);
                c[a1] = theta / wd * decay * std::sin (wd * theta);
            }
            else if (zeta > 1.0)
            {
                const auto wd = std::sqrt (zeta * zeta - 1.0);
                c[a1] = theta / wd * decay * std::sinh (wd * theta);
            }
            else
            {
                // The limit of both other branches, since sin(wd * theta) / wd tends to theta. Q =
                // 0.5 ends up here.
                c[a1] = theta * theta * decay;
            }
            break;
        }
    }

    // Both copies must be updated together: processAudioSample takes c0 and d0 from this one,
    // while the biquad filters with its own. The delay cells keep running, so a change of
    // parameters does not restart the filter.
    coeffArray = c;
    biquad.setCoefficients (coeffArray);
    return true;
}

//==============================================================================
TwoBandShelvingFilter::TwoBandShelvingFilter()
{
    // The algorithm differs from the default, so setParameters runs a design here and both shelves
    // have coefficients from construction on.
    auto p = lowShelfFilter.getParameters();
    p.algorithm = filterAlgorithm::kLowShelf;
    lowShelfFilter.setParameters (p);

    p = highShelfFilter.getParameters();
    p.algorithm = filterAlgorithm::kHiShelf;
    highShelfFilter.setParameters (p);
}

bool TwoBandShelvingFilter::reset (double sampleRate)
{
    // Clears the state and stores the rate, while the shelves keep their present coefficients
    // until a later redesign.
    lowShelfFilter.reset (sampleRate);
    highShelfFilter.reset (sampleRate);
    return true;
}

double TwoBandShelvingFilter::processAudioSample (double xn)
{
    return highShelfFilter.processAudioSample (lowShelfFilter.processAudioSample (xn));
}

void TwoBandShelvingFilter::processAudioBlock (double* samples, size_t numSamples) noexcept
{
    // Running the whole block through one shelf and then the other matches the per-sample path,
    // because the shelves share no state.
    lowShelfFilter.processAudioBlock (samples, numSamples);
    highShelfFilter.processAudioBlock (samples, numSamples);
}

void TwoBandShelvingFilter::setParameters (const TwoBandShelvingFilterParameters& p)
{
    parameters = p;

    // Starting from the shelf's own record keeps the algorithm chosen in the constructor, as well
    // as its Q. A shelf whose two values did not change is not redesigned.
    auto low = lowShelfFilter.getParameters();
    low.fc = p.lowShelf_fc;
    low.boostCut_dB = p.lowShelfBoostCut_dB;
    lowShelfFilter.setParameters (low);

    auto high = highShelfFilter.getParameters();
    high.fc = p.highShelf_fc;
    high.boostCut_dB = p.highShelfBoostCut_dB;
    highShelfFilter.setParameters (high);
}
}
