// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Sampler/VelmoraSynthesiser.h"
#include "Sampler/SamplerTestSupport.h"

#include <vector>

namespace Velmora::Testing
{
    // Offline playback for the sampler tests: a list of events becomes MIDI and runs through a
    // real synthesiser, block by block, into one buffer. Sounds are added first and render()
    // follows. Voices, held keys and other synthesiser state carry over from one render() call to
    // the next, while event positions count from 0 again in each call, so a test can hold a note
    // in one render and release it in the next.
    struct SamplerEvent
    {
        int sample;
        int note;
        float velocity; ///< 0: note-off
        int controller = -1; ///< >= 0: a controller event with value `note` instead of a note

        static constexpr int pitchWheel = 1000; ///< as `controller`: a pitch-wheel event of value `note`
    };

    /** A sampler synthesiser with voices of one mode, rendered offline in blocks. */
    struct SamplerRig
    {
        VelmoraSynthesiser synth;
        // Borrowed pointers: the synthesiser owns the voices, so these dangle once it removes or
        // frees them.
        std::vector<VelmoraVoice*> voices;
        double sampleRate;

        SamplerRig (double rate, int numVoices, VelmoraVoiceParameters parameters = {}) : sampleRate (rate)
        {
            synth.setCurrentPlaybackSampleRate (rate);

            for (int i = 0; i < numVoices; ++i)
            {
                auto* voice = new VelmoraVoice (rate, 512);
                voice->setVoiceParameters (parameters);
                voices.push_back (static_cast<VelmoraVoice*> (synth.addVoice (voice)));
            }
        }

        /** A sound over the audio; by default every key and velocity, playback over the whole
            audio, a fast envelope (no attack, full sustain, 10 ms release). */
        VelmoraSound* addSound (const juce::AudioBuffer<float>& audio, double sourceRate, int root = 60,
                                juce::Range<int> keys = { 0, 127 }, juce::Range<int> velocities = { 0, 127 },
                                int group = 1, const std::function<void (VelmoraSoundParameters&)>& edit = {},
                                kvo::ADSRParameters envelope = { 0.0f, 0.0f, 1.0f, 0.01f })
        {
            auto reader = makeReader (audio, sourceRate);
            VelmoraSound::NoteSet keySet, velocitySet;
            VelmoraSound::setRange (keySet, keys);
            VelmoraSound::setRange (velocitySet, velocities);

            // The number of sounds so far serves as the index, so sounds are numbered in the order
            // they are added. The reader dies when this method returns.
            auto* sound = new VelmoraSound (synth.getNumSounds(), { 0, synth.getNumSounds() }, "sound", *reader, keySet,
                                            velocitySet, root, 0.1, 0.1, 10.0, 0.0f);
            VelmoraSoundParameters params;
            params.playbackRange = { 0, audio.getNumSamples() };
            params.loopRange = { 0, audio.getNumSamples() };
            params.pan = 0.5f;
            params.velocityRange = velocities;

            // Runs after the defaults, so a test can override each of them. The check is needed
            // because calling an empty std::function throws.
            if (edit)
                edit (params);

            sound->setSamplerParameters (params);
            sound->setEnvelopeParameters (envelope);
            sound->setRRGroup (group);
            synth.addSound (sound);
            return sound;
        }

        int countActiveVoices() const
        {
            int count = 0;
            for (auto* v : voices)
                count += v->isVoiceActive() ? 1 : 0;
            return count;
        }

        juce::AudioBuffer<float> render (int numSamples, const std::vector<SamplerEvent>& events, int numChannels = 2,
                                         int blockSize = 512)
        {
            juce::AudioBuffer<float> out (numChannels, numSamples);
            // A new AudioBuffer holds uninitialised samples, and synthesiser voices add to what is
            // there.
            out.clear();
            juce::MidiBuffer midi;

            for (int start = 0; start < numSamples; start += blockSize)
            {
                // The last block may be shorter: 1200 samples in blocks of 512 give 512, 512 and
                // 176.
                const int n = std::min (blockSize, numSamples - start);
                midi.clear();

                for (const auto& e : events)
                {
                    // Each block scans the whole list, so events need not be sorted. An event at
                    // 512 belongs to the second block, and one at or after numSamples is dropped.
                    if (e.sample < start || e.sample >= start + n)
                        continue;

                    // Tested before the controller branch, because 1000 is also >= 0 and would
                    // otherwise go out as a controller number.
                    if (e.controller == SamplerEvent::pitchWheel)
                        midi.addEvent (juce::MidiMessage::pitchWheel (1, e.note), e.sample);
                    else if (e.controller >= 0)
                        midi.addEvent (juce::MidiMessage::controllerEvent (1, e.controller, e.note), e.sample);
                    else if (e.velocity > 0.0f)
                        midi.addEvent (juce::MidiMessage::noteOn (1, e.note, e.velocity), e.sample);
                    else
                        midi.addEvent (juce::MidiMessage::noteOff (1, e.note), e.sample);
                }

                // Event positions and start both count from the beginning of the output, so no
                // offset is subtracted.
                synth.renderNextBlock (out, midi, start, n);
            }

            return out;
        }
    };
}
