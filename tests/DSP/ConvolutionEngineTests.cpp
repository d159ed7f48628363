// SPDX-License-Identifier: GPL-3.0-or-later
#include "DSP/ConvolutionEngine.h"
#include "DSP/ConvolutionTestSupport.h"

#include <gtest/gtest.h>

namespace ConvolutionEngineTests
{
using namespace Velmora::Testing;
using Velmora::DSP::ConvolutionEngine;

namespace
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 256;
    constexpr int fadeSamples = 2400;   // 50 ms

    /** A stereo response at the processing rate: decaying noise, different per channel. */
    juce::AudioBuffer<float> decayingNoise (int length, unsigned seed)
    {
        juce::AudioBuffer<float> response (2, length);

        for (int c = 0; c < 2; ++c)
        {
            const auto noise = makeNoise (length, 1.0f, seed + (unsigned) c);

            for (int i = 0; i < length; ++i)
                response.setSample (c, i, noise[(size_t) i] * std::exp (-6.0f * (float) i / (float) length));
        }

        return response;
    }

    /** Runs `engine` over one block of `left`/`right` from `start`, in place. */
    void processBlock (ConvolutionEngine& engine, Signal& left, Signal& right, size_t start)
    {
        float* channels[] { left.data() + start, right.data() + start };
        engine.process (juce::dsp::AudioBlock<float> (channels, 2, (size_t) blockSize));
    }

    /** Hands `response` to the engine and processes silence until it plays it; then forgets
        the silence and the cross-fade. */
    bool load (ConvolutionEngine& engine, const juce::AudioBuffer<float>& response)
    {
        Signal left ((size_t) blockSize), right ((size_t) blockSize);
        engine.loadImpulseResponse (response, rate);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (20);

        while (engine.getCurrentIRSize() != response.getNumSamples() && std::chrono::steady_clock::now() < deadline)
        {
            processBlock (engine, left, right, 0);
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }

        engine.reset();
        return engine.getCurrentIRSize() == response.getNumSamples();
    }

    float largestStep (const Signal& s, size_t from, size_t to)
    {
        float largest = 0.0f;

        for (auto n = std::max<size_t> (from, 1); n < to; ++n)
            largest = std::max (largest, std::abs (s[n] - s[n - 1]));

        return largest;
    }
}

TEST (ConvolutionEngine, ASwitchCrossFadesFromTheOldResponseToTheNewWithoutAClick)
{
    // Responses already at the processing rate and above -80 dB at both ends, so they are
    // played as they are, apart from the normalisation.
    const auto first = decayingNoise (30000, 1), second = decayingNoise (50000, 7);

    ConvolutionEngine engine, old, fresh;

    for (auto* e : { &engine, &old, &fresh })
        e->prepare (stereoSpec (rate, blockSize));

    ASSERT_TRUE (load (engine, first));
    ASSERT_TRUE (load (old, first));
    ASSERT_TRUE (load (fresh, second));

    // A low tone: any gap or jump in the output would stand far above its sample-to-sample steps.
    // Blocks go on until the new response has been in for its fade and some; room for about
    // twelve seconds of a slow loader on a loaded machine.
    const int numBlocks = 4000, blocksAfterSwitch = fadeSamples / blockSize + 20;
    const auto input = makeSineSignal (100.0, rate, numBlocks * blockSize, 0.5);
    Signal left (input), right (input), oldLeft (input), oldRight (input);
    int switchBlock = -1, processedBlocks = 0;

    for (int block = 0; block < numBlocks && (switchBlock < 0 || block < switchBlock + blocksAfterSwitch); ++block)
    {
        const auto start = (size_t) (block * blockSize);
        ++processedBlocks;

        if (block == 20)
            engine.loadImpulseResponse (second, rate);

        processBlock (engine, left, right, start);
        processBlock (old, oldLeft, oldRight, start);

        if (switchBlock < 0 && engine.getCurrentIRSize() == second.getNumSamples())
            switchBlock = block;

        // Blocks keep coming while the loader prepares the new response.
        if (block >= 20 && switchBlock < 0)
            std::this_thread::sleep_for (std::chrono::milliseconds (3));
    }

    ASSERT_GE (switchBlock, 20);
    ASSERT_EQ (processedBlocks, switchBlock + blocksAfterSwitch) << "the loader did not finish";
    const auto end = (size_t) (processedBlocks * blockSize);

    // The new response starts from silence at the block that picked it up.
    const auto fadeStart = (size_t) (switchBlock * blockSize);
    Signal freshLeft (input.size(), 0.0f), freshRight (input.size(), 0.0f);
    std::copy (input.begin() + (long) fadeStart, input.end(), freshLeft.begin() + (long) fadeStart);
    std::copy (input.begin() + (long) fadeStart, input.end(), freshRight.begin() + (long) fadeStart);

    for (auto start = fadeStart; start < end; start += (size_t) blockSize)
        processBlock (fresh, freshLeft, freshRight, start);

    const std::pair<const Signal*, std::array<const Signal*, 2>> channels[] {
        { &left, { &oldLeft, &freshLeft } }, { &right, { &oldRight, &freshRight } }
    };

    for (const auto& [y, references] : channels)
    {
        const auto& before = *references[0];
        const auto& after = *references[1];

        for (size_t n = 0; n < end; ++n)
        {
            // The outgoing response fades out linearly over 50 ms while the new one fades in.
            const auto step = (double) n - (double) fadeStart + 1.0;
            const auto outgoing = std::clamp (1.0 - step / fadeSamples, 0.0, 1.0);
            const auto expected = outgoing * before[n] + (1.0 - outgoing) * after[n];
            ASSERT_NEAR ((*y)[n], expected, 1.0e-5) << "sample " << n << ", fade from " << fadeStart;
        }

        const auto steady = largestStep (before, fadeStart - 4000, fadeStart);
        const auto steadyAfter = largestStep (after, fadeStart + fadeSamples, end);
        EXPECT_LT (largestStep (*y, fadeStart - 256, fadeStart + fadeSamples + 256), 1.5f * std::max (steady, steadyAfter));
    }
}

TEST (ConvolutionEngine, PassesTheSignalThroughUntilAResponseArrivesAndCopiesFurtherChannels)
{
    ConvolutionEngine engine;
    engine.prepare (stereoSpec (rate, blockSize));
    EXPECT_EQ (engine.getCurrentIRSize(), 1);

    const auto input = makeNoise (blockSize, 0.5f, 4);
    {
        Signal left (input), right (input);
        processBlock (engine, left, right, 0);

        for (size_t n = 0; n < input.size(); ++n)
            ASSERT_NEAR (left[n], input[n], 1.0e-6f) << n;
    }

    // A further channel copies the first; a mono response plays on both convolved channels.
    auto mono = decayingNoise (5000, 3);
    mono.setSize (1, 5000, true);
    ASSERT_TRUE (load (engine, mono));

    Signal a (input), b (input), c (input);
    float* channels[] { a.data(), b.data(), c.data() };
    engine.process (juce::dsp::AudioBlock<float> (channels, 3, (size_t) blockSize));

    EXPECT_EQ (a, b);
    EXPECT_EQ (a, c);
    EXPECT_NE (a, input);
}
}
