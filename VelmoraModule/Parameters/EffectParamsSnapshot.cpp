// SPDX-License-Identifier: GPL-3.0-or-later
#include "Parameters/EffectParamsSnapshot.h"

namespace EffectParamsSnapshot
{
namespace
{
    // Divisor that turns a percentage into a fraction: 25 becomes 0.25.
    constexpr float percent = 100.0f;
}

// Reads each group of settings once into a local and copies it field by field. Fields of `p` not
// assigned here keep their values, so a new effect parameter needs its own line, divided by
// `percent` if the preset holds a percentage and the field expects a fraction.
void fill (const PresetParameters& preset, EffectParams& p) noexcept
{
    const auto adsr = preset.getADSRParams();
    p.attack = adsr.attack;
    p.decay = adsr.decay;
    p.sustain = adsr.sustain;
    p.release = adsr.release;

    p.driveOnOff = preset.getDriveOnOff();
    p.drive = preset.getDrive();

    const auto filter = preset.getFilterParameters();
    p.filterOneType = filter.type;
    p.filterOneCutoff = filter.cutoff;
    p.filterOneSlope = filter.slope;

    // Only mix and depth are divided; the rate is copied in the preset's own unit.
    const auto chorus = preset.getChorusParameters();
    p.chorusMix = chorus.mix / percent;
    p.chorusRate = chorus.rate;
    p.chorusDepth = chorus.depth / percent;

    const auto phaser = preset.getPhaserParameters();
    p.phaserMix = phaser.mix / percent;
    p.phaserRate = phaser.rate;
    p.phaserDepth = phaser.depth / percent;
    p.phaserFeedback = phaser.feedback / percent;
    p.phaserCenterFreq = phaser.centerFreq;

    // The mix becomes a fraction but the feedback stays a percentage, as its field name says: 40
    // gives a delayMix of 0.4 but a delayFeedbackPct of 40.
    const auto delay = preset.getDelayParameters();
    p.delayMix = delay.mix / percent;
    p.delayTimeMSecs = delay.timeMSec;
    p.delayFeedbackPct = delay.feedback;
    p.delaySync = delay.sync;
    p.delayDivision = delay.division;

    const auto reverb = preset.getReverbParameters();
    p.reverbMix = reverb.mix / percent;
    p.reverbSize = reverb.size / percent;
    p.reverbDamping = reverb.damping / percent;

    // Both values are copied undivided, so convReverbMix keeps the preset's scale while reverbMix
    // above is a fraction.
    const auto convolution = preset.getConvReverbParameters();
    p.convReverbIR = convolution.ir;
    p.convReverbMix = convolution.mix;

    const auto eq = preset.getEqualizerParameters();
    p.eqLowFc = eq.lowFc;
    p.eqLowGain = eq.lowGain;
    p.eqLowQ = eq.lowQ;
    p.eqMidFc = eq.midFc;
    p.eqMidGain = eq.midGain;
    p.eqMidQ = eq.midQ;
    p.eqHighFc = eq.highFc;
    p.eqHighGain = eq.highGain;
    p.eqHighQ = eq.highQ;

    const auto distortion = preset.getDistortionParameters();
    p.distInputGain = distortion.inputGain_dB;
    p.distOutputGain = distortion.outputGain_dB;
    p.distFilterFrequency = distortion.filterFrequency;
    p.distFilterGain = distortion.filterGain_dB;

    p.masterGain = preset.getGain();
    p.limitOnOff = preset.getLimiterOnOff();

    // All compressor values, the mix included, keep the preset's scale.
    const auto compressor = preset.getCompressorParameters();
    p.compressorThreshold = compressor.threshold;
    p.compressorRatio = compressor.ratio;
    p.compressorKnee = compressor.knee;
    p.compressorAttack = compressor.attack;
    p.compressorRelease = compressor.release;
    p.compressorMakeup = compressor.makeup;
    p.compressorMix = compressor.mix;

    // The feedback is divided here, as for the phaser and unlike the delay: 50 becomes 0.5. Rate
    // and delay are copied unchanged.
    const auto flanger = preset.getFlangerParameters();
    p.flangerMix = flanger.mix / percent;
    p.flangerRate = flanger.rate;
    p.flangerDepth = flanger.depth / percent;
    p.flangerFeedback = flanger.feedback / percent;
    p.flangerDelay = flanger.delay;

    const auto tremolo = preset.getTremoloParameters();
    p.tremoloMix = tremolo.mix / percent;
    p.tremoloRate = tremolo.rate;
    p.tremoloDepth = tremolo.depth / percent;
    p.tremoloWaveform = tremolo.waveform;

    const auto autoPan = preset.getAutoPanParameters();
    p.autoPanMix = autoPan.mix / percent;
    p.autoPanRate = autoPan.rate;
    p.autoPanDepth = autoPan.depth / percent;
}

// A null preset is allowed and gives a default-constructed EffectParams. Otherwise `fill` writes
// over those defaults, and the result is a separate value that later changes to the preset do not
// reach through this function.
EffectParams make (const PresetParameters* preset) noexcept
{
    EffectParams params;

    if (preset != nullptr)
        fill (*preset, params);

    return params;
}
}
