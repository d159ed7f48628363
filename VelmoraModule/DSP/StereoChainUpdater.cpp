// SPDX-License-Identifier: GPL-3.0-or-later
#include "DSP/StereoChainUpdater.h"

#include <algorithm>
#include <utility>

void StereoChainUpdater::prepare (double sampleRate) noexcept
{
    filterFc_smoothed.reset (sampleRate, smoothingLengthInSeconds);
    startCold = true;
}

void StereoChainUpdater::advanceCutoffRamp (int numSteps) noexcept
{
    if (numSteps > 0)
        filterFc_smoothed.skip (numSteps);
}

float StereoChainUpdater::getDelayTimeMs (const EffectParams& p, double tempoBpm) noexcept
{
    const auto ms = p.delaySync ? StereoChain::getDivisionMs (p.delayDivision, tempoBpm) : (double) p.delayTimeMSecs;
    return (float) std::clamp (ms, 0.1, 10000.0);
}

void StereoChainUpdater::update (StereoChain& chain, const EffectParams& p, double sampleRate, double tempoBpm,
                                 bool forceUpdate, Limits limits) noexcept
{
    const auto cold = std::exchange (startCold, false);

    // The effects processor's range for a value; the sampler takes it as it is.
    const auto limit = [limits] (float value, float low, float high)
    {
        return limits == Limits::sampler ? value : std::clamp (value, low, high);
    };

    // Drive: pre-gain, soft clipper and the compensating post-gain switch together.
    for (auto position : { DrivePos, SaturationPos, DriveOutPos })
        chain.setBypassed (position, ! p.driveOnOff);

    if (p.driveOnOff)
    {
        chain.get<DrivePos>().setGainDecibels (p.drive);
        chain.get<DriveOutPos>().setGainDecibels (6.0f - p.drive);
    }

    updateCutFilter (chain, p, sampleRate, forceUpdate, cold);

    chain.setBypassed<ChorusPos> (p.chorusMix <= 0.0f);

    if (p.chorusMix > 0.0f)
        chain.get<ChorusPos>().setParameters ({ limit (p.chorusMix, 0.0f, 1.0f),
                                                limit (p.chorusRate, 0.1f, 10.0f),
                                                limit (p.chorusDepth, 0.0f, 1.0f) });

    chain.setBypassed<PhaserPos> (p.phaserMix <= 0.0f);

    if (p.phaserMix > 0.0f)
    {
        auto& phaser = chain.get<PhaserPos>();
        phaser.setMix (limit (p.phaserMix, 0.0f, 1.0f));
        phaser.setRate (limit (p.phaserRate, 0.1f, 10.0f));
        phaser.setDepth (limit (p.phaserDepth, 0.0f, 1.0f));
        // Beyond +-1 the feedback loop grows without bound; below 0 Hz the sweep is not a number.
        phaser.setFeedback (std::clamp (p.phaserFeedback, -1.0f, 1.0f));
        phaser.setCentreFrequency (limits == Limits::sampler ? std::max (0.0f, p.phaserCenterFreq)
                                                             : std::clamp (p.phaserCenterFreq, 20.0f, 20000.0f));
    }

    chain.setBypassed<DelayPos> (p.delayMix <= 0.0f);

    if (p.delayMix > 0.0f)
    {
        auto& delay = chain.get<DelayPos>();
        delay.setWetAmount (limit (p.delayMix, 0.0f, 1.0f));
        delay.setDelayTime (getDelayTimeMs (p, tempoBpm));
        delay.setFeedback (limit (p.delayFeedbackPct, 0.0f, 99.0f));
    }

    chain.setBypassed<ReverbPos> (p.reverbMix <= 0.0f);

    if (p.reverbMix > 0.0f)
    {
        const auto mix = limit (p.reverbMix, 0.0f, 1.0f);
        juce::dsp::Reverb::Parameters reverb;
        // Outside 0 .. 1 the framework reverb's comb loops can reach unity gain and run away.
        reverb.roomSize = std::clamp (p.reverbSize, 0.0f, 1.0f);
        reverb.damping = std::clamp (p.reverbDamping, 0.0f, 1.0f);
        reverb.wetLevel = mix * 0.3333333f;
        reverb.dryLevel = (1.0f - mix) * 0.5f;
        reverb.width = 0.75f;
        reverb.freezeMode = 0.0f;
        chain.get<ReverbPos>().setParameters (reverb);
    }

    chain.setBypassed<ConvReverbPos> (p.convReverbMix <= 0.0f);

    if (p.convReverbMix > 0.0f)
        chain.get<ConvReverbPos>().setParameters ({ p.convReverbIR, limit (p.convReverbMix, 0.0f, 100.0f) });

    // Exactly 0 dB on all three bands is the only setting that skips the equalizer.
    const auto eqFlat = p.eqLowGain == 0.0f && p.eqMidGain == 0.0f && p.eqHighGain == 0.0f;
    chain.setBypassed<EqualizerPos> (eqFlat);

    if (! eqFlat)
        chain.get<EqualizerPos>().setParameters ({ limit (p.eqLowFc, 20.0f, 20000.0f), limit (p.eqLowGain, -24.0f, 24.0f),
                                                   limit (p.eqLowQ, 0.1f, 10.0f),
                                                   limit (p.eqMidFc, 20.0f, 20000.0f), limit (p.eqMidGain, -24.0f, 24.0f),
                                                   limit (p.eqMidQ, 0.1f, 10.0f),
                                                   limit (p.eqHighFc, 20.0f, 20000.0f), limit (p.eqHighGain, -24.0f, 24.0f),
                                                   limit (p.eqHighQ, 0.1f, 10.0f) });

    const auto distortionOff = p.distInputGain == 0.0f && p.distOutputGain == 0.0f && p.distFilterGain == 0.0f;
    chain.setBypassed<DistortionPos> (distortionOff);

    if (! distortionOff)
        chain.get<DistortionPos>().setParameters ({ limit (p.distInputGain, -48.0f, 48.0f),
                                                    limit (p.distOutputGain, -48.0f, 48.0f),
                                                    limit (p.distFilterFrequency, 20.0f, 20000.0f),
                                                    limit (p.distFilterGain, -48.0f, 48.0f) });

    chain.setBypassed<GainPos> (false);

    if (p.masterGain != previousMasterGain_dB || forceUpdate)
    {
        chain.get<GainPos>().setGainDecibels (p.masterGain);
        previousMasterGain_dB = p.masterGain;
    }

    if (cold)
        chain.get<GainPos>().reset(); // a ramping gain takes its target at once

    chain.setBypassed<LimiterPos> (! p.limitOnOff);

    chain.setBypassed<CompressorPos> (p.compressorMix <= 0.0f);

    if (p.compressorMix > 0.0f)
        chain.get<CompressorPos>().setParams ({ limit (p.compressorThreshold, -60.0f, 0.0f),
                                                limit (p.compressorRatio, 1.0f, 20.0f),
                                                limit (p.compressorKnee, 0.0f, 10.0f),
                                                limit (p.compressorAttack, 0.1f, 1000.0f),
                                                limit (p.compressorRelease, 10.0f, 10000.0f),
                                                limit (p.compressorMakeup, -24.0f, 24.0f),
                                                limit (p.compressorMix, 0.0f, 100.0f) });
}

