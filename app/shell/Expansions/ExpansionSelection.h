// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <functional>

class Expansion;
class ExpansionManager;

/** Applies an expansion pack's presets and GUI skin to the open project, and takes them away
    again.

    When the first pack changes the project, the project keeps copies of its own INSTRUMENT
    and GUI as they were just before (BASE_INSTRUMENT, BASE_GUI) in its EXPANSION_RUNTIME
    child, with the applied pack's index, uuid and name; deselecting puts the copies back and
    removes the record, whichever packs were applied in between. A pack that changes nothing
    (no presets, no skin) changes nothing at all: no copies, no record. Projects of the older
    layout keep the same record as EXPANSIONS, which is converted on first use. Every change
    here is made without undo.

    Works on the hub's project-tree handle and expansion manager. Message thread only.
*/
class ExpansionSelection
{
public:
    ExpansionSelection (juce::ValueTree& projectHandle, ExpansionManager& manager);

    /** The project changed: mark it unsaved and update the title. */
    std::function<void()> projectChanged;

    /** Rebuild the engine host and the pages now. */
    std::function<void()> reloadNow;

    /** The expansion browser's choice (null: none, which puts the project's own instrument
        and design back; the browser also chooses none when it deletes the applied pack). */
    void applyExpansionSelection (const Expansion* expansion);

    /** After a load: re-applies the pack the project records. A recorded pack that is not
        listed changes nothing: the record and its copies of the project's own instrument and
        design stay. Starts no reload (the caller's own reload follows). */
    void restoreExpansionFromProject();

    //==============================================================================
    juce::ValueTree getExpansionRuntime();
    bool applyExpansionPresets (const Expansion& expansion);
    bool replaceGUIFromExpansion (const Expansion& expansion);
    bool restoreExpansionBase();
    void recordExpansionSelection (const Expansion* expansion);

    /** The image-path properties a skin's images are looked up for. */
    static const juce::Array<juce::Identifier>& getImagePathProperties();

private:
    bool hasOldRecord() const;
    bool applyPacks (const Expansion& expansion);
    void keepProjectBeforePacks (const juce::ValueTree& instrumentBefore, const juce::ValueTree& guiBefore);
    void tellProjectChanged();

    juce::ValueTree& project;
    ExpansionManager& manager;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ExpansionSelection)
};
