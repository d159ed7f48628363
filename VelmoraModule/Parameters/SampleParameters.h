// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Parameters/PresetRecords.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <vector>

/** The live wrapper of one SAMPLE node: atomic copies of the values voices read, undoable
    setters, listeners told of every property change, and the search for the sample's audio
    file.

    Owned by its LayerParameters, which creates and deletes it with the SAMPLE child.

    Threads: tree changes, setters and listener calls on the message thread; the getters
    marked "atomic" may be called from the audio thread (no allocation, no lock); the getters
    marked "tree" and the file search belong to the message thread or the sample-resolve
    worker, never to the audio thread.

    Range repair: a playback or loop range whose start is not below its end is repaired (end
    kept, start put one frame before it) under its own undo step. With the desktop program's
    history a repair never runs inside another undoable change, where the framework would file
    both changes into one step in the wrong order: a setter finishes first and repairs after,
    a change from elsewhere is repaired on the message thread soon after, and nothing is
    repaired while the history undoes or redoes.
*/
class SampleParameters : public juce::ValueTree::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** Called first for every property change of the SAMPLE, cached or not. */
        virtual void samplePropertyChanged (int sampleIndex, int layerIndex, const juce::Identifier& propertyId) = 0;
    };

    /** The audio file of a sample and whether it is a deciphered temporary copy, which its
        receiver owns and deletes once read. */
    struct ResolvedFile
    {
        juce::File file;
        bool isTemporaryCopy = false;
    };

    SampleParameters (const juce::ValueTree& sampleState, int index, int layerIndex);
    ~SampleParameters() override;

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    /** Takes another SAMPLE node and re-reads the copies. */
    void loadState (const juce::ValueTree& newState);

    /** Sets the SAMPLE's `sampleIndex` without undo. */
    void updateIndex (int newIndex);

    void setLayerIndex (int newLayerIndex) noexcept { m_layerIndex = newLayerIndex; }
    int getLayerIndex() const noexcept              { return m_layerIndex; }
    int getSampleIndex() const noexcept             { return sampleIndex; }

    // Tree texts (message thread).
    juce::String getSampleName() const;
    juce::String getFilePath() const;
    juce::String getSampleFileExtension() const;
    juce::String getEncryptionKey() const;

    // Atomic getters (any thread).
    int getSampleID() const noexcept;
    int getRootNote() const noexcept;
    LoopMode getLoopMode() const noexcept;
    float getLoopFade() const noexcept;
    float getSampleGain() const noexcept;
    float getSamplePan() const noexcept;
    int getSampleTune() const noexcept;
    float getSampleFadein() const noexcept;
    float getSampleFadeout() const noexcept;
    float getDecayPct() const noexcept;
    float getSustainPct() const noexcept;
    float getDecayPctNorm() const noexcept;
    float getSustainPctNorm() const noexcept;
    juce::Range<int> getKeyRange() const noexcept;
    juce::Range<int> getVelRange() const noexcept;
    juce::Range<int> getPlaybackRange() const noexcept;
    juce::Range<int> getLoopRange() const noexcept;

    // Tree getters (message thread).
    int getSampleLength() const;
    bool getOneShotOnOff() const;
    int getRRGroup() const;
    bool isReversed() const;
    bool getIsEncrypted() const;

    /** The sample's audio file (see resolveSampleAudioFile). A deciphered temporary copy stays
        owned by this wrapper: it is reused while the enciphered copy, key and extension are
        unchanged, and deleted by releaseTemporaryCopies, loadState and the destructor. */
    juce::File getSampleAudioFile();

    /** Deletes the deciphered copies this wrapper made. */
    void releaseTemporaryCopies();

    /** Finds the audio file of a SAMPLE node, the first rule that yields a file winning:
        1. a copy in the instrument's samples folder when `hasBeenCopied`: the deciphered
           temporary copy of the enciphered one when `sampleIsEncrypted` (returned even when
           missing), else the plain "_cpy" copy when it exists;
        2. the stored path, when it names a file (stored Windows paths and letter case are
           resolved);
        3. the file name in the expansions folders (below an expansion's Samples folder);
        4. the samples folder; 5. documents / Velmora; 6. the instrument's samples folder;
        7. the folder of the running module;
        8. the stored path itself, existing or not.
        Names are matched ignoring letter case and taken literally (never as wildcards).
        A deciphered copy is owned by the caller. Never on the audio thread. */
    static ResolvedFile resolveSampleAudioFile (const juce::ValueTree& sample);

    void setHasBeenCopied (bool);
    void setIsEncrypted (bool);
    void setEncryptionKey (const juce::String&);

    /** Set end then start through the undo manager without opening a step of their own. */
    void setKeyRange (juce::Range<int> range);
    void setVelRange (juce::Range<int> range);

    // Undoable setters, each under its own named step.
    void setSampleFile (const juce::File& file);
    void setFilePath (const juce::String& path);
    void setRootNote (int note);
    void setSampleLength (int length);
    void setPlaybackStart (int start);
    void setPlaybackEnd (int end);
    void setPlaybackRange (juce::Range<int> range);
    void setLoopMode (LoopMode mode);
    void setLoopStart (int start);
    void setLoopEnd (int end);
    void setLoopRange (juce::Range<int> range);
    /** 0 to below 100 percent: limited to 0 .. 99.9; a value that is not a number is refused. */
    void setLoopFade (float percent);
    void setOneShotOnOff (bool oneShot);
    void setRRGroup (int group);
    void setSampleGain (float gainDb);
    void setSamplePan (float pan);
    void setSampleTune (float semitones);
    void setSampleFadein (float seconds);
    void setSampleFadeout (float seconds);
    void setDecayPct (float percent);
    void setSustainPct (float percent);
    /** Opens no step when the value is already `reversed`. */
    void setReversed (bool reversed);

    static constexpr float maxLoopFadePercent = 99.9f;

    juce::ValueTree sampleState;

