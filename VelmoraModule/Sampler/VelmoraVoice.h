// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DSP/ADSR.h"
#include "DSP/LFO.h"
#include "Sampler/VelmoraSound.h"

#include <array>

/** Voice-wide values the engine pushes into every sampler voice. */
struct VelmoraVoiceParameters
{
    double pitchWheelRangeSemitones = 0.0;
    double glideTimeSecs = 0.0;
    LfoParameters lfoParameters;
    SynthMode synthMode = poly;
};

/** A note that arrived while the voice was fading out; it starts when the fade has ended. */
struct PendingNoteInfo
{
    int midiNoteNumber = 0;
    float velocity = 0.0f;
    VelmoraSound::Ptr sound; ///< counted, so the sound outlives its removal until the note starts
    int pitchWheelPosition = 8192;
    bool isLegato = false;
};

/** A framework synthesiser voice that plays one `VelmoraSound`: linear interpolation, glide,
    pitch wheel, forward loops with a crossfade, start and end fades, the module envelope and
    an LFO routed to pan or pitch. In the mono modes the voice keeps a stack of held keys.

    Positions (playback range, loop, read position) count source samples; the envelope, the
    smoothing ramps and the fades count time, so a sample plays with the same envelope and
    fades whatever its own rate.

    Threads: everything runs on the audio thread inside the synthesiser's lock, except
    construction and the playback-rate setter (message thread, while the voice is not in use).
    Nothing here allocates after construction.
*/
class VelmoraVoice : public juce::SynthesiserVoice
{
public:
    VelmoraVoice (double sampleRate, int samplesPerBlock);
    ~VelmoraVoice() override;

    bool canPlaySound (juce::SynthesiserSound* sound) override;
    void startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound* sound, int currentPitchWheelPosition) override;
    void stopNote (float velocity, bool allowTailOff) override;
    bool isVoiceActive() const override;
    void pitchWheelMoved (int newPitchWheelValue) override;
    void controllerMoved (int controllerNumber, int newControllerValue) override;
    void renderNextBlock (juce::AudioBuffer<float>& outputBuffer, int startSample, int numSamples) override;
    using juce::SynthesiserVoice::renderNextBlock;

    /** Message thread, while the voice is idle: the envelope and the LFO follow the rate. */
    void setCurrentPlaybackSampleRate (double newRate) override;

    /** Stores the values; legato follows the mode, the LFO takes rate and type. */
    void setVoiceParameters (const VelmoraVoiceParameters& newParameters) noexcept;
    const VelmoraVoiceParameters& getVoiceParameters() const noexcept { return voiceParams; }

    /** True while the quick fade of a stolen or killed note runs. */
    bool getIsFading() const noexcept { return isFading; }

    void triggerNote (int midiNoteNumber, float velocity, VelmoraSound* sound, int pitchWheelPosition, bool isLegato);
    void clearNote();
    void addToNoteStack (int midiNoteNumber);
    void removeFromNoteStack (int midiNoteNumber);
    void transitionToNote (int midiNoteNumber);

    int getCurrentlyPlayingMidiNote() const noexcept { return currentlyPlayingMidiNote; }
    int getNumHeldNotes() const noexcept { return numHeldNotes; }
    double getSourceSamplePosition() const noexcept { return sourceSamplePosition; }

    static constexpr double pointSmoothingSeconds = 0.05;
    static constexpr double gainSmoothingSeconds = 0.09;

private:
    using Linear = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;

    bool isMonoMode() const noexcept { return voiceParams.synthMode == mono || voiceParams.synthMode == mono_legato; }
    VelmoraSound* getPlayingSound() const noexcept;
    void setPanTargets (float pan) noexcept;
    void startPendingNote();
    bool removeHeldNote (int midiNoteNumber) noexcept;
    double getPlaybackRate() const noexcept;

    /** Renders until the block or the note ends (`ended`); returns the samples rendered. */
    int renderSegment (VelmoraSound& sound, juce::AudioBuffer<float>& output, int startSample, int numSamples, bool& ended);

    /** No ramp, no LFO and no quick fade: the run can skip the per-sample rules. */
    bool canRenderSteadily() const noexcept;

    double preparedSampleRate;
    int preparedBlockSize;
    bool hasAvx2; ///< asked at construction: the first answer may read system information

    bool isLegatoMode = false;
    bool isKeyHeld = false; ///< a key of the note stack is held (the framework has its own key flag)
    std::array<int, 128> heldNotes {};
    int numHeldNotes = 0;
    int currentlyPlayingMidiNote = -1;
    VelmoraVoiceParameters voiceParams;
    bool isFading = false;
    VelmoraSound::Ptr currentSound;
    PendingNoteInfo pendingStartNoteInfo;
    bool startNotePending = false;
    kvo::ADSR adsr;
    kvo::ADSRParameters envelopeInUse;
    LFO lfo;

    juce::SmoothedValue<double, juce::ValueSmoothingTypes::Multiplicative> pitchRatio { 1.0 };
    Linear sampleTuneOffset { 1.0f };
    Linear gain { 1.0f };
    Linear lpan { 0.0f }, rpan { 0.0f };
    Linear sampleStart { 0.0f }, sampleEnd { 1024.0f }, loopStart { 0.0f }, loopEnd { 1024.0f };
    float velocityGain = 1.0f;
    juce::Range<int> previousPlaybackRange { 0, 1024 }, previousLoopRange { 0, 1024 };
    double pitchWheelOffset = 1.0;
    double modulatedPitchMin = 0.0, modulatedPitchMax = 0.0;
    double sourceSamplePosition = 0.0;
    double modWheelValue = 0.0;
    bool oneShot = false;
    bool isLooping = false;
    float currentPan = -1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelmoraVoice)
};
