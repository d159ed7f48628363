// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DSP/AspikCore.h"

#include <array>
#include <cstddef>

namespace ASPiK
{
    /** Index of each coefficient in a biquad or filter coefficient array. */
    enum filterCoeff : int { a0 = 0, a1, a2, b1, b2, c0, d0, numCoeffs };

    using FilterCoefficients = std::array<double, numCoeffs>;

    /** Which of the four equivalent second-order structures a biquad runs. */
    enum class BiquadCalcType : int { kDirect = 0, kCanonical = 1, kTransposeDirect = 2, kTransposeCanonical = 3 };

    struct BiquadParameters
    {
        BiquadCalcType biquadCalcType = BiquadCalcType::kDirect;
    };

    /** A second-order section: y = (a0 + a1 z^-1 + a2 z^-2) / (1 + b1 z^-1 + b2 z^-2) x.
        c0 and d0 are carried for the owning filter's wet/dry combination and not used here.
        A calculation type outside the enumeration passes the input through. */
    class Biquad final : public IAudioSignalProcessor
    {
    public:
        bool reset (double sampleRate) override;
        double processAudioSample (double xn) override;

        BiquadParameters getParameters() const noexcept { return parameters; }
        void setParameters (const BiquadParameters& p) noexcept { parameters = p; }

        /** Copies all seven coefficients. */
        void setCoefficients (const FilterCoefficients& coefficients) noexcept { coeffArray = coefficients; }
        const FilterCoefficients& getCoefficients() const noexcept { return coeffArray; }

    private:
        FilterCoefficients coeffArray {};
        double x_z1 = 0.0, x_z2 = 0.0, y_z1 = 0.0, y_z2 = 0.0;
        BiquadParameters parameters;
    };

    /** Stored values: never renumber. */
    enum class filterAlgorithm : int
    {
        kLPF1P = 0, kLPF1, kHPF1, kLPF2, kHPF2, kBPF2, kBSF2, kButterLPF2, kButterHPF2, kButterBPF2,
        kButterBSF2, kMMALPF2, kMMALPF2B, kLowShelf, kHiShelf, kNCQParaEQ, kCQParaEQ, kLWRLPF2, kLWRHPF2,
        kAPF1, kAPF2, kResonA, kResonB, kMatchLP2A, kMatchLP2B, kMatchBP2A, kMatchBP2B, kImpInvLP1, kImpInvLP2
    };

    struct AudioFilterParameters
    {
        filterAlgorithm algorithm = filterAlgorithm::kLPF1;
        double fc = 100.0;        ///< Hz
        double Q = 0.707;
        double boostCut_dB = 0.0;
    };

    /** A designed filter over one biquad: output = d0 x + c0 biquad(x), so shelves and peaks are
        a dry path plus a scaled filtered path.

        Coefficients are designed only when the parameters change (or the sample rate is set with
        `setSampleRate`); `reset` keeps them, so a filter whose parameters never changed keeps the
        design of its first rate. A filter that was never designed outputs 0.
    */
    class AudioFilter final : public IAudioSignalProcessor
    {
    public:
        AudioFilter() = default;

        /** Selects the transposed canonical structure, stores the rate and clears the state;
            does not redesign. */
        bool reset (double sampleRate) override;

        double processAudioSample (double xn) override;

        /** `processAudioSample` on each sample in turn. */
        void processAudioBlock (double* samples, size_t numSamples) noexcept;

        /** Stores the rate and redesigns. */
        void setSampleRate (double sampleRate) override;

        AudioFilterParameters getParameters() const noexcept { return parameters; }

        /** Redesigns only when a field differs from the stored one; a Q of 0 or less (or NaN)
            is stored as 0.707. */
        void setParameters (const AudioFilterParameters& p);

        /** Designs the coefficients for the stored parameters and rate and loads them into the
            biquad. False for an algorithm outside the enumeration, which keeps the previous
            design. Also used on stand-alone filters to draw response curves. */
        bool calculateFilterCoeffs();

        /** The designed coefficients (a0 .. b2 of the biquad, then c0 and d0). */
        const FilterCoefficients& getCoefficients() const noexcept { return coeffArray; }

        double getSampleRate() const noexcept { return sampleRate; }

    private:
        Biquad biquad;
        FilterCoefficients coeffArray {};
        AudioFilterParameters parameters;
        double sampleRate = 44100.0;
    };

    struct TwoBandShelvingFilterParameters
    {
        double lowShelf_fc = 0.0;
        double lowShelfBoostCut_dB = 0.0;
        double highShelf_fc = 0.0;
        double highShelfBoostCut_dB = 0.0;
    };

    /** A low shelf followed by a high shelf. */
    class TwoBandShelvingFilter final : public IAudioSignalProcessor
    {
    public:
        TwoBandShelvingFilter();

        bool reset (double sampleRate) override;
        double processAudioSample (double xn) override;

        /** `processAudioSample` on each sample in turn. */
        void processAudioBlock (double* samples, size_t numSamples) noexcept;

        TwoBandShelvingFilterParameters getParameters() const noexcept { return parameters; }
        void setParameters (const TwoBandShelvingFilterParameters& p);

    private:
        AudioFilter lowShelfFilter, highShelfFilter;
        TwoBandShelvingFilterParameters parameters;
    };
}
