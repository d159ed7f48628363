// SPDX-License-Identifier: GPL-3.0-or-later
// Cost of the stereo effect chain per stereo sample at 48 kHz in blocks of 256 samples: each
// stage alone (the others bypassed), the convolution reverb with each response, and the whole
// chain with and without its per-block parameter update. Prints the best of several runs. Then
// the convolution reverb beside zita-convolver and the framework's convolution
// (ConvolutionSideBySide.h). `--convolution` runs only that part.
#include "ConvolutionSideBySide.h"
#include "DSP/StereoChain.h"
#include "DSP/StereoChainUpdater.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <ctime>
#include <thread>
#include <vector>

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 256;
    constexpr int blocksPerRun = 2000;   // about 10.7 s of audio per run
    constexpr int runs = 5;

    volatile float sink = 0.0f;

    std::vector<float> makeNoise (int length, unsigned seed)
    {
        std::mt19937 rng (seed);
        std::uniform_real_distribution<float> dist (-0.5f, 0.5f);
        std::vector<float> v ((size_t) length);

        for (auto& x : v)
            x = dist (rng);

        return v;
    }

    /** Every stage on with typical settings. */
    EffectParams typicalSettings (ImpulseResponse ir)
    {
        EffectParams p;
        p.driveOnOff = true;
        p.drive = 12.0f;
        p.filterOneType = lowPass;
        p.filterOneCutoff = 4000.0f;
        p.filterOneSlope = slope_48;
        p.chorusMix = 0.5f; p.chorusRate = 0.8f; p.chorusDepth = 0.5f;
        p.phaserMix = 0.5f; p.phaserRate = 0.5f; p.phaserDepth = 0.5f; p.phaserFeedback = 0.5f; p.phaserCenterFreq = 600.0f;
        p.delayMix = 0.3f; p.delayTimeMSecs = 350.0f; p.delayFeedbackPct = 40.0f;
        p.reverbMix = 0.3f; p.reverbSize = 0.6f; p.reverbDamping = 0.3f;
        p.convReverbIR = ir; p.convReverbMix = 30.0f;
        p.eqLowGain = 3.0f; p.eqMidGain = -4.0f; p.eqHighGain = 2.0f;
        p.distInputGain = 6.0f; p.distOutputGain = -3.0f; p.distFilterGain = 2.0f;
        p.masterGain = -3.0f;
        p.limitOnOff = true;
        p.compressorThreshold = -24.0f; p.compressorRatio = 4.0f; p.compressorAttack = 5.0f; p.compressorRelease = 80.0f;
        p.compressorMix = 100.0f;
        return p;
    }

    /** A prepared chain with the settings applied and the response loaded. */
    struct Bench
    {
        StereoChain chain;
        StereoChainUpdater updater;
        EffectParams settings;
        std::vector<float> noiseL = makeNoise (blockSize, 1), noiseR = makeNoise (blockSize, 2);
        std::vector<float> left = noiseL, right = noiseR;

        explicit Bench (ImpulseResponse ir) : settings (typicalSettings (ir))
        {
            chain.prepare ({ sampleRate, (juce::uint32) blockSize, 2 });
            chain.get<GainPos>().setGainDecibels (0.0f);
            updater.prepare (sampleRate);
            update (true);
            waitForResponse();
        }

        void update (bool force = false)
        {
            updater.update (chain, settings, sampleRate, 120.0, force);
            updater.advanceCutoffRamp (blockSize - 1);
        }

        void processBlock()
        {
            // Fresh input every block, so the feedback paths do not settle into silence.
            std::copy (noiseL.begin(), noiseL.end(), left.begin());
            std::copy (noiseR.begin(), noiseR.end(), right.begin());
            float* channels[] = { left.data(), right.data() };
            juce::dsp::AudioBlock<float> block (channels, 2, blockSize);
            chain.process (juce::dsp::ProcessContextReplacing<float> (block));
            sink = sink + left[0];
        }

        /** The convolution engine loads on its own thread; time the real response, not its
            one-sample placeholder. */
        void waitForResponse()
        {
            auto& reverb = chain.get<ConvReverbPos>();
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (20);
            const auto wasBypassed = chain.isBypassed (ConvReverbPos);
            chain.setBypassed (ConvReverbPos, false);

            while (reverb.getCurrentIRSize() <= 1 && std::chrono::steady_clock::now() < deadline)
            {
                processBlock();
                std::this_thread::sleep_for (std::chrono::milliseconds (2));
            }

            // Let the cross-fade from the placeholder finish.
            for (int i = 0; i < 20; ++i)
                processBlock();

            chain.setBypassed (ConvReverbPos, wasBypassed);
        }

        void runOnly (int position)
        {
            for (int i = 0; i < NumChainPositions; ++i)
                chain.setBypassed (i, i != position);
        }
    };

    /** Best CPU nanoseconds per stereo sample over several runs of `blocksPerRun` blocks. */
    double timePerStereoSample (const std::function<void()>& processBlock)
    {
        double best = 1e30;

        for (int run = 0; run < runs; ++run)
        {
            // The calling thread's CPU time: on a busy machine, time spent waiting for a core
            // is not the chain's cost.
            timespec before {}, after {};
            clock_gettime (CLOCK_THREAD_CPUTIME_ID, &before);

            for (int block = 0; block < blocksPerRun; ++block)
                processBlock();

            clock_gettime (CLOCK_THREAD_CPUTIME_ID, &after);
            const auto elapsedNs = (double) (after.tv_sec - before.tv_sec) * 1.0e9 + (double) (after.tv_nsec - before.tv_nsec);
            best = std::min (best, elapsedNs / (double (blocksPerRun) * blockSize));
        }

        return best;
    }

    void report (const char* name, double ns)
    {
        std::printf ("%-44s %9.2f ns per stereo sample\n", name, ns);
    }
}

