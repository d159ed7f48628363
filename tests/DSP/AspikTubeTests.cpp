// SPDX-License-Identifier: GPL-3.0-or-later
#include "DSP/AspikTube.h"
#include "DSP/DspTestSupport.h"

#include <gtest/gtest.h>

namespace AspikTubeTests
{
using namespace ASPiK;
using Velmora::Testing::measureGain;
using Velmora::Testing::pi;

namespace
{
    constexpr double fs = 48000.0;

    // Switches off the inversion and both filters, so a sample comes out as the waveshaper curve
    // alone. Output gain keeps its default, and the first check in the curve test relies on that
    // being unity.
    TriodeClassAParameters bareShaper (distortionModel model, double saturation, double asymmetry)
    {
        TriodeClassAParameters p;
        p.waveshaper = model;
        p.saturation = saturation;
        p.asymmetry = asymmetry;
        p.invertOutput = false;
        p.enableHPF = false;
        p.enableLSF = false;
        return p;
    }
}

TEST (TriodeClassA, WaveshapersFollowTheirCurves)
{
    using M = distortionModel;
    const auto e = [] (double v) { return std::exp (v); };
    struct Case { const char* label; M model; double s, a, x, y; };
    // Each row gives the drive s, the asymmetry a, one input x and the output y worked out by
    // hand. Soft clip is not normalised: full scale at drive 1 gives 1 - 1/e, about 0.632, while
    // arctan and fuzz divide by their value at full scale and so reach 1. For "arctan half", atan
    // (0.5 * 2) / atan (2) is 0.785 / 1.107, about 0.709. In the asymmetric fuzz rows the favoured
    // half acts as if driven by 3 instead of 1, hence the exponents 1.5 and 3.
    const Case cases[] = {
        { "soft clip", M::kSoftClip, 1, 0, 1.0, 1 - e (-1) },
        { "soft clip negative", M::kSoftClip, 1, 0, -0.5, -(1 - e (-0.5)) },
        { "soft clip zero", M::kSoftClip, 3, 0, 0.0, 0.0 },
        { "arctan full scale", M::kArcTan, 2, 0, 1.0, 1.0 },
        { "arctan half", M::kArcTan, 2, 0, 0.5, std::atan (1.0) / std::atan (2.0) },
        { "arctan without saturation is linear", M::kArcTan, 0, 0, 0.3, 0.3 },
        { "fuzz full scale", M::kFuzzAsym, 1, 0, 1.0, 1.0 },
        { "fuzz half", M::kFuzzAsym, 1, 0, 0.5, (1 - e (-0.5)) / (1 - e (-1)) },
        { "fuzz positive asymmetry drives positive halves", M::kFuzzAsym, 1, 0.5, 0.5, (1 - e (-1.5)) / (1 - e (-3)) },
        { "fuzz positive asymmetry leaves negative halves", M::kFuzzAsym, 1, 0.5, -0.5, -(1 - e (-0.5)) / (1 - e (-1)) },
        { "fuzz negative asymmetry drives negative halves", M::kFuzzAsym, 1, -0.5, -0.5, -(1 - e (-1.5)) / (1 - e (-3)) },
        { "fuzz without saturation is linear", M::kFuzzAsym, 0, 0, -0.4, -0.4 },
        { "model above range clamps to fuzz", static_cast<M> (9), 1, 0, 0.5, (1 - e (-0.5)) / (1 - e (-1)) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        TriodeClassA triode;
        triode.reset (fs);
        triode.setParameters (bareShaper (c.model, c.s, c.a));
        EXPECT_NEAR (triode.processAudioSample (c.x), c.y, 1e-12);

        // The same instance can be reused because the filters are off, so the first sample leaves
        // nothing behind that would alter this one.
        auto inverted = bareShaper (c.model, c.s, c.a);
        inverted.invertOutput = true;
        inverted.outputGain = 2.0;
        triode.setParameters (inverted);
        EXPECT_NEAR (triode.processAudioSample (c.x), -2.0 * c.y, 1e-12);
    }
}

TEST (TriodeClassA, KeepsTheHighPassDesignedAtConstruction)
{
    // Its 1 Hz coupling high-pass never changes, so a reset at 48 kHz keeps the 44.1 kHz design.
    TriodeClassA triode;
    triode.reset (fs);
    auto p = bareShaper (distortionModel::kSoftClip, 1.0, 0.0);
    p.enableHPF = true;
    triode.setParameters (p);

    // The order matters: the coefficients are computed in setParameters from the rate of the first
    // reset, and the second reset must leave them alone. If it redesigned the filter, both rates
    // would end up with equal coefficients and the last check would fail.
    const auto designedAt = [] (double rate)
    {
        AudioFilter filter;
        filter.reset (rate);
        filter.setParameters ({ filterAlgorithm::kHPF1, 1.0, 0.707, 0.0 });
        filter.reset (fs);
        return filter;
    };

    auto at44k = designedAt (44100.0);

    for (auto x : Velmora::Testing::makeNoise (2000))
    {
        const double xd = x;
        // The reference shapes first and filters second, matching the triode's order. An input of
        // zero takes the -1 branch, which is harmless because the magnitude is zero there.
        const auto shaped = (1.0 - std::exp (-std::abs (xd))) * (xd > 0 ? 1.0 : -1.0);
        ASSERT_EQ (triode.processAudioSample (xd), at44k.processAudioSample (shaped));
    }

    // Shows that the two designs really differ; without this, the exact match above could not tell
    // which rate was kept.
    EXPECT_NE (at44k.getCoefficients(), designedAt (48000.0).getCoefficients());
}

TEST (ClassATubePre, SmallSignalGainIsTheProductOfItsStages)
{
    ClassATubePre tube;
    tube.reset (fs);
    ClassATubePreParameters p;
    p.saturation = 1.0;
    tube.setParameters (p);

    // Four fuzz stages of slope 1 / (1 - 1/e) at zero, each with the 88 Hz -12 dB low shelf
    // (the 1 Hz high-pass is flat at these frequencies); the inversions cancel.
    const auto shelf = [] (double f)
    {
        // -12 dB is a factor of about 0.251. In the formula below the shelf gain tends to this
        // value as w goes to 0 and to 1 well above the corner.
        const auto mu = std::pow (10.0, -12.0 / 20.0);
        // Tangents account for the frequency warping of a bilinear-transform filter; w is 1 at
        // exactly 88 Hz.
        const auto w = std::tan (pi * f / fs) / std::tan (pi * 88.0 / fs);
        return std::abs (1.0 + (mu - 1.0) / (1.0 + std::complex<double> (0.0, 1.0) * w / (4.0 / (1.0 + mu))));
    };
    // About 1.582, so four stages without the shelves would give roughly 6.26.
    const auto slope = 1.0 / (1.0 - std::exp (-1.0));

    for (auto f : { 100.0, 1000.0, 5000.0 })
    {
        SCOPED_TRACE (f);
        const auto expected = std::pow (slope * shelf (f), 4.0);
        // The tone is scaled down to 1e-5 so that every stage stays on the straight part of its
        // curve, then scaled back up to give the gain for a unit input.
        const auto measured = measureGain ([&] (double x) { return tube.processAudioSample (1e-5 * x) / 1e-5; }, f, fs);
        EXPECT_NEAR (measured / expected, 1.0, 2e-3);
    }
}

TEST (ClassATubePre, LevelsScaleAndSaturationStaysBounded)
{
    // Builds a new tube per call, so no filter state leaks between the runs being compared. The
    // peak covers one second from the first sample, start-up transient included.
    const auto run = [] (double inputDb, double outputDb, double amplitude)
    {
        ClassATubePre tube;
        tube.reset (fs);
        ClassATubePreParameters p;
        p.saturation = 1.0;
        p.inputLevel_dB = inputDb;
        p.outputLevel_dB = outputDb;
        p.highShelf_fc = 7000.0;
        p.highShelfBoostCut_dB = 12.0;
        tube.setParameters (p);

        double peak = 0.0;

        for (int n = 0; n < 48000; ++n)
            peak = std::max (peak, std::abs (tube.processAudioSample (amplitude * std::sin (2.0 * pi * 110.0 * n / fs))));

        return peak;
    };

    // The ratio, about 1.995, can only be this exact if the output level acts after the last
    // nonlinear stage.
    EXPECT_NEAR (run (0, 6, 0.5) / run (0, 0, 0.5), std::pow (10.0, 6.0 / 20.0), 1e-9) << "output level is a plain gain";

    for (auto inputDb : { 0.0, 24.0, 48.0 })
    {
        const auto peak = run (inputDb, 0, 1.0);
        EXPECT_TRUE (std::isfinite (peak));
        EXPECT_LT (peak, 8.0) << inputDb << " dB drive";
    }

    // A linear path would return the full 251 here.
    EXPECT_LT (run (48, 0, 1.0) / run (0, 0, 1.0), 10.0) << "48 dB (x 251) more drive is mostly saturation";
}

TEST (ClassATubePre, BlockProcessingMatchesSampleBySample)
{
    for (auto model : { distortionModel::kSoftClip, distortionModel::kArcTan, distortionModel::kFuzzAsym })
    {
        SCOPED_TRACE (static_cast<int> (model));
        TriodeClassAParameters tp;
        tp.waveshaper = model;
        tp.saturation = 2.5;
        tp.asymmetry = 0.3;
        tp.enableLSF = true;
        tp.lsf_BoostCut_dB = -6.0;
        tp.outputGain = 0.8;

        TriodeClassA bySample, byBlock;

        for (auto* t : { &bySample, &byBlock })
        {
            t->reset (fs);
            t->setParameters (tp);
        }

        const auto noise = Velmora::Testing::makeNoise (300);
        std::vector<double> block (noise.begin(), noise.end());
        // Two uneven blocks on one instance: filter state has to carry over the boundary, or
        // samples from index 100 on would differ.
        byBlock.processAudioBlock (block.data(), 100);
        byBlock.processAudioBlock (block.data() + 100, 200);

        // Compared for exact equality, so both paths must do the same arithmetic in the same
        // order.
        for (size_t i = 0; i < noise.size(); ++i)
            ASSERT_EQ (block[i], bySample.processAudioSample (noise[i])) << i;
    }

    ClassATubePre bySample, byBlock;
    // Every level and shelf gain is set away from 0 dB, so a stage left out of only one of the two
    // paths would show up as a mismatch.
    ClassATubePreParameters p;
    p.inputLevel_dB = 12.0;
    p.saturation = 1.5;
    p.asymmetry = -0.2;
    p.outputLevel_dB = -3.0;
    p.lowShelf_fc = 150.0;
    p.lowShelfBoostCut_dB = 4.0;
    p.highShelf_fc = 6000.0;
    p.highShelfBoostCut_dB = -5.0;

    for (auto* t : { &bySample, &byBlock })
    {
        t->reset (fs);
        t->setParameters (p);
    }

    const auto noise = Velmora::Testing::makeNoise (256);
    std::vector<double> block (noise.begin(), noise.end());
    byBlock.processAudioBlock (block.data(), block.size());

    for (size_t i = 0; i < noise.size(); ++i)
        ASSERT_EQ (block[i], bySample.processAudioSample (noise[i])) << i;
}
}
