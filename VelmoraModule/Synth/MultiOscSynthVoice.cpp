// SPDX-License-Identifier: GPL-3.0-or-later
#include "Synth/MultiOscSynthVoice.h"
#include "Synth/BasicWaveTables.h"

#include <algorithm>
#include <cmath>

namespace
{
    // Renders one synthesiser voice by summing interpolated table oscillators under one LFO, a
    // glide and an envelope made of straight segments. Setters store the settings, `startNote`
    // turns the note number into phase steps, and `renderNextBlock` then runs glide, LFO,
    // oscillators and envelope in that order for every sample, adding the result to the buffer.
    // Envelope and glide times are kept in seconds and turned into per-sample rates, so those
    // rates are worked out again when the time or the sample rate changes. The voice gives up its
    // note once the envelope has run out.
    constexpr int size = MultiOscSynthVoice::TABLE_SIZE;

    // Shared by every voice: read-only after construction.
    const BasicWaveTables<size>& tables()
    {
        return BasicWaveTables<size>::get();
    }

    constexpr int legatoMode = 2;

    enum Routing : int { pitchRouting = 1, panRouting = 2, volumeRouting = 4, pwmRouting = 5 };
    enum LfoShape : int { sineShape = 0, sawShape, squareShape, triangleShape, randomShape, noiseShape, sampleAndHoldShape, sineAndSawShape };

    // Equal temperament around note 69 at 440 Hz: twelve notes double or halve the result, so 81
    // gives 880 and 57 gives 220.
    double noteInHertz (double note) noexcept
    {
        return 440.0 * std::exp2 ((note - 69.0) / 12.0);
    }

    // One subtraction covers a step shorter than the table; `fmod` takes care of longer ones. A
    // phase of 5000 becomes 2952, then 904. Negative phases pass through unchanged, so callers
    // must step forwards.
    double wrapPhase (double phase) noexcept
    {
        if (phase >= size)
        {
            phase -= size;
            if (phase >= size)
                phase = std::fmod (phase, (double) size);
        }

        return phase;
    }
}

MultiOscSynthVoice::MultiOscSynthVoice()
    : sineTable (tables().sine),
      sawTable (tables().saw),
      squareTable (tables().square),
      triangleTable (tables().triangle),
      random (juce::Random::getSystemRandom().nextInt64())
{
    oscillators.reserve (reservedOscillators);
    lfos.reserve (1);
}

void MultiOscSynthVoice::setCurrentPlaybackSampleRate (double newRate)
{
    sampleRate = newRate;
    juce::SynthesiserVoice::setCurrentPlaybackSampleRate (newRate);
    updateGlide();
    updateEnvelopeRates();
}

void MultiOscSynthVoice::addOscillator (int type, float level, float detuneSemitones, float pulseWidth)
{
    OscillatorState osc;
    osc.type = std::clamp (type, 0, 3);
    osc.level = level;
    osc.detune = detuneSemitones;
    osc.pulseWidth = std::clamp (pulseWidth, 0.01f, 0.99f);
    oscillators.push_back (osc);
}

void MultiOscSynthVoice::setWaveform (int type)
{
    // Without an oscillator one is created first, at full level, so `front()` below is valid.
    // Later oscillators keep the type they were added with.
    if (oscillators.empty())
        addOscillator (type, 1.0f, 0.0f, 0.5f);

    oscillators.front().type = std::clamp (type, 0, 3);
}

void MultiOscSynthVoice::setDetune (float detuneSemitones)
{
    if (oscillators.empty())
        addOscillator (0, 1.0f, detuneSemitones, 0.5f);

    oscillators.front().detune = detuneSemitones;
}

void MultiOscSynthVoice::setPulseWidth (float pulseWidth)
{
    if (oscillators.empty())
        addOscillator (0, 1.0f, 0.0f, pulseWidth);

    oscillators.front().pulseWidth = std::clamp (pulseWidth, 0.01f, 0.99f);
}

