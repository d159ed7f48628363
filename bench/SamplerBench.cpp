// SPDX-License-Identifier: GPL-3.0-or-later
// Cost of the sampler engine: 64 overlapping voices of one looped 48 kHz stereo sample (64 keys struck
// 10 ms apart, each held 2 s and struck again, for 100 s of audio), rendered in 512-sample blocks
// through the whole engine, once with every effect stage bypassed and once with the full chain.
// Prints CPU time per second of audio and nanoseconds per voice-frame (one voice for one
// output sample).
#include "Parameters/Identifiers.h"
#include "Parameters/ProjectTree.h"
#include "Sampler/SamplerProcessor.h"

#include <cmath>
#include <cstdio>
#include <ctime>

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;
    constexpr int numVoices = 64;
    constexpr double audioSeconds = 100.0;
    constexpr int noteSpacing = 480;             // 10 ms
    constexpr int noteLength = 96000;            // 2 s
    constexpr int releaseGap = 480;              // each key is let go 10 ms before it is struck again

    double threadCpuSeconds()
    {
        timespec t {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
        return (double) t.tv_sec + (double) t.tv_nsec * 1.0e-9;
    }

    juce::File writeSample (const juce::File& folder)
    {
        const auto file = folder.getChildFile ("bench.wav");
        const int length = (int) (3.0 * sampleRate);
        juce::AudioBuffer<float> audio (2, length);

        for (int i = 0; i < length; ++i)
        {
            const auto t = (double) i / sampleRate;
            audio.setSample (0, i, (float) (0.3 * std::sin (juce::MathConstants<double>::twoPi * 220.0 * t)));
            audio.setSample (1, i, (float) (0.3 * std::sin (juce::MathConstants<double>::twoPi * 330.0 * t)));
        }

        file.deleteFile();
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (file.createOutputStream().release(), sampleRate, 2, 24, {}, 0));
        writer->writeFromAudioSampleBuffer (audio, 0, length);
        return file;
    }

    juce::ValueTree makeInstrument (const juce::File& sampleFile, bool effects)
    {
        auto instrument = createInstrumentState();
        auto preset = instrument.getChild (0);
        auto layer = preset.getChild (0);

        auto sample = createSampleState (0, sampleFile, 60, 0, 127, 0, 127);
        sample.setProperty (IDs::sampleLength, (int) (3.0 * sampleRate), nullptr);
        sample.setProperty (IDs::sampleEnd, 3.0 * sampleRate, nullptr);
        // Looped, so that high keys sound as long as low ones: 0.5 .. 2.5 s, a 2 % crossfade.
        sample.setProperty (IDs::loopMode, (int) forward, nullptr);
        sample.setProperty (IDs::loopStart, 0.5 * sampleRate, nullptr);
        sample.setProperty (IDs::loopEnd, 2.5 * sampleRate, nullptr);
        sample.setProperty (IDs::loopFade, 2.0, nullptr);
        layer.appendChild (sample, nullptr);

        preset.setProperty (IDs::synthMode, (int) poly, nullptr);
        preset.setProperty (IDs::numVoices, numVoices, nullptr);
        preset.setProperty (IDs::attack, 0.005, nullptr);
        preset.setProperty (IDs::decay, 0.1, nullptr);
        preset.setProperty (IDs::sustain, 0.8, nullptr);
        preset.setProperty (IDs::release, 0.1, nullptr);
        preset.setProperty (IDs::limiterOnOff, effects ? 1 : 0, nullptr);

        if (effects)
            for (const auto& [id, value] : std::initializer_list<std::pair<const char*, double>> {
                     { "driveOnOff", 1 }, { "drive", 6 }, { "filterType", 1 }, { "filterCutoff", 5000 }, { "filterSlope", 1 },
                     { "chorusMix", 30 }, { "phaserMix", 30 }, { "delayMix", 20 }, { "reverbMix", 25 }, { "convReverbMix", 20 },
                     { "eqLowGain", 3 }, { "eqHighGain", -2 }, { "distInputGain", 2 }, { "compressorMix", 50 }, { "compressorRatio", 4 },
                     { "flangerMix", 30 }, { "flangerDepth", 50 }, { "tremoloMix", 30 }, { "tremoloDepth", 50 },
                     { "autoPanMix", 30 }, { "autoPanDepth", 50 } })
                preset.setProperty (id, value, nullptr);

        return instrument;
    }

    struct Result
    {
        double cpuSeconds = 0.0;
        double voiceFrames = 0.0;
        int voices = 0;
    };

    Result run (const juce::File& sampleFile, bool effects)
    {
        SamplerProcessor engine (makeInstrument (sampleFile, effects));
        engine.prepareSampler (sampleRate, blockSize, 0, 2);

        Result result;
        result.voices = engine.getSynthesiser().getNumVoices();

        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        midi.ensureSize (4096);

        const auto totalSamples = (juce::int64) (audioSeconds * sampleRate);
        auto& synth = engine.getSynthesiser();

        for (juce::int64 start = 0; start < totalSamples; start += blockSize)
        {
            midi.clear();

            for (int k = 0; k < 64; ++k)
            {
                // Key k sounds from k x 10 ms on, struck every 2 s.
                for (int i = 0; i < blockSize; ++i)
                {
                    const auto t = start + i - (juce::int64) k * noteSpacing;

                    if (t < 0)
                        continue;

                    const auto position = (int) (t % noteLength);

                    if (position == 0)
                        midi.addEvent (juce::MidiMessage::noteOn (1, 36 + k, 0.8f), i);
                    else if (position == noteLength - releaseGap)
                        midi.addEvent (juce::MidiMessage::noteOff (1, 36 + k), i);
                }
            }

            const auto before = threadCpuSeconds();
            engine.processBlock (buffer, midi);
            result.cpuSeconds += threadCpuSeconds() - before;

            int active = 0;
            for (int v = 0; v < synth.getNumVoices(); ++v)
                active += synth.getVoice (v)->isVoiceActive() ? 1 : 0;

            result.voiceFrames += (double) active * blockSize;
        }

        return result;
    }
}

int main()
{
    juce::ScopedJuceInitialiser_GUI juce;
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("velmora_sampler_bench");
    folder.createDirectory();
    const auto sampleFile = writeSample (folder);

    std::printf ("Sampler engine, %d voices of one 48 kHz stereo sample, %d-sample blocks, %.0f s of audio\n", numVoices,
                 blockSize, audioSeconds);

    for (const bool effects : { false, true })
    {
        Result best;

        for (int attempt = 0; attempt < 3; ++attempt)
        {
            const auto r = run (sampleFile, effects);
            if (attempt == 0 || r.cpuSeconds < best.cpuSeconds)
                best = r;
        }

        std::printf ("%-24s voices %d  mean active %.1f  CPU %.2f ms per s of audio (%.2f %%)  %.2f ns per voice-frame\n",
                     effects ? "full effect chain:" : "effects bypassed:", best.voices,
                     best.voiceFrames / (audioSeconds * sampleRate), best.cpuSeconds * 1000.0 / audioSeconds,
                     best.cpuSeconds / audioSeconds * 100.0, best.cpuSeconds * 1.0e9 / best.voiceFrames);
    }

    folder.deleteRecursively();
    return 0;
}
