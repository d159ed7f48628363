// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DSP/AudioSettings.h"
#include "DSP/PostChainModulation.h"
#include "DSP/SilenceGate.h"
#include "DSP/StereoChain.h"
#include "DSP/StereoChainUpdater.h"
#include "Midi/Arpeggiator.h"
#include "Parameters/DadaduzoReader.h"
#include "Parameters/InstrumentParameters.h"
#include "Sampler/VelmoraSynthesiser.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <map>
#include <vector>

/** The sound engine of one instrument: the samples of the current preset as sounds in a
    synthesiser of sampler voices (and synth voices when the preset's synth is on), an optional
    arpeggiator in front, the 14-stage effect chain and the post-chain flanger, tremolo and
    auto-pan behind.

    Owned by the desktop program's engine host and by the instrument plug-in's processor, which
    construct it over an INSTRUMENT tree (the plug-in also hands over its data container reader),
    call `prepareSampler` before audio starts and `processBlock` for every block.

    Threads
    - Message thread: construction, `prepareSampler` (while no block runs; a plug-in host may call it on its own thread), `loadPreset`,
      `loadFXPreset`, `reloadSamples`, `loadFile`, every listener call and the 100 ms timer.
      This is the only side that reads the wrappers' trees or walks their layer and sample
      lists: it derives each sound's settings there and hands them over (`VelmoraSound::
      publishSettings`); listener calls otherwise only raise atomic flags.
    - Audio thread: `processBlock` (and through it the flag updates, the envelope, the chain
      settings). It reads the current preset only through a pointer the message thread
      publishes, withdrawn (waiting for a running block to end) before that preset's wrapper can
      be deleted. It never allocates, locks anything but the synthesiser's own lock, logs or
      touches a file; note traces are queued and written by the timer.
    - Sounds and voices are added and removed on the message thread under the synthesiser's lock;
      removed sounds are kept until no voice holds them and freed by the timer, so the audio
      thread never frees a sound.
*/
class SamplerProcessor : public InstrumentParameters::Listener,
                         public PresetParameters::Listener,
                         public LayerParameters::Listener,
                         public SampleParameters::Listener,
                         private juce::Timer
{
public:
    using SoundID = VelmoraSound::SoundID;

    explicit SamplerProcessor (const juce::ValueTree& instrumentState, Dadaduzo::Reader* reader = nullptr);
    ~SamplerProcessor() override;

    void prepareSampler (double sampleRate, int samplesPerBlock, int numInChannels, int numOutChannels);
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi);

    /** A PRESET is wrapped in a new INSTRUMENT; any other tree is used as the instrument. Loads
        no sample: the caller follows with `reloadSamples`. */
    void loadPreset (const juce::ValueTree& tree);

    /** Copies an FX chain preset into the preset at `selectedPresetIndex`, without undo, and
        forces the next parameter update. */
    void loadFXPreset (const juce::File& file);

    /** Rebuilds every sound from the samples of the current preset (file or container). */
    void reloadSamples();

    /** Adds the sound of a newly added sample and records its length and loop points. */
    void loadFile (const juce::File& file, int layerIndex, int sampleIndex);

    std::vector<SampleParameters*> getAllSampleParams();

    /** The snapshot of the current preset (defaults without one). Any thread. */
    EffectParams getEffectParams() const noexcept;

    InstrumentParameters& getInstrumentParameters() noexcept { return instrumentParameters; }

    /** The current preset as last published to the audio thread; null when there is none. */
    PresetParameters* getPresetParameters() const noexcept { return audioPreset.load(); }

    /** Sounds in the synthesiser, the synth sound included. */
    int getNumSamplerSounds() const noexcept { return samplerSynth.getNumSounds(); }

    /** Audio thread, before a block: the host tempo; 0 or less means 120. */
    void setTempoBpm (double bpm) noexcept;

    /** Audio thread, before `processBlock`: whether the host renders offline. */
    void setNonRealtime (bool isNonRealtime) noexcept { FXChain.setNonRealtime (isNonRealtime); }

    /** How long the effect chain keeps sounding after the voices fall silent (delay echoes,
        reverb, convolution response), in seconds. Any thread. */
    double getTailLengthSeconds() const noexcept;

    /** Audio thread, before `processBlock`: sets a value of the playing preset for the next
        block, ahead of its tree, which the caller writes on the message thread afterwards
        (a plug-in's host automation). Raises what a tree change of the property would: voice
        values and the arpeggiator follow in the next block; a new voice count still waits for
        the timer, which builds the voices. */
    void applyPresetValue (PresetParameters::CopyTarget target, float value) noexcept;

    /** Audio thread, before `processBlock`: sets one setting (`lLayerIDs`) of the playing
        preset's layer at `layerPosition` for the next block, ahead of its tree; nothing when
        the preset has no layer there (or it lies beyond `PresetParameters::numAudioLayers`). */
    void applyLayerValue (int layerPosition, int setting, float value) noexcept;

    /** Message thread: rebuilds the voice set when the kinds or counts differ from the preset's. */
    void updateNumVoices();

    /** Pushes the voice-wide values of the current preset into every voice. */
    void updateVoices();

    /** Every voice stops at once (quick fade), under the synthesiser's lock. */
    void killAllVoices();

    VelmoraSound* getSamplerSound (SoundID ids) const;
    void addSoundToSampleMap (juce::SynthesiserSound* sound, SoundID ids);
    void removeSoundFromSampleMap (SoundID ids);
    void removeSound (int soundIndex);

    /** Audio thread: takes the sound settings the message thread published; true when any. */
    bool updateSampleSettings();

    /** Audio thread: the preset envelope, scaled per sound, and unscaled for the synth voices. */
    void updateEnvelope (const EffectParams& effectParams);

    /** For inspection (tests, meters): the synthesiser with its sounds and voices. */
    VelmoraSynthesiser& getSynthesiser() noexcept { return samplerSynth; }

    const AudioSettings& getAudioSettings() const noexcept { return audioSettings; }

    /** True while the effect chain and its modulation skip their work: the voices are silent
        and nothing the effects held is left to come out. Any thread. */
    bool isEffectSectionAsleep() const noexcept { return effectGate.isAsleep(); }

    // InstrumentParameters::Listener
    void newInstrumentLoaded() override;
    void presetSelected (int selectedPresetIndex) override;

    // PresetParameters::Listener
    void numVoicesChanged() override;
    void voiceParametersChanged() override;
    void layerParametersChanged() override;
    void sampleParametersChanged() override;
    void layerAdded (int layerIndex, int layerID) override;
    void layerRemoved (int layerIndex, int layerID) override;
    void sampleAdded (const juce::File& file, std::pair<int, int> soundIndexes, std::pair<int, int> soundIDs) override;
    void sampleRemoved (std::pair<int, int> soundIndexes, std::pair<int, int> soundIDs) override;
    void synthParametersChanged() override;

    // LayerParameters::Listener (sampleRemoved above serves both)
    using LayerParameters::Listener::sampleAdded;
    void layerPitchShifted() override;

    // SampleParameters::Listener
    void samplePropertyChanged (int sampleIndex, int layerIndex, const juce::Identifier& propertyId) override;

    /** MIDI events left out of a block because it held more than the arpeggiator's copies
        have room for (about 1800 short events). Any thread. */
    int getNumDroppedMidiEvents() const noexcept;

    static constexpr int numSynthVoices = 8;
    static constexpr double maxSampleLengthSeconds = 10.0;