private:
    friend class LayerParameters;

    enum Cached
    {
        cRootNote, cKeyStart, cKeyEnd, cVelStart, cVelEnd, cSampleStart, cSampleEnd, cLoopMode,
        cLoopStart, cLoopEnd, cLoopFade, cOneShot, cSampleGain, cSamplePan, cSampleTune,
        cSampleFadein, cSampleFadeout, cDecayPct, cSustainPct, numCached
    };

    /** Marks an edit in progress: range repairs wait until the outermost one ends. */
    class EditScope
    {
    public:
        explicit EditScope (SampleParameters& owner) noexcept;
        ~EditScope();

    private:
        SampleParameters& owner;
        JUCE_DECLARE_NON_COPYABLE (EditScope)
    };

    struct RangeRepairer final : public juce::AsyncUpdater
    {
        explicit RangeRepairer (SampleParameters& o) : owner (o) {}
        ~RangeRepairer() override { cancelPendingUpdate(); }
        void handleAsyncUpdate() override;
        SampleParameters& owner;
    };

    void detachFromTree();

    enum class RangeKind { playback, loop };

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    void readAll();
    void read (Cached which);
    float value (Cached which) const noexcept { return cached[(size_t) which].load (std::memory_order_relaxed); }
    void handleRange (RangeKind kind);
    void repairRange (RangeKind kind);
    void runPendingRepairs();
    void setUndoable (const char* stepName, const juce::Identifier& property, const juce::var& newValue);

    int sampleIndex = 0;
    int m_layerIndex = 0;
    juce::ListenerList<Listener> listenerList;
    juce::String layerName;
    std::atomic<int> sampleID { 0 };
    std::array<std::atomic<float>, numCached> cached {};

    int editDepth = 0;
    bool repairing = false;
    bool playbackRepairPending = false, loopRepairPending = false;
    RangeRepairer rangeRepairer { *this };

    struct TemporaryCopy
    {
        juce::File file, source;
        juce::String key, extension;
        juce::Time sourceTime;
        juce::int64 sourceSize = 0;
    };

    juce::CriticalSection temporaryCopiesLock;
    std::vector<TemporaryCopy> temporaryCopies;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SampleParameters)
};
