// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DSP/TripleBuffer.h"
#include "Parameters/PresetRecords.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <bitset>
#include <memory>
#include <utility>

/** Playback values of one sampled sound. Positions are in samples of the source file. */
struct VelmoraSoundParameters
{
    juce::Range<int> velocityRange { 0, 127 };
    juce::Range<int> playbackRange { 0, 1024 };
    LoopMode loopMode = no_loop;
    juce::Range<int> loopRange { 0, 1024 };
    float gain = 1.0f;          ///< linear
    float pan = 0.0f;           ///< 0 = left .. 1 = right
    int tune = 0;               ///< semitones
    float fade = 0.001f;        ///< loop crossfade as a fraction of the loop, 0 .. 1
    bool oneShot = false;
    float fadeInSeconds = 0.0f;
    float fadeOutSeconds = 0.0f;
    float pitchShift = 0.0f;    ///< semitones (the layer's)

    bool operator== (const VelmoraSoundParameters& other) const noexcept;
    bool operator!= (const VelmoraSoundParameters& other) const noexcept { return ! operator== (other); }
};

class LayerParameters;

/** Everything the engine derives for a sound from its sample and layer wrappers, built on the
    message thread and handed to the audio thread as a whole. */
struct VelmoraSoundSettings
{
    std::bitset<128> keys, velocities;
    int rootNote = 60;
    int rrGroup = 1;
    VelmoraSoundParameters params;

    /** Factors applied to the preset's envelope: the layer's attack, decay x sample decay,
        layer sustain x sample sustain, and the layer's release percentages as fractions. */
    float attackScale = 1.0f, decayScale = 1.0f, sustainScale = 1.0f, releaseScale = 1.0f;

    /** The sample's own share of the values above (linear gain, pan -100 .. 100, decay and
        sustain fractions), which the layer's settings combine with. */
    float sampleGain = 1.0f, samplePan = 0.0f, sampleDecayScale = 1.0f, sampleSustainScale = 1.0f;

    /** The layer wrapper whose atomic copies give the layer's share, or null: then the values
        stay as published. It outlives the sound's use of it (wrappers are retired, not freed). */
    const LayerParameters* layer = nullptr;

    /** Combines the sample's share with the layer's current copies into `params` and the
        envelope factors. Any thread: reads atomics only. */
    void applyLayer() noexcept;
};

