// SPDX-License-Identifier: GPL-3.0-or-later
// The convolution reverb beside two other engines on the identical response and input, in one
// run: zita-convolver (FFTW, worker threads; when the build found it) and the framework's own
// partitioned convolution (head of 256 samples, uniform 256-sample partitions after it). Each
// engine convolves L->L and R->R with the reverb's own "hall", decoded, trimmed, resampled and
// normalised exactly as the reverb does. CPU is the whole process's (worker threads included).
#pragma once

#include "DSP/ConvolutionReverb.h"
#include "DSP/ImpulseResponsePreparation.h"
#include "DSP/RealFft.h"

#if VELMORA_BENCH_HAS_ZITA
 #include <zita-convolver.h>
#endif

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>
#include <random>
#include <thread>
#include <vector>

namespace ConvolutionSideBySide
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 256;
    constexpr int numBlocks = 4000;   // about 21 s of audio
    constexpr int rounds = 5;

    // The process clock sums the CPU time of all threads, so work an engine hands to worker
    // threads is charged to it even while the calling thread only waits.
    inline double processCpuSeconds()
    {
        timespec t {};
        clock_gettime (CLOCK_PROCESS_CPUTIME_ID, &t);
        return (double) t.tv_sec + (double) t.tv_nsec * 1.0e-9;
    }

    // Counts the calling thread alone. It serves the per-block figures and the transform timings,
    // where time spent by other threads must not show up.
    inline double threadCpuSeconds()
    {
        timespec t {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
        return (double) t.tv_sec + (double) t.tv_nsec * 1.0e-9;
    }

    /** Stereo noise, `numBlocks` blocks long. */
    struct Input
    {
        std::vector<float> left, right;

        // The seed is fixed, so repeated runs of one build get the same noise. One generator fills
        // left and then right, so the two channels carry different samples.
        Input()
        {
            std::mt19937 rng (17);
            std::uniform_real_distribution<float> dist (-0.5f, 0.5f);

            for (auto* channel : { &left, &right })
            {
                // The cast makes the product a size_t multiplication: 4000 * 256 = 1,024,000
                // samples per channel.
                channel->resize ((size_t) numBlocks * blockSize);

                for (auto& x : *channel)
                    x = dist (rng);
            }
        }
    };

    /** One engine under test: `processBlock (left, right)` convolves one block in place. */
    struct Engine
    {
        // The name is kept as a bare pointer, so the string must outlive the engine; the callers
        // pass literals.
        Engine (const char* engineName, std::function<void (float*, float*)> process)
            : name (engineName), processBlock (std::move (process)) {}

        const char* name;
        std::function<void (float*, float*)> processBlock;
        std::vector<float> outLeft, outRight;   // the output of the last round
        // The huge start value means the first round's result always replaces it.
        double bestNsPerStereoSample = 1e30;
        // One entry per block, filled only by a round that records blocks and cleared at the start
        // of each round.
        std::vector<double> blockCpuSeconds, blockWallSeconds;
    };

    // Copies the input into the engine's output buffers and lets the engine overwrite them block
    // by block, so afterwards they hold the whole convolved signal for the SNR comparison. The
    // engine is not reset here: its tail from the previous round runs into the next one, alike for
    // every engine.
    inline void runRound (Engine& engine, const Input& input, bool recordBlocks)
    {
        engine.outLeft = input.left;
        engine.outRight = input.right;
        engine.blockCpuSeconds.clear();
        engine.blockWallSeconds.clear();

        // Read after the buffers are filled, so the copying is not charged to the engine.
        const auto cpuStart = processCpuSeconds();

        for (int b = 0; b < numBlocks; ++b)
        {
            auto* l = engine.outLeft.data() + (size_t) b * blockSize;
            auto* r = engine.outRight.data() + (size_t) b * blockSize;

            if (recordBlocks)
            {
                // The wall interval encloses the CPU one. Reading the clocks also adds to the CPU
                // total of this round, which is why recording is optional.
                const auto wall = std::chrono::steady_clock::now();
                const auto cpu = threadCpuSeconds();
                engine.processBlock (l, r);
                engine.blockCpuSeconds.push_back (threadCpuSeconds() - cpu);
                engine.blockWallSeconds.push_back (std::chrono::duration<double> (std::chrono::steady_clock::now() - wall).count());
            }
            else
            {
                engine.processBlock (l, r);
            }
        }

        // Total CPU divided by stereo frames, not by single samples: 0.1024 s over 1,024,000
        // frames is 100 ns.
        const auto ns = (processCpuSeconds() - cpuStart) * 1.0e9 / ((double) numBlocks * blockSize);
        // Interference from other work mostly adds time, so the smallest round is the closest to
        // the engine's own cost.
        engine.bestNsPerStereoSample = std::min (engine.bestNsPerStereoSample, ns);
    }

    // Compares sample by sample, so a delay or a gain difference between the signals counts as
    // noise just as rounding errors do. An error a thousandth the size of the reference gives 60
    // dB. y must be at least as long as the reference.
    inline double snrDb (const std::vector<float>& reference, const std::vector<float>& y)
    {
        double signal = 0.0, noise = 0.0;

        for (size_t i = 0; i < reference.size(); ++i)
        {
            signal += (double) reference[i] * reference[i];
            noise += ((double) y[i] - reference[i]) * ((double) y[i] - reference[i]);
        }

        // The floor keeps the division finite when both signals are identical and the noise sum is
        // zero.
        return 10.0 * std::log10 (signal / std::max (noise, 1.0e-300));
    }

    // Takes the vector by value because it sorts it. The index is floor (p * size), held to the
    // last element: of 4000 values, p = 0.5 picks index 2000, and p = 1.0 would give 4000 and is
    // held to 3999, the maximum. The vector must not be empty.
    inline double percentile (std::vector<double> v, double p)
    {
        std::sort (v.begin(), v.end());
        return v[(size_t) std::min ((double) v.size() - 1.0, std::floor (p * (double) v.size()))];
    }

    /** The framework's fallback FFT against FFTW at the sizes the convolution uses. */
    inline void compareTransforms()
    {
        std::printf ("\nReal FFT, forward + inverse (us): size, framework fallback, FFTW (as used)\n");

        // The orders are powers of two, giving sizes 512, 2048, 8192 and 32768.
        for (const int order : { 9, 11, 13, 15 })
        {
            const int size = 1 << order;
            juce::dsp::FFT framework (order);
            Velmora::DSP::RealFft fftw (size);
            // The framework's real-only transforms work in place and need room for twice the
            // transform size.
            std::vector<float> data ((size_t) size * 2, 0.25f);
            // A real transform of this size has size / 2 + 1 complex bins, which take size + 2
            // floats.
            Velmora::DSP::AlignedFloats real ((size_t) size), spectrum ((size_t) size + 2);
            // Fewer repeats for larger sizes keep the sample count per measurement level: 8192
            // repeats at size 512, 128 at size 32768.
            const int repeats = std::max (20, (1 << 22) / size);

            // Returns microseconds of this thread's CPU per call, one call being a forward and an
            // inverse transform together.
            auto time = [repeats] (auto&& transform)
            {
                const auto start = threadCpuSeconds();

                for (int i = 0; i < repeats; ++i)
                    transform();

                return (threadCpuSeconds() - start) * 1.0e6 / repeats;
            };

            const auto fallback = time ([&]
            {
                // With true, only the non-negative frequencies are computed; for real input the
                // others are their mirror image.
                framework.performRealOnlyForwardTransform (data.data(), true);
                framework.performRealOnlyInverseTransform (data.data());
            });
            const auto library = time ([&]
            {
                fftw.forward (real.data(), spectrum.data());
                fftw.inverse (spectrum.data(), real.data());
            });
            // The factor is fallback time over FFTW time, so a value above 1 means FFTW was
            // faster.
            std::printf ("  %6d  %9.2f  %9.2f  (%.1fx)\n", size, fallback, library, fallback / library);
        }
    }

    // Builds one response, waits until the reverb and the framework both report its length, then
    // times the engines in turn and compares their outputs. The waiting must come before the
    // rounds, or an engine could be timed without the full response.
    inline void run()
    {
        std::printf ("\nConvolution side by side: the reverb's \"hall\" at %.0f Hz, %d-sample blocks, %d blocks, best of %d rounds\n",
                     sampleRate, blockSize, numBlocks, rounds);

        // The response exactly as the reverb plays it.
        ConvolutionReverb reverb;
        reverb.prepare ({ sampleRate, (juce::uint32) blockSize, 2 });
        const auto& decoded = reverb.getDecodedResponse (hall);
        namespace Preparation = Velmora::DSP::ImpulseResponsePreparation;
        // Reads from the inside out: limit the channels, trim silence, then resample from 44.1 to
        // 48 kHz, where 44,100 samples become about 48,000. Normalising comes last and so acts on
        // the resampled data. The resulting length is what both waiting loops below compare with.
        auto response = Preparation::resample (Preparation::trimSilence (Preparation::limitChannels (
                                                   decoded.getArrayOfReadPointers(), decoded.getNumChannels(),
                                                   decoded.getNumSamples())),
                                               44100.0, sampleRate);
        Preparation::normalise (response);
        const auto length = response.getNumSamples();

        // The reverb at 100 % wet: its output is the convolution.
        reverb.setParameters ({ hall, 100.0f });
        {
            std::vector<float> l ((size_t) blockSize), r ((size_t) blockSize);
            // The limit keeps the bench from hanging if the expected length never appears; after
            // 20 seconds it goes on regardless.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (20);

            // Blocks of silence keep the reverb running while its response is loaded, and the
            // short sleep leaves time for that work between them.
            while (reverb.getCurrentIRSize() != length && std::chrono::steady_clock::now() < deadline)
            {
                float* channels[] { l.data(), r.data() };
                juce::dsp::AudioBlock<float> block (channels, 2, (size_t) blockSize);
                reverb.process (juce::dsp::ProcessContextReplacing<float> (block));
                std::this_thread::sleep_for (std::chrono::milliseconds (2));
            }

            reverb.reset();
        }

        std::printf ("response: %d samples per channel; the reverb's partitions:", length);
        {
            // Built from the left channel only to list the partition sizes; it never processes
            // audio.
            Velmora::DSP::PartitionedConvolver probe (response.getReadPointer (0), length);
            int last = 0, count = 0;

            for (const auto size : probe.getPartitionSizes())
            {
                // Run-length output: sizes 256, 256, 256, 1024, 1024 print as 3x256 2x1024. The
                // count test suppresses the empty run before the first size, and the last run is
                // printed after the loop.
                if (size != last && count > 0)
                    std::printf (" %dx%d", count, last);

                // Must come before last is updated, since it compares with the previous size.
                count = size == last ? count + 1 : 1;
                last = size;
            }

            std::printf (" %dx%d\n", count, last);
        }

        // The reverb has to stay the first entry: engines.front() is the one whose blocks are
        // recorded and the reference for the ratios and SNR. The callbacks capture the convolvers
        // by reference, so those must live as long as the callbacks are called.
        std::vector<Engine> engines;
        engines.emplace_back ("reverb (new convolution)", [&] (float* l, float* r)
        {
            float* channels[] { l, r };
            juce::dsp::AudioBlock<float> block (channels, 2, (size_t) blockSize);
            reverb.process (juce::dsp::ProcessContextReplacing<float> (block));
        });

       #if VELMORA_BENCH_HAS_ZITA
        Convproc zita;
        zita.configure (2, 2, (uint32_t) length, blockSize, blockSize, Convproc::MAXPART, 0.0f);
        // Only input 0 to output 0 and input 1 to output 1 get a response, so there is no
        // cross-feed. Both must be set before the process starts.
        zita.impdata_create (0, 0, 1, response.getWritePointer (0), 0, length);
        zita.impdata_create (1, 1, 1, response.getWritePointer (1), 0, length);
        // Zero means success. On failure the engine is left out of the list and the others are
        // still compared.
        const auto zitaStarted = zita.start_process (0, SCHED_OTHER) == 0;

        if (zitaStarted)
            engines.emplace_back ("zita-convolver", [&] (float* l, float* r)
            {
                // The library has its own input and output buffers, so each block is copied in and
                // out, and those copies count towards its time.
                std::copy (l, l + blockSize, zita.inpdata (0));
                std::copy (r, r + blockSize, zita.inpdata (1));
                // With true, the call waits for the worker threads, so the output is complete when
                // it is copied out.
                zita.process (true);
                std::copy (zita.outdata (0), zita.outdata (0) + blockSize, l);
                std::copy (zita.outdata (1), zita.outdata (1) + blockSize, r);
            });
        else
            std::printf ("zita-convolver did not start its threads\n");
       #else
        std::printf ("zita-convolver was not found when this was built (libzita-convolver-dev)\n");
       #endif

        juce::dsp::Convolution framework (juce::dsp::Convolution::NonUniform { 256 });
        framework.prepare ({ sampleRate, (juce::uint32) blockSize, 2 });
        {
            // Loading takes ownership of the buffer passed to it, so it gets a copy and the
            // decoded response stays intact.
            juce::AudioBuffer<float> copy (decoded);
            // The framework gets the untouched 44.1 kHz response and does its own trimming,
            // normalising and resampling.
            framework.loadImpulseResponse (std::move (copy), 44100.0, juce::dsp::Convolution::Stereo::yes,
                                           juce::dsp::Convolution::Trim::yes, juce::dsp::Convolution::Normalise::yes);
            std::vector<float> l ((size_t) blockSize), r ((size_t) blockSize);
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (20);

            // The framework loads in the background and takes up the new response while
            // processing, so silent blocks are run here too. If its length came out different, the
            // loop would end at the deadline.
            while (framework.getCurrentIRSize() != length && std::chrono::steady_clock::now() < deadline)
            {
                float* channels[] { l.data(), r.data() };
                juce::dsp::AudioBlock<float> block (channels, 2, (size_t) blockSize);
                framework.process (juce::dsp::ProcessContextReplacing<float> (block));
                std::this_thread::sleep_for (std::chrono::milliseconds (2));
            }

            framework.reset();
        }

        engines.emplace_back ("framework convolution (before)", [&] (float* l, float* r)
        {
            float* channels[] { l, r };
            juce::dsp::AudioBlock<float> block (channels, 2, (size_t) blockSize);
            framework.process (juce::dsp::ProcessContextReplacing<float> (block));
        });

        const Input input;

        // Rounds alternate between the engines, so a busy machine slows them alike; each round
        // continues the engines' streams (the input is the same every round).
        for (int round = 0; round < rounds; ++round)
            for (auto& engine : engines)
                runRound (engine, input, &engine == &engines.front() && round == rounds - 1);

        const auto& ours = engines.front();

        // SNR is taken on the left channel of the last round. The reverb's own row prints 0.0 as a
        // placeholder instead of comparing it with itself.
        for (const auto& engine : engines)
            std::printf ("%-34s %9.2f ns CPU per stereo sample   %6.2fx the reverb   SNR against the reverb %.1f dB\n",
                         engine.name, engine.bestNsPerStereoSample, engine.bestNsPerStereoSample / ours.bestNsPerStereoSample,
                         &engine == &ours ? 0.0 : snrDb (engine.outLeft, ours.outLeft));

        // 256 / 48000 is about 5.33 ms, the time available per block; a block is counted below
        // when it used more than a quarter, about 1.33 ms.
        const auto blockSeconds = blockSize / sampleRate;
        const auto overQuarter = std::count_if (ours.blockCpuSeconds.begin(), ours.blockCpuSeconds.end(),
                                                [blockSeconds] (double t) { return t > 0.25 * blockSeconds; });
        std::printf ("reverb per block (%d blocks, %.3f ms each): CPU median %.1f us, 99.9 %% %.1f us, worst %.1f us "
                     "(%.1f %% of the block; %d blocks above 25 %%); wall median %.1f us, 99.9 %% %.1f us, worst %.1f us\n",
                     numBlocks, blockSeconds * 1000.0, percentile (ours.blockCpuSeconds, 0.5) * 1e6,
                     percentile (ours.blockCpuSeconds, 0.999) * 1e6, percentile (ours.blockCpuSeconds, 1.0) * 1e6,
                     percentile (ours.blockCpuSeconds, 1.0) / blockSeconds * 100.0, (int) overQuarter,
                     percentile (ours.blockWallSeconds, 0.5) * 1e6, percentile (ours.blockWallSeconds, 0.999) * 1e6,
                     percentile (ours.blockWallSeconds, 1.0) * 1e6);

        for (const auto& engine : engines)
            if (&engine != &ours)
                std::printf ("ratio: reverb / %s = %.3f\n", engine.name, ours.bestNsPerStereoSample / engine.bestNsPerStereoSample);

       #if VELMORA_BENCH_HAS_ZITA
        if (zitaStarted)
        {
            zita.stop_process();

            // Stopping is only a request; the loop waits until the worker threads have ended
            // before cleanup frees what they use.
            while (! zita.check_stop())
                std::this_thread::sleep_for (std::chrono::milliseconds (1));

            zita.cleanup();
        }
       #endif

        compareTransforms();
    }
}
