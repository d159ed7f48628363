// SPDX-License-Identifier: GPL-3.0-or-later
// Cost of the visual EQ per stereo sample at 48 kHz in blocks of 256 samples: the whole suite
// in Full mode (every section on, both analysers running), then each section on its own, then
// the per-block cost of the parametric EQ with 8 bands while a display reads it (the band list,
// the response at 512 points and the output spectrum, as each drawn frame does) and a drag
// edits a band. Prints the best of several runs.
#include "DSP/EQResponse.h"
#include "DSP/VisualEQProcessor.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <array>
#include <atomic>
#include <random>
#include <thread>

namespace
{
    using namespace Velmora::DSP;

    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 256;
    constexpr int blocksPerRun = 2000;   // about 10.7 s of audio per run
    constexpr int runs = 5;

    volatile float sink = 0.0f;

    juce::AudioBuffer<float> makeInput()
    {
        // Noise with a slow level swing, so the dynamics sections keep moving their gains.
        std::mt19937 rng (42);
        std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
        juce::AudioBuffer<float> input (2, blockSize * 64);

        for (int i = 0; i < input.getNumSamples(); ++i)
        {
            const auto swing = 0.05f + 0.45f * (0.5f + 0.5f * (float) std::sin (i * 2.0 * juce::MathConstants<double>::pi / 6000.0));

            for (int ch = 0; ch < 2; ++ch)
                input.setSample (ch, i, swing * dist (rng));
        }

        return input;
    }

    void setUpEverySection (VisualEQProcessor& eq)
    {
        eq.prepare (sampleRate, blockSize);
        eq.setGraphicEQEnabled (true);
        eq.setDynamicEQEnabled (true);
        eq.setMultibandEnabled (true);
        eq.setTransientShaperEnabled (true);
        eq.setAnalyzerEnabled (true);

        // Eight parametric bands of every kind.
        const EQBandType types[] = { EQBandType::HighPass, EQBandType::LowShelf, EQBandType::Bell, EQBandType::Bell,
                                     EQBandType::Notch, EQBandType::Bell, EQBandType::HighShelf, EQBandType::LowPass };

        for (int i = 0; i < 8; ++i)
        {
            EQBandParameters p;
            p.type = types[i];
            p.frequency = 40.0 * std::pow (2.0, i * 1.2);
            p.gain = i % 2 == 0 ? 3.0 : -4.0;
            p.q = 1.2;
            eq.getParametricEQ().addBand (p);
        }

        // Ten octave bands of a graphic EQ, none at 0 dB.
        for (int i = 0; i < 10; ++i)
            eq.getGraphicEQ().addBand ({ 31.25 * std::pow (2.0, i), i % 2 == 0 ? 2.5 : -2.5, 1.4 });

        // Two dynamic bands whose gain follows the swinging level.
        DynamicEQBandParameters compress;
        compress.frequency = 250.0;
        compress.threshold = -30.0;
        eq.getDynamicEQ().addBand (compress);

        DynamicEQBandParameters expand;
        expand.frequency = 5000.0;
        expand.threshold = -30.0;
        expand.ratio = 1.5;
        expand.mode = DynamicEQMode::Expand;
        eq.getDynamicEQ().addBand (expand);

        auto& multiband = eq.getMultibandDynamics();
        multiband.setNumBands (MultibandDynamics::MaxBands);
        multiband.setCrossoverFrequency (0, 150.0);
        multiband.setCrossoverFrequency (1, 1200.0);
        multiband.setCrossoverFrequency (2, 6000.0);

        for (int band = 0; band < MultibandDynamics::MaxBands; ++band)
        {
            DynamicsBandParameters p;
            p.threshold = -24.0;
            p.ratio = 3.0;
            p.autoMakeup = true;
            multiband.setBandParameters (band, p);
        }

        TransientShaperParameters shaper;
        shaper.attack = 40.0;
        shaper.sustain = -20.0;
        eq.getTransientShaper().setParameters (shaper);
    }

    double nsPerStereoSample (VisualEQProcessor& eq, const juce::AudioBuffer<float>& input)
    {
        juce::AudioBuffer<float> block (2, blockSize);
        const auto chunks = input.getNumSamples() / blockSize;
        double best = 1e30;

        for (int run = 0; run < runs; ++run)
        {
            const auto start = std::chrono::steady_clock::now();

            for (int b = 0; b < blocksPerRun; ++b)
            {
                const auto offset = (b % chunks) * blockSize;

                for (int ch = 0; ch < 2; ++ch)
                    block.copyFrom (ch, 0, input, ch, offset, blockSize);

                eq.processBlock (block);
                sink = sink + block.getSample (0, 0);
            }

            const std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;
            best = std::min (best, elapsed.count() / (double (blocksPerRun) * blockSize));
        }

        return best;
    }

