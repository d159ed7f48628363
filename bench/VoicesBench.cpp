// SPDX-License-Identifier: GPL-3.0-or-later
// Cost of the per-voice modulators and of the two synth voice kinds at 48 kHz: nanoseconds per
// sample for the envelope and the LFO, per voice and sample for the voices (eight notes held in
// a framework synthesiser, 256-sample blocks). Best of several runs.
#include "DSP/ADSR.h"
#include "DSP/LFO.h"
#include "Synth/MultiOscSynthVoice.h"
#include "Synth/VelmoraSynthVoice.h"

#include <chrono>
#include <cstdio>
#include <functional>

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 256;
    constexpr int numVoices = 8;
    // Each benchmark stores its result here: a volatile write has to be carried out, so the
    // compiler cannot drop the measured loop as unused work.
    volatile double sink = 0.0;

    /** Best time of `runs` calls of `work`, in nanoseconds per unit of `units`. */
    double bestNanosPerUnit (const std::function<void()>& work, double units, int runs = 7)
    {
        double best = 1.0e300;

        for (int r = 0; r < runs; ++r)
        {
            const auto start = std::chrono::steady_clock::now();
            work();
            const auto elapsed = std::chrono::duration<double, std::nano> (std::chrono::steady_clock::now() - start).count();
            // The minimum is kept because interruptions by other processes only lengthen a run.
            best = std::min (best, elapsed / units);
        }

        return best;
    }

    double benchEnvelope()
    {
        kvo::ADSR env;
        env.setSampleRate (sampleRate);
        env.setParameters ({ 0.01f, 0.05f, 0.6f, 0.1f });
        // At 48 kHz, 4800 samples are 0.1 s. Each note spends that long with the gate on and as
        // long with it off, so one run covers 200 * 2 * 4800 = 1,920,000 samples, the divisor
        // passed below.
        constexpr int notes = 200, half = 4800;

        return bestNanosPerUnit ([&]
        {
            double sum = 0.0;
            for (int n = 0; n < notes; ++n)
            {
                env.gate (true);
                for (int i = 0; i < half; ++i)
                    sum += env.process();
                env.gate (false);
                for (int i = 0; i < half; ++i)
                    sum += env.process();
            }
            sink = sum;
        }, notes * 2.0 * half);
    }

    double benchLfo (LfoType type)
    {
        // Set up once, outside the timing, and captured by reference: each run goes on from the
        // state the last one left.
        LFO lfo;
        lfo.prepareLfo (sampleRate, blockSize, 2);
        lfo.setType (type);
        lfo.setRate (3.0f);
        constexpr int samples = 2'000'000;

        return bestNanosPerUnit ([&]
        {
            float sum = 0.0f;
            for (int i = 0; i < samples; ++i)
                sum += lfo.getOutput (0.5f);
            sink = sum;
        }, samples);
    }

    template <typename Voice, typename Sound>
    double benchVoices (const std::function<void (Voice&)>& setUp)
    {
        juce::Synthesiser synth;
        for (int i = 0; i < numVoices; ++i)
            setUp (*static_cast<Voice*> (synth.addVoice (new Voice())));
        synth.addSound (new Sound());
        // Changing the rate passes it to the voices already added and stops sounding notes, so
        // this comes after the voices and before the note-ons.
        synth.setCurrentPlaybackSampleRate (sampleRate);

        juce::AudioBuffer<float> out (2, blockSize);
        juce::MidiBuffer midi;
        // Keys 48, 51 and so on up to 69: eight different notes for eight voices, so none has to
        // steal another's voice.
        for (int i = 0; i < numVoices; ++i)
            midi.addEvent (juce::MidiMessage::noteOn (1, 48 + 3 * i, 0.8f), 0);
        out.clear();
        // This untimed block starts the notes. The events are cleared afterwards, or every timed
        // block would start them again; with no note-off sent, the notes stay held.
        synth.renderNextBlock (out, midi, 0, blockSize);
        midi.clear();

        // One run renders 2000 * 256 = 512,000 samples and is divided by 4,096,000, as eight
        // voices share the work. A stereo pair counts as one sample.
        constexpr int blocks = 2000;
        return bestNanosPerUnit ([&]
        {
            for (int b = 0; b < blocks; ++b)
            {
                // The synthesiser adds to what the buffer holds, so without this the blocks would
                // pile up. The clearing is part of the measured time.
                out.clear();
                synth.renderNextBlock (out, midi, 0, blockSize);
            }
            sink = out.getSample (0, 0);
        }, (double) blocks * blockSize * numVoices);
    }
}

int main()
{
    std::printf ("Voices at %.0f Hz (best of 7 runs)\n", sampleRate);
    std::printf ("  kvo::ADSR process                      %6.2f ns/sample\n", benchEnvelope());
    std::printf ("  LFO sine                               %6.2f ns/sample\n", benchLfo (lfoSin));
    std::printf ("  LFO saw                                %6.2f ns/sample\n", benchLfo (lfoSaw));
    std::printf ("  LFO square                             %6.2f ns/sample\n", benchLfo (lfoSquare));

    const auto wavetable = benchVoices<VelmoraSynthVoice, VelmoraSynthSound> ([] (VelmoraSynthVoice& v)
    {
        v.setWaveform (1);
        v.setAdsrParameters ({ 0.01f, 0.05f, 0.6f, 0.5f });
    });
    std::printf ("  VelmoraSynthVoice (8 notes, stereo)    %6.2f ns/voice-sample\n", wavetable);

    const auto multiPlain = benchVoices<MultiOscSynthVoice, MultiOscSynthSound> ([] (MultiOscSynthVoice& v)
    {
        v.setWaveform (1);
        v.setADSR (0.01f, 0.05f, 0.6f, 0.5f);
    });
    std::printf ("  MultiOscSynthVoice, 1 osc              %6.2f ns/voice-sample\n", multiPlain);

    // The envelope values are those of the case before; the oscillators, the LFO and the voice
    // mode all differ, so the gap between the two rows is their joint cost.
    const auto multiFull = benchVoices<MultiOscSynthVoice, MultiOscSynthSound> ([] (MultiOscSynthVoice& v)
    {
        v.addOscillator (1, 0.5f, 0.0f, 0.5f);
        v.addOscillator (2, 0.3f, 7.0f, 0.3f);
        v.addOscillator (3, 0.2f, -12.0f, 0.5f);
        v.setLfo (0, 5.0f, 0.3f, 1);
        v.setADSR (0.01f, 0.05f, 0.6f, 0.5f);
        v.setVoiceMode (1, 0.05f);
    });
    std::printf ("  MultiOscSynthVoice, 3 osc + pitch LFO  %6.2f ns/voice-sample\n", multiFull);
    return 0;
}
