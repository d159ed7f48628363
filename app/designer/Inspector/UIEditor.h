// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "designer/Inspector/CustomPropertyPanel.h"
#include "designer/Inspector/ElementPropertySet.h"

#include "shell/Theme/AppTheme.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

class FileChooserService;

/** The property inspector of the GUI designer: a scrolling property panel that always shows
    "Editor Settings" (grid and snapping of the canvas) and "GUI Settings" (size, background and
    colour filter of the face), and, while an element is selected, up to three sections of that
    element's rows named after its kind ("Button - General", "Button - Style",
    "Button - Control").

    The inspector works from the project tree alone: it listens to the GUI node, and the element
    it shows is the GUI child numbered by `selectedComp` (1-based; 0, or a number past the last
    child, shows no element). Its rows are bound to node properties through the program's undo
    history, so they follow every change made elsewhere (canvas, undo) on their own and each
    edit is undoable; the inspector opens no transaction of its own. A change of `selectedComp`
    only sets a flag: the rows are rebuilt at the next tick of a 50 ms timer, so any number of
    selection changes within one tick rebuild once; besides clearing the design (below), nothing
    else rebuilds them. The canvas clears `selectedComp` whenever elements are added, removed
    or reordered, so in the designer no row outlives the element it shows. Layer links are
    offered for the PRESET at the instrument's `selectedPresetIndex`.

    What the designer page wires: it owns the inspector over the project tree, places it, and
    may hand it the file chooser its image rows use (`setFileChooser`); after clearing the
    design it calls `requestRefresh` and `refreshProperties`.

    Message thread only; the rebuild flag is atomic.
*/
class UIEditor : public juce::Component,
                 private juce::ValueTree::Listener,
                 private juce::Timer,
                 public ThemeChangeListener
{
public:
    explicit UIEditor (juce::ValueTree projectTree);
    ~UIEditor() override;

    /** Rebuilds every section now. */
    void refreshProperties();
    void refresh() { refreshProperties(); }

    /** Rebuilds the rows at the next tick (50 ms); no tick runs while nothing is requested. */
    void requestRefresh();
    bool isRefreshPending() const noexcept { return needsRefresh.load(); }

    /** The rows of one element node by its kind; an empty set for a node that is no element
        (or an LED). The caller hands the rows to a panel or deletes them. */
    ElementPropertySet createElementProperties (const juce::ValueTree& node);
    ElementPropertySet buildPropertySections (const juce::ValueTree& node) { return createElementProperties (node); }

    /** "Knob", "Drop Down", "Preset Browser" ...: the word the element's sections start with;
        the node type's own text for other nodes ("VisualEQ", "LED"). */
    static juce::String getKindLabel (const juce::ValueTree& node);

    /** The PRESET at the instrument's `selectedPresetIndex` (counted among PRESET nodes), or an
        invalid tree. */
    juce::ValueTree getSelectedPreset() const;

    /** The chooser of the image and background rows (not owned; null: the platform's dialog).
        Rows built before the call keep the chooser they were built with. */
    void setFileChooser (FileChooserService* chooser) noexcept { fileChooser = chooser; }

    CustomPropertyPanel& getPanel() noexcept { return panel; }
    juce::Viewport& getViewport() noexcept { return viewport; }
    juce::ValueTree getGuiTree() const { return guiTree; }

    /** How many times the rows were rebuilt since construction. */
    int getRefreshCount() const noexcept { return refreshCount; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void themeChanged() override;

private:
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void timerCallback() override;

    juce::ValueTree rootTree, guiTree;
    CustomPropertyPanel panel;
    CustomPropertyPanel secondPanel;   // laid out like the panel, never filled
    juce::Viewport viewport;
    std::atomic<bool> needsRefresh { true };
    FileChooserService* fileChooser = nullptr;
    int refreshCount = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UIEditor)
};