int main (int argc, char** argv)
{
    if (argc > 1 && juce::String (argv[1]) == "--convolution")
    {
        ConvolutionSideBySide::run();
        return 0;
    }

    std::printf ("Stereo effect chain at %.0f Hz, %d-sample blocks\n", sampleRate, blockSize);

    const char* stageNames[NumChainPositions] = {
        "DrivePos (gain)", "SaturationPos (fast tanh)", "DriveOutPos (gain)", "FilterOnePos (LP 48 dB/oct)",
        "ChorusPos (JunoChorus)", "PhaserPos (framework phaser)", "DelayPos (AudioDelay)",
        "ReverbPos (framework reverb)", "ConvReverbPos (room)", "EqualizerPos", "DistortionPos",
        "GainPos (master gain)", "LimiterPos", "CompressorPos"
    };

    {
        Bench bench (room);

        for (int position = 0; position < NumChainPositions; ++position)
        {
            bench.runOnly (position);
            report (stageNames[position], timePerStereoSample ([&] { bench.processBlock(); }));
        }

        bench.runOnly (-1);
        report ("every stage bypassed", timePerStereoSample ([&] { bench.processBlock(); }));
    }

    // The cut filter's state-variable sections beside the framework's direct-form sections a
    // plain cascade would use (the same four designs per channel), and while the filter type
    // changes every 24 blocks (a cascade settled on the recent input, crossfaded in).
    {
        Bench bench (room);
        bench.runOnly (FilterOnePos);
        const auto ours = timePerStereoSample ([&] { bench.processBlock(); });

        const auto design = StereoChain::makeLowPassCoefficients (4000.0f, slope_48, sampleRate);
        std::array<juce::dsp::IIR::Filter<float>, 2 * CutFilterStereo::numSections> framework;

        for (size_t i = 0; i < framework.size(); ++i)
        {
            const auto& c = design.sets[i % CutFilterStereo::numSections];
            framework[i].coefficients = new juce::dsp::IIR::Coefficients<float> (c[0], c[1], c[2], 1.0f, c[3], c[4]);
            framework[i].reset();
        }

        const auto theirs = timePerStereoSample ([&]
        {
            std::copy (bench.noiseL.begin(), bench.noiseL.end(), bench.left.begin());
            std::copy (bench.noiseR.begin(), bench.noiseR.end(), bench.right.begin());

            for (size_t i = 0; i < framework.size(); ++i)
            {
                auto* samples = i < (size_t) CutFilterStereo::numSections ? bench.left.data() : bench.right.data();
                juce::dsp::AudioBlock<float> mono (&samples, 1, blockSize);
                framework[i].process (juce::dsp::ProcessContextReplacing<float> (mono));
            }

            sink = sink + bench.left[0];
        });

        report ("cut filter (LP 48 dB/oct, 4 kHz)", ours);
        report ("framework IIR cascade (same designs)", theirs);
        std::printf ("%-44s %9.2f\n", "ratio (cut filter / framework)", ours / theirs);

        int block = 0;
        report ("cut filter, type changing every 24 blocks", timePerStereoSample ([&]
        {
            bench.settings.filterOneType = (block++ / 24) % 2 == 0 ? lowPass : highPass;
            bench.update();
            bench.runOnly (FilterOnePos);
            bench.processBlock();
        }));
    }

    const std::pair<ImpulseResponse, const char*> responses[] {
        { plate, "ConvReverbPos (plate, 3.07 s)" }, { room, "ConvReverbPos (room, 1.56 s)" },
        { hall, "ConvReverbPos (hall, 3.03 s)" }, { church, "ConvReverbPos (church, 3.98 s)" },
        { gallery, "ConvReverbPos (gallery, 1.67 s)" },
    };

    for (const auto& [ir, name] : responses)
    {
        Bench bench (ir);
        bench.runOnly (ConvReverbPos);
        report (name, timePerStereoSample ([&] { bench.processBlock(); }));
    }

    {
        Bench bench (hall);
        report ("full chain (hall)", timePerStereoSample ([&] { bench.processBlock(); }));
        report ("full chain (hall) + per-block update", timePerStereoSample ([&]
        {
            bench.update();
            bench.processBlock();
        }));

        // The cut filter redesigned every block, as during a cutoff ramp.
        int block = 0;
        report ("full chain (hall) + update, cutoff ramping", timePerStereoSample ([&]
        {
            bench.settings.filterOneCutoff = (block++ / 24) % 2 == 0 ? 500.0f : 8000.0f;
            bench.update();
            bench.processBlock();
        }));
    }

    ConvolutionSideBySide::run();
    return 0;
}
