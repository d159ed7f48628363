// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DSP/AudioSettings.h"
#include "DSP/PostChainModulation.h"
#include "DSP/SilenceGate.h"
#include "DSP/StereoChain.h"
#include "DSP/StereoChainUpdater.h"
#include "DSP/VisualEQProcessor.h"
#include "Parameters/InstrumentParameters.h"
#include "Utils/RegularFile.h"

#include <juce_events/juce_events.h>

#include <atomic>

/** The sound engine of an instrument without voices: runs the effect settings of the
    instrument's current preset over incoming audio, in place. Per block: the 14-stage chain,
    then the flanger, tremolo and auto-pan, then the visual EQ processing.

    The effect plug-in's processor and the desktop program's engine host each own one, built
    over an INSTRUMENT tree. It follows the current preset through the instrument wrapper and
    also loads FX chain preset files into it.

    Threads:
    - message thread: construction, `prepareEffects` (while no block runs), `loadFXPreset` and
      every listener call. A listener call only refreshes what the audio thread reads (the
      current preset and the preset's visual-EQ switch, each an atomic) and raises the force
      flag.
    - audio thread: `processBlock` and `setTempoBpm`. A block reads the preset only through the
      wrapper's atomic copies; it never touches the value tree, allocates or locks.
    - any thread: `getEffectParams`, `getPresetParameters`.

    A tree swapped in with `getInstrumentParameters().loadState` announces nothing; call
    `newInstrumentLoaded` afterwards so the engine follows its preset.
*/
class EffectsProcessor : public InstrumentParameters::Listener,
                         public PresetParameters::Listener,
                         private juce::Timer
{
public:
    explicit EffectsProcessor (const juce::ValueTree& instrumentState);
    ~EffectsProcessor() override;

    /** Prepares every stage for the device or host settings, bypasses all stages but the
        master gain (0 dB), restarts the cutoff ramp and the post-chain phases, and makes the
        next block load the current preset in full. The convolution reverb's response of the
        current preset is built before it returns, so the first block already plays it. */
    void prepareEffects (double sampleRate, int samplesPerBlock, int numInChannels, int numOutChannels);

    /** In place. MIDI is ignored. Without a current preset, or before `prepareEffects`, the
        buffer is left as it came. */
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) noexcept;

    /** Copies an FX chain preset into the current preset as the undo step "Load FX Preset".
        A missing, unreadable or foreign file changes nothing, and so does one whose save was
        cut short (FXPresetFile::read) unless it is read `asItIs`. */
    void loadFXPreset (const juce::File& file, Velmora::Platform::Reading reading = Velmora::Platform::Reading::document);

    /** The current preset's effect values; the defaults without a current preset. */
    EffectParams getEffectParams() const noexcept;

    /** The tempo for note-synchronised delay times; 120 for anything not above 0. */
    void setTempoBpm (double bpm) noexcept;

    /** Audio thread, before `processBlock`: whether the host renders offline. */
    void setNonRealtime (bool isNonRealtime) noexcept { FXChain.setNonRealtime (isNonRealtime); }

    /** How long the current settings keep sounding after the input stops (delay echoes,
        reverb, convolution response), in seconds. Any thread. */
    double getTailLengthSeconds() const noexcept;

    /** Audio thread, before `processBlock`: sets a value of the current preset for the next
        block, ahead of its tree, which the caller writes on the message thread afterwards
        (a plug-in's host automation). Every block reads the whole preset, so nothing else
        needs raising. */
    void applyPresetValue (PresetParameters::CopyTarget target, float value) noexcept;
    double getTempoBpm() const noexcept { return currentTempoBpm.load (std::memory_order_relaxed); }

    Velmora::DSP::VisualEQProcessor& getVisualEQProcessor() noexcept { return visualEQProcessor; }
    InstrumentParameters& getInstrumentParameters() noexcept { return instrumentParameters; }
    PresetParameters* getPresetParameters() const noexcept { return currentPreset.load (std::memory_order_acquire); }

    const AudioSettings& getAudioSettings() const noexcept { return audioSettings; }
    const StereoChain& getChain() const noexcept { return FXChain; }

    /** True while the effect section skips its work: silence came in and nothing it held is
        left to come out. Any thread. */
    bool isEffectSectionAsleep() const noexcept { return effectGate.isAsleep(); }
    const PostChainModulation& getPostChainModulation() const noexcept { return postChainModulation; }

    // InstrumentParameters::Listener
    void newInstrumentLoaded() override;
    void presetSelected (int selectedPresetIndex) override;
    void presetAdded (int presetIndex) override;
    void presetRemoved (int presetIndex) override;
    void presetOrderChanged() override;

private:
    /** Watches the current PRESET tree for its visual-EQ settings child and keeps that child's
        "enabled" switch (on when the child or the property is absent) in an atomic. */
    class VisualEQSwitchWatcher final : private juce::ValueTree::Listener
    {
    public:
        explicit VisualEQSwitchWatcher (std::atomic<bool>& target) : isOn (target) {}
        ~VisualEQSwitchWatcher() override { watched.removeListener (this); }

        void watch (const juce::ValueTree& presetState);

    private:
        void refresh();
        void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
        void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
        void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override;
        void valueTreeChildOrderChanged (juce::ValueTree& parent, int oldIndex, int newIndex) override;
        void valueTreeRedirected (juce::ValueTree& tree) override;

        std::atomic<bool>& isOn;
        juce::ValueTree watched;
    };

    void updateParameters (const AudioSettings& settings, const EffectParams& effectParams) noexcept;
    void processPhaseOneModulation (juce::AudioBuffer<float>& buffer, const EffectParams& effectParams) noexcept;

    /** Message thread: points the audio thread at the wrapper's current preset, watches its
        tree and registers with it. */
    void followCurrentPreset();

    void timerCallback() override {}

    juce::ValueTree state;
    InstrumentParameters instrumentParameters;
    AudioSettings audioSettings;
    StereoChain FXChain;
    Velmora::DSP::VisualEQProcessor visualEQProcessor;

    // The cut filter's ramp (0.125 s) and previous design, and the previous master gain.
    StereoChainUpdater chainUpdater;

    // The flanger and the tremolo and auto-pan phases.
    PostChainModulation postChainModulation;
    SilenceGate effectGate;   // skips chain, modulation and EQ while silence comes in and nothing is left to come out

    std::atomic<double> currentTempoBpm { 120.0 };
    std::atomic<bool> forceUpdateParameters { false };

    std::atomic<PresetParameters*> currentPreset { nullptr };
    std::atomic<bool> visualEQStateEnabled { true };
    VisualEQSwitchWatcher visualEQSwitchWatcher { visualEQStateEnabled };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EffectsProcessor)
};
