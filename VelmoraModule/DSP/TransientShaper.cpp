// SPDX-License-Identifier: GPL-3.0-or-later
#include "DSP/TransientShaper.h"

#include "DSP/AspikCore.h"

namespace Velmora::DSP
{
// Each number goes through clampSetting, which also replaces a non-finite value by that field's
// default: an attack of 250 becomes 100, a NaN attack becomes 0. The enabled flag comes along
// unchanged in the copy of *this.
TransientShaperParameters TransientShaperParameters::limited() const noexcept
{
    const TransientShaperParameters defaults;
    TransientShaperParameters p = *this;
    p.attack = clampSetting (attack, -100.0, 100.0, defaults.attack);
    p.sustain = clampSetting (sustain, -100.0, 100.0, defaults.sustain);
    p.attackTime = clampSetting (attackTime, 0.0, 10000.0, defaults.attackTime);
    p.releaseTime = clampSetting (releaseTime, 0.0, 10000.0, defaults.releaseTime);
    p.outputGain = clampSetting (outputGain, -48.0, 48.0, defaults.outputGain);
    return p;
}

TransientShaper::TransientShaper()
{
    // Nothing is published yet: the audio side starts from the default settings.
    applySettings (control.current());
}

void TransientShaper::prepare (double newSampleRate, int samplesPerBlock)
{
    control.prepare (newSampleRate, samplesPerBlock);
}

void TransientShaper::setParameters (const TransientShaperParameters& newParameters)
{
    // Only limited values enter the master copy, so applySettings and processBlock can calculate
    // without range checks, and getParameters returns the limited values, not the ones passed in.
    const auto limited = newParameters.limited();
    control.update ([&limited] (Settings& s) { s.parameters = limited; });
}

TransientShaperParameters TransientShaper::getParameters() const
{
    return control.read ([] (const Settings& s) { return s.parameters; });
}

void TransientShaper::applySettings (const Settings& settings) noexcept
{
    // Only a new prepare clears the envelopes. A plain settings change arrives with the same count
    // and leaves them running, so an edit during playback does not restart detection.
    if (settings.prepareCount != appliedPrepareCount)
    {
        appliedPrepareCount = settings.prepareCount;
        fastEnvelope = slowEnvelope = diffEnvelope = 0.0;
    }

    parameters = settings.parameters;
    const auto sr = settings.sampleRate;
    // The fast envelope rises at once, so attackTime sets how it falls: the default 5 ms at 44100
    // Hz gives 1 - e^(-1 / 220.5), about 0.0045 of the remaining distance per sample.
    fastReleaseCoeff = envelopeCoefficient (parameters.attackTime, sr);
    slowCoeff = envelopeCoefficient (parameters.releaseTime, sr);
    diffAttackCoeff = envelopeCoefficient (1.0, sr);
    diffReleaseCoeff = envelopeCoefficient (parameters.releaseTime * 0.5, sr);
    outputGainLinear = ASPiK::dB2Raw (parameters.outputGain);
}

void TransientShaper::processBlock (juce::AudioBuffer<float>& buffer) noexcept
{
    const juce::ScopedNoDenormals noDenormals;

    // Settings are taken before the enabled test below; after it, a shaper that is switched off
    // would never learn that it was switched on again.
    if (control.acquire())
        applySettings (control.current());

    // An early return leaves the samples, the envelopes and the published levels as they were.
    if (buffer.getNumChannels() < 2 || ! parameters.enabled)
        return;

    auto* left = buffer.getWritePointer (0);
    auto* right = buffer.getWritePointer (1);
    const auto numSamples = buffer.getNumSamples();
    const auto a = parameters.attack / 100.0;
    const auto s = parameters.sustain / 100.0;
    const auto shapeAttack = std::abs (parameters.attack) > 0.01;
    const auto shapeSustain = std::abs (parameters.sustain) > 0.01;

    for (int n = 0; n < numSamples; ++n)
    {
        // The louder channel drives one shared gain, so shaping does not shift the stereo balance.
        const auto in = (double) std::max (std::abs (left[n]), std::abs (right[n]));

        if (in > fastEnvelope)
            fastEnvelope = in;
        else
            fastEnvelope += (in - fastEnvelope) * fastReleaseCoeff;

        slowEnvelope += (in - slowEnvelope) * slowCoeff;

        // At an onset the fast envelope jumps ahead of the slow one and the difference is large.
        // In a decay it can turn negative when the slow envelope falls more slowly; the clamps
        // below then give t = 0 and u = 1.
        const auto diff = fastEnvelope - slowEnvelope;
        diffEnvelope += (diff - diffEnvelope) * (diff > diffEnvelope ? diffAttackCoeff : diffReleaseCoeff);

        auto gain = outputGainLinear;

        if (shapeAttack)
        {
            // A difference of 0.1 or more counts as a full onset. There, attack 50 gives a gain of
            // 2, attack -50 gives 0.5 and attack -100 gives 0.
            const auto t = std::clamp (diffEnvelope * 10.0, 0.0, 1.0);
            gain *= a > 0.0 ? 1.0 + a * t * 2.0 : 1.0 + a * t;
        }

        if (shapeSustain)
        {
            // The mirror image of t: full weight while the envelopes agree, none from a difference
            // of 0.1 up. The factor 0.8 keeps sustain -100 at a gain of 0.2 instead of silence,
            // while +100 doubles the level.
            const auto u = std::clamp (1.0 - diffEnvelope * 10.0, 0.0, 1.0);
            gain *= s > 0.0 ? 1.0 + s * u : 1.0 + s * u * 0.8;
        }

        left[n] = static_cast<float> (left[n] * gain);
        right[n] = static_cast<float> (right[n] * gain);
    }

    transientLevel.store ((float) diffEnvelope, std::memory_order_relaxed);
    sustainLevel.store ((float) slowEnvelope, std::memory_order_relaxed);
}
}
