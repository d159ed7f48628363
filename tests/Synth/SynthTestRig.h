// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <functional>
#include <vector>

namespace Velmora::Testing
{
    /** Fundamental frequency from the rising zero crossings of `samples[from, to)`, with the
        crossing times interpolated between samples. 0 when fewer than two crossings. */
    inline double measureFrequency (const float* samples, int from, int to, double sampleRate)
    {
        double first = -1.0, last = -1.0;
        int crossings = 0;

        for (int i = from + 1; i < to; ++i)
        {
            const auto a = samples[i - 1], b = samples[i];
            if (a < 0.0f && b >= 0.0f)
            {
                const auto t = (i - 1) + (double) a / ((double) a - (double) b);
                if (crossings == 0)
                    first = t;
                last = t;
                ++crossings;
            }
        }

        return crossings < 2 ? 0.0 : (crossings - 1) * sampleRate / (last - first);
    }

    struct NoteEvent
    {
        int sample;
        int note;
        float velocity; ///< 0: note-off
    };

    /** A framework synthesiser with one sound and a few voices of one kind, rendered in blocks
        with note events at absolute sample positions. */
    template <typename Voice, typename Sound>
    struct SynthRig
    {
        juce::Synthesiser synth;
        std::vector<Voice*> voices;
        double sampleRate;

        SynthRig (double rate, int numVoices) : sampleRate (rate)
        {
            for (int i = 0; i < numVoices; ++i)
                voices.push_back (static_cast<Voice*> (synth.addVoice (new Voice())));
            synth.addSound (new Sound());
            synth.setCurrentPlaybackSampleRate (rate);
        }

        /** `beforeBlock` runs before each block, as an engine would set its voices. */
        juce::AudioBuffer<float> render (int numChannels, int numSamples, const std::vector<NoteEvent>& events,
                                         int blockSize = 256, const std::function<void()>& beforeBlock = {})
        {
            juce::AudioBuffer<float> out (numChannels, numSamples);
            out.clear();
            juce::MidiBuffer midi;

            for (int start = 0; start < numSamples; start += blockSize)
            {
                const int n = std::min (blockSize, numSamples - start);
                midi.clear();

                for (const auto& e : events)
                    if (e.sample >= start && e.sample < start + n)
                        midi.addEvent (e.velocity > 0.0f ? juce::MidiMessage::noteOn (1, e.note, e.velocity)
                                                         : juce::MidiMessage::noteOff (1, e.note),
                                       e.sample); // the synthesiser reads positions within the whole buffer

                if (beforeBlock)
                    beforeBlock();

                synth.renderNextBlock (out, midi, start, n);
            }

            return out;
        }

        bool anyVoiceActive() const
        {
            for (auto* v : voices)
                if (v->isVoiceActive())
                    return true;
            return false;
        }
    };

    /** Index one past the last sample whose magnitude exceeds `threshold` (0 if none). */
    inline int endOfSound (const juce::AudioBuffer<float>& buffer, int channel, float threshold = 1.0e-6f)
    {
        const auto* data = buffer.getReadPointer (channel);
        for (int i = buffer.getNumSamples(); --i >= 0;)
            if (std::abs (data[i]) > threshold)
                return i + 1;
        return 0;
    }
}
