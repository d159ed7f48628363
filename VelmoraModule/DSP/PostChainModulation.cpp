// SPDX-License-Identifier: GPL-3.0-or-later
#include "DSP/PostChainModulation.h"

#include <algorithm>
#include <cmath>

namespace
{
    // Adds movement to a finished stereo signal in place, one sample at a time: flanger first,
    // then tremolo, then auto-pan, each working on what the one before it left. Parameters are
    // read once per block and turned into flanger settings, phase steps and amounts, so the loop
    // itself only mixes and moves the phases. Both phases outlive the call, which keeps the
    // oscillators continuous across block borders until a reset.
    constexpr double twoPi = juce::MathConstants<double>::twoPi;

    // Radians per sample. The clamp keeps the step small, which advance relies on: 20 Hz at 48000
    // Hz gives about 0.0026.
    double phaseIncrement (float rateHz, double sampleRate) noexcept
    {
        return twoPi * std::clamp ((double) rateHz, PostChainModulation::minRateHz, PostChainModulation::maxRateHz)
               / sampleRate;
    }

    void advance (double& phase, double increment) noexcept
    {
        phase += increment;

        // One subtraction is enough because the clamped step is far below a full turn at audio
        // rates.
        if (phase >= twoPi)
            phase -= twoPi;
    }

    double tremoloShape (double phase, int waveform) noexcept
    {
        const auto sine = std::sin (phase);

        if (waveform == 1)
            return sine >= 0.0 ? 1.0 : -1.0;

        // The ramp needs a phase within one turn: 0 gives -1, pi gives 0, and the end of the turn
        // nearly 1.
        if (waveform == 2)
            return 2.0 * phase / twoPi - 1.0;

        return sine;
    }
}

void PostChainModulation::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    reset();
}

void PostChainModulation::reset()
{
    if (sampleRate > 0.0)
        flangerProcessor.reset (sampleRate);

    tremoloPhase = 0.0;
    autoPanPhase = 0.0;
}

void PostChainModulation::process (juce::AudioBuffer<float>& buffer, const EffectParams& p) noexcept
{
    const auto numSamples = buffer.getNumSamples();
    const auto numChannels = buffer.getNumChannels();

    // Written as a negated comparison so that a NaN rate is turned away along with zero.
    if (numSamples <= 0 || numChannels <= 0 || ! (sampleRate > 0.0))
        return;

    ASPiK::ModulatedDelayParameters flanger;
    flanger.algorithm = ASPiK::modDelayAlgorithm::kFlanger;
    flanger.lfoRate_Hz = std::clamp ((double) p.flangerRate, minRateHz, maxRateHz);
    flanger.lfoDepth_Pct = std::clamp ((double) p.flangerDepth * 100.0, 0.0, 100.0);
    flanger.feedback_Pct = std::clamp ((double) p.flangerFeedback * 100.0, -100.0, 100.0);
    flangerProcessor.setParameters (flanger);

    const auto tremoloIncrement = phaseIncrement (p.tremoloRate, sampleRate);
    const auto autoPanIncrement = phaseIncrement (p.autoPanRate, sampleRate);
    const auto stereo = numChannels >= 2;
    const auto tremoloAmount = (double) p.tremoloMix * (double) p.tremoloDepth;
    const auto panAmount = (double) p.autoPanDepth * (double) p.autoPanMix;

    auto* leftChannel = buffer.getWritePointer (0);
    auto* rightChannel = stereo ? buffer.getWritePointer (1) : nullptr;

    for (int i = 0; i < numSamples; ++i)
    {
        float left = leftChannel[i];
        float right = stereo ? rightChannel[i] : left;

        if (p.flangerMix > 0.0f)
        {
            const float in[2] { left, right };
            float out[2] { 0.0f, 0.0f };
            flangerProcessor.processAudioFrame (in, out, 2, 2);
            left += (out[0] - left) * p.flangerMix;
            right += (out[1] - right) * p.flangerMix;
        }

        if (p.tremoloMix > 0.0f)
        {
            // A shape of 1 takes off the full amount and -1 takes off nothing; amount 0.5 at shape
            // 0 gives a gain of 0.75.
            const auto gain = 1.0 - tremoloAmount * (tremoloShape (tremoloPhase, p.tremoloWaveform) + 1.0) * 0.5;
            left = (float) (left * gain);
            right = (float) (right * gain);
            advance (tremoloPhase, tremoloIncrement);
        }

        if (p.autoPanMix > 0.0f && stereo)
        {
            // With pan at 0.5 the left gain is 0.75 and the right 1.25, clamped to 1, so panning
            // lowers one side and never boosts the other.
            const auto pan = panAmount * std::sin (autoPanPhase);
            left = (float) (left * std::clamp ((2.0 - pan) * 0.5, 0.0, 1.0));
            right = (float) (right * std::clamp ((2.0 + pan) * 0.5, 0.0, 1.0));
            advance (autoPanPhase, autoPanIncrement);
        }

        leftChannel[i] = left;

        if (stereo)
            rightChannel[i] = right;
    }
}