/** One sample of the current preset decoded into memory, with the keys, velocities, root note,
    round-robin group and playback values the sampler voice plays it by.

    The audio is read once at construction: at most two channels and at most the given number
    of seconds at the file's own rate, followed by four guard samples (the file's next samples,
    or silence) so that interpolation may read one sample past the end.

    Threads. The engine builds a sound on the message thread and adds it to the synthesiser;
    from then on the audio data is never written again (a reversal makes a new sound). The
    settings the voices read (keys, velocities, root, group, playback values, envelope) belong
    to the audio thread: the message thread hands new ones over with `publishSettings`, and
    the audio thread takes them with `applyPublishedSettings` at the start of a block.
*/
class VelmoraSound : public juce::SynthesiserSound
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<VelmoraSound>;
    using NoteSet = std::bitset<128>;
    using SoundID = std::pair<int, int>; ///< (layer ID, sample ID)

    static constexpr int numGuardSamples = 4;

    VelmoraSound (int index, SoundID id, const juce::String& name, juce::AudioFormatReader& source,
                  const NoteSet& notes, const NoteSet& velocities, int midiNoteForNormalPitch,
                  double attackTimeSecs, double releaseTimeSecs, double maxSampleLengthSeconds,
                  float pitchOffset, bool reversed = false);

    ~VelmoraSound() override;

    bool appliesToNote (int midiNoteNumber) override;
    bool appliesToChannel (int) override { return true; }

    /** The key bit of the note and the velocity bit at the integer part of velocity x 127. */
    bool appliesToNoteTrigger (int midiNoteNumber, float velocity) const noexcept;

    /** Reverses the first `length` samples of every channel in place; the guard samples stay
        at the end. Only while no voice can read the sound (construction, a fresh copy). */
    void reverse() noexcept;

    /** A new sound with the same audio in the other order and the same settings: how the
        engine reverses a sound that voices may be playing. Message thread. */
    Ptr createReversedCopy() const;

    /** Whether the audio runs backwards compared with the file. */
    bool isReversed() const noexcept { return reversed; }

    // Audio thread once the sound is shared (construction code may call them before).
    void updateKeyRange (NoteSet& newKeys) noexcept { std::swap (midiNotes, newKeys); }
    void updateVelRange (const NoteSet& newVelocities) noexcept { velocityRange = newVelocities; }
    void updateRoot (int newRoot) noexcept { midiRootNote = newRoot; }
    void setEnvelopeParameters (const kvo::ADSRParameters& newParameters) noexcept { adsrParams = newParameters; }
    const kvo::ADSRParameters& getEnvelopeParameters() const noexcept { return adsrParams; }
    void setSamplerParameters (const VelmoraSoundParameters& newParameters) noexcept { soundParams = newParameters; }
    const VelmoraSoundParameters& getSampleParameters() const noexcept { return soundParams; }
    int getRRGroup() const noexcept { return rrGroup; }
    void setRRGroup (int group) noexcept { rrGroup = group; }
    int getMidiRootNote() const noexcept { return midiRootNote; }

    /** The preset's envelope scaled by this sound's layer and sample percentages. */
    void applyEnvelope (const kvo::ADSRParameters& presetEnvelope) noexcept;

    // Constant after construction: any thread.
    const juce::AudioBuffer<float>* getAudioData() const noexcept { return data.get(); }
    const juce::String& getName() const noexcept { return name; }
    SoundID getSoundID() const noexcept { return soundID; }
    int getNoteOffset() const noexcept { return (int) pitchOffset; }
    float getPitchOffset() const noexcept { return pitchOffset; }
    double getSourceSampleRate() const noexcept { return sourceSampleRate; }
    int getLength() const noexcept { return length; }

    /** Message thread: hands a complete set of settings to the audio thread. */
    void publishSettings (const VelmoraSoundSettings& settings) noexcept;

    /** Message thread: the settings last published (or those of construction). */
    const VelmoraSoundSettings& getPublishedSettings() const noexcept { return published; }

    /** Audio thread: takes the newest published settings, if any, with the layer's share as
        its copies hold it now; true when it took some. */
    bool applyPublishedSettings() noexcept;

    /** Audio thread: takes the layer's share from its copies again (a layer value the audio
        side set ahead of the tree). The envelope factors change: apply the envelope after. */
    void refreshLayerShare() noexcept;

    static void setRange (NoteSet& set, juce::Range<int> range) noexcept;
    static juce::Range<int> getAsRange (const NoteSet& set) noexcept;

    /** Position in the synthesiser's sound list; kept current by the engine. */
    int soundIndex = 0;

private:
    VelmoraSound (const VelmoraSound& other, bool reverseAudio);
    void takeSettings (const VelmoraSoundSettings& settings) noexcept;

    SoundID soundID;
    juce::String name;
    std::unique_ptr<juce::AudioBuffer<float>> data;
    double sourceSampleRate = 0.0;
    NoteSet midiNotes;
    NoteSet velocityRange;
    int length = 0;
    int midiRootNote = 60;
    float pitchOffset = 0.0f;
    int rrGroup = 1;
    kvo::ADSRParameters adsrParams;
    VelmoraSoundParameters soundParams;
    bool reversed = false;
    float attackScale = 1.0f, decayScale = 1.0f, sustainScale = 1.0f, releaseScale = 1.0f;

    VelmoraSoundSettings published;
    Velmora::DSP::TripleBuffer<VelmoraSoundSettings> handOff;
    VelmoraSoundSettings current; // audio thread: the settings in use

    JUCE_LEAK_DETECTOR (VelmoraSound)
};
