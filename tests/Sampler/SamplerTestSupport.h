// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>

namespace Velmora::Testing
{
    /** A generated test signal: `channels` x `numSamples`, each channel from `value(channel, index)`. */
    inline juce::AudioBuffer<float> makeSignal (int channels, int numSamples, const std::function<float (int, int)>& value)
    {
        juce::AudioBuffer<float> buffer (channels, numSamples);

        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < numSamples; ++i)
                buffer.setSample (ch, i, value (ch, i));

        return buffer;
    }

    inline juce::AudioBuffer<float> makeSine (double frequency, double sampleRate, int numSamples, int channels = 1, float level = 0.5f)
    {
        return makeSignal (channels, numSamples, [=] (int, int i)
        {
            return level * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * i / sampleRate);
        });
    }

    /** Writes the buffer as a WAV (or FLAC for a .flac file); `metadata` goes to the writer
        (loop points: "NumSampleLoops", "Loop0Start", "Loop0End", "Loop0Type"). */
    inline bool writeAudioFile (const juce::File& file, const juce::AudioBuffer<float>& buffer, double sampleRate,
                                int bitDepth = 24, const juce::StringPairArray& metadata = {})
    {
        std::unique_ptr<juce::AudioFormat> format;

        if (file.hasFileExtension ("flac"))
            format = std::make_unique<juce::FlacAudioFormat>();
        else
            format = std::make_unique<juce::WavAudioFormat>();

        file.deleteFile();
        auto stream = file.createOutputStream();

        if (stream == nullptr)
            return false;

        std::unique_ptr<juce::AudioFormatWriter> writer (format->createWriterFor (stream.get(), sampleRate,
                                                                                   (unsigned int) buffer.getNumChannels(),
                                                                                   bitDepth, metadata, 0));
        if (writer == nullptr)
            return false;

        stream.release(); // the writer owns it now
        return writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
    }

    /** A reader over the buffer, written to memory as a 32-bit float WAV (exact values). */
    inline std::unique_ptr<juce::AudioFormatReader> makeReader (const juce::AudioBuffer<float>& buffer, double sampleRate)
    {
        juce::MemoryBlock data;
        {
            auto* out = new juce::MemoryOutputStream (data, false);
            juce::WavAudioFormat wav;
            std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (out, sampleRate, (unsigned int) buffer.getNumChannels(),
                                                                                   32, {}, 0));
            writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
        }

        juce::WavAudioFormat wav;
        return std::unique_ptr<juce::AudioFormatReader> (wav.createReaderFor (new juce::MemoryInputStream (data, true), true));
    }

    /** Frequency of the strongest FFT bin (Hann window, parabolic peak interpolation) of
        `samples[from, from + 2^order)`. */
    inline double measurePeakFrequency (const float* samples, int from, double sampleRate, int order = 14)
    {
        const int size = 1 << order;
        juce::dsp::FFT fft (order);
        juce::dsp::WindowingFunction<float> window ((size_t) size, juce::dsp::WindowingFunction<float>::hann, false);
        std::vector<float> data ((size_t) size * 2, 0.0f);
        std::copy (samples + from, samples + from + size, data.begin());
        window.multiplyWithWindowingTable (data.data(), (size_t) size);
        fft.performFrequencyOnlyForwardTransform (data.data());

        int peak = 1;
        for (int i = 2; i < size / 2 - 1; ++i)
            if (data[(size_t) i] > data[(size_t) peak])
                peak = i;

        const double a = data[(size_t) peak - 1], b = data[(size_t) peak], c = data[(size_t) peak + 1];
        const double denominator = a - 2.0 * b + c;
        const double offset = denominator != 0.0 ? 0.5 * (a - c) / denominator : 0.0;
        return (peak + offset) * sampleRate / size;
    }

    inline float rms (const float* samples, int from, int to)
    {
        double sum = 0.0;
        for (int i = from; i < to; ++i)
            sum += (double) samples[i] * samples[i];
        return to > from ? (float) std::sqrt (sum / (to - from)) : 0.0f;
    }

    /** True when both buffers have the same channels and length and every sample is equal. */
    inline bool sameSamples (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
            return false;

        for (int ch = 0; ch < a.getNumChannels(); ++ch)
            for (int i = 0; i < a.getNumSamples(); ++i)
                if (a.getSample (ch, i) != b.getSample (ch, i))
                    return false;

        return true;
    }

    /** True when both buffers have the same channels and length and hold the same bits: a
        stricter check than sameSamples(), for signals that must pass through untouched. */
    inline bool bitIdentical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
            return false;

        for (int c = 0; c < a.getNumChannels(); ++c)
            if (std::memcmp (a.getReadPointer (c), b.getReadPointer (c), sizeof (float) * (size_t) a.getNumSamples()) != 0)
                return false;

        return true;
    }
}
