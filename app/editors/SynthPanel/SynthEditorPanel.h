// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "editors/Panels/ConnectableRows.h"
#include "editors/Panels/SectionStateFile.h"

#include <juce_gui_basics/juce_gui_basics.h>

class AudioModuleManager;

/** The right dock's "Synth Editor" page: the synth, envelope, LFO, arpeggiator, filter,
    effect and output settings of the PRESET being edited, in eight collapsible sections of rows
    bound to the tree with the program's undo history, with "Expand All" / "Collapse All" above.

    With the engine host given, CORE also holds "Hybrid Mode" and "Hybrid Mix (Synth)", which
    set the host's render mode and hybrid levels directly (no project change, no undo step), and
    the panel keeps the render mode in line with the shown preset's `synthEnabled`: switching
    the synth on plays the synth; switching it off plays the sampler unless Hybrid is on.

    For the dock's connect mode, power toggles, slider drag starts, slider moves under the
    mouse and choice changes raise `onParameterClicked` with the row's property. Open sections
    are remembered by title; "Expand All" and "Collapse All" save them to the panel's
    section-state file, read at construction.

    Owned by the dock; message thread only (the engine host's mode and levels are atomics).
*/
class SynthEditorPanel : public juce::Component,
                         private juce::ValueTree::Listener
{
public:
    SynthEditorPanel();
    ~SynthEditorPanel() override;

    /** Shows another PRESET tree (rebuilding every row); the same tree again does nothing. */
    void setPresetState (const juce::ValueTree& presetTree);
    const juce::ValueTree& getPresetState() const noexcept { return presetState; }

    /** The engine host the hybrid rows drive (not owned; null removes them). Rebuilds the rows
        when a preset is shown. */
    void setAudioModuleManager (AudioModuleManager* engine);

    void rebuildPropertyPanel();

    /** Opens the section of `parameterID`; the remembered states are not changed. */
    void openSectionForParameter (const juce::String& parameterID);

    void setAllSectionsOpen (bool open);

    ParameterClickedCallback onParameterClicked;

    juce::PropertyPanel& getPropertyPanel() noexcept { return propertyPanel; }
    juce::TextButton& getExpandAllButton() noexcept { return expandAllButton; }
    juce::TextButton& getCollapseAllButton() noexcept { return collapseAllButton; }

    static juce::File getSectionStateFile();

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    void loadSectionState();
    void saveSectionState();
    juce::Array<juce::PropertyComponent*> createSectionRows (int kind);
    juce::PropertyComponent* createRow (int kind, size_t rowIndex);
    void addHybridRows (juce::Array<juce::PropertyComponent*>& rows);
    void connectSlider (juce::Slider& slider, const juce::Identifier& property);
    void raiseParameterClicked (const juce::Identifier& property);
    void toggleHybridMode();
    void setHybridMix (float mix);

    juce::ValueTree presetState;
    juce::PropertyPanel propertyPanel { "Synth Parameters" };
    SectionStateFile::States sectionOpenStates;
    juce::TextButton expandAllButton { "Expand All" }, collapseAllButton { "Collapse All" };
    AudioModuleManager* audioModuleManager = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SynthEditorPanel)
};
