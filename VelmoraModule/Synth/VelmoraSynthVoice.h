// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DSP/ADSR.h"
#include "Synth/WavetableOscillator.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>

/** The sound of the sampler engine's synth voices: every note, every channel. */
class VelmoraSynthSound final : public juce::SynthesiserSound
{
public:
    bool appliesToNote (int) override { return true; }
    bool appliesToChannel (int) override { return true; }
};

/** A framework synthesiser voice playing one wavetable oscillator through the module envelope.

    The sampler engine adds these next to its sampler voices and sets their waveform and
    envelope on the audio thread. Every call runs on the audio thread inside the synthesiser's
    lock; none of them allocates. Velocity scales the level linearly; pitch wheel and
    controllers are ignored.
*/
class VelmoraSynthVoice final : public juce::SynthesiserVoice
{
public:
    enum SynthesisMode : int { wavetable = 0, fm = 1 };

    VelmoraSynthVoice();

    bool canPlaySound (juce::SynthesiserSound* sound) override;
    void startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound*, int currentPitchWheelPosition) override;
    void stopNote (float velocity, bool allowTailOff) override;
    void pitchWheelMoved (int) override {}
    void controllerMoved (int, int) override {}
    void renderNextBlock (juce::AudioBuffer<float>& outputBuffer, int startSample, int numSamples) override;
    using juce::SynthesiserVoice::renderNextBlock;
    void setCurrentPlaybackSampleRate (double newRate) override;

    void setWaveform (int type) { oscillator->setWaveform (type); }
    void setAdsrParameters (const kvo::ADSRParameters& parameters) { adsr.setParameters (parameters); }
    /** FM has no engine: a voice in that mode runs its envelope silently. */
    void setSynthesisMode (int mode) noexcept { synthesisMode = mode; }

private:
    std::unique_ptr<WavetableOscillator> oscillator;
    kvo::ADSR adsr;
    double sampleRate = 44100.0;
    float level = 0.0f;
    int currentNote = 0;
    float currentVelocity = 0.0f;
    int synthesisMode = wavetable;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelmoraSynthVoice)
};
