// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Shared/EngineParameterRoute.h"
#include "Shared/ImageStore.h"
#include "Shared/MeterRing.h"
#include "Shared/ParameterState.h"
#include "Shared/PluginParameters.h"
#include "Shared/PluginVariant.h"
#include "Shared/StateHandOff.h"

#include "EffectsProcessor.h"
#include "GUI/SpectrumAnalysis.h"
#include "Parameters/DadaduzoReader.h"
#include "Parameters/InstrumentParameters.h"
#include "Sampler/SamplerProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

/** The audio processor of both plug-in templates, one per plug-in instance.

    The template is the same binary for every exported instrument, so the processor learns what
    it plays while it is built: it finds the data container, appends the instrument's project
    tree to its parameter state, decodes the face's images (the fonts the face carries are not
    registered: it draws with the typefaces the system has), and binds the 240 host parameters
    to the current preset in both directions.

    Threads:
    - message thread: destruction, the editor, level reads, image look-ups, preset selection
      and every write into the instrument tree after construction;
    - construction on any thread (hosts build instances on their own threads): the project
      tree is complete before it joins the parameter state, and no one else sees it until
      the constructor returns;
    - host audio thread: `processBlock` (no allocation, no lock, no file I/O);
    - a host parameter change may arrive on any thread; off the message thread it only raises
      flags: the next audio block sets the engine's copies from it (`engineRoute`), so the
      sound follows from that block on, and a message-thread timer writes it into the preset;
    - the state calls on any thread, never waiting for the message thread (which may be
      waiting for the caller): off it, a save reads the parameters' atomic values and the
      project copy kept by `stateHandOff`, and a restore waits there until the timer
      applies it on the message thread.
    Hand-offs to the face: the meter ring (atomic positions and samples), the analyser block
    (`analyser`: owned by the audio thread until it is ready, then by the face until it hands it
    back) and an atomic count of rendered samples that drives the meter fall.
*/
class VelmorAudioProcessor : public juce::AudioProcessor,
                             public juce::AudioProcessorValueTreeState::Listener,
                             public InstrumentParameters::Listener
{
public:

    explicit VelmorAudioProcessor (PluginVariant variant);
    ~VelmorAudioProcessor() override;

    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;

    /** How long the engine's effects ring on after the input stops, from the current settings
        (delay echoes, reverb, convolution response), so a host that ends a render or stops
        processing by the tail does not cut them. */
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    /** The one program is named after the current preset, or the instrument when there is
        none, or the plug-in: hosts list it and conformance checkers refuse an empty name. */
    const juce::String getProgramName (int) override;
    void changeProgramName (int, const juce::String&) override {}

    /** The parameter state in the framework's binary XML form ("VC2!"): the parameter
        values and the instrument's project tree with the selected preset. */
    void getStateInformation (juce::MemoryBlock& destData) override;

    /** Brings back the selected preset and then the parameter values of a block written by
        getStateInformation. A block that is not one is refused and changes nothing. */
    void setStateInformation (const void* data, int sizeInBytes) override;

    /** Restores a state tree as setStateInformation does; false (and nothing changed) when the
        tree is not a plug-in state. Message thread. */
    bool restoreState (const juce::ValueTree& savedState);

    /** Applies a state that arrived off the message thread, if one is waiting, and renews the
        project copy that saves from other threads read. Message thread; the timer calls it. */
    void applyPendingState();

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    PluginVariant getVariant() const noexcept { return variant; }

    /** Displayed level of an output channel in dB (-100 to 0); -61 before prepareToPlay or
        for a channel the plug-in does not have. Message thread. */
    float getMeterLevel (int channel);

    /** The face image of that exact name, or null. Message thread. */
    const NamedImage* getImage (const juce::String& name) const;

    /** The instrument wrapper the parameters follow, or null when no instrument was loaded. */
    InstrumentParameters* getInstrumentParameters() const noexcept { return instrument; }

    /** The sound engine of the instrument template, or null when no instrument was loaded (and
        always in the effect template). */
    SamplerProcessor* getSamplerProcessor() const noexcept { return samplerProcessor.get(); }

    /** The sound engine of the effect template, or null when no instrument was loaded (and
        always in the instrument template). */
    EffectsProcessor* getEffectsProcessor() const noexcept { return effectsProcessor.get(); }

    /** The preset the parameters drive, or null. Message thread. */
    PresetParameters* getCurrentPreset() const;

    /** The per-note flags of mapped samples the face's keyboards shade by. The plug-in keeps
        the list empty, so no key is shaded. Message thread. */
    std::vector<bool> getMidiNoteHasSamplesMapped() const;

    /** Writes a parameter change into the current preset. Message thread (parameter changes
        from other threads are brought here by the processor itself). */
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    /** Copies the current preset's envelope, LFO and effect values into the host parameters;
        once the parameter listeners are registered, each change comes back and writes its
        group into the preset as the parameter ranges limit and snap it. Message thread. */
    void syncParametersFromPreset();

    /** Sets a parameter (in its own units) through the host notification path, inside a
        change gesture, when the value it would hold differs from its present one. */
    void setParameterIfChanged (int index, float value);

    void presetSelected (int selectedPresetIndex) override;

    /** Appends one line to the step log. Never from the audio thread. */
    static void writeStepLog (const juce::String& message);

    /** The step log's file name in the trace folder. */
    static constexpr const char* stepLogName = "VelmoraExportCrash.txt";

    ImageStore imageStore;
    ParameterState parameters; // its timer starts once the processor is whole
    AnalyserCapture analyser; // output channel 0, handed to the face's spectrum analysers
    std::atomic<bool> isPrepared { false };
    juce::MidiKeyboardState keyboardState;

    /** The open data container, or null when none was found. */
    std::unique_ptr<Dadaduzo::Reader> dadaduzoReader;

private:
    class ParameterRelay;
    class PendingChangeTimer;

    static BusesProperties makeBuses (PluginVariant variant);

    void construct();
    juce::File locateDataContainer (const juce::String& manufacturer, const juce::String& pluginName) const;
    void registerParameterListeners();

    void parameterArrived (int index) noexcept;
    void applyPendingParameterChanges();
    void writeParameterToPreset (int index, float value);
    bool syncingFromPreset = false; // message thread: a preset selection is taking its values back
    juce::RangedAudioParameter* parameterAt (int index) const noexcept { return hostParameters[(size_t) index]; }

    const PluginVariant variant;
    bool holdsFontReference = false;
    std::unique_ptr<SamplerProcessor> samplerProcessor;
    std::unique_ptr<EffectsProcessor> effectsProcessor;
    InstrumentParameters* instrument = nullptr; // the engine's wrapper

    void releaseEngine();

    /** Names the program after the current preset (message thread, or the constructing
        thread); hosts read the copy from any thread. */
    void updateProgramName();
    std::mutex programNameLock;
    juce::String programName { "Default" };

    const std::vector<bool> midiNoteHasSamplesMapped; // created empty, never filled

    std::array<juce::RangedAudioParameter*, PluginParameters::numParameters> hostParameters {};
    EngineParameterRoute engineRoute { hostParameters };
    std::vector<std::unique_ptr<ParameterRelay>> relays;
    std::array<std::atomic<bool>, PluginParameters::numParameters> pendingChange {};
    std::atomic<bool> anyPendingChange { false };
    std::array<std::atomic<bool>, PluginParameters::numParameters> restoredChange {}; // set by a restore off the message thread
    std::unique_ptr<PendingChangeTimer> pendingChangeTimer;
    StateHandOff stateHandOff;
    std::recursive_mutex handOffLock; // the timer's hand-over against saves from other threads

    void selectSavedPreset (const juce::ValueTree& savedState);
    void writeParametersIntoPreset();
    std::optional<float> presetValueOf (PresetParameters& preset, int index) const;
    bool restoringQuietly = false; // message thread: a state applied after a load off it

    std::unique_ptr<juce::XmlElement> createStateXml();
    std::unique_ptr<juce::XmlElement> createPendingStateXml (const juce::ValueTree& pending) const;
    void writePendingChangesInto (juce::ValueTree& project) const;
    void applySavedParameters (const juce::ValueTree& savedState);
    std::atomic<juce::Thread::ThreadID> restoringThread { nullptr }; // a host's thread restoring a state off the message thread

    // Meters: the ring is written by the audio thread; the ramps live on the message thread and
    // fall by the number of samples rendered since the last read.
    RingBuffer meterRing;
    std::vector<juce::LinearSmoothedValue<float>> meterRamps;
    std::vector<float> meterScratch;
    std::atomic<juce::int64> samplesRendered { 0 };
    juce::int64 samplesAtLastMeterRead = 0;
    juce::SpinLock meterLayoutLock; // prepareToPlay against level reads; never on the audio thread
    int meterWindow = 50;
    double meterFallSeconds = 0.7;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelmorAudioProcessor)
};
