// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Utils/RetiredObjects.h"

#include "Parameters/PresetParameters.h"

#include <juce_events/juce_events.h>

#include <vector>

/** The live wrapper of one INSTRUMENT node: one PresetParameters per PRESET child, kept in
    step with the tree, and listeners told when a preset is selected, renamed, added,
    removed or reordered, and when a whole new instrument tree has been swapped in.

    Selection protocol: before `presetSelected` reaches any listener, every preset wrapper
    drops all its listeners; a listener that follows the current preset registers again
    with the newly selected preset inside its `presetSelected`.

    The preset wrappers stay in step with the PRESET children: a preset inserted in the
    middle gets its wrapper at its position, a removed one loses exactly its own wrapper, and
    a reorder is followed at once; no wrapper is deleted by a reorder. When presets are
    inserted, removed or reordered, the selection stays on the same preset where it still
    exists, and `presetSelected` is sent whenever the current preset becomes another one.

    Threads: everything on the message thread (the async updaters deliver there too). The
    audio thread reads only the atomic copies of the preset, layer and sample wrappers.
*/
class InstrumentParameters : public juce::ValueTree::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void newInstrumentLoaded() {}
        virtual void presetNameChanged() {}
        virtual void presetSelected (int selectedPresetIndex) { juce::ignoreUnused (selectedPresetIndex); }
        virtual void presetAdded (int presetIndex) { juce::ignoreUnused (presetIndex); }
        virtual void presetRemoved (int presetIndex) { juce::ignoreUnused (presetIndex); }
        virtual void presetOrderChanged() {}
    };

    explicit InstrumentParameters (const juce::ValueTree& instrumentState);
    ~InstrumentParameters() override;

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    /** Deletes every preset wrapper and builds one per PRESET child, in child order. */
    void createPresetParameters();

    /** Swaps in another INSTRUMENT tree and rebuilds the preset wrappers; calls no listener. */
    void loadState (const juce::ValueTree& newState);

    juce::ValueTree& getInstrumentState() noexcept { return instrumentState; }

    /** The wrapper at `selectedPresetIndex`, or null when that index names none. */
    PresetParameters* getCurrentPreset() const;

    /** The first wrapper named like the INSTRUMENT's `selectedPreset`, else the first, else null. */
    PresetParameters* getCurrentPresetFromName() const;

    /** Opens the undo step "Select Preset"; selects only an index that names a preset. */
    void selectPreset (int index);
    int getSelectedPresetIndex() const;
    int getNumPresets() const noexcept { return presetParameters.size(); }

    /** Move one place without undo; the moved preset is selected once the move has been
        announced (`presetOrderChanged`, on the message thread). */
    void movePresetUp (const juce::ValueTree& preset);
    void movePresetDown (const juce::ValueTree& preset);

    juce::StringArray getPresetNames() const;
    std::vector<PresetParameters*> getAllPresets() const;

    juce::String getInstrumentName() const;
    juce::String getCompanyName() const;
    juce::String getUniqueCode() const;
    void setInstrumentName (const juce::String& name);
    void setCompanyName (const juce::String& name);
    void setUniqueCode (const juce::String& code);

    /** The four-character manufacturer code of the exported plug-in; empty in projects that
        have none (their exports use the unique code for both codes). */
    juce::String getManufacturerCode() const;
    void setManufacturerCode (const juce::String& code);

    /** The version the exported plug-in reports; `defaultPluginVersion` when none is set. */
    juce::String getPluginVersion() const;
    void setPluginVersion (const juce::String& version);
    static constexpr const char* defaultPluginVersion = "1.0.0";
    bool areSamplesEncrypted() const;
    void setSamplesEncrypted (bool encrypted);

    /** Appends a default PRESET with one "Default Layer", without undo. */
    void addPreset (const juce::String& presetName);
    /** The same, named "Preset " + (number of presets + 1). */
    void addPreset();

    /** Removes the current preset without undo; nothing when it is the only one. */
    void removeCurrentPreset();

    juce::ValueTree instrumentState;
    int queuedSelectedPreset = 0;

private:
    class InstrumentAsyncUpdater final : public juce::AsyncUpdater
    {
    public:
        InstrumentAsyncUpdater (InstrumentParameters& o, juce::ListenerList<Listener>& l) : owner (o), listeners (l) {}
        ~InstrumentAsyncUpdater() override { cancelPendingUpdate(); }
        void handleAsyncUpdate() override;

    private:
        InstrumentParameters& owner;
        juce::ListenerList<Listener>& listeners;
    };

    class PresetAsyncUpdater final : public juce::AsyncUpdater
    {
    public:
        PresetAsyncUpdater (InstrumentParameters& o, juce::ListenerList<Listener>& l) : owner (o), listeners (l) {}
        ~PresetAsyncUpdater() override { cancelPendingUpdate(); }
        void handleAsyncUpdate() override;

    private:
        InstrumentParameters& owner;
        juce::ListenerList<Listener>& listeners;
    };

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override;
    void valueTreeChildOrderChanged (juce::ValueTree& parent, int oldIndex, int newIndex) override;
    void valueTreeRedirected (juce::ValueTree& tree) override;

    /** Every preset drops its listeners, then `presetSelected` goes out. */
    void announceSelection();

    /** Points the selection at `index` after a structural change, without undo (the change
        that caused it is not an undoable selection); announces when the current preset or
        its index differs from the last announcement. */
    void keepSelection (int index, bool announce = true);

    int childIndexOfPreset (const juce::ValueTree& preset) const;
    void rememberAnnounced();

    InstrumentAsyncUpdater instrumentAsyncUpdater;
    PresetAsyncUpdater presetAsyncUpdater;
    juce::ListenerList<Listener> listenerList;
    juce::OwnedArray<PresetParameters> presetParameters;
    Velmora::RetiredObjects<PresetParameters> retiredPresets; // may still be read by a running block

    void retirePreset (int position);

    // The last selection told to the listeners: its PRESET node and index.
    juce::ValueTree lastAnnounced;
    int lastAnnouncedIndex = -1;
    bool queuedByMove = false;
    bool announcementsHeld = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InstrumentParameters)
};
