// SPDX-License-Identifier: GPL-3.0-or-later
#include "DSP/AspikDelays.h"
#include "DSP/AspikDynamics.h"
#include "DSP/AspikTube.h"
#include "DSP/DspTestSupport.h"
#include "Support/AllocationCounter.h"

#include <gtest/gtest.h>

namespace AspikRealTimeTests
{
using namespace ASPiK;

// Changes the settings of each processor at every block while audio runs, as automation would, and
// requires that the heap is never touched after preparation.
TEST (AspikObjects, ProcessAndTakeNewSettingsWithoutAllocating)
{
    constexpr double fs = 48000.0;
    constexpr int blockSize = 256, numBlocks = 400;

    AudioFilter filter;
    TwoBandShelvingFilter shelves;
    AudioDetector detector;
    DynamicsProcessor compressor;
    PeakLimiter limiter;
    AudioDelay delay;
    ModulatedDelay modulatedDelay;
    LFO lfo;
    TriodeClassA triode;
    ClassATubePre tube;

    // Preparation may allocate (the delay lines).
    filter.reset (fs);
    shelves.reset (fs);
    detector.reset (fs);
    compressor.reset (fs);
    limiter.reset (fs);
    // Sized before counting starts, for a longest delay of 1000 ms. The sweep below peaks at about
    // 899 ms, so it stays within the buffer.
    delay.createDelayBuffers (fs, 1000.0);
    delay.reset (fs);
    modulatedDelay.reset (fs);
    lfo.reset (fs);
    triode.reset (fs);
    tube.reset (fs);

    // The noise buffer is built ahead of the counter because creating it may allocate.
    const auto noise = Velmora::Testing::makeNoise (blockSize);
    double sink = 0.0;
    // Counting starts here, so anything that allocates by design has to stay above this line.
    Velmora::Testing::ScopedAllocationCounter counter;

    for (int block = 0; block < numBlocks; ++block)
    {
        // Runs from 0 to 0.9975, so the settings below stop just short of their end values.
        const auto t = block / double (numBlocks);   // settings sweep across the run

        // The remainder steps through algorithm numbers 0 to 28, changing the design at every
        // block; 400 blocks visit each at least 13 times.
        filter.setParameters ({ static_cast<filterAlgorithm> (block % 29), 100.0 + 5000.0 * t, 0.5 + t, -12.0 + 24.0 * t });
        shelves.setParameters ({ 100.0 + 200.0 * t, 6.0 * t, 8000.0 - 2000.0 * t, -6.0 * t });
        // The periods 3, 2 and 5 share no factor, so every mix of mode, dB and clamp turns up
        // within 30 blocks.
        detector.setParameters ({ 1.0 + 10.0 * t, 50.0 * t, block % 3, block % 2 == 0, block % 5 == 0 });

        DynamicsProcessorParameters dp;
        dp.threshold_dB = -30.0 * t;
        dp.ratio = 1.0 + 19.0 * t;
        dp.attackTime_mSec = 0.1 + 20.0 * t;
        dp.releaseTime_mSec = 10.0 + 200.0 * t;
        dp.outputGain_dB = 6.0 * t;
        compressor.setParameters (dp);

        limiter.setThreshold_dB (-20.0 * t);
        limiter.setMakeUpGain_dB (3.0 * t);

        AudioDelayParameters ap;
        // Switching algorithm at each block also changes the routing while the delay lines still
        // hold audio.
        ap.algorithm = block % 2 == 0 ? delayAlgorithm::kNormal : delayAlgorithm::kPingPong;
        ap.leftDelay_mSec = 1.0 + 900.0 * t;
        ap.rightDelay_mSec = 500.0 * t;
        ap.feedback_Pct = 90.0 * t;
        ap.wetLevel_dB = -20.0 * t;
        delay.setParameters (ap);

        modulatedDelay.setParameters ({ static_cast<modDelayAlgorithm> (block % 3), 0.1 + 5.0 * t, 100.0 * t, 80.0 * t });
        lfo.setParameters ({ static_cast<generatorWaveform> (block % 3), 0.1 + 10.0 * t });

        TriodeClassAParameters tp;
        tp.waveshaper = static_cast<distortionModel> (block % 3);
        tp.saturation = 1.0 + 4.0 * t;
        tp.enableLSF = block % 2 == 0;
        tp.lsf_BoostCut_dB = -12.0 * t;
        triode.setParameters (tp);

        ClassATubePreParameters cp;
        cp.inputLevel_dB = 24.0 * t;
        cp.saturation = 1.0 + t;
        cp.outputLevel_dB = -6.0 * t;
        cp.highShelf_fc = 7000.0;
        cp.highShelfBoostCut_dB = 12.0 * t;
        tube.setParameters (cp);

        for (auto x : noise)
        {
            // The right channel is the inverted left, so the two sides of the stereo processors
            // get different input.
            const float frameIn[2] = { x, -x };
            float frameOut[2];

            // Adding the outputs to one sum that is tested at the end keeps the work from being
            // optimised away. A NaN or infinity also stays in the sum, so a single final check
            // finds it.
            sink += filter.processAudioSample (x) + shelves.processAudioSample (x) + detector.processAudioSample (x)
                  + compressor.processAudioSample (x) + limiter.processAudioSample (x) + lfo.renderAudioOutput().normalOutput
                  + triode.processAudioSample (x) + tube.processAudioSample (x) + delay.processAudioSample (x);

            delay.processAudioFrame (frameIn, frameOut, 2, 2);
            modulatedDelay.processAudioFrame (frameIn, frameOut, 2, 2);
            sink += frameOut[0] + frameOut[1];
        }
    }

    EXPECT_EQ (counter.getCount(), 0u);
    EXPECT_TRUE (std::isfinite (sink));
}
}
