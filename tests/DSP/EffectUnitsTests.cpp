// SPDX-License-Identifier: GPL-3.0-or-later
#include "DSP/AudioDelay.h"
#include "DSP/Distortion.h"
#include "DSP/EffectUnitTestSupport.h"
#include "DSP/Equalizer.h"
#include "DSP/JunoChorus.h"
#include "DSP/PeakLimiterProcessor.h"
#include "DSP/VCompressorProcessor.h"
#include "Support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cstring>

namespace EffectUnitsTests
{
using namespace Velmora::Testing;

namespace
{
    constexpr double fs = 48000.0;
    constexpr int blockSize = 256;

    /** The six units with settings that audibly change a signal. */
    struct Units
    {
        JunoChorus chorus;
        AudioDelay delay;
        Distortion distortion;
        Equalizer equalizer;
        PeakLimiterProcessor<float> limiter;
        VCompressorProcessor<float> compressor;

        // Runs before prepare, so the settings are given before the units know the sample rate.
        // The limiter gets none and runs on its defaults.
        Units()
        {
            chorus.setParameters ({ 1.0f, 2.0f, 0.7f });
            delay.setWetAmount (0.5f);
            delay.setFeedback (60.0f);
            delay.setDelayTime (3.0f);
            distortion.setParameters ({ 18.0f, -6.0f, 5000.0f, 6.0f });
            equalizer.setParameters ({ 200, 9, 0.707f, 1000, -6, 2.0f, 6000, 6, 0.707f });
            compressor.setParams ({ -30.0f, 6.0f, 0.6f, 1.0f, 50.0f, 6.0f, 100.0f });
        }

        void prepare (const juce::dsp::ProcessSpec& spec)
        {
            chorus.prepare (spec);
            delay.prepare (spec);
            distortion.prepare (spec);
            equalizer.prepare (spec);
            limiter.prepare (spec);
            compressor.prepare (spec);
        }

        /** Calls `f (name, unit)` for every unit. */
        template <typename Function>
        void forEach (Function&& f)
        {
            // The units have no common base class here, so `f` must be a generic callable. The
            // order matters when all of them work on one buffer: each then receives what the one
            // before it left.
            f ("JunoChorus", chorus);
            f ("AudioDelay", delay);
            f ("Distortion", distortion);
            f ("Equalizer", equalizer);
            f ("PeakLimiterProcessor", limiter);
            f ("VCompressorProcessor", compressor);
        }
    };