void MultiOscSynthVoice::setLfo (int type, float rateHz, float depth, int routing)
{
    // The one LFO keeps its phase: the host calls this before every block, and restarting
    // the phase each time would pin the LFO near its start, so it would never swing.
    if (lfos.empty())
        lfos.emplace_back();

    lfos.resize (1);

    auto& lfo = lfos.front();
    lfo.type = std::clamp (type, 0, 7);
    lfo.rateHz = rateHz;
    // Because of the lower bound, depth cannot switch the LFO off; a rate of zero or less does, as
    // `renderNextBlock` then skips it.
    lfo.depth = std::clamp (depth, 0.01f, 1.0f); // even depth 0 moves its target slightly
    lfo.routing = routing;
}

void MultiOscSynthVoice::setADSR (float attack, float decay, float sustain, float release)
{
    // Storing a non-negative attack also marks the times as given: from here on
    // `updateEnvelopeRates` replaces the built-in rates.
    attackSeconds = std::max (0.0f, attack);
    decaySeconds = std::max (0.0f, decay);
    releaseSeconds = std::max (0.0f, release);
    adsr.sustainLevel = std::clamp (sustain, 0.0f, 1.0f);
    updateEnvelopeRates();
}

void MultiOscSynthVoice::updateEnvelopeRates() noexcept
{
    if (attackSeconds < 0.0f)
        return; // still the built-in per-sample rates

    const auto sr = (float) effectiveSampleRate();
    // A rate of 1 crosses the whole range in one sample, which is how a time of zero avoids a
    // division by zero. At 44100 Hz an attack of 0.1 s adds 1/4410 per sample.
    adsr.attackRate = attackSeconds == 0.0f ? 1.0f : 1.0f / (attackSeconds * sr);
    // Decay covers just the way from 1 down to sustain, so sustain has to be stored before this
    // runs. With sustain 0.7 and 0.1 s at 44100 Hz the step is 0.3/4410.
    adsr.decayRate = decaySeconds == 0.0f ? 1.0f : (1.0f - adsr.sustainLevel) / (decaySeconds * sr);
    // The release time is that of a fall from full level: a note let go at 0.5 is silent after
    // half of it.
    adsr.releaseRate = releaseSeconds == 0.0f ? 1.0f : 1.0f / (releaseSeconds * sr);
}

void MultiOscSynthVoice::setVoiceMode (int mode, float glideTimeSeconds)
{
    synthMode = mode;
    glideTime = std::max (0.0f, glideTimeSeconds);
    updateGlide();
}

void MultiOscSynthVoice::updateGlide() noexcept
{
    // One-pole coefficient: after `glideTime` seconds about 63 % of the distance to the new pitch
    // is covered. A coefficient of 1 means no glide, and `startNote` and `renderNextBlock` both
    // test for it.
    glideAlpha = glideTime == 0.0f ? 1.0 : 1.0 - std::exp (-1.0 / ((double) glideTime * effectiveSampleRate()));
}

void MultiOscSynthVoice::startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound*, int)
{
    const bool wasSounding = adsr.isActive;
    // Phases run on in legato even during a release tail, so the waveform does not jump there;
    // joining the envelope takes the stricter test below.
    const bool keepsPhase = synthMode == legatoMode && wasSounding;
    // Legato only joins a note whose key is still down; after a release the new key restarts
    // the envelope, or it would fade out while held.
    const bool joinsNote = keepsPhase && adsr.isGateOn;
    const auto sr = effectiveSampleRate();

    // The step is in table entries per sample: note 69 without detune at 44100 Hz gives 440 /
    // 44100 * 2048, about 20.43.
    for (auto& osc : oscillators)
    {
        // The detune counts in whole semitones: the note number with it is truncated.
        osc.phaseDelta = noteInHertz (std::trunc ((double) midiNoteNumber + (double) osc.detune)) / sr * size;
        if (! keepsPhase)
            osc.phase = 0.0;
    }

    if (! oscillators.empty())
    {
        // The glide tracks the first oscillator alone; rendering applies its ratio to all of them,
        // which keeps their intervals constant during the slide.
        targetUptimeDelta = oscillators.front().phaseDelta;
        // From silence there is no earlier pitch to slide from, so the note starts on its target.
        if (glideAlpha >= 1.0 || ! wasSounding)
            currentUptimeDelta = targetUptimeDelta;
    }

    velocityGain = velocity;

    if (! joinsNote)
    {
        adsr.isGateOn = true;
        adsr.isAttacking = true;
        // A voice that is still sounding attacks from its present level; dropping it to zero first
        // would click.
        if (! adsr.isActive)
        {
            adsr.envelope = 0.0f;
            adsr.isActive = true;
        }
    }
}

