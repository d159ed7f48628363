// SPDX-License-Identifier: GPL-3.0-or-later
#include "DSP/AspikTube.h"

namespace ASPiK
{
namespace
{
    // Distorts audio through waveshaping tube stages, used singly or as a chain of four with a
    // two-band shelving filter ahead of the last. A stage bends each sample through one of three
    // curves, flips its sign if asked, then applies its high-pass, low shelf and output gain.
    // Setting a stage's parameters works out the curve constants and filter settings that the
    // audio calls then only read. The chain's reset gives its stages their voicing, while its
    // setParameters changes just their saturation and asymmetry, so reset has to come first. The
    // per-sample and per-block paths share the same filter state.
    double softClipWaveShaper (double x, double saturation) noexcept
    {
        return sgn (x) * (1.0 - std::exp (-std::abs (saturation * x)));
    }
}

//==============================================================================
TriodeClassA::TriodeClassA()
{
    updateOutputFilters();
    updateShaperConstants();
}

// The constants are derived from `parameters`, so a change of saturation or asymmetry has to be
// followed by this call, or `shape` would pair the new drive with an old scale.
void TriodeClassA::updateShaperConstants() noexcept
{
    const auto s = parameters.saturation;
    const auto a = parameters.asymmetry;

    arcTanDenominator = std::atan (s);

    // The asymmetric fuzz drives one half-wave harder: positive halves for a > 0, negative
    // halves for a < 0.
    fuzzGainPositive = a > 0.0 ? s * (1.0 + 4.0 * std::abs (a)) : s;
    fuzzGainNegative = a < 0.0 ? s * (1.0 + 4.0 * std::abs (a)) : s;
    // Each denominator is the bare curve's value at an input of 1, so full scale maps to full
    // scale. With s = 2 and a = 0.5 the gains are 6 and 2: an input of 0.5 gives 0.950 / 0.998 =
    // 0.953, while -0.5 gives -0.632 / 0.865 = -0.731.
    fuzzDenominatorPositive = 1.0 - std::exp (-fuzzGainPositive);
    fuzzDenominatorNegative = 1.0 - std::exp (-fuzzGainNegative);
}

void TriodeClassA::updateOutputFilters()
{
    // Both filters get their settings even while disabled, so the enable flags can be switched
    // without any further design step.
    AudioFilterParameters hpf;
    hpf.algorithm = filterAlgorithm::kHPF1;
    hpf.fc = parameters.hpf_Fc;
    outputHPF.setParameters (hpf);

    AudioFilterParameters lsf;
    lsf.algorithm = filterAlgorithm::kLowShelf;
    lsf.fc = parameters.lsf_Fshelf;
    lsf.boostCut_dB = parameters.lsf_BoostCut_dB;
    outputLSF.setParameters (lsf);
}

bool TriodeClassA::reset (double sampleRate)
{
    outputHPF.reset (sampleRate);
    outputLSF.reset (sampleRate);
    return true;
}

void TriodeClassA::setParameters (const TriodeClassAParameters& p)
{
    parameters = p;
    parameters.waveshaper = clampEnum (p.waveshaper, distortionModel::kSoftClip, distortionModel::kFuzzAsym);
    updateOutputFilters();
    updateShaperConstants();
}

double TriodeClassA::shape (double xn) const noexcept
{
    // At a saturation of 0 the arctan and fuzz quotients are 0 / 0; their limit is the input.
    switch (parameters.waveshaper)
    {
        case distortionModel::kSoftClip:
            // This curve is not rescaled: at a saturation of 1 an input of 1 gives 0.632, and at a
            // saturation of 0 the output is silence rather than the input.
            return softClipWaveShaper (xn, parameters.saturation);

        case distortionModel::kArcTan:
            return arcTanDenominator == 0.0 ? xn : std::atan (parameters.saturation * xn) / arcTanDenominator;

        case distortionModel::kFuzzAsym:
        {
            const auto positive = xn >= 0.0;
            const auto gain = positive ? fuzzGainPositive : fuzzGainNegative;
            const auto denominator = positive ? fuzzDenominatorPositive : fuzzDenominatorNegative;
            return gain == 0.0 ? xn : sgn (xn) * (1.0 - std::exp (-std::abs (gain * xn))) / denominator;
        }
    }

    return xn;
}

double TriodeClassA::processAudioSample (double xn)
{
    auto output = shape (xn);

    if (parameters.invertOutput)
        output = -output;

    if (parameters.enableHPF)
        output = outputHPF.processAudioSample (output);

    if (parameters.enableLSF)
        output = outputLSF.processAudioSample (output);

    return output * parameters.outputGain;
}

void TriodeClassA::processAudioBlock (double* samples, size_t numSamples) noexcept
{
    // The inversion is folded into the shaping loop as a factor, which keeps a branch out of it.
    // Each filter still sees the samples in order, so its state ends up where the per-sample path
    // would leave it.
    const auto sign = parameters.invertOutput ? -1.0 : 1.0;

    for (size_t i = 0; i < numSamples; ++i)
        samples[i] = sign * shape (samples[i]);

    if (parameters.enableHPF)
        outputHPF.processAudioBlock (samples, numSamples);

    if (parameters.enableLSF)
        outputLSF.processAudioBlock (samples, numSamples);

    for (size_t i = 0; i < numSamples; ++i)
        samples[i] *= parameters.outputGain;
}

//==============================================================================
bool ClassATubePre::reset (double sampleRate)
{
    auto p = triodes[0].getParameters();
    // Four inverting stages cancel out over the chain, but each stage sees the previous one's
    // output upside down. A positive asymmetry therefore drives opposite halves of the original
    // wave harder from one triode to the next.
    p.invertOutput = true;
    p.enableHPF = true;
    p.outputGain = 1.0;
    p.saturation = 1.0;
    p.asymmetry = 0.0;
    p.enableLSF = true;
    p.lsf_Fshelf = 88.0;
    p.lsf_BoostCut_dB = -12.0;
    p.waveshaper = distortionModel::kFuzzAsym;

    for (auto& triode : triodes)
    {
        triode.reset (sampleRate);
        triode.setParameters (p);
    }

    shelvingFilter.reset (sampleRate);
    return true;
}

void ClassATubePre::setParameters (const ClassATubePreParameters& p)
{
    // The dB conversion runs only on a change. That relies on the initial pairs agreeing: 0 dB in
    // `parameters` and a factor of 1.0 in the level.
    if (p.inputLevel_dB != parameters.inputLevel_dB)
        inputLevel = dB2Raw (p.inputLevel_dB);

    if (p.outputLevel_dB != parameters.outputLevel_dB)
        outputLevel = dB2Raw (p.outputLevel_dB);

    parameters = p;

    TwoBandShelvingFilterParameters shelves;
    shelves.lowShelf_fc = p.lowShelf_fc;
    shelves.lowShelfBoostCut_dB = p.lowShelfBoostCut_dB;
    shelves.highShelf_fc = p.highShelf_fc;
    shelves.highShelfBoostCut_dB = p.highShelfBoostCut_dB;
    shelvingFilter.setParameters (shelves);

    // All triodes are set alike, so the first one's record serves for all four. Starting from it
    // keeps the curve, inversion and shelf voicing that `reset` installed.
    auto triodeParameters = triodes[0].getParameters();
    triodeParameters.saturation = p.saturation;
    triodeParameters.asymmetry = p.asymmetry;

    for (auto& triode : triodes)
        triode.setParameters (triodeParameters);
}

double ClassATubePre::processAudioSample (double xn)
{
    auto output = triodes[0].processAudioSample (xn * inputLevel);
    output = triodes[1].processAudioSample (output);
    output = triodes[2].processAudioSample (output);
    output = shelvingFilter.processAudioSample (output);
    output = triodes[3].processAudioSample (output);
    return output * outputLevel;
}

void ClassATubePre::processAudioBlock (double* samples, size_t numSamples) noexcept
{
    for (size_t i = 0; i < numSamples; ++i)
        samples[i] *= inputLevel;

    triodes[0].processAudioBlock (samples, numSamples);
    triodes[1].processAudioBlock (samples, numSamples);
    triodes[2].processAudioBlock (samples, numSamples);
    shelvingFilter.processAudioBlock (samples, numSamples);
    triodes[3].processAudioBlock (samples, numSamples);

    for (size_t i = 0; i < numSamples; ++i)
        samples[i] *= outputLevel;
}
}
