// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DSP/AspikCircularBuffer.h"
#include "DSP/AspikCore.h"

namespace ASPiK
{
    enum class delayAlgorithm : int { kNormal = 0, kPingPong = 1 };
    enum class delayUpdateType : int { kLeftAndRight = 0, kLeftPlusRatio = 1 };

    struct AudioDelayParameters
    {
        delayAlgorithm algorithm = delayAlgorithm::kNormal;
        double wetLevel_dB = -3.0;
        double dryLevel_dB = -3.0;
        double feedback_Pct = 0.0;
        delayUpdateType updateType = delayUpdateType::kLeftAndRight;
        double leftDelay_mSec = 0.0;
        double rightDelay_mSec = 0.0;
        double delayRatio_Pct = 100.0;   ///< right = left x ratio with kLeftPlusRatio (clamped to 0 .. 100)
    };

    /** A stereo feedback delay (normal or ping-pong) over two circular buffers.

        A delay of d samples reads the sample written d writes before the last, so the echo of
        an input arrives d + 1 samples later. `createDelayBuffers`, and `reset` at a new rate,
        allocate; everything else is allocation-free.
    */
    class AudioDelay final : public IAudioSignalProcessor
    {
    public:
        /** Same rate as stored: clears both lines; else recreates them for the new rate. */
        bool reset (double sampleRate) override;

        /** Mono: the left line only. */
        double processAudioSample (double xn) override;

        bool canProcessAudioFrame() override { return true; }

        bool processAudioFrame (const float* inputFrame, float* outputFrame,
                                uint32_t inputChannels, uint32_t outputChannels) override;

        AudioDelayParameters getParameters() const noexcept { return parameters; }

        /** Mixes are converted to linear only when their dB values change. */
        void setParameters (const AudioDelayParameters& p);

        /** Allocates both lines for `bufferLength_mSec` at the rate (next power of two). */
        void createDelayBuffers (double sampleRate, double bufferLength_mSec);

        double getLeftDelayInSamples() const noexcept { return delayInSamples_L; }
        double getRightDelayInSamples() const noexcept { return delayInSamples_R; }
        unsigned int getBufferLengthInSamples() const noexcept { return delayBuffer_L.getBufferLength(); }

    private:
        AudioDelayParameters parameters;
        double sampleRate = 0.0;
        double samplesPerMSec = 0.0;
        double delayInSamples_L = 0.0, delayInSamples_R = 0.0;
        double bufferLength_mSec = 0.0;
        unsigned int bufferLength = 0;
        double wetMix = 0.707, dryMix = 0.707;
        CircularBuffer<double> delayBuffer_L, delayBuffer_R;
    };

    enum class generatorWaveform : int { kTriangle = 0, kSin = 1, kSaw = 2 };

    struct OscillatorParameters
    {
        generatorWaveform waveform = generatorWaveform::kTriangle;
        double frequency_Hz = 0.0;
    };

    /** A low-frequency oscillator with normal, inverted and quadrature outputs in -1 .. 1. */
    class LFO final : public IAudioSignalGenerator
    {
    public:
        /** Seeds the process's standard random generator (std::rand) with the current time. */
        LFO();

        bool reset (double sampleRate) override;

        OscillatorParameters getParameters() const noexcept { return parameters; }

        /** The waveform is clamped to the enumeration. */
        void setParameters (const OscillatorParameters& p) noexcept;

        SignalGenData renderAudioOutput() override;

    private:
        double waveAt (double counter) const noexcept;

        OscillatorParameters parameters;
        double sampleRate = 0.0;
        double modCounter = 0.0;
        double phaseInc = 0.0;
        double modCounterQP = 0.25;
    };

    enum class modDelayAlgorithm : int { kFlanger = 0, kChorus = 1, kVibrato = 2 };

    struct ModulatedDelayParameters
    {
        modDelayAlgorithm algorithm = modDelayAlgorithm::kFlanger;
        double lfoRate_Hz = 0.0;
        double lfoDepth_Pct = 0.0;
        double feedback_Pct = 0.0;
    };

    /** Flanger, chorus or vibrato: an `AudioDelay` whose delay an `LFO` sweeps every sample.
        `reset` allocates 100 ms lines. */
    class ModulatedDelay final : public IAudioSignalProcessor
    {
    public:
        bool reset (double sampleRate) override;

        /** A one-channel frame; the result passes through float, as frames do. */
        double processAudioSample (double xn) override;

        bool canProcessAudioFrame() override { return true; }

        bool processAudioFrame (const float* inputFrame, float* outputFrame,
                                uint32_t inputChannels, uint32_t outputChannels) override;

        ModulatedDelayParameters getParameters() const noexcept { return parameters; }

        /** The algorithm is clamped to the enumeration. */
        void setParameters (const ModulatedDelayParameters& p);

        const AudioDelay& getDelay() const noexcept { return delay; }

        /** The delay the last processed frame used, in ms. */
        double getCurrentDelay_mSec() const noexcept { return delay.getParameters().leftDelay_mSec; }

    private:
        AudioDelay delay;
        LFO lfo;
        ModulatedDelayParameters parameters;
    };
}
