// SPDX-License-Identifier: GPL-3.0-or-later
// Cost of the effects processor per stereo sample at 48 kHz in blocks of 256 samples: the
// post-chain flanger, tremolo and auto-pan alone, and whole blocks with every stage off (the
// per-block snapshots and update only) and with every stage on. Prints the best of several runs.
#include "BenchSupport.h"
#include "DSP/PostChainModulation.h"
#include "EffectsProcessor.h"
#include "Parameters/Identifiers.h"
#include "Parameters/ProjectTree.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

namespace
{
    using Clock = std::chrono::steady_clock;

    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 256;
    // 2000 blocks of 256 are 512000 samples, about 10.7 s of audio per run.
    constexpr int blocksPerRun = 2000;
    constexpr int runs = 5;

    // Writing a result to a volatile keeps the compiler from dropping the processing as unused.
    volatile float sink = 0.0f;

    juce::AudioBuffer<float> makeNoise()
    {
        juce::Random random (3);
        juce::AudioBuffer<float> buffer (2, blockSize);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (c, i, random.nextFloat() - 0.5f);

        return buffer;
    }

    // Times `processOneBlock` and prints the fastest run. The callable is a template parameter, so
    // the loop calls it directly, without the indirection of a std::function.
    template <typename Block>
    void report (const char* what, Block&& processOneBlock)
    {
        double fastest = 1.0e30;

        for (int run = 0; run < runs; ++run)
        {
            const auto start = Clock::now();

            for (int block = 0; block < blocksPerRun; ++block)
                processOneBlock();

            fastest = std::min (fastest, std::chrono::duration<double> (Clock::now() - start).count());
        }

        // A fastest run of 0.0512 s over 512000 samples gives 100 ns per sample, or 0.48 % of real
        // time.
        const auto nsPerSample = fastest * 1.0e9 / ((double) blocksPerRun * blockSize);
        std::printf ("%-58s %8.1f ns per stereo sample (%5.2f %% of real time)\n", what, nsPerSample,
                     100.0 * nsPerSample * sampleRate / 1.0e9);
    }

    juce::ValueTree makeInstrument (bool everythingOn)
    {
        auto instrument = createInstrumentState();
        auto preset = instrument.getChild (0);

        if (! everythingOn)
        {
            // The limiter is switched off explicitly; the other stages stay as
            // createInstrumentState() sets them.
            preset.setProperty (IDs::limiterOnOff, false, nullptr);
            return instrument;
        }

        BenchSupport::turnEveryEffectOn (preset);

        return instrument;
    }
}

int main()
{
    const juce::ScopedJuceInitialiser_GUI framework;
    const auto noise = makeNoise();
    // A deep copy: processing works in place on `buffer`, while `noise` stays intact as the source
    // for refilling it.
    auto buffer = noise;
    juce::MidiBuffer midi;

    std::printf ("effects processor, %g Hz, blocks of %d\n", sampleRate, blockSize);

    {
        PostChainModulation modulation;
        modulation.prepare (sampleRate);
        EffectParams p;
        p.tremoloMix = 0.5f; p.tremoloDepth = 0.6f; p.tremoloRate = 4.0f;
        p.autoPanMix = 0.5f; p.autoPanDepth = 0.6f; p.autoPanRate = 2.0f;

        report ("post-chain: tremolo and auto-pan", [&] { modulation.process (buffer, p); sink = buffer.getSample (0, 0); });

        // Both lambdas capture `p` by reference, so this second row measures the same tremolo and
        // auto-pan settings with the flanger added.
        p.flangerMix = 0.5f; p.flangerDepth = 0.6f; p.flangerRate = 0.3f;
        report ("post-chain: flanger, tremolo and auto-pan", [&] { modulation.process (buffer, p); sink = buffer.getSample (0, 0); });
    }

    for (const auto everythingOn : { false, true })
    {
        auto instrument = makeInstrument (everythingOn);
        // Each case gets a processor of its own, so no effect state carries over from the
        // stages-off case to the other. `instrument` is declared first and outlives it.
        EffectsProcessor fx (instrument);
        fx.prepareEffects (sampleRate, blockSize, 2, 2);

        // Let the convolution engine's loader swap its response in before timing.
        for (int i = 0; i < 200; ++i)
        {
            buffer.makeCopyOf (noise, true);
            fx.processBlock (buffer, midi);
            // The loader works on another thread and needs real time, not just blocks: the pauses
            // add up to at least 200 ms.
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }

        // The refill gives every block the same input instead of the previous output. Its cost is
        // part of both rows, so it cancels out when they are compared.
        report (everythingOn ? "whole block, every stage on (visual EQ: no bands)" : "whole block, every stage off",
                [&] { buffer.makeCopyOf (noise, true); fx.processBlock (buffer, midi); sink = buffer.getSample (0, 0); });
    }

    return 0;
}
