// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Utils/RetiredObjects.h"

#include "Parameters/SampleParameters.h"

#include <atomic>
#include <utility>
#include <vector>

/** The live wrapper of one LAYER node. Owns one SampleParameters per SAMPLE child, in child
    order, and keeps atomic copies of the layer values voices read.

    Owned by its PresetParameters, which listens to it.

    Threads: tree changes, setters and listener calls on the message thread; the getters of
    the atomic copies from any thread (no allocation, no lock); getLayerName, getSampleNames
    and the sample edits on the message thread. A plug-in's audio thread may set a copy ahead
    of the tree (`setCopy`); a tree change re-reads only the copy of its own property.

    The sample wrappers stay in step with the SAMPLE children: a sample inserted in the middle
    gets its wrapper at its position, a removed one loses exactly its own wrapper, and a
    reorder is followed at once (the index properties are rewritten by the preset's rebuild
    that follows a reorder); every wrapper's index is its position.
*/
class LayerParameters : public juce::ValueTree::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** Pairs are (layer, sample): indexes (layer index, sample index), IDs (layer ID, sample ID). */
        virtual void sampleAdded (std::pair<int, int> soundIndexes, std::pair<int, int> soundIDs)
        {
            juce::ignoreUnused (soundIndexes, soundIDs);
        }

        virtual void sampleRemoved (std::pair<int, int> soundIndexes, std::pair<int, int> soundIDs)
        {
            juce::ignoreUnused (soundIndexes, soundIDs);
        }

        virtual void layerPitchShifted() {}
    };

    /** Wraps a LAYER node; one saved without `pitchShift` gains it (0, without undo). */
    LayerParameters (const juce::ValueTree& layerState, int index);
    ~LayerParameters() override;

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    /** Takes another LAYER node (completed as at construction), rebuilds the sample wrappers
        and re-reads the copies. */
    void loadState (const juce::ValueTree& newState);

    /** Deletes the sample wrappers and builds one per SAMPLE child. */
    void createSampleParameters();

    /** Sets `layerIndex` without undo and hands the index to every sample wrapper. */
    void updateIndex (int newIndex);
    int getLayerIndex() const noexcept { return layerIndex; }

    /** Appends a new SAMPLE without undo; `isLoadingNewSample` is true until it arrives. */
    void addSample (const juce::File& file, int rootNote, int keyStart, int keyEnd, int velStart = 0, int velEnd = 127);
    void removeSample (int position);
    void removeAllSamples();
    void moveSampleUp (int position);
    void moveSampleDown (int position);

    /** Copies playback and loop positions (scaled by the two lengths), loop mode, one-shot,
        gain, pan, tune, fades, decay, sustain and reversal, each as its own undo step. */
    void copyAndPasteSampleSettings (int copiedPosition, int pastedPosition);

    SampleParameters* getSampleParameters (int position) const;
    std::vector<SampleParameters*> getAllSampleParamters() const;
    int getNumSamples() const noexcept          { return numSamples.load (std::memory_order_relaxed); }
    int getSampleParametersSize() const noexcept { return sampleParameters.size(); }
    bool isLoadingNewSample() const noexcept    { return loadingNewSample.load (std::memory_order_relaxed); }
    int getLayerID() const noexcept             { return layerID.load (std::memory_order_relaxed); }

    juce::String getLayerName() const;
    juce::StringArray getSampleNames() const;

    /** Sets `keyEnd` then `keyStart` without undo. */
    void setKeyRange (juce::Range<int> range);
    juce::Range<int> getKeyRange() const noexcept;

    void setLayerGain (float gainDb);
    void setLayerPan (float pan);
    void setPitchShift (float semitones);
    void setAttackPct (float percent);
    void setDecayPct (float percent);
    void setSustainPct (float percent);
    void setReleasePct (float percent);

    float getLayerGain() const noexcept   { return load (layerGain); }
    float getLayerPan() const noexcept    { return load (layerPan); }
    float getAttackPct() const noexcept   { return load (attackPct); }
    float getDecayPct() const noexcept    { return load (decayPct); }
    float getSustainPct() const noexcept  { return load (sustainPct); }
    float getReleasePct() const noexcept  { return load (releasePct); }
    float getAttackPctNorm() const noexcept  { return load (attackPct) / 100.0f; }
    float getDecayPctNorm() const noexcept   { return load (decayPct) / 100.0f; }
    float getSustainPctNorm() const noexcept { return load (sustainPct) / 100.0f; }
    float getReleasePctNorm() const noexcept { return load (releasePct) / 100.0f; }

    /** The pitch shift copy; any thread. An older LAYER without `pitchShift` gained it (0,
        without undo) when the wrapper took the node. */
    float getPitchShift() const noexcept { return load (pitchShift); }

    /** The pitch shift copy alone, for the audio thread. */
    float getPitchShiftCopy() const noexcept { return load (pitchShift); }

    /** Any thread, the audio thread included: sets the copy of one setting (`lLayerIDs`, the
        key range excepted) as a tree change of its property to `value` would, without
        touching the tree; whoever calls it writes the tree on the message thread after. */
    void setCopy (int setting, float value) noexcept;

    juce::ValueTree layerState;

private:
    friend class PresetParameters;

    /** Takes a new position after a reorder without writing it: the owner's rebuild writes
        the index properties, so a move sends nothing at once. */
    void followPosition (int newIndex) noexcept;

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override;
    void valueTreeChildOrderChanged (juce::ValueTree& parent, int oldIndex, int newIndex) override;
    void valueTreeRedirected (juce::ValueTree& tree) override;

    static float load (const std::atomic<float>& value) noexcept { return value.load (std::memory_order_relaxed); }
    void readAll();
    void readKeyRange();
    void readEnvelopePercentages();
    void readPitchShift();
    void completeOlderLayer();
    void updateSampleIndexesFrom (int position);
    int childIndexOfSample (int position) const;

    juce::ListenerList<Listener> listenerList;
    int layerIndex = 0;
    juce::String layerName;
    std::atomic<int> layerID { 0 }, numSamples { 0 };
    std::atomic<bool> loadingNewSample { false };
    std::atomic<float> keyStart { 0.0f }, keyEnd { 127.0f };
    std::atomic<float> layerGain { 0.0f }, layerPan { 0.0f };
    std::atomic<float> attackPct { 100.0f }, decayPct { 100.0f }, sustainPct { 100.0f }, releasePct { 100.0f };
    std::atomic<float> pitchShift { 0.0f };
    juce::OwnedArray<SampleParameters> sampleParameters;
    Velmora::RetiredObjects<SampleParameters> retiredSamples; // may still be read by a running block

    void retireSample (int position);
    void detachFromTree();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LayerParameters)
};
