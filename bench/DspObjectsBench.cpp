// SPDX-License-Identifier: GPL-3.0-or-later
// Cost of the mono double-precision signal objects per sample and of the effect units per
// stereo sample, at 48 kHz in blocks of 256 samples. Prints the best of several runs.
#include "DSP/AspikDelays.h"
#include "DSP/AspikDynamics.h"
#include "DSP/AspikTube.h"
#include "DSP/AudioDelay.h"
#include "DSP/Distortion.h"
#include "DSP/Equalizer.h"
#include "DSP/JunoChorus.h"
#include "DSP/PeakLimiterProcessor.h"
#include "DSP/VCompressorProcessor.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 256;
    constexpr int blocksPerRun = 2000;   // about 10.7 s of audio per run
    constexpr int runs = 5;

    // Writing results to a volatile is a visible effect, so the compiler cannot discard the
    // processing that produced them.
    volatile double sink = 0.0;

    // The fixed seed gives every object the same noise and repeated runs of one build the same
    // input. Samples lie between -1 and 1.
    std::vector<float> makeNoise (int length)
    {
        std::mt19937 rng (42);
        std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
        std::vector<float> v ((size_t) length);

        for (auto& x : v)
            x = dist (rng);

        return v;
    }

    /** Best nanoseconds per call of `processBlock`, divided by the samples in a block. */
    double timePerSample (const std::function<void()>& processBlock)
    {
        // Starts far above any real timing, so the first run replaces it.
        double best = 1e30;

        for (int run = 0; run < runs; ++run)
        {
            // One clock interval spans all 2000 blocks, which spreads the cost of reading the
            // clock. State is not reset between runs, so later runs continue from where the
            // earlier ones ended.
            const auto start = std::chrono::steady_clock::now();

            for (int block = 0; block < blocksPerRun; ++block)
                processBlock();

            const std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;
            // The divisor assumes the callback handles exactly blockSize samples or frames: a run
            // of 5.12 ms over 2000 * 256 = 512,000 samples gives 10 ns. A callback that did more
            // or less would be misreported.
            best = std::min (best, elapsed.count() / (double (blocksPerRun) * blockSize));
        }

        return best;
    }

    // The unit only changes the label; nothing is rescaled here, so a caller timing stereo frames
    // must pass its own unit.
    void report (const char* name, double nsPerSample, const char* unit = "sample")
    {
        std::printf ("%-44s %8.2f ns per %s\n", name, nsPerSample, unit);
    }

    // Feeds the same noise block through the processor again and again, with its state carried
    // over from block to block. Works with any type whose processAudioSample accepts a sample and
    // returns a number.
    template <typename Processor>
    void benchMono (const char* name, Processor& processor, const std::vector<float>& input)
    {
        report (name, timePerSample ([&]
        {
            // Summing every output makes each sample's result matter, while the slower volatile
            // access happens just once per block.
            double acc = 0.0;

            for (auto x : input)
                acc += processor.processAudioSample (x);

            sink = sink + acc;
        }));
    }

    // Each object lives in its own scope, is first given the sample rate and then its settings,
    // and only then is timed, so setup stays out of the figures.
    void benchAspikObjects (const std::vector<float>& input)
    {
        using namespace ASPiK;
        std::printf ("Signal objects (mono, double precision)\n");

        // The four filters share 1000 Hz and 0.707, so the rows differ by algorithm. Only the
        // parametric and shelf filters get a gain of 6; the low-pass ones get 0.
        for (auto [name, algorithm, gain] : { std::tuple { "AudioFilter kLPF2", filterAlgorithm::kLPF2, 0.0 },
                                              { "AudioFilter kCQParaEQ", filterAlgorithm::kCQParaEQ, 6.0 },
                                              { "AudioFilter kLowShelf", filterAlgorithm::kLowShelf, 6.0 },
                                              { "AudioFilter kLWRLPF2", filterAlgorithm::kLWRLPF2, 0.0 } })
        {
            AudioFilter filter;
            filter.reset (sampleRate);
            filter.setParameters ({ algorithm, 1000.0, 0.707, gain });
            benchMono (name, filter, input);
        }

        {
            Biquad biquad;
            // This filter only computes coefficients and processes no audio. The biquad takes them
            // over, so its row can be set against the kLPF2 row above, which uses the same
            // settings.
            AudioFilter design;
            design.reset (sampleRate);
            design.setParameters ({ filterAlgorithm::kLPF2, 1000.0, 0.707, 0.0 });
            biquad.setCoefficients (design.getCoefficients());
            benchMono ("Biquad (direct form)", biquad, input);
        }

        {
            TwoBandShelvingFilter shelves;
            shelves.reset (sampleRate);
            shelves.setParameters ({ 200.0, 6.0, 6000.0, -6.0 });
            benchMono ("TwoBandShelvingFilter", shelves, input);
        }

        {
            AudioDetector detector;
            detector.reset (sampleRate);
            detector.setParameters ({ 5.0, 50.0, detectModeRootMeanSquare, true, false });
            benchMono ("AudioDetector (RMS, dB)", detector, input);
        }

        {
            DynamicsProcessor compressor;
            compressor.reset (sampleRate);
            DynamicsProcessorParameters p;
            p.threshold_dB = -20.0;
            p.ratio = 4.0;
            p.attackTime_mSec = 15.0;
            p.releaseTime_mSec = 50.0;
            compressor.setParameters (p);
            benchMono ("DynamicsProcessor (compressor)", compressor, input);
        }

        {
            PeakLimiter limiter;
            limiter.reset (sampleRate);
            limiter.setThreshold_dB (-10.0);
            benchMono ("PeakLimiter", limiter, input);
        }

        {
            // Qualified because a global AudioDelay, timed with the effect units, is also visible
            // here; with the using directive the bare name would be ambiguous.
            ASPiK::AudioDelay delay;
            // Room for 2000 ms, or 96,000 samples at 48 kHz. The delays set below, 250 and 375 ms,
            // need 12,000 and 18,000 samples and fit inside.
            delay.createDelayBuffers (sampleRate, 2000.0);
            AudioDelayParameters p;
            p.leftDelay_mSec = 250.0;
            p.rightDelay_mSec = 375.0;
            p.feedback_Pct = 40.0;
            delay.setParameters (p);
            benchMono ("AudioDelay (mono sample)", delay, input);

            // Times the same delay object again, now by frames, so its buffers still hold audio
            // from the mono measurement.
            report ("AudioDelay (stereo frame)", timePerSample ([&]
            {
                float out[2] = {};

                for (auto x : input)
                {
                    // The right channel is the inverted left one, so the two inputs differ without
                    // a second noise buffer.
                    const float in[2] = { x, -x };
                    delay.processAudioFrame (in, out, 2, 2);
                }

                // Only the left output of the block's last frame is kept, which is enough to make
                // the result visible.
                sink = sink + out[0];
            }), "stereo sample");
        }

        // All three modes get the same numbers, so differences between the rows come from the
        // algorithm. Each mode starts with a fresh object.
        for (auto [name, algorithm] : { std::pair { "ModulatedDelay flanger (stereo frame)", modDelayAlgorithm::kFlanger },
                                        { "ModulatedDelay chorus (stereo frame)", modDelayAlgorithm::kChorus },
                                        { "ModulatedDelay vibrato (stereo frame)", modDelayAlgorithm::kVibrato } })
        {
            ModulatedDelay modulated;
            modulated.reset (sampleRate);
            modulated.setParameters ({ algorithm, 0.5, 60.0, 30.0 });

            report (name, timePerSample ([&]
            {
                float out[2] = {};

                for (auto x : input)
                {
                    const float in[2] = { x, -x };
                    modulated.processAudioFrame (in, out, 2, 2);
                }

                sink = sink + out[0];
            }), "stereo sample");
        }

        {
            LFO lfo;
            lfo.reset (sampleRate);
            lfo.setParameters ({ generatorWaveform::kSin, 2.0 });
            report ("LFO (sine)", timePerSample ([&]
            {
                double acc = 0.0;

                // The oscillator takes no input, so the loop counts to blockSize itself to match
                // the divisor in timePerSample.
                for (int n = 0; n < blockSize; ++n)
                    acc += lfo.renderAudioOutput().normalOutput;

                sink = sink + acc;
            }));
        }

        {
            TriodeClassA triode;
            triode.reset (sampleRate);
            TriodeClassAParameters p;
            p.waveshaper = distortionModel::kFuzzAsym;
            p.enableLSF = true;
            triode.setParameters (p);
            benchMono ("TriodeClassA (fuzz, HPF, LSF)", triode, input);
        }

        {
            ClassATubePre tube;
            tube.reset (sampleRate);
            ClassATubePreParameters p;
            p.saturation = 1.0;
            p.highShelf_fc = 7000.0;
            p.highShelfBoostCut_dB = 3.0;
            tube.setParameters (p);
            benchMono ("ClassATubePre", tube, input);
        }
    }

    /** Runs a prepared unit in place over a stereo block refilled from the input each time,
        as the chain hands it fresh audio every callback. */
    template <typename Unit>
    void benchUnit (const char* name, Unit& unit, const std::vector<float>& input)
    {
        // Prepares the unit after the caller has set its parameters. The right channel is the
        // input reversed, so the channels differ.
        unit.prepare ({ sampleRate, (juce::uint32) blockSize, 2 });
        std::vector<float> left (input), right (input.rbegin(), input.rend());
        // These pointers and the block refer to the vectors' storage, so left and right must not
        // be resized afterwards; the refill below writes into the same memory.
        float* channels[] = { left.data(), right.data() };
        juce::dsp::AudioBlock<float> block (channels, 2, (size_t) blockSize);

        report (name, timePerSample ([&]
        {
            // Processing overwrites the block, so without the refill the unit would be fed its own
            // output over and over and the signal would drift from the input. The two copies are
            // part of the reported time, equally for each unit.
            std::copy (input.begin(), input.end(), left.begin());
            std::copy (input.rbegin(), input.rend(), right.begin());
            unit.process (juce::dsp::ProcessContextReplacing<float> (block));
            // One sample from each channel keeps both outputs in use.
            sink = sink + left[0] + right[blockSize - 1];
        }), "stereo sample");
    }

    // Parameters are set before benchUnit prepares the unit, the reverse of the order used for the
    // signal objects.
    void benchEffectUnits (const std::vector<float>& input)
    {
        std::printf ("\nEffect units (stereo, float, in place)\n");

        {
            JunoChorus chorus;
            chorus.setParameters ({ 0.5f, 0.6f, 0.3f });
            benchUnit ("JunoChorus", chorus, input);
        }

        {
            AudioDelay delay;
            delay.setWetAmount (0.3f);
            delay.setFeedback (40.0f);
            delay.setDelayTime (375.0f);
            benchUnit ("AudioDelay", delay, input);
        }

        {
            Distortion distortion;
            distortion.setParameters ({ 12.0f, -6.0f, 7000.0f, 3.0f });
            benchUnit ("Distortion", distortion, input);
        }

        {
            Equalizer equalizer;
            equalizer.setParameters ({ 125.0f, 3.0f, 0.707f, 1000.0f, -4.0f, 1.0f, 8000.0f, 2.0f, 0.707f });
            benchUnit ("Equalizer", equalizer, input);
        }

        {
            // Timed with its default settings.
            PeakLimiterProcessor<float> limiter;
            benchUnit ("PeakLimiterProcessor<float>", limiter, input);
        }

        {
            VCompressorProcessor<float> compressor;
            compressor.setParams ({ -20.0f, 4.0f, 0.6f, 15.0f, 50.0f, 3.0f, 100.0f });
            benchUnit ("VCompressorProcessor<float> (mix 100 %)", compressor, input);
            // The same object is set up again with only the last value changed, from 100 to 50,
            // and benchUnit prepares it a second time. The two rows therefore show the cost of a
            // partial mix.
            compressor.setParams ({ -20.0f, 4.0f, 0.6f, 15.0f, 50.0f, 3.0f, 50.0f });
            benchUnit ("VCompressorProcessor<float> (mix 50 %)", compressor, input);
        }
    }
}

int main()
{
    // Exactly one block long, because the mono loops walk the whole vector as one block and the
    // stereo units process blockSize samples of it. Another length would break the per-sample
    // division.
    const auto input = makeNoise (blockSize);
    std::printf ("48 kHz, %d-sample blocks, best of %d runs of %d blocks\n\n", blockSize, runs, blocksPerRun);
    benchAspikObjects (input);
    benchEffectUnits (input);
    return 0;
}
