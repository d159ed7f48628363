// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Utils/RetiredObjects.h"

#include "Parameters/LayerParameters.h"
#include "Parameters/PresetRecords.h"

#include <array>
#include <atomic>
#include <vector>

/** The live wrapper of one PRESET node: one LayerParameters per LAYER child, an atomic copy
    of every sound-engine value of the preset, the values as parameter records, undoable
    setters, and listeners told which part of the preset changed.

    Owned by InstrumentParameters, one per preset; the engines listen to the current preset.

    Threads: tree changes, setters, layer edits, rebuilds and listener calls on the message
    thread. The record getters read only the atomic copies, one value at a time, and may be
    called from the audio thread (no allocation, no lock); a record may therefore mix values
    from two moments of an edit. A plug-in's audio thread may also set a copy ahead of the tree
    (`setCopy`), for a host change whose tree write follows on the message thread; a tree
    change re-reads only the copy of the property that changed, so such a value is never
    replaced by an older one of a neighbouring property.

    The layer wrappers stay in step with the LAYER children (other children, such as the
    visual-EQ settings, are not layers): a layer inserted in the middle gets its wrapper at
    its position, a removed one loses exactly its own wrapper, and a reorder is followed at
    once, without deleting any wrapper; the index properties are rewritten on the message
    thread afterwards, and then `layersOrderChanged` is sent.
*/
class PresetParameters : public juce::ValueTree::Listener,
                         public LayerParameters::Listener,
                         private juce::AsyncUpdater
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void numVoicesChanged() {}
        virtual void voiceParametersChanged() {}
        virtual void layerParametersChanged() {}
        virtual void sampleParametersChanged() {}
        virtual void sampleKeyRangeChanged() {}
        virtual void sampleVelRangeChanged() {}
        virtual void sampleRootChanged() {}
        virtual void layerNameChanged() {}
        virtual void layerKeyRangeChanged() {}
        virtual void layerAdded (int layerIndex, int layerID) { juce::ignoreUnused (layerIndex, layerID); }
        virtual void layerRemoved (int layerIndex, int layerID) { juce::ignoreUnused (layerIndex, layerID); }

        /** Indexes are (layer index, sample index), IDs (layer ID, sample ID). */
        virtual void sampleAdded (const juce::File& file, std::pair<int, int> soundIndexes, std::pair<int, int> soundIDs)
        {
            juce::ignoreUnused (file, soundIndexes, soundIDs);
        }

        virtual void sampleRemoved (std::pair<int, int> soundIndexes, std::pair<int, int> soundIDs)
        {
            juce::ignoreUnused (soundIndexes, soundIDs);
        }

        virtual void layersOrderChanged() {}

        /** Part of the interface; no wrapper sends it. */
        virtual void sampleOrderChanged (int layerIndex) { juce::ignoreUnused (layerIndex); }

        virtual void synthParametersChanged() {}
    };

    PresetParameters (const juce::ValueTree& presetState, int index);
    ~PresetParameters() override;

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    /** Empties the listener list (the instrument wrapper does this to every preset before it
        announces a selection). */
    void removeAllListeners();
    void notifySampleParametersChanged();

    /** Takes another PRESET node, rebuilds the layer wrappers and re-reads every copy; calls
        no listener. */
    void loadState (const juce::ValueTree& newState);

    /** Deletes the layer wrappers and builds one per LAYER child, in child order. */
    void createLayerParameters();

    LayerParameters* getLayerParameters (int position) const;
    std::vector<LayerParameters*> getAllLayerParameters() const;
    int getNumLayers() const noexcept           { return numLayers.load (std::memory_order_relaxed); }
    int getLayerParametersSize() const noexcept { return layerParameters.size(); }
    juce::ValueTree& getPresetState() noexcept  { return presetState; }

    /** Sets the PRESET's `presetIndex` without undo. */
    void updateIndex (int newIndex);

    juce::String getPresetName() const;
    void setPresetName (const juce::String& name);

    /** 128 flags: note n is set when a sample of any layer maps it (message thread). */
    std::vector<bool> getMidiNotesHasSamplesMapped() const;

    // Layer edits, each under its own undo step, opened even when the edit is refused.
    void addLayer();
    void moveLayerUp (int position);
    void moveLayerDown (int position);
    /** Refused for the last remaining layer. */
    void removeLayer (int position);

    // Value setters, each under its own undo step. Records are written as given: the LFO
    // depth, for one, is written in percent, the unit of the tree.
    void setSynthMode (SynthMode mode);
    /** 1 to 32 voices; other counts are limited to that range. */
    void setNumVoices (int voices);
    void setGlideTime (float seconds);
    void setPitchBendRange (float semitones);
    void setADSRParams (kvo::ADSRParameters params);
    void setLfoParameters (LfoParameters params);
    void setDriveOnOff (bool on);
    void setDrive (float driveDb);
    void setFilterParameters (FilterParameters params);
    void setChorusParameters (ChorusParameters params);
    void setPhaserParameters (PhaserParameters params);
    void setDelayParameters (DelayParameters params);
    void setReverbParameters (ReverbParameters params);
    void setConvReverbParameters (ConvolutionReverbParameters params);
    void setCompressorParameters (CompressorParameters params);
    void setFlangerParameters (FlangerParameters params);
    void setTremoloParameters (TremoloParameters params);
    void setAutoPanParameters (AutoPanParameters params);
    void setEqualizerParameters (EqualizerParameters params);
    void setDistortionParameters (DistortionParameters params);
    void setGain (float gainDb);
    void setLimiterOnOff (bool on);
    void setArpeggiatorParameters (ArpeggiatorParameters params);
    void setArpEnabled (bool enabled);
    void setVisualEQEnabled (bool enabled);
    void setSynthParameters (SynthParameters params);

    /** What the engines redo after a copy changed, as the listener call of a tree change
        tells them. */
    enum class FollowUp { nothing, voiceCount, voiceParameters, synth };

    /** Where a PRESET property's value lands among the atomic copies; `index` is -1 for a
        property no engine reads. */
    struct CopyTarget
    {
        int index = -1;
        FollowUp followUp = FollowUp::nothing;
    };

    /** The copy of `property`. A lookup: find it once, outside the audio thread. */
    static CopyTarget findCopy (const juce::Identifier& property);

    /** Any thread, the audio thread included: sets a copy to the value a tree change of its
        property would give it (switches as 0 or 1), without touching the tree. Whoever calls
        it writes the same value into the tree on the message thread, so that both agree
        again. Calls no listener: the caller raises what the follow-up asks for. */
    void setCopy (int index, float value) noexcept;

    /** Message thread: every copy re-read from the tree (a copy the audio side set for a
        preset that is no longer played may be stale). */
    void refreshCopies() { syncParams(); }

    /** How many layers the audio side can reach by position (`getAudioLayer`): the plug-ins'
        per-layer host parameters address the first eight. */
    static constexpr int numAudioLayers = 8;

    /** Any thread, the audio thread included: the wrapper of the LAYER at `position`, or
        null. The message thread republishes the list whenever the layers change; a wrapper
        it drops stays alive a while (retired), so a block may finish with it. */
    LayerParameters* getAudioLayer (int position) const noexcept;

    // Getters of the atomic copies (any thread).
    /** What `property` reads as in a PRESET node that lacks it: the default of the preset
        record field it feeds, else the parameter table's default, else 0. */
    static float getDefaultValue (const juce::Identifier& property);

    /** True when `property` is a preset record field or a parameter of the table, so that
        `getDefaultValue` gives its own default rather than the 0 of an unknown name. */
    static bool hasDefaultValue (const juce::Identifier& property);

    SynthMode getSynthMode() const noexcept;
    int getNumVoices() const noexcept;
    float getGlideTime() const noexcept;
    float getPitchBendRange() const noexcept;
    float getDrive() const noexcept;
    float getGain() const noexcept;
    bool getDriveOnOff() const noexcept;
    bool getLimiterOnOff() const noexcept;
    bool getArpEnabled() const noexcept;
    bool getVisualEQEnabled() const noexcept;
    kvo::ADSRParameters getADSRParams() const noexcept;
    /** The depth from 0 to 1 (the tree keeps percent). */
    LfoParameters getLfoParameters() const noexcept;
    FilterParameters getFilterParameters() const noexcept;
    ChorusParameters getChorusParameters() const noexcept;
    PhaserParameters getPhaserParameters() const noexcept;
    DelayParameters getDelayParameters() const noexcept;
    ReverbParameters getReverbParameters() const noexcept;
    ConvolutionReverbParameters getConvReverbParameters() const noexcept;
    CompressorParameters getCompressorParameters() const noexcept;
    FlangerParameters getFlangerParameters() const noexcept;
    TremoloParameters getTremoloParameters() const noexcept;
    AutoPanParameters getAutoPanParameters() const noexcept;
    EqualizerParameters getEqualizerParameters() const noexcept;
    DistortionParameters getDistortionParameters() const noexcept;
    ArpeggiatorParameters getArpeggiatorParameters() const noexcept;
    SynthParameters getSynthParameters() const noexcept;

    juce::ValueTree presetState;