    bool sameBits (const Signal& a, const Signal& b)
    {
        // Comparing bytes is stricter than comparing floats: 0.0 and -0.0 count as different. The
        // size test comes first so that memcmp stays inside both signals.
        return a.size() == b.size() && std::memcmp (a.data(), b.data(), a.size() * sizeof (float)) == 0;
    }
}

TEST (EffectUnits, BypassedContextPassesInputBitForBit)
{
    Units units;
    units.prepare (stereoSpec (fs, blockSize));

    units.forEach ([] (const char* name, auto& unit)
    {
        SCOPED_TRACE (name);
        const auto inLeft = makeNoise (blockSize, 1.0f, 11), inRight = makeNoise (blockSize, 1.0f, 12);

        // In place, as the chain runs it.
        auto left = inLeft, right = inRight;
        float* io[] = { left.data(), right.data() };
        juce::dsp::AudioBlock<float> ioBlock (io, 2, (size_t) blockSize);
        juce::dsp::ProcessContextReplacing<float> inPlace (ioBlock);
        // The flag belongs to the context and not to the unit, so the same unit can run bypassed
        // and active in turn.
        inPlace.isBypassed = true;
        unit.process (inPlace);
        EXPECT_TRUE (sameBits (left, inLeft));
        EXPECT_TRUE (sameBits (right, inRight));

        // Separate blocks: the input is copied to the output.
        Signal outLeft ((size_t) blockSize, 9.0f), outRight ((size_t) blockSize, 9.0f);
        const float* in[] = { inLeft.data(), inRight.data() };
        float* out[] = { outLeft.data(), outRight.data() };
        juce::dsp::AudioBlock<const float> inBlock (in, 2, (size_t) blockSize);
        juce::dsp::AudioBlock<float> outBlock (out, 2, (size_t) blockSize);
        juce::dsp::ProcessContextNonReplacing<float> separate (inBlock, outBlock);
        separate.isBypassed = true;
        unit.process (separate);
        // The outputs were filled with 9.0, so a unit that returned without copying its input
        // would fail here.
        EXPECT_TRUE (sameBits (outLeft, inLeft));
        EXPECT_TRUE (sameBits (outRight, inRight));

        // Not bypassed, every unit changes this signal (so the checks above mean something).
        left = inLeft;
        // Assigning a vector of the same length keeps its storage, so the pointers in `io` still
        // reach these samples and `inPlace` can be used again.
        right = inRight;
        inPlace.isBypassed = false;
        unit.process (inPlace);
        // One changed channel is enough to show that the unit does something.
        EXPECT_FALSE (sameBits (left, inLeft));
    });
}

TEST (EffectUnits, ProcessWithMovingSettingsWithoutAllocating)
{
    Units units;
    units.prepare (stereoSpec (fs, blockSize));

    auto left = makeNoise (blockSize, 0.9f, 21), right = makeNoise (blockSize, 0.9f, 22);
    float* io[] = { left.data(), right.data() };
    double energy = 0.0;

    // Counting begins only now, after the units, their preparation and the noise buffers have done
    // their allocating.
    ScopedAllocationCounter counter;

    for (int block = 0; block < 500; ++block)
    {
        // t runs from 0 to 0.998. Gains written as 12 - 24 * t start at +12 dB and cross zero at
        // block 250, so both boost and cut are run.
        const auto t = (float) block / 500.0f;   // settings sweep across the run

        units.chorus.setParameters ({ t, 0.1f + 9.0f * t, 1.0f - t });
        units.delay.setWetAmount (t);
        units.delay.setFeedback (99.0f * t);
        units.delay.setDelayTime (1.0f + 4000.0f * t);
        units.distortion.setParameters ({ 24.0f * t, -12.0f * t, 20.0f + 15000.0f * t, 12.0f - 24.0f * t });
        units.equalizer.setParameters ({ 50.0f + 200.0f * t, 12.0f * t, 0.707f, 500.0f + 3000.0f * t, 12.0f - 24.0f * t, 0.5f + 4.0f * t,
                                         4000.0f + 8000.0f * t, -6.0f * t, 0.707f });
        units.compressor.setParams ({ -40.0f * t, 1.0f + 19.0f * t, 5.0f * t, 0.1f + 100.0f * t, 10.0f + 500.0f * t, 6.0f * t, 100.0f * t });

        // Every tenth block is mono, as a mono bus would send.
        juce::dsp::AudioBlock<float> audio (io, block % 10 == 9 ? 1 : 2, (size_t) blockSize);

        // The units run in series on the same memory. Blocks 9, 19 and so on carry one channel, so
        // 50 of the 500 rounds send mono to units prepared for stereo.
        units.forEach ([&] (const char*, auto& unit)
        {
            unit.process (juce::dsp::ProcessContextReplacing<float> (audio));
        });

        // Keep the level sane for the next round: the chain would be fed fresh input.
        for (size_t i = 0; i < (size_t) blockSize; ++i)
        {
            // The energy is taken before the clamp, which would turn an infinite sample into 1 and
            // hide it.
            energy += (double) left[i] * left[i];
            left[i] = std::clamp (left[i], -1.0f, 1.0f);
            right[i] = std::clamp (right[i], -1.0f, 1.0f);
        }
    }

    EXPECT_EQ (counter.getCount(), 0u);
    // Squares cannot cancel each other, so one infinite or NaN sample on the left in any round
    // leaves the sum non-finite.
    EXPECT_TRUE (std::isfinite (energy));
}
}