void StereoChainUpdater::updateCutFilter (StereoChain& chain, const EffectParams& p, double sampleRate,
                                          bool forceUpdate, bool cold) noexcept
{
    auto& cutFilter = chain.get<FilterOnePos>();
    const auto on = p.filterOneType != none;
    chain.setBypassed<FilterOnePos> (! on);

    if (cold)
        filterFc_smoothed.setCurrentAndTargetValue (p.filterOneCutoff);
    else
        filterFc_smoothed.setTargetValue (p.filterOneCutoff);

    const auto cutoff = filterFc_smoothed.getNextValue();
    const auto newShape = p.filterOneSlope != previousFilterSlope || p.filterOneType != previousFilterType;

    if (cutoff == previousFilterFc && ! newShape && ! forceUpdate)
        return;

    if (! on)
    {
        // Switched off while it ran: the filtered sound fades into the dry one.
        if (previousFilterType != none && ! cold)
            cutFilter.fadeToDry();
    }
    else
    {
        // Designs are plain values computed in place: redesigning every block of a ramp is
        // cheap and allocates nothing.
        const auto design = p.filterOneType == lowPass ? StereoChain::makeLowPassCoefficients (cutoff, p.filterOneSlope, sampleRate)
                                                       : StereoChain::makeHighPassCoefficients (cutoff, p.filterOneSlope, sampleRate);

        // Another type or slope, or the filter switched on: a new cascade, settled on the recent
        // input and crossfaded in. A step of the cutoff ramp glides, or crossfades when it is
        // too fast for the cascade to follow.
        if (cold)
            StereoChain::updateCutFilterStereo (cutFilter, design, p.filterOneSlope);
        else if (! (newShape ? cutFilter.beginTransition (design, p.filterOneSlope)
                             : cutFilter.loadStep (design, p.filterOneSlope)))
            return; // the last change still fades out; the next block tries again
    }

    previousFilterFc = cutoff;
    previousFilterSlope = p.filterOneSlope;
    previousFilterType = p.filterOneType;
}
