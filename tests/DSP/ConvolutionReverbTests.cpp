// SPDX-License-Identifier: GPL-3.0-or-later
#include "DSP/ConvolutionReverb.h"
#include "DSP/ConvolutionTestSupport.h"
#include "Support/AllocationCounter.h"

#include "VelmoraBinaryData.h"

#include <gtest/gtest.h>

namespace ConvolutionReverbTests
{
using namespace Velmora::Testing;

namespace
{
    constexpr int blockSize = 256;

    /** The built-in responses as the engine's table lists them, with the decay times their
        generator designed (resources/tools/ImpulseResponses.md). */
    struct ResponseCase
    {
        ImpulseResponse ir;
        const char* name;
        const char* data;
        int dataSize;
        const char* formatName;
        int frames;
        int fileSize;
        double rt60Seconds;
    };

    const ResponseCase responses[] {
        { plate, "plate", VelmoraBinaryData::Plate_aif, VelmoraBinaryData::Plate_aifSize, "AIFF file", 135545, 813324, 1.90 },
        { room, "room", VelmoraBinaryData::Room_aif, VelmoraBinaryData::Room_aifSize, "AIFF file", 68954, 413778, 0.77 },
        { hall, "hall", VelmoraBinaryData::Hall_aif, VelmoraBinaryData::Hall_aifSize, "AIFF file", 133403, 800472, 2.58 },
        { church, "church", VelmoraBinaryData::Church_aif, VelmoraBinaryData::Church_aifSize, "AIFF file", 175356, 1052190, 3.19 },
        { gallery, "gallery", VelmoraBinaryData::Gallery_wav, VelmoraBinaryData::Gallery_wavSize, "WAV file", 73768, 442652, 1.00 },
    };

    /** A reverb at 100 % wet that plays `ir`: selected before preparing, it is built by the
        preparation. */
    struct LoadedReverb
    {
        ConvolutionReverb reverb;

        LoadedReverb (ImpulseResponse ir, double sampleRate, float mix = 100.0f)
        {
            reverb.setParameters ({ ir, mix });
            reverb.prepare (stereoSpec (sampleRate, blockSize));
            loaded = reverb.getCurrentIRSize() > 1;
        }

        /** Selects a response and waits until the engine plays it; false on a time-out. */
        bool select (ImpulseResponse ir, float mix = 100.0f)
        {
            const auto before = reverb.getCurrentIRSize();
            reverb.setParameters ({ ir, mix });
            loaded = waitForNewResponse (reverb, [this] { return reverb.getCurrentIRSize(); }, before, blockSize);
            reverb.reset();   // clear the cross-fade and the state, and let the mix jump to its target
            return loaded;
        }

        bool loaded = false;
    };
}

TEST (ConvolutionReverb, EmbeddedResponsesHaveTheirFormat)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    for (const auto& c : responses)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (c.dataSize, c.fileSize);

        std::unique_ptr<juce::AudioFormatReader> reader (
            formats.createReaderFor (std::make_unique<juce::MemoryInputStream> (c.data, (size_t) c.dataSize, false)));
        ASSERT_NE (reader, nullptr);

        EXPECT_EQ (reader->getFormatName(), c.formatName);
        EXPECT_EQ (reader->sampleRate, 44100.0);
        EXPECT_EQ (reader->bitsPerSample, 24u);
        EXPECT_FALSE (reader->usesFloatingPointData);
        EXPECT_EQ (reader->numChannels, 2u);
        EXPECT_EQ (reader->lengthInSamples, c.frames);
    }
}

TEST (ConvolutionReverb, PrepareDecodesEveryResponse)
{
    ConvolutionReverb reverb;

    for (const auto& c : responses)
        EXPECT_EQ (reverb.getDecodedResponse (c.ir).getNumSamples(), 0) << c.name;

    reverb.prepare (stereoSpec (48000.0, blockSize));

    for (const auto& c : responses)
    {
        SCOPED_TRACE (c.name);
        const auto& decoded = reverb.getDecodedResponse (c.ir);
        ASSERT_EQ (decoded.getNumChannels(), 2);
        ASSERT_EQ (decoded.getNumSamples(), c.frames);

        // The generator normalises both channels together to -1 dBFS.
        const auto peak = std::max (decoded.getMagnitude (0, 0, c.frames), decoded.getMagnitude (1, 0, c.frames));
        EXPECT_NEAR (peak, 0.8912509f, 1.0e-4f);
    }
}