private:
    friend class InstrumentParameters;

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override;
    void valueTreeChildOrderChanged (juce::ValueTree& parent, int oldIndex, int newIndex) override;
    void valueTreeRedirected (juce::ValueTree& tree) override;

    void sampleAdded (std::pair<int, int> soundIndexes, std::pair<int, int> soundIDs) override;
    void sampleRemoved (std::pair<int, int> soundIndexes, std::pair<int, int> soundIDs) override;

    void handleAsyncUpdate() override;

    void completeMissingProperties();
    void syncParams();
    void readCached (int which);
    float value (int which) const noexcept { return cached[(size_t) which].load (std::memory_order_relaxed); }
    int integer (int which) const noexcept;
    void updateLayerIndexesFrom (int position);
    int childIndexOfLayer (int position) const;
    void setUndoable (const char* stepName, std::initializer_list<std::pair<const juce::Identifier*, juce::var>> values);

    juce::ListenerList<Listener> listenerList;
    int presetIndex = 0;
    std::atomic<int> numLayers { 0 };
    bool wrappingLayers = false; // a layer wrapper being built completes its node: no edit
    std::array<std::atomic<float>, 77> cached {};
    juce::OwnedArray<LayerParameters> layerParameters;
    Velmora::RetiredObjects<LayerParameters> retiredLayers; // may still be read by a running block

    void retireLayer (int position);
    void detachFromTree();

    /** Message thread: publishes the first layer wrappers for the audio side. */
    void publishAudioLayers() noexcept;
    std::array<std::atomic<LayerParameters*>, numAudioLayers> audioLayers {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetParameters)
};
