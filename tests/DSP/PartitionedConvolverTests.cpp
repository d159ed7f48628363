// SPDX-License-Identifier: GPL-3.0-or-later
#include "DSP/ConvolutionTestSupport.h"
#include "DSP/ImpulseResponsePreparation.h"
#include "DSP/PartitionedConvolver.h"
#include "Support/AllocationCounter.h"

#include "VelmoraBinaryData.h"

#include <gtest/gtest.h>

#include <functional>

namespace PartitionedConvolverTests
{
using namespace Velmora::Testing;
namespace Preparation = Velmora::DSP::ImpulseResponsePreparation;
using Velmora::DSP::PartitionedConvolver;

namespace
{
    // Only points at the embedded bytes and owns nothing.
    struct EmbeddedResponse
    {
        const char* name;
        const char* data;
        int size;
    };

    const EmbeddedResponse responses[] {
        { "plate", VelmoraBinaryData::Plate_aif, VelmoraBinaryData::Plate_aifSize },
        { "room", VelmoraBinaryData::Room_aif, VelmoraBinaryData::Room_aifSize },
        { "hall", VelmoraBinaryData::Hall_aif, VelmoraBinaryData::Hall_aifSize },
        { "church", VelmoraBinaryData::Church_aif, VelmoraBinaryData::Church_aifSize },
        { "gallery", VelmoraBinaryData::Gallery_wav, VelmoraBinaryData::Gallery_wavSize },
    };

    /** A built-in response as the reverb plays it at `rate`: decoded, trimmed, resampled and
        normalised. */
    juce::AudioBuffer<float> playedResponse (const EmbeddedResponse& r, double rate)
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        // The false tells the stream not to copy the bytes, which is fine because the embedded
        // data outlives the reader.
        std::unique_ptr<juce::AudioFormatReader> reader (
            formats.createReaderFor (std::make_unique<juce::MemoryInputStream> (r.data, (size_t) r.size, false)));

        // Undecodable data gives an empty buffer, which the length check in the test then reports
        // before a channel is read.
        if (reader == nullptr)
            return {};

        juce::AudioBuffer<float> decoded ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&decoded, 0, decoded.getNumSamples(), 0, true, true);

        // Reads from the inside out: limit the channels, trim the silence, then resample from the
        // file's own rate.
        auto played = Preparation::resample (Preparation::trimSilence (Preparation::limitChannels (
                                                 decoded.getArrayOfReadPointers(), decoded.getNumChannels(),
                                                 decoded.getNumSamples())),
                                             reader->sampleRate, rate);
        // Comes last, so the level is set on the very samples that will be convolved, after
        // trimming and resampling have changed them.
        Preparation::normalise (played);
        return played;
    }

    /** How many samples the n-th call processes. */
    struct BlockPattern
    {
        const char* name;
        std::function<int (int call)> size;
    };

    // The order matters: the test below picks the changing pattern by its index, 4, so a new entry
    // belongs after it.
    const BlockPattern blockPatterns[] {
        { "1", [] (int) { return 1; } },
        { "17", [] (int) { return 17; } },
        { "256", [] (int) { return 256; } },
        { "4096", [] (int) { return 4096; } },
        { "changing every call", [] (int call)
          {
              // Twelve sizes that mix tiny, odd and large blocks; call 12 starts again at 1. One
              // round covers 9337 samples, so calls end at ever different places inside the
              // partitions.
              static const int sizes[] { 1, 511, 17, 4096, 255, 64, 999, 256, 2, 129, 3000, 7 };
              return sizes[call % (int) std::size (sizes)];
          } },
    };
}