TEST (ConvolutionReverb, TailLengthMatchesEachResponse)
{
    for (const auto sampleRate : { 44100.0, 48000.0 })
    {
        for (const auto& c : responses)
        {
            SCOPED_TRACE (juce::String (c.name) + " at " + juce::String (sampleRate));
            LoadedReverb loaded (c.ir, sampleRate);
            ASSERT_TRUE (loaded.loaded);

            // The engine resamples the 44.1 kHz response and trims its silent end.
            const auto fileLength = (int) std::ceil (c.frames * sampleRate / 44100.0);
            EXPECT_LE (loaded.reverb.getCurrentIRSize(), fileLength + 2);
            EXPECT_GE (loaded.reverb.getCurrentIRSize(), fileLength / 2);

            Signal left ((size_t) (fileLength + 8 * blockSize), 0.0f), right = left;
            left[0] = right[0] = 1.0f;
            runStereo (loaded.reverb, left, right, blockSize);

            EXPECT_NEAR (measureRt60 (left, right, sampleRate), c.rt60Seconds, 0.08 * c.rt60Seconds);

            // Nothing rings on past the response.
            double inside = 0.0, after = 0.0;

            for (size_t n = 0; n < left.size(); ++n)
                ((int) n < loaded.reverb.getCurrentIRSize() ? inside : after) += (double) left[n] * left[n] + (double) right[n] * right[n];

            EXPECT_LT (after, inside * 1.0e-10);
        }
    }
}

TEST (ConvolutionReverb, PlaysEachResponseAsTheFrameworkConvolutionDoes)
{
    // The framework's own partitioned convolution, given the same decoded response with the
    // same options (stereo, trimmed, normalised), is the reference for what the reverb plays.
    constexpr double sampleRate = 48000.0;

    for (const auto& c : responses)
    {
        SCOPED_TRACE (c.name);
        LoadedReverb loaded (c.ir, sampleRate);
        ASSERT_TRUE (loaded.loaded);

        juce::dsp::Convolution framework (juce::dsp::Convolution::NonUniform { 256 });
        framework.prepare (stereoSpec (sampleRate, blockSize));
        const auto before = framework.getCurrentIRSize();
        juce::AudioBuffer<float> decoded (loaded.reverb.getDecodedResponse (c.ir));
        framework.loadImpulseResponse (std::move (decoded), 44100.0, juce::dsp::Convolution::Stereo::yes,
                                       juce::dsp::Convolution::Trim::yes, juce::dsp::Convolution::Normalise::yes);
        ASSERT_TRUE (waitForNewResponse (framework, [&] { return framework.getCurrentIRSize(); }, before, blockSize));
        framework.reset();

        ASSERT_EQ (loaded.reverb.getCurrentIRSize(), framework.getCurrentIRSize());

        // Noise, then silence until the whole response has rung out.
        const auto length = (size_t) (8192 + framework.getCurrentIRSize() + blockSize);
        auto input = makeNoise (8192, 0.5f, 21);
        input.resize (length, 0.0f);
        Signal left (input), right (input), expectedLeft (input), expectedRight (input);
        runStereo (loaded.reverb, left, right, blockSize);
        runStereo (framework, expectedLeft, expectedRight, blockSize);

        EXPECT_GT (snrDb (std::vector<double> (expectedLeft.begin(), expectedLeft.end()), left), 90.0);
        EXPECT_GT (snrDb (std::vector<double> (expectedRight.begin(), expectedRight.end()), right), 90.0);
    }
}

TEST (ConvolutionReverb, MixFollowsTheLinearRule)
{
    LoadedReverb loaded (room, 48000.0);
    ASSERT_TRUE (loaded.loaded);

    const auto input = makeNoise (4096, 0.5f, 77);
    std::vector<Signal> lefts, rights;

    for (const auto mix : { 0.0f, 50.0f, 100.0f })
    {
        loaded.reverb.setParameters ({ room, mix });
        loaded.reverb.reset();
        auto left = input, right = input;
        runStereo (loaded.reverb, left, right, blockSize);
        lefts.push_back (left);
        rights.push_back (right);
    }

    // Mix 0 is the dry signal itself; 50 % gives dry and wet equal halves.
    EXPECT_EQ (lefts[0], input);
    EXPECT_EQ (rights[0], input);

    for (size_t n = 0; n < input.size(); ++n)
    {
        ASSERT_NEAR (lefts[1][n], 0.5f * (input[n] + lefts[2][n]), 1.0e-6f) << n;
        ASSERT_NEAR (rights[1][n], 0.5f * (input[n] + rights[2][n]), 1.0e-6f) << n;
    }

    EXPECT_NE (lefts[2], input);
}

