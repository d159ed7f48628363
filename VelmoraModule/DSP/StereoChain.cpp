// SPDX-License-Identifier: GPL-3.0-or-later
#include "DSP/StereoChain.h"

#include <cmath>

namespace
{
    /** Quarter notes per division: 1/1, 1/2, 1/2 D, 1/2 T, 1/4, 1/4 D, 1/4 T, 1/8, 1/8 D,
        1/8 T, 1/16, 1/16 D, 1/16 T, 1/32, 1/32 T. */
    constexpr double divisionQuarterNotes[StereoChain::numDelayDivisions] {
        // Dotted entries are 1.5 times and triplets 2/3 of the plain note, so 1/2 T is 2 x 2/3 =
        // 4/3. The order is the index that `getDivisionQuarterNotes` looks up, so moving an entry
        // changes what a given division number plays.
        4.0, 2.0, 3.0, 4.0 / 3.0, 1.0, 1.5, 2.0 / 3.0, 0.5, 0.75, 1.0 / 3.0, 0.25, 0.375, 1.0 / 6.0, 0.125, 1.0 / 12.0
    };

    /** Normalises by a0 exactly as the framework's coefficient record does when it is built
        from six raw values. */
    SectionCoefficients normalise (const std::array<float, 6>& raw) noexcept
    {
        // The six raw values run b0, b1, b2, a0, a1, a2. A zero a0 gives an all-zero section
        // instead of a division by zero.
        const auto a0Inv = raw[3] != 0.0f ? 1.0f / raw[3] : 0.0f;
        return { raw[0] * a0Inv, raw[1] * a0Inv, raw[2] * a0Inv, raw[4] * a0Inv, raw[5] * a0Inv };
    }

    // `highPass` only picks the state-variable shape, while `makeSection` supplies the raw
    // coefficients, so both must describe the same filter type.
    template <typename MakeSection>
    CutFilterDesign makeButterworth (float cutoffHz, int slope, double sampleRate, bool highPass, MakeSection&& makeSection) noexcept
    {
        CutFilterDesign design;

        // Written as a negated comparison so that a NaN sample rate is refused along with zero and
        // negative ones.
        if (slope < slope_12 || slope > slope_48 || ! (sampleRate > 0.0))
            return design;

        const auto frequency = juce::jlimit (20.0f, (float) (0.49 * sampleRate), cutoffHz);
        const auto order = 2 * (slope + 1);

        // The same bilinear transform, prewarped at the cutoff, in the form the sections run.
        const auto g = std::tan (juce::MathConstants<double>::pi * (double) frequency / sampleRate);

        // The Q of each section of an even-order Butterworth filter, as the framework's design.
        for (int i = 0; i < order / 2; ++i)
        {
            // Slope 1 gives order 4 and two sections: i = 0 has Q = 1 / (2 cos(pi/8)) = 0.541 and
            // i = 1 has Q = 1 / (2 cos(3 pi/8)) = 1.307.
            const auto q = 1.0 / (2.0 * std::cos ((2.0 * i + 1.0) * juce::MathConstants<double>::pi / (order * 2.0)));
            design.sets[(size_t) i] = normalise (makeSection (sampleRate, frequency, (float) q));
            // Q is rounded to float first, so the shape is built from the very value the raw
            // coefficients used. The last three numbers select the response: 1, 0, 0 for low-pass
            // and 0, 0, 1 for high-pass.
            design.shapes[(size_t) i] = { g, 1.0 / (double) (float) q, highPass ? 0.0 : 1.0, 0.0, highPass ? 1.0 : 0.0 };
        }

        design.numSets = order / 2;
        return design;
    }
}

//==============================================================================
StereoChain::StereoChain()
{
    get<SaturationPos>().functionToUse = softClip;
}

void StereoChain::setBypassed (int position, bool shouldBeBypassed) noexcept
{
    // A position outside the chain is ignored, and `isBypassed` reports false for it.
    if (juce::isPositiveAndBelow (position, (int) NumChainPositions))
        bypassed[(size_t) position] = shouldBeBypassed;
}

bool StereoChain::isBypassed (int position) const noexcept
{
    return juce::isPositiveAndBelow (position, (int) NumChainPositions) && bypassed[(size_t) position];
}

void StereoChain::prepare (const juce::dsp::ProcessSpec& spec)
{
    // The comma fold runs strictly left to right, which is what guarantees the index order.
    std::apply ([&spec] (auto&... stage) { (stage.prepare (spec), ...); }, stages);
}

void StereoChain::reset()
{
    std::apply ([] (auto&... stage) { (stage.reset(), ...); }, stages);
}

float StereoChain::softClip (float x) noexcept
{
    return juce::dsp::FastMathApproximations::tanh (x);
}

CutFilterDesign StereoChain::makeLowPassCoefficients (float cutoffHz, int slope, double sampleRate) noexcept
{
    return makeButterworth (cutoffHz, slope, sampleRate, false, [] (double fs, float f, float q)
    {
        return juce::dsp::IIR::ArrayCoefficients<float>::makeLowPass (fs, f, q);
    });
}

CutFilterDesign StereoChain::makeHighPassCoefficients (float cutoffHz, int slope, double sampleRate) noexcept
{
    return makeButterworth (cutoffHz, slope, sampleRate, true, [] (double fs, float f, float q)
    {
        return juce::dsp::IIR::ArrayCoefficients<float>::makeHighPass (fs, f, q);
    });
}

void StereoChain::updateCutFilterStereo (CutFilterStereo& cutFilter, const CutFilterDesign& design, int slope) noexcept
{
    cutFilter.load (design, slope);
}

double StereoChain::getDivisionQuarterNotes (int division) noexcept
{
    return divisionQuarterNotes[juce::jlimit (0, numDelayDivisions - 1, division)];
}

double StereoChain::getDivisionMs (int division, double tempoBpm) noexcept
{
    // A dotted eighth at 120 bpm lasts 60000 / 120 x 0.75 = 375 ms. The floor of 1 bpm keeps a
    // zero or negative tempo from dividing by zero or giving a negative length.
    return 60000.0 / std::max (1.0, tempoBpm) * getDivisionQuarterNotes (division);
}
