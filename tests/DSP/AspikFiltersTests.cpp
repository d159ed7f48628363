// SPDX-License-Identifier: GPL-3.0-or-later
#include "DSP/AspikFilters.h"
#include "DSP/DspTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace AspikFiltersTests
{
using namespace ASPiK;
using Velmora::Testing::measureGain;
using Velmora::Testing::pi;

namespace
{
    constexpr double fs = 48000.0;
    using cd = std::complex<double>;
    // The imaginary unit, used to write the analog responses below as functions of j * w.
    const cd j { 0.0, 1.0 };

    // The reset has to come first: setting parameters designs the coefficients for the current
    // rate, and a later reset at another rate does not redesign them.
    AudioFilter makeFilter (filterAlgorithm algorithm, double fc, double Q, double gainDb, double sampleRate = fs)
    {
        AudioFilter filter;
        filter.reset (sampleRate);
        filter.setParameters ({ algorithm, fc, Q, gainDb });
        return filter;
    }

    // Test tones are generated for fs whatever rate the filter was designed at, so this suits only
    // filters made with the default rate. The filter is taken by reference and keeps its state
    // after the measurement.
    double measureFilter (AudioFilter& filter, double f)
    {
        return measureGain ([&] (double x) { return filter.processAudioSample (x); }, f, fs);
    }

    /** The bilinear transform warped to fc: the analog prototype's normalised frequency at f. */
    double warped (double f, double fc) { return std::tan (pi * f / fs) / std::tan (pi * fc / fs); }

    // One design with the response it should have. The prototype gets the warped frequency, where
    // 1 is the corner or centre, and the linear gain mu; designs without a gain ignore the second
    // argument.
    struct AnalyticCase
    {
        const char* label;
        filterAlgorithm algorithm;
        double fc, Q, gainDb;
        std::function<cd (double omega, double mu)> prototype;   ///< analog response at the warped frequency
    };

    /** Non-constant-Q peak: 1 + (mu - 1) x a bilinear band-pass whose bandwidth widens for cuts. */
    cd nonConstantQPeak (double f, double fc, double Q, double mu)
    {
        // W and omega are the prewarped centre and test frequencies. They are kept apart here, not
        // divided as in warped(), because the bandwidth term needs W by itself.
        const auto W = std::tan (pi * fc / fs);
        const auto omega = std::tan (pi * f / fs);
        // The tangent grows without bound towards pi/2, so the angle is held to 95 % of that for a
        // high centre with a low Q. At 1 kHz and Q 1 the angle is only 0.065 and the cap has no
        // effect.
        const auto t = std::min (2.0 * pi * fc / fs / (2.0 * Q), 0.95 * pi / 2.0);
        // The factor 4 / (1 + mu) is what makes the width depend on gain: about 1.34 for +6 dB but
        // 2.66 for -6 dB, so a cut is wider than the boost of the same size.
        const auto bandwidth = (1.0 + W * W) * (4.0 / (1.0 + mu)) * std::tan (t);
        // At the centre W * W - omega * omega is 0, the fraction becomes 1 and the result is
        // exactly mu.
        return 1.0 + (mu - 1.0) * (j * omega * bandwidth) / (W * W - omega * omega + j * omega * bandwidth);
    }
}

TEST (AudioFilter, MagnitudeMatchesTheAnalyticResponseOfEachDesign)
{
    // Gives the denominator shared by the second-order cases, which differ only in their
    // numerator. The inner lambda captures Q by value because it outlives the outer call.
    const auto secondOrder = [] (double Q) { return [Q] (double w, double) { return 1.0 - w * w + j * w / Q; }; };
    const auto sqrt2 = std::sqrt (2.0);

    // The shelves add (mu - 1) times a first-order low-pass or high-pass to the dry signal, so
    // they run between mu and 1. Both constant-Q forms give V at w = 1, the boost by widening the
    // numerator term and the cut by widening the denominator term. The Butterworth responses use a
    // fixed sqrt(2) in place of 1 / Q. For the all-pass designs only the flat magnitude is tested,
    // not the phase.
    const AnalyticCase cases[] = {
        { "LPF1", filterAlgorithm::kLPF1, 1000, 0.707, 0, [] (double w, double) { return 1.0 / (1.0 + j * w); } },
        { "HPF1", filterAlgorithm::kHPF1, 1000, 0.707, 0, [] (double w, double) { return j * w / (1.0 + j * w); } },
        { "LPF2 Q 0.707", filterAlgorithm::kLPF2, 1000, 0.707, 0, [=] (double w, double) { return 1.0 / secondOrder (0.707) (w, 0); } },
        { "LPF2 Q 4", filterAlgorithm::kLPF2, 2000, 4.0, 0, [=] (double w, double) { return 1.0 / secondOrder (4.0) (w, 0); } },
        { "HPF2 Q 2", filterAlgorithm::kHPF2, 2000, 2.0, 0, [=] (double w, double) { return -w * w / secondOrder (2.0) (w, 0); } },
        { "BPF2", filterAlgorithm::kBPF2, 1000, 2.0, 0, [=] (double w, double) { return (j * w / 2.0) / secondOrder (2.0) (w, 0); } },
        { "BSF2", filterAlgorithm::kBSF2, 1000, 2.0, 0, [=] (double w, double) { return (1.0 - w * w) / secondOrder (2.0) (w, 0); } },
        { "Butterworth LPF2", filterAlgorithm::kButterLPF2, 1000, 0.707, 0, [=] (double w, double) { return 1.0 / (1.0 - w * w + j * sqrt2 * w); } },
        { "Butterworth HPF2", filterAlgorithm::kButterHPF2, 1000, 0.707, 0, [=] (double w, double) { return -w * w / (1.0 - w * w + j * sqrt2 * w); } },
        { "low shelf +6", filterAlgorithm::kLowShelf, 500, 0.707, 6, [] (double w, double mu) { return 1.0 + (mu - 1.0) / (1.0 + j * w / (4.0 / (1.0 + mu))); } },
        { "low shelf -9", filterAlgorithm::kLowShelf, 500, 0.707, -9, [] (double w, double mu) { return 1.0 + (mu - 1.0) / (1.0 + j * w / (4.0 / (1.0 + mu))); } },
        { "high shelf +6", filterAlgorithm::kHiShelf, 4000, 0.707, 6, [] (double w, double mu) { const auto b = (1.0 + mu) / 4.0; return 1.0 + (mu - 1.0) * (j * w / b) / (1.0 + j * w / b); } },
        { "high shelf -9", filterAlgorithm::kHiShelf, 4000, 0.707, -9, [] (double w, double mu) { const auto b = (1.0 + mu) / 4.0; return 1.0 + (mu - 1.0) * (j * w / b) / (1.0 + j * w / b); } },
        { "constant-Q boost", filterAlgorithm::kCQParaEQ, 1000, 2.0, 9, [] (double w, double V) { return (1.0 - w * w + j * w * V / 2.0) / (1.0 - w * w + j * w / 2.0); } },
        { "constant-Q cut", filterAlgorithm::kCQParaEQ, 1000, 2.0, -9, [] (double w, double V) { return (1.0 - w * w + j * w / 2.0) / (1.0 - w * w + j * w / (V * 2.0)); } },
        { "Linkwitz-Riley LPF", filterAlgorithm::kLWRLPF2, 1000, 0.707, 0, [] (double w, double) { return 1.0 / ((1.0 + j * w) * (1.0 + j * w)); } },
        { "Linkwitz-Riley HPF", filterAlgorithm::kLWRHPF2, 1000, 0.707, 0, [] (double w, double) { return (j * w) * (j * w) / ((1.0 + j * w) * (1.0 + j * w)); } },
        { "APF1", filterAlgorithm::kAPF1, 1000, 0.707, 0, [] (double, double) { return cd { 1.0 }; } },
        { "APF2", filterAlgorithm::kAPF2, 1000, 1.0, 0, [] (double, double) { return cd { 1.0 }; } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // Decibels to linear amplitude: +6 gives 1.995 and -9 gives 0.355.
        const auto mu = std::pow (10.0, c.gainDb / 20.0);

        for (auto f : { 100.0, 500.0, 1000.0, 2000.0, 4000.0, 12000.0 })
        {
            // A new filter for each frequency keeps the ringing of the previous tone out of the
            // measurement.
            auto filter = makeFilter (c.algorithm, c.fc, c.Q, c.gainDb);
            // Warping follows the bilinear transform's squeezed frequency axis. For a 1 kHz
            // corner, 12 kHz maps to w = 15.26 and not to 12, so an unwarped prototype would miss
            // the digital response near Nyquist.
            const auto expected = std::abs (c.prototype (warped (f, c.fc), mu));
            // The tolerance is relative above unity gain and absolute below it: a gain of 4 may be
            // off by 0.004, while a deep stop band may be off by 0.001.
            EXPECT_NEAR (measureFilter (filter, f), expected, 1e-3 * std::max (1.0, expected)) << f << " Hz";
        }
    }
}

TEST (AudioFilter, NonConstantQPeakHasItsGainAtTheCentreAndWidensForCuts)
{
    for (auto gainDb : { 6.0, -6.0, 12.0 })
    {
        SCOPED_TRACE (gainDb);
        const auto mu = std::pow (10.0, gainDb / 20.0);

        for (auto f : { 250.0, 1000.0, 3000.0 })
        {
            auto filter = makeFilter (filterAlgorithm::kNCQParaEQ, 1000, 1.0, gainDb);
            // Compares points below, at and above the centre with the analytic curve, so an error
            // in the bandwidth shows on the skirts.
            EXPECT_NEAR (measureFilter (filter, f), std::abs (nonConstantQPeak (f, 1000, 1.0, mu)), 1e-3) << f << " Hz";
        }

        auto filter = makeFilter (filterAlgorithm::kNCQParaEQ, 1000, 1.0, gainDb);
        // Checks the centre against mu alone, without relying on the bandwidth formula in
        // nonConstantQPeak.
        EXPECT_NEAR (measureFilter (filter, 1000), mu, 1e-3);
    }
}

TEST (AudioFilter, DesignsLeftOpenHaveTheirDefiningProperties)
{
    // These designs are checked at single frequencies, each with its own tolerance, instead of
    // along a whole analytic curve.
    struct Case { const char* label; filterAlgorithm algorithm; double fc, Q, atHz, gain, tolerance; };
    // A second-order low-pass has gain Q at fc and a peak of Q / sqrt(1 - 1 / (4 * Q * Q)).
    // Scaling the peak to 1 leaves this root as the gain at fc: for Q = 4, sqrt(1 - 1 / 64) =
    // 0.992.
    const auto peakLimited = std::sqrt (1.0 - 1.0 / (4.0 * 16.0));

    // A test frequency of 0 measures the gain at DC. The tolerance is loosest where the design
    // only comes near its target, such as 0.05 for the second-order impulse-invariant low-pass.
    const Case cases[] = {
        { "one-pole LPF at DC", filterAlgorithm::kLPF1P, 1000, 0.707, 0, 1.0, 1e-6 },
        { "one-pole LPF -3 dB at fc", filterAlgorithm::kLPF1P, 1000, 0.707, 1000, std::sqrt (0.5), 1e-3 },
        { "Butterworth BPF passes fc", filterAlgorithm::kButterBPF2, 1000, 2.0, 1000, 1.0, 1e-3 },
        { "Butterworth BSF notches fc", filterAlgorithm::kButterBSF2, 1000, 2.0, 1000, 0.0, 1e-3 },
        { "matched LPF at DC", filterAlgorithm::kMMALPF2, 1000, 2.0, 0, 1.0, 1e-6 },
        { "matched LPF gain Q at fc", filterAlgorithm::kMMALPF2, 1000, 2.0, 1000, 2.0, 2e-3 },
        { "matched LPF B limits the peak", filterAlgorithm::kMMALPF2B, 1000, 4.0, 1000, peakLimited, 2e-3 },
        { "resonator A unity at fc", filterAlgorithm::kResonA, 1000, 5.0, 1000, 1.0, 1e-2 },
        { "resonator B unity at fc", filterAlgorithm::kResonB, 1000, 5.0, 1000, 1.0, 1e-3 },
        { "resonator B blocks DC", filterAlgorithm::kResonB, 1000, 5.0, 0, 0.0, 1e-6 },
        { "matched LP2A at DC", filterAlgorithm::kMatchLP2A, 1000, 0.707, 0, 1.0, 1e-6 },
        { "matched LP2B at DC", filterAlgorithm::kMatchLP2B, 1000, 0.707, 0, 1.0, 1e-6 },
        { "matched BP2A unity at fc", filterAlgorithm::kMatchBP2A, 1000, 2.0, 1000, 1.0, 1e-3 },
        { "matched BP2A blocks DC", filterAlgorithm::kMatchBP2A, 1000, 2.0, 0, 0.0, 1e-6 },
        { "matched BP2B unity at fc", filterAlgorithm::kMatchBP2B, 1000, 2.0, 1000, 1.0, 1e-3 },
        { "impulse-invariant LP1 at DC", filterAlgorithm::kImpInvLP1, 1000, 0.707, 0, 1.0, 1e-6 },
        { "impulse-invariant LP2 near unity at DC", filterAlgorithm::kImpInvLP2, 1000, 0.707, 0, 1.0, 0.05 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        auto filter = makeFilter (c.algorithm, c.fc, c.Q, 0.0);
        EXPECT_NEAR (measureFilter (filter, c.atHz), c.gain, c.tolerance);
    }
}

TEST (AudioFilter, EveryDesignIsStableAcrossItsRange)
{
    // Walks the algorithms by number, which needs consecutive enumerators ending at kImpInvLP2. An
    // algorithm added after that one is not covered until this bound moves.
    for (int a = 0; a <= static_cast<int> (filterAlgorithm::kImpInvLP2); ++a)
    {
        // The last corner is close to the 24 kHz Nyquist limit, where the prewarping tangent gets
        // large.
        for (auto fc : { 20.0, 1000.0, 15000.0, 23000.0 })
        {
            for (auto Q : { 0.5, 0.707, 10.0 })
            {
                SCOPED_TRACE (testing::Message() << "algorithm " << a << " fc " << fc << " Q " << Q);
                auto filter = makeFilter (static_cast<filterAlgorithm> (a), fc, Q, 12.0);
                const auto& c = filter.getCoefficients();

                // Inside the stability triangle: |b2| < 1 and |b1| < 1 + b2 (a pole on the unit
                // circle is allowed only for the pass-through all-pass-like limit).
                EXPECT_LT (std::abs (c[b2]), 1.0);
                // Equality puts a pole at z = 1 or z = -1. The 1e-12 lets a coefficient pair on
                // that border pass despite rounding.
                EXPECT_LE (std::abs (c[b1]), 1.0 + c[b2] + 1e-12);

                // The triangle looks only at b1 and b2; this also covers the feedforward and
                // mixing coefficients.
                for (auto coefficient : c)
                    EXPECT_TRUE (std::isfinite (coefficient));
            }
        }
    }
}

TEST (AudioFilter, FrequenciesAboveNyquistAreDesignedJustBelowIt)
{
    // The equalizer's 20 kHz limit lies above Nyquist at 32 kHz; tan() would pass pi/2.
    for (auto algorithm : { filterAlgorithm::kCQParaEQ, filterAlgorithm::kHiShelf, filterAlgorithm::kBPF2, filterAlgorithm::kLWRLPF2 })
    {
        SCOPED_TRACE (static_cast<int> (algorithm));
        // Unlimited, 20 kHz at this rate would give tan(pi * 20 / 32) = -2.41, a negative corner
        // frequency.
        auto filter = makeFilter (algorithm, 20000.0, 0.707, 12.0, 32000.0);
        // 32000 samples are one second at this rate, which gives an unstable filter time to grow.
        const auto noise = Velmora::Testing::makeNoise (32000);
        double peak = 0.0;

        for (auto x : noise)
            peak = std::max (peak, std::abs (filter.processAudioSample (x)));

        EXPECT_TRUE (std::isfinite (peak));
        // The 12 dB of gain is a factor of 3.98, so 20 leaves room for transients and trips only
        // on runaway output.
        EXPECT_LT (peak, 20.0);
    }
}

TEST (AudioFilter, RedesignsOnlyWhenParametersChange)
{
    AudioFilter filter;
    EXPECT_EQ (filter.processAudioSample (1.0), 0.0) << "a filter never designed outputs 0";
    EXPECT_EQ (filter.processAudioSample (-0.5), 0.0);

    const AudioFilterParameters p { filterAlgorithm::kLPF2, 1000.0, 2.0, 0.0 };
    // Designs once at 44.1 kHz and keeps a copy of the coefficients to compare with after each
    // later change.
    filter.reset (44100.0);
    filter.setParameters (p);
    const auto designedAt44k = filter.getCoefficients();

    // Callers have to know this rule: a reset at a new rate followed by identical parameters
    // leaves the corner tuned for the old rate. Changing a parameter or calling setSampleRate
    // brings a new design.
    filter.reset (96000.0);
    filter.setParameters (p);
    EXPECT_EQ (filter.getCoefficients(), designedAt44k) << "same parameters: no redesign, even at a new rate";

    auto changed = p;
    changed.Q = 2.5;
    filter.setParameters (changed);
    EXPECT_NE (filter.getCoefficients(), designedAt44k);

    // A Q of zero or less would divide by zero or turn the damping negative. It is replaced by
    // 0.707, and the replacement is what getParameters reports.
    filter.setParameters ({ filterAlgorithm::kLPF2, 1000.0, 0.0, 0.0 });
    EXPECT_DOUBLE_EQ (filter.getParameters().Q, 0.707);
    filter.setParameters ({ filterAlgorithm::kLPF2, 1000.0, -3.0, 0.0 });
    EXPECT_DOUBLE_EQ (filter.getParameters().Q, 0.707);

    filter.setSampleRate (44100.0);
    EXPECT_NE (filter.getCoefficients(), designedAt44k) << "setSampleRate redesigns";
}

TEST (AudioFilter, UnknownAlgorithmKeepsThePreviousDesign)
{
    // Starts from a working shelf, so there is a design whose survival can be checked.
    auto filter = makeFilter (filterAlgorithm::kHiShelf, 4000.0, 0.707, 6.0);
    const auto before = filter.getCoefficients();

    filter.setParameters ({ static_cast<filterAlgorithm> (99), 4000.0, 0.707, 6.0 });
    // The return value of false reports that no design was made; the coefficients stay as they
    // were.
    EXPECT_FALSE (filter.calculateFilterCoeffs());
    EXPECT_EQ (filter.getCoefficients(), before);
    // The kept shelf must still filter audio. At 12 kHz it reaches about 1.966 of its full 1.995,
    // hence the wide tolerance.
    EXPECT_NEAR (measureFilter (filter, 12000.0), std::pow (10.0, 6.0 / 20.0), 0.05);
}

TEST (AudioFilter, ZeroDecibelShelfPassesTheInputUnchanged)
{
    for (auto algorithm : { filterAlgorithm::kLowShelf, filterAlgorithm::kHiShelf })
    {
        auto filter = makeFilter (algorithm, 300.0, 0.707, 0.0);
        // c0 scales the filtered part of the output. At 0 dB mu - 1 is 0, so only the dry signal
        // is left and the comparison below can be exact.
        EXPECT_EQ (filter.getCoefficients()[c0], 0.0);

        for (auto x : Velmora::Testing::makeNoise (256))
            ASSERT_EQ (filter.processAudioSample (x), static_cast<double> (x));
    }
}

// The structures store different state but share one transfer function, so from a cleared state
// they must agree sample by sample.
TEST (Biquad, AllFourStructuresComputeTheSameFilter)
{
    auto design = makeFilter (filterAlgorithm::kLPF2, 3000.0, 3.0, 0.0);
    const auto noise = Velmora::Testing::makeNoise (2000);

    // Keeps its default structure and serves as the fourth one, against which the other three are
    // compared.
    Biquad reference;
    reference.setCoefficients (design.getCoefficients());
    std::vector<double> expected;

    for (auto x : noise)
        expected.push_back (reference.processAudioSample (x));

    for (auto type : { BiquadCalcType::kCanonical, BiquadCalcType::kTransposeDirect, BiquadCalcType::kTransposeCanonical })
    {
        SCOPED_TRACE (static_cast<int> (type));
        Biquad biquad;
        biquad.setParameters ({ type });
        biquad.setCoefficients (design.getCoefficients());

        // The structures order their arithmetic differently and so round differently; 1e-12 allows
        // for that but not for a wrong state update.
        for (size_t n = 0; n < noise.size(); ++n)
            ASSERT_NEAR (biquad.processAudioSample (noise[n]), expected[n], 1e-12) << "sample " << n;

        // The reset clears only the stored samples. Coefficients and structure stay, so the first
        // noise sample gives the first expected output again.
        biquad.reset (fs);
        EXPECT_NEAR (biquad.processAudioSample (noise[0]), expected[0], 1e-15) << "reset clears the state";
    }

    // An unknown structure returns its input even with coefficients set, unlike an unknown filter
    // algorithm, which keeps the previous design running.
    Biquad passThrough;
    passThrough.setParameters ({ static_cast<BiquadCalcType> (7) });
    passThrough.setCoefficients (design.getCoefficients());
    EXPECT_EQ (passThrough.processAudioSample (0.25), 0.25);
}

TEST (Biquad, FlushesResultsBelowTheSmallestNormalFloat)
{
    Biquad biquad;
    // With a0 at 1 and the rest at 0 the biquad is a plain wire, so a changed sample can only come
    // from the flush.
    FilterCoefficients c {};
    c[a0] = 1.0;
    biquad.setCoefficients (c);

    // The smallest normal float is about 1.18e-38. As a double 1e-39 is an ordinary value, so the
    // zero comes from the filter's own limit; 1e-30 lies above it and passes exactly.
    EXPECT_EQ (biquad.processAudioSample (1e-39), 0.0);
    EXPECT_EQ (biquad.processAudioSample (1e-30), 1e-30);
}

TEST (TwoBandShelvingFilter, LowThenHighShelf)
{
    TwoBandShelvingFilter filter;
    filter.reset (fs);
    // Low shelf frequency and gain come first, then those of the high shelf. Opposite gains make
    // swapped bands show up.
    filter.setParameters ({ 200.0, 6.0, 5000.0, -6.0 });

    // The same shelf responses as in the analytic table, each warped to its own corner.
    const auto low = [] (double f, double mu) { return 1.0 + (mu - 1.0) / (1.0 + j * warped (f, 200.0) / (4.0 / (1.0 + mu))); };
    const auto high = [] (double f, double mu) { const auto b = (1.0 + mu) / 4.0, w = warped (f, 5000.0); return 1.0 + (mu - 1.0) * (j * w / b) / (1.0 + j * w / b); };

    for (auto f : { 50.0, 1000.0, 12000.0 })
    {
        // The shelves run in series, so their complex responses multiply. 10^0.3 = 1.995 is +6 dB
        // and 10^-0.3 = 0.501 is -6 dB.
        const auto expected = std::abs (low (f, std::pow (10.0, 0.3)) * high (f, std::pow (10.0, -0.3)));
        EXPECT_NEAR (measureGain ([&] (double x) { return filter.processAudioSample (x); }, f, fs, 1.0), expected, 1e-3) << f;
    }
}
}
