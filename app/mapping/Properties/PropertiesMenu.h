// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <map>

class InstrumentParameters;
class ValidatedTextPropertyComponent;

/** The property panel beside the zone map: one scrolling property panel with the sections
    PLUGIN SETTINGS (the INSTRUMENT node), PRESET SETTINGS (the current preset, in three
    collapsible sub-sections), LAYER SETTINGS (the layer at `layerIndex`) and SAMPLE SETTINGS
    (its sample at `sampleIndex`). Every row is bound to one property of the project tree with
    the program's undo history, so each edit is an undoable tree change that the wrappers pass
    on to the engine.

    The mapping page writes `layerIndex`, `previousLayerIndex` and `sampleIndex` and then calls
    `requestRebuild`; the rows are rebuilt 50 ms later (requests meanwhile join that rebuild),
    as they are after a change of any `sampleLength` (a sample whose audio was read). No timer
    runs while nothing is requested. Rebuilds keep the open sections and collapsed
    sub-sections by title for the life of the panel, and the scroll position; "Expand All" and
    "Collapse All" open or close everything. The mouse wheel scrolls the panel; a slider row
    takes it only after it has been clicked.

    Message thread only.
*/
class PropertiesMenu : public juce::Component,
                       private juce::ValueTree::Listener,
                       private juce::Timer
{
public:
    explicit PropertiesMenu (InstrumentParameters& instrument);
    ~PropertiesMenu() override;

    /** Replaces every row from the instrument, the current preset and the selected layer and
        sample, keeping open sections and collapsed sub-sections. */
    void rebuild();

    /** "Expand All" (false) and "Collapse All" (true): every section and sub-section. */
    void setAllSectionsCollapsed (bool shouldBeCollapsed);

    void paint (juce::Graphics& g) override;
    void resized() override;

    juce::PropertyPanel& getPanel() noexcept { return panel; }
    juce::Viewport& getViewport() noexcept { return viewport; }
    juce::TextButton& getExpandAllButton() noexcept { return expandAllButton; }
    juce::TextButton& getCollapseAllButton() noexcept { return collapseAllButton; }

    /** The "Plug-In Name" row of the current rows, or null; the export closes its editor
        (discarding a half-typed name) before the export dialog opens. */
    ValidatedTextPropertyComponent* getPluginNameRow() const noexcept { return pluginNameRow; }

    /** Rebuilds the rows 50 ms from now, together with any other request meanwhile. */
    void requestRebuild();

    /** Whether a rebuild is waiting. */
    bool isRebuildPending() const noexcept { return needsRebuild.load(); }

    int sampleIndex = -1;
    int previousLayerIndex = -1;
    int layerIndex = 0;

private:
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void timerCallback() override;

    /** `rememberSections` false keeps the open states just chosen by a button. */
    void rebuildRows (bool rememberSections);
    void addPresetSection (const juce::ValueTree& presetTree, bool wireHeaders);
    void rememberOpenSections();
    void restoreOpenSections();

    InstrumentParameters& instrument;
    std::atomic<bool> needsRebuild { false };
    juce::Viewport viewport;
    juce::PropertyPanel panel;
    juce::TextButton expandAllButton { "Expand All" };
    juce::TextButton collapseAllButton { "Collapse All" };

    std::map<juce::String, bool> collapsedSubsections;
    std::map<juce::String, bool> openSections;
    ValidatedTextPropertyComponent* pluginNameRow = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PropertiesMenu)
};