// Hosts render from the block after prepareToPlay, offline as fast as they can: the response
// must be there by then, and a response selected during an offline render at the next block.
TEST (ConvolutionReverb, ThePreparedAndAnOfflineSelectedResponsePlayFromTheNextBlock)
{
    ConvolutionReverb reverb;
    reverb.setParameters ({ hall, 100.0f });
    reverb.prepare (stereoSpec (48000.0, blockSize));
    EXPECT_GT (reverb.getCurrentIRSize(), 100000); // about 3 s of hall, not the pass-through

    const auto impulse = [&]
    {
        Signal left ((size_t) blockSize, 0.0f), right ((size_t) blockSize, 0.0f);
        left[0] = right[0] = 1.0f;
        float* channels[] = { left.data(), right.data() };
        juce::dsp::AudioBlock<float> block (channels, 2, (size_t) blockSize);
        reverb.process (juce::dsp::ProcessContextReplacing<float> (block));
        return left;
    };

    // The first block is wet: the impulse comes out as the response, not as itself.
    EXPECT_NE (impulse()[0], 1.0f);

    reverb.setNonRealtime (true);

    for (const auto ir : { church, room, gallery, plate })
    {
        const auto before = reverb.getCurrentIRSize();
        reverb.setParameters ({ ir, 100.0f });
        impulse();
        EXPECT_NE (reverb.getCurrentIRSize(), before) << (int) ir;
        EXPECT_EQ (reverb.getCurrentIRSize(), LoadedReverb (ir, 48000.0).reverb.getCurrentIRSize()) << (int) ir;

        // Let the 50 ms cross-fade end before the next change.
        for (int block = 0; block < 12; ++block)
            impulse();
    }
}

TEST (ConvolutionReverb, SwitchingPlaysTheSelectedResponse)
{
    LoadedReverb loaded (plate, 44100.0);
    ASSERT_TRUE (loaded.loaded);
    const auto plateSize = loaded.reverb.getCurrentIRSize();

    ASSERT_TRUE (loaded.select (hall));
    const auto hallSize = loaded.reverb.getCurrentIRSize();
    EXPECT_NE (hallSize, plateSize);

    // Any index outside the table plays the plate.
    ASSERT_TRUE (loaded.select ((ImpulseResponse) 7));
    EXPECT_EQ (loaded.reverb.getCurrentIRSize(), plateSize);

    ASSERT_TRUE (loaded.select (hall));
    EXPECT_EQ (loaded.reverb.getCurrentIRSize(), hallSize);
    EXPECT_EQ (loaded.reverb.getParameters().ir, hall);
}

TEST (ConvolutionReverb, PreparingAtAnotherRateResamplesTheResponse)
{
    LoadedReverb loaded (church, 44100.0);
    ASSERT_TRUE (loaded.loaded);
    const auto size44 = loaded.reverb.getCurrentIRSize();

    loaded.reverb.prepare (stereoSpec (96000.0, blockSize));
    const auto size96 = loaded.reverb.getCurrentIRSize();

    EXPECT_NEAR ((double) size96 / size44, 96000.0 / 44100.0, 0.005);
    EXPECT_EQ (loaded.reverb.getDecodedResponse (church).getNumSamples(), 175356);
}

TEST (ConvolutionReverb, SwitchingResponsesNeverAllocatesNorFreesOnTheAudioThread)
{
    ConvolutionReverb reverb;
    reverb.prepare (stereoSpec (48000.0, blockSize));

    const auto noise = makeNoise (blockSize, 0.25f, 5);
    Signal left ((size_t) blockSize), right ((size_t) blockSize);
    const ImpulseResponse sequence[] { plate, room, hall, church, gallery, (ImpulseResponse) 7, hall };
    int swaps = 0, lastSize = reverb.getCurrentIRSize();

    ScopedAllocationCounter counter;

    auto runBlock = [&] (ImpulseResponse response, int block)
    {
        reverb.setParameters ({ response, 20.0f + (float) (block % 80) });

        std::copy (noise.begin(), noise.end(), left.begin());
        std::copy (noise.begin(), noise.end(), right.begin());
        float* channels[] = { left.data(), right.data() };
        juce::dsp::AudioBlock<float> audio (channels, 2, (size_t) blockSize);
        reverb.process (juce::dsp::ProcessContextReplacing<float> (audio));

        // Give the loader thread time to build each engine while blocks keep coming.
        std::this_thread::sleep_for (std::chrono::milliseconds (3));
    };

    // A new response every 60 blocks or more; the mix moves all the time. A segment whose
    // response differs in length from the one before goes on (up to twenty seconds more) until
    // it is in, so a busy machine only slows it. The reverb starts with the plate.
    int block = 0;
    auto previous = plate;

    for (const auto response : sequence)
    {
        const auto changes = reverb.getDecodedResponse (response).getNumSamples() != reverb.getDecodedResponse (previous).getNumSamples();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (20);
        previous = response;

        for (int i = 0; i < 60 || (changes && reverb.getCurrentIRSize() == lastSize && std::chrono::steady_clock::now() < deadline); ++i)
            runBlock (response, block++);

        if (reverb.getCurrentIRSize() != lastSize)
        {
            ++swaps;
            lastSize = reverb.getCurrentIRSize();
        }
    }

    EXPECT_EQ (counter.getCount(), 0u);
    EXPECT_EQ (counter.getFreeCount(), 0u);
    EXPECT_GE (swaps, 5);   // the run really swapped responses in
}
}
