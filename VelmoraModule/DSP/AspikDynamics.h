// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DSP/AspikCore.h"

namespace ASPiK
{
    struct AudioDetectorParameters
    {
        double attackTime_mSec = 0.0;
        double releaseTime_mSec = 0.0;
        int detectMode = detectModePeak;  ///< detectModePeak, detectModeMeanSquare or detectModeRootMeanSquare
        bool detect_dB = false;           ///< output 20 log10(envelope), -96 for silence
        bool clampToUnityMax = true;
    };

    /** An analog-style envelope follower with separate attack and release. Times are clamped to
        0 or more (0 follows at once); the mode is clamped to the three detector modes. */
    class AudioDetector final : public IAudioSignalProcessor
    {
    public:
        /** Sets the rate (recalculating only when it changed) and clears the envelope. */
        bool reset (double sampleRate) override;

        double processAudioSample (double xn) override;

        AudioDetectorParameters getParameters() const noexcept { return parameters; }

        /** Stores the record and always recalculates both time constants. */
        void setParameters (const AudioDetectorParameters& p);

        /** Recalculates both time constants when the rate changed. */
        void setSampleRate (double sampleRate) override;

        /** Recalculate only when the time changed, unless forced. */
        void setAttackTime (double attackInMs, bool forceCalc = false);
        void setReleaseTime (double releaseInMs, bool forceCalc = false);

    private:
        double timeCoefficient (double timeInMs) const noexcept;

        AudioDetectorParameters parameters;
        double attackTime = 0.0, releaseTime = 0.0;   ///< coefficients
        double sampleRate = 44100.0;
        double lastEnvelope = 0.0;
    };

    enum class dynamicsProcessorType : int { kCompressor = 0, kDownwardExpander = 1 };

    struct DynamicsProcessorParameters
    {
        double ratio = 50.0;              ///< clamped to 1 or more
        double threshold_dB = -10.0;
        double kneeWidth_dB = 10.0;
        bool hardLimitGate = false;       ///< infinite ratio: limiter (compressor) or gate (expander)
        bool softKnee = true;
        bool enableSidechain = false;
        dynamicsProcessorType calculation = dynamicsProcessorType::kCompressor;
        double attackTime_mSec = 0.0;
        double releaseTime_mSec = 0.0;
        double outputGain_dB = 0.0;

        // Outputs, updated by every processed sample.
        double gainReduction = 1.0;
        double gainReduction_dB = 0.0;
    };

    /** A feed-forward compressor (or downward expander) with a dB-domain static curve and an
        optional side chain. */
    class DynamicsProcessor final : public IAudioSignalProcessor
    {
    public:
        /** Clears the side chain and the detector; the detector works in dB without clamping. */
        bool reset (double sampleRate) override;

        double processAudioSample (double xn) override;

        /** The record, with the gain reduction of the last sample. */
        DynamicsProcessorParameters getParameters() const noexcept { return parameters; }

        /** Stores the record and hands its times to the detector (recalculated when changed). */
        void setParameters (const DynamicsProcessorParameters& p);

        void enableAuxInput (bool enable) override { parameters.enableSidechain = enable; }

        /** Stores the side-chain sample for the next `processAudioSample`. */
        double processAuxInputAudioSample (double xn) override;

        /** The static curve: the output level in dB for a detected level in dB (no side effects). */
        double computeOutputLevel (double detect_dB) const noexcept;

    private:
        DynamicsProcessorParameters parameters;
        AudioDetector detector;
        double sidechainInputSample = 0.0;
        double outputGain = 1.0;   ///< linear outputGain_dB
    };

    /** A peak limiter: hard knee at the threshold with an infinite ratio, 5 ms attack and 25 ms
        release. Call `reset` before processing: it configures the detector. */
    class PeakLimiter final : public IAudioSignalProcessor
    {
    public:
        PeakLimiter() { setThreshold_dB (-3.0); }

        /** Sets the detector's rate and parameters; keeps its envelope. */
        bool reset (double sampleRate) override;

        double processAudioSample (double xn) override;

        void setThreshold_dB (double thresholdDb) noexcept { threshold_dB = thresholdDb; }
        void setMakeUpGain_dB (double makeUpDb) noexcept;

        double getThreshold_dB() const noexcept { return threshold_dB; }

    private:
        AudioDetector detector;
        double threshold_dB = -3.0;
        double makeUpGain_dB = 0.0;
        double makeUpGain = 1.0;
    };
}