void MultiOscSynthVoice::stopNote (float, bool allowTailOff)
{
    // Gate, envelope and phases stay as they are, so a `startNote` that follows while the gate is
    // on carries on without a new attack.
    if (synthMode == legatoMode && ! allowTailOff)
    {
        clearCurrentNote(); // the next note joins the running envelope
        return;
    }

    // With a tail the note is not cleared here: `renderNextBlock` does that when the release
    // reaches zero.
    adsr.isGateOn = false;

    if (! allowTailOff)
    {
        clearCurrentNote();
        adsr.isActive = false;
        adsr.envelope = 0.0f;
    }
}

float MultiOscSynthVoice::nextLfoValue (LfoState& lfo) noexcept
{
    const auto p = std::clamp (lfo.phase, 0.0f, 1.0f);
    float shape = 0.0f;

    switch (lfo.type)
    {
        case sineShape:          shape = std::sin (juce::MathConstants<float>::twoPi * p); break;
        case sawShape:           shape = 2.0f * p - 1.0f; break;
        case squareShape:        shape = p < 0.5f ? 1.0f : -1.0f; break;
        case triangleShape:      shape = p < 0.5f ? 4.0f * p - 1.0f : 3.0f - 4.0f * p; break;
        case randomShape:
        case noiseShape:
        case sampleAndHoldShape: shape = random.nextFloat() * 2.0f - 1.0f; break; // a new value every sample
        case sineAndSawShape:    shape = (std::sin (juce::MathConstants<float>::twoPi * p) + 2.0f * p - 1.0f) * 0.5f; break;
        default:                 break;
    }

    lfo.phase += lfo.rateHz / (float) effectiveSampleRate();
    // Subtracting 1 instead of setting 0 keeps the overshoot, so the LFO period does not drift.
    if (lfo.phase >= 1.0f)
        lfo.phase -= 1.0f;

    return shape * lfo.depth;
}

float MultiOscSynthVoice::nextOscillatorValue (const OscillatorState& osc, float pulseWidthOffset) const noexcept
{
    const auto pw = std::clamp (osc.pulseWidth + pulseWidthOffset, 0.01f, 0.99f);

    // A table holds one fixed pulse width, so a square away from 0.5 is computed directly: with
    // 0.25 the first quarter of the cycle is +1 and the rest -1.
    if (osc.type == 2 && std::abs (pw - 0.5f) > 0.0001f)
    {
        const auto q = osc.phase / size - std::floor (osc.phase / size);
        return q < pw ? 1.0f : -1.0f;
    }

    const auto& t = osc.type == 1 ? sawTable : osc.type == 2 ? squareTable : osc.type == 3 ? triangleTable : sineTable;
    const int i0 = std::min ((int) osc.phase, size - 1); // the phase is kept in 0..size
    // The mask wraps the last entry's neighbour to the first (2048 & 2047 is 0), which works
    // because the table size is a power of two.
    const int i1 = (i0 + 1) & (size - 1);
    const auto frac = (float) (osc.phase - i0);
    return t[(size_t) i0] + frac * (t[(size_t) i1] - t[(size_t) i0]);
}

