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
                                 bool forceUpdate) noexcept
{
    const auto cold = std::exchange (startCold, false);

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
        chain.get<ChorusPos>().setParameters ({ std::clamp (p.chorusMix, 0.0f, 1.0f),
                                                std::clamp (p.chorusRate, 0.1f, 10.0f),
                                                std::clamp (p.chorusDepth, 0.0f, 1.0f) });

    chain.setBypassed<PhaserPos> (p.phaserMix <= 0.0f);

    if (p.phaserMix > 0.0f)
    {
        auto& phaser = chain.get<PhaserPos>();
        phaser.setMix (std::clamp (p.phaserMix, 0.0f, 1.0f));
        phaser.setRate (std::clamp (p.phaserRate, 0.1f, 10.0f));
        phaser.setDepth (std::clamp (p.phaserDepth, 0.0f, 1.0f));
        phaser.setFeedback (std::clamp (p.phaserFeedback, -1.0f, 1.0f));
        phaser.setCentreFrequency (std::clamp (p.phaserCenterFreq, 20.0f, 20000.0f));
    }

    chain.setBypassed<DelayPos> (p.delayMix <= 0.0f);

    if (p.delayMix > 0.0f)
    {
        auto& delay = chain.get<DelayPos>();
        delay.setWetAmount (std::clamp (p.delayMix, 0.0f, 1.0f));
        delay.setDelayTime (getDelayTimeMs (p, tempoBpm));
        delay.setFeedback (std::clamp (p.delayFeedbackPct, 0.0f, 99.0f));
    }

    chain.setBypassed<ReverbPos> (p.reverbMix <= 0.0f);

    if (p.reverbMix > 0.0f)
    {
        const auto mix = std::clamp (p.reverbMix, 0.0f, 1.0f);
        juce::dsp::Reverb::Parameters reverb;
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
        chain.get<ConvReverbPos>().setParameters ({ p.convReverbIR, std::clamp (p.convReverbMix, 0.0f, 100.0f) });

    // Exactly 0 dB on all three bands is the only setting that skips the equalizer.
    const auto eqFlat = p.eqLowGain == 0.0f && p.eqMidGain == 0.0f && p.eqHighGain == 0.0f;
    chain.setBypassed<EqualizerPos> (eqFlat);

    if (! eqFlat)
        chain.get<EqualizerPos>().setParameters ({ std::clamp (p.eqLowFc, 20.0f, 20000.0f), std::clamp (p.eqLowGain, -24.0f, 24.0f),
                                                   std::clamp (p.eqLowQ, 0.1f, 10.0f),
                                                   std::clamp (p.eqMidFc, 20.0f, 20000.0f), std::clamp (p.eqMidGain, -24.0f, 24.0f),
                                                   std::clamp (p.eqMidQ, 0.1f, 10.0f),
                                                   std::clamp (p.eqHighFc, 20.0f, 20000.0f), std::clamp (p.eqHighGain, -24.0f, 24.0f),
                                                   std::clamp (p.eqHighQ, 0.1f, 10.0f) });

    const auto distortionOff = p.distInputGain == 0.0f && p.distOutputGain == 0.0f && p.distFilterGain == 0.0f;
    chain.setBypassed<DistortionPos> (distortionOff);

    if (! distortionOff)
        chain.get<DistortionPos>().setParameters ({ std::clamp (p.distInputGain, -48.0f, 48.0f),
                                                    std::clamp (p.distOutputGain, -48.0f, 48.0f),
                                                    std::clamp (p.distFilterFrequency, 20.0f, 20000.0f),
                                                    std::clamp (p.distFilterGain, -48.0f, 48.0f) });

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
        chain.get<CompressorPos>().setParams ({ std::clamp (p.compressorThreshold, -60.0f, 0.0f),
                                                std::clamp (p.compressorRatio, 1.0f, 20.0f),
                                                std::clamp (p.compressorKnee, 0.0f, 10.0f),
                                                std::clamp (p.compressorAttack, 0.1f, 1000.0f),
                                                std::clamp (p.compressorRelease, 10.0f, 10000.0f),
                                                std::clamp (p.compressorMakeup, -24.0f, 24.0f),
                                                std::clamp (p.compressorMix, 0.0f, 100.0f) });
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
