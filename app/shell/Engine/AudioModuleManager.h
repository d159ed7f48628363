// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "shell/Engine/PolyphonySynthesiser.h"

#include "EffectsProcessor.h"
#include "Midi/Arpeggiator.h"
#include "Sampler/SamplerProcessor.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <array>
#include <atomic>

/** The engine host of the open project: the sampler, a synth path of its own (multi-oscillator
    voices behind an arpeggiator) and the effects engine, rendered in one of four modes.

    Owned by the hub, which calls `processBlock` from its audio callback; the Playground's engine
    calls the same function from its own callback. It is never registered with a device manager.

    Render modes (`getRenderMode`):
      0 Sampler  the sampler with its own effect chain
      1 Synth    the synth path, then the effects engine; silent while the preset's synth is off
      2 Hybrid   the synth path (played even when off) through the effects engine and the
                 sampler through its own chain, mixed at the hybrid levels
      3 Effects  the device input through the effects engine

    Every sound passes one effect chain once, as in the exported instrument; running the effects
    engine after the sampler would apply each of the preset's effects twice.

    The mode follows the project: after `loadInstrument` and after every preset selection it is
    derived from the current preset's `synthEnabled` by `deriveRenderMode`, the rule the synth
    editor applies when that switch is edited.

    Threads
    - Message thread: construction, `loadInstrument`, the mode and hybrid setters (atomics),
      preset-selection callbacks.
    - Device thread, before audio runs: `audioDeviceAboutToStart` / `prepare`, which make every
      buffer the block path uses. All synth voices exist from construction; the voice count of
      the synth path only limits how many of them play.
    - Audio thread: `processBlock`. It never allocates, logs or touches a file; the only locks
      are the framework synthesisers' own.
*/
class AudioModuleManager final : public juce::AudioIODeviceCallback,
                                 public juce::MidiInputCallback,
                                 private InstrumentParameters::Listener
{
public:
    enum RenderMode : int { sampler = 0, synth = 1, hybrid = 2, effects = 3 };

    static constexpr int maxSynthVoices = 32;
    static constexpr int initialSynthVoices = 16;
    static constexpr int engineChannels = 2;

    AudioModuleManager (const juce::ValueTree& instrumentState, juce::MidiKeyboardState* keyboardState);
    ~AudioModuleManager() override;

    /** Audio thread. Renders into the output channels (cleared first). The inputs are read only
        in Effects mode; pass null and 0 when there are none. Channels beyond the first two stay
        silent. Blocks longer than the prepared size are rendered in prepared-size pieces. */
    void processBlock (const float* const* inputs, int numInputs, float* const* outputs, int numOutputs,
                       int numSamples, juce::MidiBuffer& midi) noexcept;

    /** The same without inputs. */
    void processBlock (float* const* outputs, int numOutputs, int numSamples, juce::MidiBuffer& midi) noexcept;

    /** Prepares every engine and makes the block path's buffers; no block may run meanwhile. */
    void prepare (double sampleRate, int maximumBlockSize);

    // juce::AudioIODeviceCallback: only the start is used (the hub forwards it).
    void audioDeviceAboutToStart (juce::AudioIODevice* device) override;
    void audioDeviceStopped() override {}
    void audioDeviceIOCallbackWithContext (const float* const*, int, float* const*, int, int,
                                           const juce::AudioIODeviceCallbackContext&) override {}

    // juce::MidiInputCallback: queues into this host's own collector, which nothing reads.
    void handleIncomingMidiMessage (juce::MidiInput* source, const juce::MidiMessage& message) override;

    /** Swaps in another project's INSTRUMENT: the sampler and the effects engine follow it, the
        samples are reloaded and the render mode is derived from the new current preset. The
        visual EQ takes its bands from the band records of the design beside the INSTRUMENT (its
        parent's GUI), or has none without them. The constructor does the same. */
    void loadInstrument (const juce::ValueTree& instrumentState);

    /** The mode the engine takes for a preset whose synth switch is `synthEnabled`, coming from
        `current`: on gives Synth; off keeps Hybrid and gives Sampler otherwise. */
    static int deriveRenderMode (int current, bool synthEnabled) noexcept;

    /** Applies `deriveRenderMode` with the current preset's switch (off without a preset). */
    void followCurrentPreset();

    /** Turning Hybrid on sets the levels to 0.5 and 0.5; turning it off goes to Synth when the
        current preset's synth is on and to Sampler otherwise, so the engine never falls silent. */
    void setHybridModeEnabled (bool shouldBeOn);

    void setRenderMode (int mode) noexcept { activeModule.store (mode); }
    int getRenderMode() const noexcept { return activeModule.load(); }

    /** Stores the three values; each level is limited to 0..1. */
    void setHybridParameters (bool hybridMode, float synthLevel, float samplerLevel) noexcept;
    float getSynthLevel() const noexcept { return synthLevel.load(); }
    float getSamplerLevel() const noexcept { return samplerLevel.load(); }

    /** How many synth voices the synth path lets play for the preset's synth mode and voice
        count: mono and legato 1; poly the voice count limited to 1..32; anything else 16. */
    static int synthVoicesFor (int synthMode, int numVoices) noexcept;

    SamplerProcessor& getSampler() noexcept { return samplerEngine; }
    EffectsProcessor& getEffects() noexcept { return effectsEngine; }
    PolyphonySynthesiser& getSynth() noexcept { return synthEngine; }

    /** The sampler's instrument parameters: the ones the pages and the hub use. */
    InstrumentParameters& getInstrumentParameters() noexcept { return samplerEngine.getInstrumentParameters(); }

    bool isPrepared() const noexcept { return preparedBlockSize > 0; }

private:
    void presetSelected (int index) override;

    void renderBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) noexcept;
    void renderSynth (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, bool withEffects, bool force) noexcept;
    void renderHybrid (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) noexcept;
    bool currentPresetHasSynthEnabled();

    /** Message thread: the visual EQ's bands from the band records of the project's design. */
    void loadVisualEQBands (const juce::ValueTree& instrumentState);

    juce::MidiKeyboardState* keyboardState;
    juce::MidiMessageCollector collector;
    SamplerProcessor samplerEngine;
    PolyphonySynthesiser synthEngine;
    Arpeggiator arpeggiator;
    EffectsProcessor effectsEngine;

    std::atomic<int> activeModule { sampler };
    std::atomic<bool> hybridMode { true };
    std::atomic<float> synthLevel { 0.5f };
    std::atomic<float> samplerLevel { 0.5f };

    // Made in prepare, used only by the block path.
    int preparedBlockSize = 0;
    juce::AudioBuffer<float> synthScratch, samplerScratch;
    juce::MidiBuffer synthMidi, samplerMidi, pieceMidi;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioModuleManager)
};