TEST (PartitionedConvolver, EveryBuiltInResponseMatchesADoublePrecisionReferenceAtAnyBlockSize)
{
    constexpr double rate = 48000.0;
    const auto input = makeNoise (3000, 0.5f, 99);

    for (const auto& r : responses)
    {
        const auto response = playedResponse (r, rate);
        // More than 40960 samples are required, so a response that became too short cannot quietly
        // skip the longest partitions.
        ASSERT_GT (response.getNumSamples(), 32768 + 8192) << r.name;   // far into the longest partitions

        for (int channel = 0; channel < 2; ++channel)
        {
            const auto* h = response.getReadPointer (channel);
            // One sample more than the full convolution of both lengths, so the whole tail is
            // compared, not just the part under the input.
            const auto length = (size_t) input.size() + (size_t) response.getNumSamples();
            const auto reference = referenceConvolution (input, h, response.getNumSamples(), length);

            // One convolver serves all patterns of a channel, which is why each pattern has to
            // begin with a reset.
            PartitionedConvolver convolver (h, response.getNumSamples());
            ASSERT_EQ (convolver.getResponseLength(), response.getNumSamples());

            for (const auto& pattern : blockPatterns)
            {
                // A second pattern per channel is enough; every pattern meets every response.
                if (channel == 1 && &pattern != &blockPatterns[4])
                    continue;

                SCOPED_TRACE (juce::String (r.name) + " channel " + juce::String (channel) + ", blocks of "
                              + pattern.name);
                convolver.reset();
                // Holds the input followed by silence and is overwritten with the output. The
                // silence drives the tail out.
                Signal y (length, 0.0f);
                std::copy (input.begin(), input.end(), y.begin());

                // In place, as the reverb runs it; nothing is allocated on the way.
                ScopedAllocationCounter counter;

                // The last block is cut to what is left, so each pattern covers exactly the same
                // number of samples.
                for (size_t start = 0, call = 0; start < length; ++call)
                {
                    const auto n = std::min ((size_t) pattern.size ((int) call), length - start);
                    convolver.process (y.data() + start, y.data() + start, (int) n);
                    start += n;
                }

                // Both counts are read straight after the loop, before the comparison below can do
                // work of its own.
                EXPECT_EQ (counter.getCount(), 0u);
                EXPECT_EQ (counter.getFreeCount(), 0u);
                // 90 dB means the error stays below about 0.00003 of the reference level.
                EXPECT_GT (snrDb (reference, y), 90.0);
            }
        }
    }
}

TEST (PartitionedConvolver, ShortResponsesAndSeparateOutputs)
{
    // Lengths around the partition boundaries: inside the head, at its end, one sample into
    // each level and a whole level.
    const int lengths[] { 1, 255, 256, 2048, 2049, 8193, 32769 };
    const auto input = makeNoise (5000, 0.5f, 3);

    for (const auto length : lengths)
    {
        SCOPED_TRACE (length);
        // The length doubles as the seed, so each response has its own noise that stays the same
        // from run to run.
        const auto h = makeNoise (length, 0.2f, (unsigned) length);
        const auto total = input.size() + (size_t) length;
        const auto reference = referenceConvolution (input, h.data(), length, total);

        PartitionedConvolver convolver (h.data(), length);
        // The output starts at 1 instead of 0, so samples that process failed to write, or merely
        // added to, would spoil the result.
        Signal x (total, 0.0f), y (total, 1.0f);
        std::copy (input.begin(), input.end(), x.begin());

        // Blocks of 100 do not divide 256, so calls regularly straddle a partition boundary, for
        // example samples 200 to 299.
        for (size_t start = 0; start < total; start += 100)
            convolver.process (x.data() + start, y.data() + start, (int) std::min<size_t> (100, total - start));

        EXPECT_GT (snrDb (reference, y), 90.0);
        EXPECT_TRUE (std::equal (input.begin(), input.end(), x.begin()));   // the input is left alone
    }

    // Reset forgets the past: the same input gives the same output again.
    const auto h = makeNoise (40000, 0.2f, 8);
    // 40000 samples reach past the longest boundary tried above, 32769, so the reset has to clear
    // every level.
    PartitionedConvolver convolver (h.data(), (int) h.size());
    Signal first (input), second (input);
    convolver.process (first.data(), first.data(), (int) first.size());
    // After 5000 input samples most of the 40000-sample tail is still pending; without the reset
    // it would leak into the second run.
    convolver.reset();
    convolver.process (second.data(), second.data(), (int) second.size());
    EXPECT_EQ (first, second);
}
}