    /** What one frame of the display reads: the band list, the response at 512 points and
        the output spectrum at the same points. */
    float readLikeADisplayFrame (VisualEQProcessor& eq)
    {
        static std::array<float, 512> frequencies = []
        {
            std::array<float, 512> f {};
            generateLogFrequencies (f.data(), (int) f.size());
            return f;
        }();

        std::array<float, 512> levels {};
        const auto bands = eq.getParametricEQ().getSnapshot();
        auto sum = 0.0f;

        for (auto f : frequencies)
            sum += (float) EQResponse::magnitudeDb (bands.bands.data(), bands.numBands, bands.sampleRate, f);

        eq.getPostAnalyzer().getLogMagnitudes (levels.data(), frequencies.data(), (int) frequencies.size());
        return sum + levels[100];
    }

    enum class Reader { none, sixtyFramesPerSecond, continuous };

    /** Microseconds per 256-sample block of the parametric EQ (8 bands, analysers on), best of
        the runs, with a display reading on another thread and, when asked, a drag moving a band
        60 times a second from a third thread. */
    double usPerBlockWhileRead (const juce::AudioBuffer<float>& input, Reader reader, bool dragging)
    {
        VisualEQProcessor eq;
        setUpEverySection (eq);
        eq.setMode (VisualEQMode::ParametricEQ);

        std::atomic<bool> stop { false };
        std::atomic<float> displayResult { 0.0f };
        std::thread display, drag;

        if (reader != Reader::none)
            display = std::thread ([&]
            {
                while (! stop.load())
                {
                    // Kept, so the reads cannot be optimised away.
                    displayResult = displayResult.load() + 1.0e-6f * readLikeADisplayFrame (eq);

                    if (reader == Reader::sixtyFramesPerSecond)
                        std::this_thread::sleep_for (std::chrono::microseconds (16667));
                }
            });

        if (dragging)
            drag = std::thread ([&]
            {
                for (int step = 0; ! stop.load(); ++step)
                {
                    auto band = eq.getParametricEQ().getBandParameters (2);
                    band.frequency = 200.0 + 50.0 * (step % 100);
                    band.gain = -12.0 + 0.24 * (step % 100);
                    eq.getParametricEQ().setBandParameters (2, band);
                    std::this_thread::sleep_for (std::chrono::microseconds (16667));
                }
            });

        const auto ns = nsPerStereoSample (eq, input);
        stop = true;

        if (display.joinable()) display.join();
        if (drag.joinable()) drag.join();

        return ns * blockSize / 1000.0;
    }

    void report (const char* name, double ns)
    {
        // At 48 kHz one stereo sample lasts 20833 ns.
        std::printf ("%-52s %8.1f ns per stereo sample (%5.2f %% of real time)\n", name, ns, 100.0 * ns / (1.0e9 / sampleRate));
    }
}

int main()
{
    const auto input = makeInput();
    std::printf ("48 kHz, %d-sample blocks, best of %d runs of %d blocks\n\n", blockSize, runs, blocksPerRun);

    {
        VisualEQProcessor eq;
        setUpEverySection (eq);
        eq.setMode (VisualEQMode::Full);
        report ("Full mode, every section on, both analysers", nsPerStereoSample (eq, input));
    }

    struct Section { const char* name; VisualEQMode mode; bool analysers; };
    const Section sections[] = {
        { "analysers only (parametric EQ empty)", VisualEQMode::ParametricEQ, true },
        { "parametric EQ, 8 bands", VisualEQMode::ParametricEQ, false },
        { "graphic EQ, 10 bands", VisualEQMode::GraphicEQ, false },
        { "dynamic EQ, 2 bands", VisualEQMode::DynamicEQ, false },
        { "multiband dynamics, 4 bands", VisualEQMode::MultibandDynamics, false },
        { "transient shaper", VisualEQMode::TransientShaper, false },
    };

    std::printf ("\nEach section alone:\n");

    for (const auto& s : sections)
    {
        VisualEQProcessor eq;
        setUpEverySection (eq);

        if (s.analysers)
            eq.getParametricEQ().clearBands();

        eq.setAnalyzerEnabled (s.analysers);
        eq.setMode (s.mode);
        report (s.name, nsPerStereoSample (eq, input));
    }

    std::printf ("\nParametric EQ with 8 bands (analysers on), per %d-sample block (%.0f us of audio):\n",
                 blockSize, 1.0e6 * blockSize / sampleRate);

    struct Load { const char* name; Reader reader; bool dragging; };
    const Load loads[] = {
        { "alone", Reader::none, false },
        { "display reading 60 frames a second", Reader::sixtyFramesPerSecond, false },
        { "display reading 60 frames a second, band dragged", Reader::sixtyFramesPerSecond, true },
        { "display reading without pause, band dragged", Reader::continuous, true },
    };

    for (const auto& load : loads)
        std::printf ("%-52s %8.2f us per block\n", load.name, usPerBlockWhileRead (input, load.reader, load.dragging));

    return 0;
}
