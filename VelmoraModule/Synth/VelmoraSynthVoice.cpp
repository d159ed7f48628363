// SPDX-License-Identifier: GPL-3.0-or-later
#include "Synth/VelmoraSynthVoice.h"

// Plays one table oscillator through an envelope as a synthesiser voice. `startNote` sets pitch
// and level and opens the gate, and `renderNextBlock` adds oscillator times envelope times level
// to every channel until the envelope is no longer active. The sample rate must reach both
// oscillator and envelope, as both depend on it.
VelmoraSynthVoice::VelmoraSynthVoice()
    : oscillator (std::make_unique<WavetableOscillator>())
{
    oscillator->prepare (getSampleRate()); // 0 until the synthesiser gives a rate: ignored
}

bool VelmoraSynthVoice::canPlaySound (juce::SynthesiserSound* sound)
{
    // A null sound fails the cast as well and is refused.
    return dynamic_cast<VelmoraSynthSound*> (sound) != nullptr;
}

void VelmoraSynthVoice::setCurrentPlaybackSampleRate (double newRate)
{
    juce::SynthesiserVoice::setCurrentPlaybackSampleRate (newRate);
    sampleRate = newRate;
    oscillator->prepare (newRate);
    adsr.setSampleRate (newRate);
}

void VelmoraSynthVoice::startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound*, int)
{
    level = currentVelocity = velocity;
    currentNote = midiNoteNumber;

    if (synthesisMode == wavetable)
    {
        oscillator->setFrequency ((float) juce::MidiMessage::getMidiNoteInHertz (midiNoteNumber));
        oscillator->reset();
    }

    adsr.gate (true);
}

void VelmoraSynthVoice::stopNote (float, bool allowTailOff)
{
    adsr.gate (false);

    // With a tail the note stays assigned, and the render loop clears it later.
    if (! allowTailOff)
    {
        clearCurrentNote();
        adsr.reset();
    }
}

void VelmoraSynthVoice::renderNextBlock (juce::AudioBuffer<float>& outputBuffer, int startSample, int numSamples)
{
    if (! isVoiceActive())
        return;

    juce::ScopedNoDenormals noDenormals;
    const int numChannels = outputBuffer.getNumChannels();
    auto* const* channels = outputBuffer.getArrayOfWritePointers();

    for (int i = startSample; i < startSample + numSamples; ++i)
    {
        // Outside wavetable mode the oscillator stands still, but the envelope must still run,
        // since its end is what frees the voice.
        const float o = synthesisMode == wavetable ? oscillator->getNextSample() : 0.0f;
        const auto e = (float) adsr.process();
        const float value = o * e * level;

        for (int ch = 0; ch < numChannels; ++ch)
            channels[ch][i] += value;

        if (! adsr.isActive())
        {
            clearCurrentNote();
            break;
        }
    }
}
