// SPDX-License-Identifier: GPL-3.0-or-later
// What it costs to have the convolution reverb's response ready when a host needs it, beside the
// way it was handed over before, on the same response (the church, the longest), in one run:
//
//  - preparing: building the selected response inside prepare, against preparing without it
//    (decoding the five responses and preparing the engine, the response then built by the
//    loader after the first block);
//  - a response changed during an offline render: the block that carries the change waits for
//    the build, against handing it to the loader and playing on (as live blocks still do);
//  - the blocks around it, which cost the same either way.
//
// Times are wall-clock medians of several rounds; ratios are new / before.
#include "DSP/ConvolutionReverb.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;
constexpr int rounds = 7;

double secondsSince (Clock::time_point start)
{
    return std::chrono::duration<double> (Clock::now() - start).count();
}

double median (std::vector<double> values)
{
    std::sort (values.begin(), values.end());
    return values[values.size() / 2];
}

juce::dsp::ProcessSpec spec()
{
    return { sampleRate, (juce::uint32) blockSize, 2 };
}

/** One block of noise through the reverb, after `settings` when given, as the engines set the
    stage at the start of a block; returns the wall-clock time of both. */
double processBlock (ConvolutionReverb& reverb, std::vector<float>& left, std::vector<float>& right, juce::Random& random,
                     const ConvolutionReverbParameters* settings = nullptr)
{
    for (size_t i = 0; i < left.size(); ++i)
    {
        left[i] = random.nextFloat() - 0.5f;
        right[i] = random.nextFloat() - 0.5f;
    }

    float* channels[] = { left.data(), right.data() };
    juce::dsp::AudioBlock<float> block (channels, 2, left.size());
    const auto start = Clock::now();

    if (settings != nullptr)
        reverb.setParameters (*settings);

    reverb.process (juce::dsp::ProcessContextReplacing<float> (block));
    return secondsSince (start);
}
}

int main()
{
    std::vector<double> preparedBefore, preparedNow, changeLive, changeOffline, steadyLive, steadyOffline;
    std::vector<float> left ((size_t) blockSize), right ((size_t) blockSize);
    juce::Random random (3);

    for (int round = 0; round < rounds; ++round)
    {
        {
            // Before: the engine is prepared with no response and the five are decoded; the
            // selected one is built later, on the loader thread.
            Velmora::DSP::ConvolutionEngine engine;
            ConvolutionReverb decoder;
            const auto start = Clock::now();
            engine.prepare (spec());
            decoder.loadImpulseResponses();
            preparedBefore.push_back (secondsSince (start));
        }
        {
            ConvolutionReverb reverb;
            reverb.setParameters ({ church, 100.0f });
            const auto start = Clock::now();
            reverb.prepare (spec());
            preparedNow.push_back (secondsSince (start));
        }

        for (const auto offline : { false, true })
        {
            ConvolutionReverb reverb;
            reverb.setParameters ({ plate, 100.0f });
            reverb.prepare (spec());
            reverb.setNonRealtime (offline);

            std::vector<double> steady;

            for (int i = 0; i < 200; ++i)
                steady.push_back (processBlock (reverb, left, right, random));

            const ConvolutionReverbParameters changed { church, 100.0f };
            const auto change = processBlock (reverb, left, right, random, &changed);

            (offline ? changeOffline : changeLive).push_back (change);
            (offline ? steadyOffline : steadyLive).push_back (median (steady));
        }
    }

    const auto ms = [] (double seconds) { return seconds * 1000.0; };

    std::printf ("Convolution reverb, church response, %.0f Hz, blocks of %d, median of %d rounds\n", sampleRate, blockSize, rounds);
    std::printf ("  prepare, response built inside       %8.2f ms\n", ms (median (preparedNow)));
    std::printf ("  prepare, response built after        %8.2f ms   ratio %.2f\n", ms (median (preparedBefore)),
                 median (preparedNow) / median (preparedBefore));
    std::printf ("  change block, offline (waits)        %8.3f ms\n", ms (median (changeOffline)));
    std::printf ("  change block, handed over (live)     %8.3f ms   ratio %.1f\n", ms (median (changeLive)),
                 median (changeOffline) / median (changeLive));
    std::printf ("  steady block, offline                %8.4f ms\n", ms (median (steadyOffline)));
    std::printf ("  steady block, live                   %8.4f ms   ratio %.2f\n", ms (median (steadyLive)),
                 median (steadyOffline) / median (steadyLive));
    return 0;
}
