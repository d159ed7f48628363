// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <vector>

/** The sound of the desktop program's synth mode: every note, every channel. */
class MultiOscSynthSound final : public juce::SynthesiserSound
{
public:
    bool appliesToNote (int) override { return true; }
    bool appliesToChannel (int) override { return true; }
};

/** A self-contained synth voice: table oscillators summed, one LFO, a linear envelope, a voice
    mode with glide and a master level.

    The desktop engine host sets it from the preset before each block; the setters, note
    handlers and rendering all run on the audio thread inside the synthesiser's lock and
    allocate nothing, except `addOscillator` beyond `reservedOscillators`, which belongs to
    set-up. Setters keep the running state (phases, LFO position, envelope level), so calling
    them every block is harmless.

    Numbers follow the choice lists of the parameter tables: oscillator types 0 sine, 1 saw,
    2 square, 3 triangle; LFO types Sine, Saw, Square, Triangle, Random, Noise, Sample & Hold,
    Sine & Saw (Random, Noise and Sample & Hold all draw a new value every sample); LFO routings None, Pitch, Pan, Filter, Volume, PWM, Osc Mix, Ring Mod (Filter,
    Osc Mix and Ring Mod have no target in this voice); voice mode 2 is legato.
*/
class MultiOscSynthVoice final : public juce::SynthesiserVoice
{
public:
    static constexpr int TABLE_SIZE = 2048;
    static constexpr size_t reservedOscillators = 8;

    struct OscillatorState
    {
        int type = 0;
        float level = 0.5f;
        float detune = 0.0f; ///< semitones
        float pulseWidth = 0.5f;
        double phase = 0.0;      ///< table position
        double phaseDelta = 0.0; ///< table entries per sample
    };

    struct LfoState
    {
        int type = 0;
        float rateHz = 0.0f;
        float depth = 0.0f;
        int routing = 0;
        float phase = 0.0f; ///< 0 to 1
    };

    struct SimpleADSR
    {
        float envelope = 0.0f;
        float attackRate = 0.01f, decayRate = 0.003f, sustainLevel = 0.7f, releaseRate = 0.005f; ///< per sample
        bool isActive = false;
        bool isGateOn = false;
        bool isAttacking = false; ///< rising towards 1; afterwards the level decays to sustain
    };

    MultiOscSynthVoice();

    bool canPlaySound (juce::SynthesiserSound*) override { return true; }
    void startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound*, int currentPitchWheelPosition) override;
    void stopNote (float velocity, bool allowTailOff) override;
    void pitchWheelMoved (int) override {}
    void controllerMoved (int, int) override {}
    void renderNextBlock (juce::AudioBuffer<float>& outputBuffer, int startSample, int numSamples) override;
    using juce::SynthesiserVoice::renderNextBlock;
    void setCurrentPlaybackSampleRate (double newRate) override;

    void addOscillator (int type, float level, float detuneSemitones, float pulseWidth);
    void setWaveform (int type);
    /** Whole semitones: the note plus the detune is truncated toward zero (0.7 plays the note
        itself, -0.5 one semitone lower). */
    void setDetune (float detuneSemitones);
    void setPulseWidth (float pulseWidth);
    /** Leaves one LFO with the type (0 .. 7), rate, depth (0.01 .. 1) and routing; its phase
        runs on when one was already there. */
    void setLfo (int type, float rateHz, float depth, int routing);
    void setADSR (float attackSeconds, float decaySeconds, float sustainLevel, float releaseSeconds);
    void setVoiceMode (int mode, float glideTimeSeconds);
    void setLevel (float newLevel) noexcept { masterGain = newLevel; }

    const SimpleADSR& getEnvelope() const noexcept { return adsr; }

private:
    double effectiveSampleRate() const noexcept { return sampleRate > 0.0 ? sampleRate : 44100.0; }
    void updateEnvelopeRates() noexcept;
    void updateGlide() noexcept;
    float nextLfoValue (LfoState& lfo) noexcept;
    float nextOscillatorValue (const OscillatorState& osc, float pulseWidthOffset) const noexcept;
    void advanceEnvelope() noexcept;

    std::vector<OscillatorState> oscillators;
    std::vector<LfoState> lfos;
    double sampleRate = 44100.0;
    float masterGain = 0.5f;
    float velocityGain = 1.0f;
    int synthMode = 1;
    float glideTime = 0.0f;
    double targetUptimeDelta = 0.0, currentUptimeDelta = 0.0;
    double glideAlpha = 1.0;
    SimpleADSR adsr;

    // Envelope times as last given, so a rate change keeps them in seconds.
    float attackSeconds = -1.0f, decaySeconds = 0.0f, releaseSeconds = 0.0f;

    const std::array<float, TABLE_SIZE>& sineTable;
    const std::array<float, TABLE_SIZE>& sawTable;
    const std::array<float, TABLE_SIZE>& squareTable;
    const std::array<float, TABLE_SIZE>& triangleTable;

    juce::Random random;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MultiOscSynthVoice)
};
