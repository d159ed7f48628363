// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "editors/Panels/ConnectableRows.h"
#include "editors/Panels/SectionStateFile.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class FileChooserService;

/** The right dock's "FX Editor" page: every effect setting of the PRESET being edited, in
    twelve collapsible sections of rows bound to the tree with the program's undo history, with
    "Expand All" / "Collapse All" above and "Save Preset" (an FX chain preset file) and "Send to
    Playground" below.

    For the dock's connect mode, a press on a slider or choice row, a slider drag start and a
    choice change raise `onParameterClicked` with the row's property; toggle rows raise nothing.
    Sections remember being open by title during the run; "Expand All", "Collapse All" and
    `openSectionForParameter` also save them to the panel's section-state file, read at
    construction.

    Owned by the dock; message thread only.
*/
class FXEditorPanel : public juce::Component,
                      private juce::ValueTree::Listener
{
public:
    FXEditorPanel();
    ~FXEditorPanel() override;

    /** Shows another PRESET tree (rebuilding every row); the same tree again does nothing. */
    void setPresetState (const juce::ValueTree& presetTree);
    const juce::ValueTree& getPresetState() const noexcept { return presetState; }

    /** Rebuilds all sections, keeping their open states by title. */
    void rebuildPropertyPanel();

    /** Opens the section that shows `parameterID` (by keywords of its name) and remembers it;
        other sections are left as they are. */
    void openSectionForParameter (const juce::String& parameterID);

    void setAllSectionsOpen (bool open);

    /** Asks for a file in the FX presets folder and writes the preset's effect settings to it.
        A failed write is reported through `onSaveFailed`. */
    void saveCurrentFXChain();

    /** The chooser the save command uses (not owned); null uses the framework's dialog. */
    void setFileChooser (FileChooserService* chooser) noexcept { fileChooser = chooser; }

    ParameterClickedCallback onParameterClicked;

    /** Shows why a save failed; by default an alert titled "Save FX Chain Preset". */
    std::function<void (const juce::String& message)> onSaveFailed;

    /** Receives "Send to Playground": a copy of the preset, its name ("Untitled FX" when it has
        none) and true. Nothing is sent while it is unset. */
    std::function<void (const juce::ValueTree& effectChain, const juce::String& name, bool)> onSendToPlayground;

    juce::PropertyPanel& getPropertyPanel() noexcept { return propertyPanel; }
    juce::TextButton& getExpandAllButton() noexcept { return expandAllButton; }
    juce::TextButton& getCollapseAllButton() noexcept { return collapseAllButton; }
    juce::TextButton& getSavePresetButton() noexcept { return savePresetButton; }
    juce::TextButton& getSendToPlaygroundButton() noexcept { return sendToPlaygroundButton; }

    static juce::File getSectionStateFile();

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void loadSectionState();
    void saveSectionState();
    void rememberOpenSections();
    void sendToPlayground();
    void writeChosenFile (const juce::File& chosen);

    juce::PropertyComponent* createRow (int sectionKind, int rowIndex);

    juce::ValueTree presetState;
    juce::PropertyPanel propertyPanel { "FX Parameters" };
    SectionStateFile::States sectionOpenStates;
    juce::TextButton expandAllButton { "Expand All" }, collapseAllButton { "Collapse All" },
                     sendToPlaygroundButton { "Send to Playground" }, savePresetButton { "Save Preset" };
    juce::Array<int> shownSectionTypes;
    juce::OwnedArray<ClickToConnectMouseListener> clickListeners;

    FileChooserService* fileChooser = nullptr;
    std::unique_ptr<FileChooserService> nativeFileChooser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FXEditorPanel)
};
