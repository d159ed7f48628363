// SPDX-License-Identifier: GPL-3.0-or-later
#include "DSP/DynamicEQ.h"

namespace Velmora::DSP
{
//==============================================================================
DynamicEQBandParameters DynamicEQBandParameters::limited() const noexcept
{
    const DynamicEQBandParameters defaults;
    DynamicEQBandParameters p = *this;
    // The third and fourth arguments are the field's upper limit and the default setting of the
    // same field.
    p.frequency = clampSetting (frequency, 20.0, 20000.0, defaults.frequency);
    p.q = clampSetting (q, 0.1, 10.0, defaults.q);
    p.threshold = clampSetting (threshold, silenceDb, 24.0, defaults.threshold);
    // A ratio of at least 1 keeps 1 - 1 / ratio and ratio - 1 in `gainForEnvelope` from going
    // negative, so Compress cannot boost and Expand cannot cut.
    p.ratio = clampSetting (ratio, 1.0, 100.0, defaults.ratio);
    p.attack = clampSetting (attack, 0.0, 10000.0, defaults.attack);
    p.release = clampSetting (release, 0.0, 10000.0, defaults.release);
    // Must not be negative: `gainForEnvelope` uses it as a `std::clamp` bound on either side of 0,
    // and `std::clamp` needs its bounds in order.
    p.maxGain = clampSetting (maxGain, 0.0, 48.0, defaults.maxGain);
    p.mode = ASPiK::clampEnum (mode, DynamicEQMode::Compress, DynamicEQMode::Gate);
    return p;
}

//==============================================================================
DynamicEQBand::DynamicEQBand()
{
    // Designs the filters for the default rate, so a band has valid coefficients before the real
    // rate is known.
    prepare (sampleRate);
}

void DynamicEQBand::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;

    for (auto* f : { &detectFilter[0], &detectFilter[1], &processFilter[0], &processFilter[1] })
        f->reset (sampleRate);

    envelope = silenceDb;
    currentGainReduction = 0.0;

    for (auto& f : processFilter)
    {
        // Starts flat (0 dB). The coefficients are then computed explicitly, because settings that
        // did not change would not trigger a redesign for the new rate.
        f.setParameters ({ ASPiK::filterAlgorithm::kCQParaEQ, parameters.frequency, parameters.q, 0.0 });
        f.calculateFilterCoeffs();
    }

    // Has to come before the loop below, which designs the detectors from the settings stored
    // here.
    updateCoefficients();

    for (auto& f : detectFilter)
        f.calculateFilterCoeffs();
}

void DynamicEQBand::setParameters (const DynamicEQBandParameters& newParameters) noexcept
{
    if (newParameters == parameters)
        return;

    parameters = newParameters;
    // The envelope and the filters' memory carry on through a change. The processing filters are
    // not touched here: `process` hands them the new frequency and Q with its next sample.
    updateCoefficients();
}

void DynamicEQBand::updateCoefficients() noexcept
{
    // Fraction of the distance to the detected level that the envelope covers per sample; 1 gets
    // there at once.
    attackCoeff = envelopeCoefficient (parameters.attack, sampleRate);
    releaseCoeff = envelopeCoefficient (parameters.release, sampleRate);

    for (auto& f : detectFilter)
        f.setParameters ({ ASPiK::filterAlgorithm::kBPF2, parameters.frequency, parameters.q, 0.0 });
}

// Static curve without memory; all smoothing over time happens in the envelope. With threshold
// -20, ratio 4 and maxGain 12, an envelope of -8 dB gives Compress -12 * 0.75 = -9 dB; at 0 dB the
// -15 dB result is held at -12. Expand at -18 dB gives 2 * 3 = +6 dB, and Gate at -22 dB gives -2
// * 4 = -8 dB.
double DynamicEQBand::gainForEnvelope (double envelopeDb) const noexcept
{
    const auto threshold = parameters.threshold;
    const auto ratio = parameters.ratio;
    const auto maxGain = parameters.maxGain;
    const auto over = envelopeDb - threshold;

    switch (parameters.mode)
    {
        case DynamicEQMode::Compress:
            return over > 0.0 ? std::clamp (-over * (1.0 - 1.0 / ratio), -maxGain, 0.0) : 0.0;

        case DynamicEQMode::Expand:
            return over > 0.0 ? std::clamp (over * (ratio - 1.0), 0.0, maxGain) : 0.0;

        case DynamicEQMode::Gate:
            return envelopeDb < threshold ? std::clamp (-(threshold - envelopeDb) * ratio, -maxGain, 0.0) : 0.0;
    }

    return 0.0;
}

void DynamicEQBand::process (float* left, float* right, int numSamples) noexcept
{
    if (! parameters.enabled)
        return;

    ASPiK::AudioFilterParameters peak { ASPiK::filterAlgorithm::kCQParaEQ, parameters.frequency, parameters.q, 0.0 };

    for (int n = 0; n < numSamples; ++n)
    {
        // The louder channel drives one shared envelope, so both sides get the same gain and the
        // stereo balance holds. Detection reads the samples before they are overwritten below.
        const auto detect = std::max (std::abs (detectFilter[0].processAudioSample (left[n])),
                                      std::abs (detectFilter[1].processAudioSample (right[n])));
        const auto detectDb = levelToDb (detect);
        // One-pole smoothing in dB, with attack while the level rises and release while it falls.
        // From -40 towards -20 dB, a coefficient of 0.1 moves the envelope to -38.
        envelope += (detectDb - envelope) * (detectDb > envelope ? attackCoeff : releaseCoeff);

        currentGainReduction = gainForEnvelope (envelope);
        peak.boostCut_dB = currentGainReduction;

        // The filters redesign themselves only when the gain actually moved.
        processFilter[0].setParameters (peak);
        processFilter[1].setParameters (peak);

        left[n] = static_cast<float> (processFilter[0].processAudioSample (left[n]));
        right[n] = static_cast<float> (processFilter[1].processAudioSample (right[n]));
    }
}

//==============================================================================
double DynamicEQ::getGainReduction (int index) const
{
    const auto slot = getSlot (index);
    return slot < 0 ? 0.0 : (double) gainReductions[(size_t) slot].load (std::memory_order_relaxed);
}

void DynamicEQ::processBlock (juce::AudioBuffer<float>& buffer) noexcept
{
    const juce::ScopedNoDenormals noDenormals;
    // Comes before the channel check, so it runs for every block, even one that is left untouched.
    const auto& list = acquireBands();

    if (buffer.getNumChannels() < 2)
        return;

    auto* left = buffer.getWritePointer (0);
    auto* right = buffer.getWritePointer (1);

    // Bands run in series: each one detects and filters what the bands before it in the list have
    // produced.
    for (int i = 0; i < list.numBands; ++i)
    {
        auto& band = bandAt (list, i);
        band.process (left, right, buffer.getNumSamples());
        // Stored by slot, not by list position, which is how `getGainReduction` looks it up.
        // Relaxed order is enough, since each value stands alone and announces no other data.
        gainReductions[(size_t) list.slots[(size_t) i]].store ((float) band.getCurrentGainReduction(), std::memory_order_relaxed);
    }
}
}