void MultiOscSynthVoice::advanceEnvelope() noexcept
{
    if (! adsr.isActive)
        return;

    if (adsr.isGateOn)
    {
        // The attack ends at exactly 1 and decay takes over on the next sample. A held level at or
        // below sustain stays put, so raising sustain during a note does not lift it.
        if (adsr.isAttacking)
        {
            adsr.envelope = std::min (1.0f, adsr.envelope + adsr.attackRate);
            adsr.isAttacking = adsr.envelope < 1.0f;
        }
        else if (adsr.envelope > adsr.sustainLevel)
        {
            adsr.envelope = std::max (adsr.sustainLevel, adsr.envelope - adsr.decayRate);
        }
    }
    else
    {
        adsr.envelope -= adsr.releaseRate;
        if (adsr.envelope <= 0.0f)
        {
            adsr.envelope = 0.0f;
            adsr.isActive = false;
        }
    }
}

void MultiOscSynthVoice::renderNextBlock (juce::AudioBuffer<float>& outputBuffer, int startSample, int numSamples)
{
    if (! isVoiceActive() || oscillators.empty())
        return;

    juce::ScopedNoDenormals noDenormals;
    const int numChannels = outputBuffer.getNumChannels();
    auto* const* channels = outputBuffer.getArrayOfWritePointers();

    for (int i = startSample; i < startSample + numSamples; ++i)
    {
        if (glideAlpha < 1.0)
            currentUptimeDelta += (targetUptimeDelta - currentUptimeDelta) * glideAlpha;
        else
            currentUptimeDelta = targetUptimeDelta;

        float pitch = 0.0f, pan = 0.0f, amplitude = 1.0f, pulseWidthOffset = 0.0f;

        for (auto& lfo : lfos)
        {
            if (lfo.rateHz <= 0.0f || lfo.depth <= 0.0f)
                continue;

            const auto l = nextLfoValue (lfo);

            switch (lfo.routing)
            {
                case pitchRouting:  pitch += l; break;
                case panRouting:    pan += l; break;
                // Volume modulation can only lower the level: at depth 0.4 a sine swings the
                // factor down to 0.6, and its positive half is cut off at 1.
                case volumeRouting: amplitude *= std::clamp (1.0f + l, 0.0f, 1.0f); break;
                case pwmRouting:    pulseWidthOffset += l; break;
                default:            break;
            }
        }

        // `pitch` is in semitones, so the LFO at its full depth of 1 bends by one semitone either
        // way.
        const double pitchFactor = pitch == 0.0f ? 1.0 : (double) std::exp2 (pitch * (1.0f / 12.0f));
        pan = std::clamp (pan, -1.0f, 1.0f);
        // Sliding up an octave starts at a ratio of 0.5 and approaches 1. The test guards the
        // division while no target has been set.
        const double glideRatio = targetUptimeDelta > 0.0 ? currentUptimeDelta / targetUptimeDelta : 1.0;

        float sum = 0.0f;
        for (auto& osc : oscillators)
        {
            sum += nextOscillatorValue (osc, pulseWidthOffset) * osc.level;
            osc.phase = wrapPhase (osc.phase + osc.phaseDelta * glideRatio * pitchFactor);
        }

        // The envelope moves before it is applied, so the last sample of a release is already zero
        // when the note is cleared.
        advanceEnvelope();

        const float out = sum * adsr.envelope * velocityGain * masterGain * amplitude;

        if (numChannels == 2)
        {
            // Linear panning: centre puts half the signal in each of the two channels, and full
            // left puts all of it in the first.
            channels[0][i] += out * (1.0f - pan) * 0.5f;
            channels[1][i] += out * (1.0f + pan) * 0.5f;
        }
        else
        {
            for (int ch = 0; ch < numChannels; ++ch)
                channels[ch][i] += out;
        }

        if (! adsr.isActive)
        {
            clearCurrentNote();
            break;
        }
    }
}
