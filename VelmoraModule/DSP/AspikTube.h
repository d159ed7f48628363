// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DSP/AspikFilters.h"

#include <cstddef>

namespace ASPiK
{
    enum class distortionModel : int { kSoftClip = 0, kArcTan = 1, kFuzzAsym = 2 };

    struct TriodeClassAParameters
    {
        distortionModel waveshaper = distortionModel::kSoftClip;
        double saturation = 1.0;
        double asymmetry = 0.0;
        double outputGain = 1.0;     ///< linear
        bool invertOutput = true;
        bool enableHPF = true;
        bool enableLSF = false;
        double hpf_Fc = 1.0;         ///< Hz
        double lsf_Fshelf = 80.0;    ///< Hz
        double lsf_BoostCut_dB = 0.0;
    };

    /** One class-A triode stage: a waveshaper, then the inversion, the output high-pass (a
        coupling capacitor) and an optional low shelf (the cathode bypass). */
    class TriodeClassA final : public IAudioSignalProcessor
    {
    public:
        TriodeClassA();

        /** Clears both output filters (their designs are kept). */
        bool reset (double sampleRate) override;

        double processAudioSample (double xn) override;

        /** The same as `processAudioSample` on each sample in turn, stage by stage over the
            block, so the waveshaping of successive samples can overlap. */
        void processAudioBlock (double* samples, size_t numSamples) noexcept;

        TriodeClassAParameters getParameters() const noexcept { return parameters; }

        /** The waveshaper is clamped to the enumeration; the output filters are redesigned only
            when their settings change. */
        void setParameters (const TriodeClassAParameters& p);

    private:
        double shape (double xn) const noexcept;
        void updateOutputFilters();
        void updateShaperConstants() noexcept;

        TriodeClassAParameters parameters;
        AudioFilter outputHPF, outputLSF;

        // Per-setting parts of the shaping curves, so each sample costs one exp or atan.
        double arcTanDenominator = 0.0;
        double fuzzGainPositive = 1.0, fuzzGainNegative = 1.0;
        double fuzzDenominatorPositive = 1.0, fuzzDenominatorNegative = 1.0;
    };

    struct ClassATubePreParameters
    {
        double inputLevel_dB = 0.0;
        double saturation = 0.0;
        double asymmetry = 0.0;
        double outputLevel_dB = 0.0;
        double lowShelf_fc = 0.0;
        double lowShelfBoostCut_dB = 0.0;
        double highShelf_fc = 0.0;
        double highShelfBoostCut_dB = 0.0;
    };

    /** A four-triode pre-amplifier with a two-band tone stack between the third and fourth
        stages: the distortion's amplifier. */
    class ClassATubePre final : public IAudioSignalProcessor
    {
    public:
        static constexpr int NUM_TUBES = 4;

        /** Voices every triode as an asymmetric fuzz stage with an 88 Hz, -12 dB low shelf and
            clears all state. */
        bool reset (double sampleRate) override;

        double processAudioSample (double xn) override;

        /** The same as `processAudioSample` on each sample in turn, computed stage by stage. */
        void processAudioBlock (double* samples, size_t numSamples) noexcept;

        ClassATubePreParameters getParameters() const noexcept { return parameters; }
        void setParameters (const ClassATubePreParameters& p);

    private:
        TriodeClassA triodes[NUM_TUBES];
        TwoBandShelvingFilter shelvingFilter;
        ClassATubePreParameters parameters;
        double inputLevel = 1.0;
        double outputLevel = 1.0;
    };
}
