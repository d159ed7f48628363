// SPDX-License-Identifier: GPL-3.0-or-later
// What the benchmarks share: timing, a temporary folder of their own, generated source
// recordings and projects over them.
#pragma once

#include "Parameters/Identifiers.h"
#include "Parameters/ProjectTree.h"
#include "Utils/FolderListing.h"
#include "Utils/Platform.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <functional>
#include <random>

namespace BenchSupport
{
using Clock = std::chrono::steady_clock;

inline double secondsSince (Clock::time_point start)
{
    return std::chrono::duration<double> (Clock::now() - start).count();
}

inline constexpr double megabyte = 1024.0 * 1024.0;

/** CPU time of the calling thread, in seconds. */
inline double threadCpuSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + (double) t.tv_nsec * 1.0e-9;
}

/** The least thread CPU time `work` took in `runs` runs. */
inline double bestCpuSeconds (int runs, const std::function<void()>& work)
{
    double best = 1.0e9;

    for (int r = 0; r < runs; ++r)
    {
        const auto start = threadCpuSeconds();
        work();
        best = std::min (best, threadCpuSeconds() - start);
    }

    return best;
}

/** A folder of its own under the temporary folder, removed whatever way main() ends. */
struct BenchFolder
{
    explicit BenchFolder (const juce::String& folderName) : name (folderName) { folder.createDirectory(); }
    ~BenchFolder() { Velmora::Platform::deleteRecursively (folder); }

    juce::String name;
    juce::File folder = Velmora::Platform::getFolder (Velmora::Platform::Folder::temporary)
                            .getNonexistentChildFile (name, "", false);
};

/** A sine with a little noise: compresses about as well as a real instrument recording. */
inline void writeSource (const juce::File& file, int channels, int bits, double rate, int frames, unsigned seed)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (file.createOutputStream().release(), rate,
                                                                          (unsigned) channels, bits, {}, 0));
    std::mt19937 rng (seed);
    std::normal_distribution<float> noise (0.0f, 0.001f);
    const auto frequency = 55.0 * std::pow (2.0, (seed % 60) / 12.0);

    juce::AudioBuffer<float> block (channels, 48000);

    for (int done = 0; done < frames; done += block.getNumSamples())
    {
        const auto count = std::min (block.getNumSamples(), frames - done);

        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < count; ++i)
            {
                const auto t = (done + i) / rate;
                const auto decay = std::exp (-t * 0.4);
                block.setSample (ch, i, (float) (0.5 * decay * std::sin (2.0 * juce::MathConstants<double>::pi * frequency * t + ch)) + noise (rng));
            }

        writer->writeFromAudioSampleBuffer (block, 0, count);
    }
}

inline juce::ValueTree projectWithSamples (const juce::Array<juce::File>& files)
{
    juce::ValueTree root ("VELMORA_STATE");
    juce::ValueTree instrument ("INSTRUMENT");
    juce::ValueTree preset ("PRESET");
    juce::ValueTree layer ("LAYER");

    for (const auto& f : files)
    {
        juce::ValueTree sample ("SAMPLE");
        sample.setProperty ("sampleName", f.getFileName(), nullptr);
        sample.setProperty ("sampleFilePath", f.getFullPathName(), nullptr);
        layer.addChild (sample, -1, nullptr);
    }

    preset.addChild (layer, -1, nullptr);
    instrument.addChild (preset, -1, nullptr);
    root.addChild (instrument, -1, nullptr);
    root.addChild (juce::ValueTree ("GUI"), -1, nullptr);
    return root;
}

/** "bench.wav" in `folder`: three seconds of 24-bit stereo at `rate`, 220 Hz left and 330 Hz right. */
inline juce::File writeTwoToneSample (const juce::File& folder, double rate)
{
    const auto file = folder.getChildFile ("bench.wav");
    const int length = (int) (3.0 * rate);
    juce::AudioBuffer<float> audio (2, length);

    for (int i = 0; i < length; ++i)
    {
        const auto t = (double) i / rate;
        audio.setSample (0, i, (float) (0.3 * std::sin (juce::MathConstants<double>::twoPi * 220.0 * t)));
        audio.setSample (1, i, (float) (0.3 * std::sin (juce::MathConstants<double>::twoPi * 330.0 * t)));
    }

    file.deleteFile();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (file.createOutputStream().release(), rate, 2, 24, {}, 0));
    writer->writeFromAudioSampleBuffer (audio, 0, length);
    return file;
}

/** A SAMPLE over writeTwoToneSample's file on every key and velocity, rooted at 60 and looped
    forward from 0.5 s to 2.5 s, so high keys sound as long as low ones. */
inline juce::ValueTree loopedTwoToneSample (const juce::File& sampleFile, double rate)
{
    auto sample = createSampleState (0, sampleFile, 60, 0, 127, 0, 127);
    sample.setProperty (IDs::sampleLength, (int) (3.0 * rate), nullptr);
    sample.setProperty (IDs::sampleEnd, 3.0 * rate, nullptr);
    sample.setProperty (IDs::loopMode, 1, nullptr);
    sample.setProperty (IDs::loopStart, 0.5 * rate, nullptr);
    sample.setProperty (IDs::loopEnd, 2.5 * rate, nullptr);
    return sample;
}

/** Every effect stage of `preset` switched on with a setting that makes it work. */
inline void turnEveryEffectOn (juce::ValueTree preset)
{
    const std::pair<const juce::Identifier*, juce::var> settings[] = {
        { &IDs::driveOnOff, true }, { &IDs::drive, 12.0 }, { &IDs::filterType, 1 }, { &IDs::filterCutoff, 4000.0 },
        { &IDs::filterSlope, 3 }, { &IDs::chorusMix, 50.0 }, { &IDs::phaserMix, 50.0 }, { &IDs::delayMix, 30.0 },
        { &IDs::reverbMix, 30.0 }, { &IDs::convReverbMix, 30.0 }, { &IDs::eqMidGain, -4.0 },
        { &IDs::distInputGain, 6.0 }, { &IDs::compressorMix, 100.0 }, { &IDs::compressorRatio, 4.0 },
        { &IDs::flangerMix, 50.0 }, { &IDs::flangerDepth, 60.0 }, { &IDs::tremoloMix, 50.0 },
        { &IDs::tremoloDepth, 60.0 }, { &IDs::autoPanMix, 50.0 }, { &IDs::autoPanDepth, 60.0 },
        { &IDs::visualEQEnabled, true },
    };

    for (const auto& [id, value] : settings)
        preset.setProperty (*id, value, nullptr);
}
}