private:

    void timerCallback() override;

    void updateParameters (const EffectParams& effectParams, const PresetParameters& preset);
    void updateVoices (const PresetParameters& preset);
    static EffectParams makeEffectParams (const PresetParameters* preset) noexcept;
    void processChain (juce::AudioBuffer<float>& buffer) noexcept;
    juce::MidiBuffer& runArpeggiator (juce::MidiBuffer& midi, const PresetParameters& preset, int numSamples) noexcept;
    void copyBlockMidi (const juce::MidiBuffer& midi) noexcept;

    void publishPreset();
    void registerWithCurrentPreset();
    void applyArpeggiatorSettings();
    void applyArpeggiatorSettings (const PresetParameters& preset) noexcept;
    void raiseAllUpdateFlags();

    /** Message thread: derives every sound's settings from its sample and layer wrappers and
        hands them to the audio thread. */
    void publishSoundSettings();
    void reconcileReversedSounds();
    bool currentPresetHasSample (SoundID ids) const;
    void retireSound (juce::SynthesiserSound* sound);
    void freeRetiredSounds();
    void renumberSounds();
    std::unique_ptr<juce::AudioFormatReader> openSampleAudio (SampleParameters& sample, juce::int64& uniqueID);
    VelmoraSound::Ptr makeSound (SampleParameters& sample, int layerID, const juce::String& name, juce::AudioFormatReader& reader);

    juce::ValueTree state;
    InstrumentParameters instrumentParameters;

    std::atomic<bool> currentlyProcessing { false };
    std::atomic<bool> updateVoiceCount { false };
    std::atomic<bool> updateVoiceParameters { false };
    std::atomic<bool> updateSampleParameters { false };
    std::atomic<bool> forceUpdateParameters { false };
    std::atomic<bool> updateLayerValues { false }; ///< a layer copy changed ahead of its tree
    std::atomic<PresetParameters*> audioPreset { nullptr };

    AudioSettings audioSettings;
    VelmoraSynthesiser samplerSynth;
    Arpeggiator arpeggiator;
    std::map<SoundID, VelmoraSound*> sampleMap;
    StereoChain FXChain;
    int chainChannels = 2;   // the channels the chain was prepared for
    StereoChainUpdater chainUpdater;
    PostChainModulation postChain;
    SilenceGate effectGate;   // skips the chain and the modulation while both have nothing to do
    Dadaduzo::Reader* m_dadaduzoReader = nullptr;
    juce::AudioFormatManager formatManager;
    std::atomic<double> currentTempoBpm { 120.0 };
    std::vector<SoundID> removeSoundIDs;

    // Audio side.
    juce::MidiBuffer arpeggiatorMidi, arpeggiatorTail;
    std::atomic<int> droppedMidiEvents { 0 };
    bool arpeggiatorWasRunning = false;
    kvo::ADSRParameters lastSoundEnvelope { -1.0f, -1.0f, -1.0f, -1.0f };
    kvo::ADSRParameters lastSynthEnvelope { -1.0f, -1.0f, -1.0f, -1.0f };

    // The timer's pace: busy while anything waits for it or the engine sounds, resting (one
    // look a second) once nothing has happened for a while. Message-thread work that raises a
    // flag for it wakes it at once; blocks with notes or sound bring it back within a second.
    static constexpr int busyIntervalMs = 100;
    static constexpr int restingIntervalMs = 1000;
    static constexpr int quietTicksBeforeResting = 20;
    void wakeTimer();
    void applyTimerWork();
    void paceTimer();
    int quietTicks = 0;
    std::atomic<bool> soundedSinceLastTick { false };

    /** Wakes the timer from a thread that prepares the engine off the message thread. */
    struct TimerWaker final : public juce::AsyncUpdater
    {
        explicit TimerWaker (SamplerProcessor& o) : owner (o) {}
        ~TimerWaker() override { cancelPendingUpdate(); }
        void handleAsyncUpdate() override { owner.wakeTimer(); }
        SamplerProcessor& owner;
    };

    TimerWaker timerWaker { *this };

    // Message side.
    juce::ReferenceCountedArray<juce::SynthesiserSound> retiredSounds;
    std::atomic<bool> soundSettingsRetryPending { false }; ///< set by any thread, taken by the timer
    int soundUpdateDepth = 0; ///< inside a reload or a settings update (they may write the tree)

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SamplerProcessor)
};
