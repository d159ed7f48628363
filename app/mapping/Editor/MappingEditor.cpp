// SPDX-License-Identifier: GPL-3.0-or-later
#include "Parameters/WrapperListenerCalls.h"
#include "mapping/Editor/MappingEditor.h"

#include "shell/Services/ChooserFolders.h"

#include "mapping/Editor/SampleImport.h"
#include "mapping/SampleEditor/AdvancedSampleEditor.h"
#include "shell/Project/ProjectOpenTrace.h"
#include "shell/Services/FileChooserService.h"
#include "GUI/FirstFocus.h"
#include "Utils/DroppedPaths.h"
#include "Utils/RealPath.h"

#include <algorithm>

namespace
{
    // Edits the sample mapping of the instrument's current preset through layer tabs, a sample
    // list, a key range view and a properties menu. User actions mostly change the layer or sample
    // parameters, whose listener callbacks then bring the components up to date. Three members
    // hold the selection: selectedLayer, selectedSampleForLayer with one remembered sample per
    // layer (-1 for none), and multiSelection, which takes precedence for deleting and
    // transposing. selectLayer and selectSample pass a selection on to the components, and
    // refreshSampleComponents rebuilds the rows and restores it.
    const juce::Colour hintColour { 0xff00807d };
    // The texts are also the keys by which getButton finds a button. createButtons and resized use
    // its result without a check, so a text changed here must be changed there as well.
    const juce::StringArray buttonTexts { "+", "-", "Reset", "Center", "Select All", "Deselect", "Delete",
                                          "+12", "-12", "+1", "-1", "+2", "-2" };

    // The ids start at 1 because a popup menu reports 0 when it is dismissed without a choice.
    enum LayerAction : int { moveLayerLeftItem = 1, moveLayerRightItem, deleteLayerItem, addLayerItem };

    std::unique_ptr<juce::AlertWindow> makeAlert (const juce::String& title, const juce::String& message,
                                                  juce::Component* associated)
    {
        auto window = std::make_unique<juce::AlertWindow> (title, message, juce::MessageBoxIconType::WarningIcon, associated);
        window->setColour (juce::AlertWindow::textColourId, juce::Colours::white);
        window->setColour (juce::AlertWindow::outlineColourId, hintColour);
        return window;
    }
}

//==============================================================================
MappingEditor::MappingEditor (InstrumentParameters& instrumentToEdit, juce::MidiKeyboardState& state, Services pageServices)
    : instrument (instrumentToEdit),
      keyboardState (state),
      services (std::move (pageServices)),
      presetManager (instrumentToEdit),
      propertiesMenu (instrumentToEdit),
      keyRangeComponent (instrumentToEdit, state)
{
    // The buttons and the advanced sample editor must exist before the first resized(), which
    // places them without a null check.
    createButtons();
    audioFormats.registerBasicFormats();
    tabColour = getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
    writeProjectOpenTrace ("MappingEditor ctor begin");

    // Made before any selection is set, as selectSample passes the selection on to it.
    advancedSampleEditor = std::make_unique<AdvancedSampleEditor> (instrument, services.sampleEditorHost);
    writeProjectOpenTrace ("MappingEditor ctor advancedSampleEditor created");

    if (auto* preset = instrument.getCurrentPreset())
    {
        writeProjectOpenTrace ("MappingEditor ctor currentPreset found layers=" + juce::String (preset->getNumLayers()));

        for (int i = 0; i < preset->getNumLayers(); ++i)
        {
            auto* layer = preset->getLayerParameters (i);
            // Layers with 3, 0 and 2 samples give the entries 0, -1, 0: the first sample is
            // selected wherever there is one.
            selectedSampleForLayer.push_back (layer != nullptr && layer->getNumSamples() > 0 ? 0 : -1);
        }
    }
    else
    {
        writeProjectOpenTrace ("MappingEditor ctor currentPreset null");
    }

    initLayerActionsMenu();
    writeProjectOpenTrace ("MappingEditor ctor initLayerActionsMenu done");

    refreshSampleComponents();
    writeProjectOpenTrace ("MappingEditor ctor refreshSampleComponents done");

    // The tabs must be there before selectLayer, which moves the tab bar to the selected layer
    // only if that tab exists.
    loadLayerTabs();
    writeProjectOpenTrace ("MappingEditor ctor loadLayerTabs done");

    // Without layers the upper limit would be -1, below the lower one, so nothing is selected
    // then.
    if (! selectedSampleForLayer.empty())
        selectLayer (juce::jlimit (0, (int) selectedSampleForLayer.size() - 1, selectedLayer));

    writeProjectOpenTrace ("MappingEditor ctor initial selectLayer done");

    // Wired after the tabs are filled, so filling them cannot call back into selectLayer.
    layerTabs.onTabChanged = [this] { selectLayer (layerTabs.getCurrentTabIndex()); };
    layerTabs.onTabRightClicked = [this] (int tabIndex) { launchLayerActionsMenu (tabIndex); };
    writeProjectOpenTrace ("MappingEditor ctor tab callbacks wired");

    for (auto* child : std::initializer_list<juce::Component*> { &midiMonitor, &layerTabs, &presetManager,
                                                                 &propertiesMenu, &sampleList, &keyRangeComponent })
        addAndMakeVisible (child);

    writeProjectOpenTrace ("MappingEditor ctor child comps added");

    sampleList.addListener (this);
    keyRangeComponent.addListener (this);
    keyRangeComponent.onToggleSampleSelection = [this] (int sampleIndex) { toggleSampleSelection (sampleIndex); };
    writeProjectOpenTrace ("MappingEditor ctor sample/key listeners added");

    instrument.addListener (this);
    writeProjectOpenTrace ("MappingEditor ctor instrument listener added");

    for (auto* button : buttons)
        addAndMakeVisible (button);

    addAndMakeVisible (*advancedSampleEditor);
    writeProjectOpenTrace ("MappingEditor ctor advancedSampleEditor added");

    // The page listens to the instrument and, separately, to its current preset; the second
    // registration has to move whenever another preset becomes current.
    listenToCurrentPreset();
    writeProjectOpenTrace ("MappingEditor ctor preset listener added");
    writeProjectOpenTrace ("MappingEditor ctor end");
}

MappingEditor::~MappingEditor()
{
    writeProjectOpenTrace ("MappingEditor dtor begin");
    // The instrument is held by reference and is not owned here, so it must not keep a pointer to
    // a page that is gone.
    instrument.removeListener (this);
    writeProjectOpenTrace ("MappingEditor dtor instrument listener removed");
    stopListeningToPresets();
    writeProjectOpenTrace ("MappingEditor dtor preset listener removed");
    sampleList.removeListener (this);
    keyRangeComponent.removeListener (this);
    // The callback captures this page.
    keyRangeComponent.onToggleSampleSelection = nullptr;
    writeProjectOpenTrace ("MappingEditor dtor end");
}

void MappingEditor::createButtons()
{
    for (const auto& text : buttonTexts)
        buttons.add (new juce::TextButton (text));

    // The text is used for the lookup during the call and the pointer is not kept, so the
    // temporary strings made in the loop below live long enough.
    auto on = [this] (const char* text, std::function<void()> action) { getButton (text)->onClick = std::move (action); };

    on ("+", [this] { setZoom (zoom + zoomStep); });
    on ("-", [this] { setZoom (zoom - zoomStep); });
    on ("Reset", [this] { setZoom (1.0f); });
    on ("Center", [this] { keyRangeComponent.centreOnSelectedSample(); });
    on ("Select All", [this] { selectAllSamples(); });
    on ("Deselect", [this] { multiSelection.clear(); refreshSelectionHighlights(); });
    on ("Delete", [this] { deleteSelectedSamples(); });

    // A positive number prints without a sign, so "+" is put in front: 12 becomes "+12" and -12
    // stays "-12", as in buttonTexts.
    for (const auto semitones : { 12, -12, 1, -1, 2, -2 })
        on ((semitones > 0 ? "+" + juce::String (semitones) : juce::String (semitones)).toRawUTF8(),
            [this, semitones] { transposeSelectedSamples (semitones); });
}

juce::TextButton* MappingEditor::getButton (const juce::String& text) const
{
    for (auto* button : buttons)
        if (button->getButtonText() == text)
            return button;

    return nullptr;
}

//==============================================================================
void MappingEditor::listenToCurrentPreset()
{
    // Leaving every preset first means that one that is no longer current stops sending changes
    // here, whichever it was.
    stopListeningToPresets();

    if (auto* preset = instrument.getCurrentPreset())
        preset->addListener (this);
}

void MappingEditor::stopListeningToPresets()
{
    // Only presets the instrument still holds: a removed one has already dropped its
    // listeners and may be gone.
    for (auto* preset : instrument.getAllPresets())
        preset->removeListener (this);
}

void MappingEditor::followCurrentPreset()
{
    // Without a current preset the components keep what they show, as there is nothing to fill
    // them from.
    if (instrument.getCurrentPreset() == nullptr)
    {
        stopListeningToPresets();
        return;
    }

    refreshSampleComponents();
    loadLayerTabs();
    // selectLayer limits the index to the layers of the new preset, so a selection from a larger
    // preset ends on the last layer.
    selectLayer (selectedLayer);
    listenToCurrentPreset();
}

LayerParameters* MappingEditor::getSelectedLayerParameters() const
{
    auto* preset = instrument.getCurrentPreset();
    return preset != nullptr ? preset->getLayerParameters (selectedLayer) : nullptr;
}

int MappingEditor::getSelectedSample() const noexcept
{
    // Answers -1 both for a layer without a selected sample and for one that has no entry yet.
    return selectedLayer >= 0 && selectedLayer < (int) selectedSampleForLayer.size()
               ? selectedSampleForLayer[(size_t) selectedLayer] : -1;
}

void MappingEditor::ensureSelectionEntries()
{
    // The list grows here but is never cut, and the choices already stored stay. layerRemoved
    // takes out the entry of a removed layer.
    if (auto* preset = instrument.getCurrentPreset())
        if ((int) selectedSampleForLayer.size() < preset->getNumLayers())
            selectedSampleForLayer.resize ((size_t) preset->getNumLayers(), -1);
}

std::vector<int> MappingEditor::workingSelection() const
{
    // The result is a copy, so a caller can sort it and loop over it even if a listener callback
    // clears multiSelection meanwhile.
    if (! multiSelection.empty())
        return multiSelection;

    if (const auto selected = getSelectedSample(); selected >= 0)
        return { selected };

    return {};
}

//==============================================================================
void MappingEditor::launchSampleFileChooser()
{
    if (services.fileChooser == nullptr)
        return;

    // Several files at once, from where the last import took its files.
    const auto start = services.chooserFolders != nullptr
                           ? services.chooserFolders->startFolder (ChooserFolders::samples, ChooserFolders::homeFolder())
                           : ChooserFolders::homeFolder();

    // The chooser answers later, and the page may have been deleted by then; the safe pointer is
    // null in that case. An empty list means that nothing was chosen.
    juce::Component::SafePointer<MappingEditor> safeThis (this);
    services.fileChooser->chooseFilesToOpen ("Choose a Sample to import...", start, "*.wav;*.aiff;*.aif",
                                             [safeThis] (const juce::Array<juce::File>& chosen)
                                             {
                                                 if (safeThis == nullptr || chosen.isEmpty())
                                                     return;

                                                 if (auto* folders = safeThis->services.chooserFolders)
                                                     folders->remember (ChooserFolders::samples, chosen.getFirst());

                                                 juce::StringArray paths;

                                                 for (const auto& file : chosen)
                                                     paths.add (file.getFullPathName());

                                                 safeThis->addSamples (paths);
                                             });
}

void MappingEditor::addSamples (const juce::StringArray& paths, const juce::StringArray& refusedDrops)
{
    auto* layer = getSelectedLayerParameters();

    if (paths.isEmpty() || layer == nullptr)
    {
        // Refused paths are reported even when there is nothing to import or no layer to import
        // into.
        if (! refusedDrops.isEmpty())
            showImportProblems ({}, refusedDrops);

        return;
    }

    SampleImport::Result result;
    {
        // Each new sample's notification is answered once, when the import is done.
        const juce::ScopedValueSetter<bool> holdRefreshes (importing, true);
        // Stays -1 if no sample is added, and then the selection is left as it was. sampleAdded
        // sets it while the import runs.
        lastImportedSample = -1;
        result = SampleImport::addFilesToLayer (*layer, paths, lastAssignedNote, audioFormats);
    }

    // If three files become samples 4, 5 and 6, the selection moves once, to 6. It is stored
    // before the refresh, which rebuilds the rows and selects the stored sample in them.
    if (lastImportedSample >= 0)
    {
        selectSample (lastImportedSample);
        refreshSampleComponents();
    }

    skippedFileNames.clear();

    for (const auto& path : result.unreadableFiles)
        skippedFileNames.add (juce::File (path).getFileName());

    if (! skippedFileNames.isEmpty() || ! refusedDrops.isEmpty())
        showImportProblems (skippedFileNames, refusedDrops);
}

void MappingEditor::showImportProblems (const juce::StringArray& names, const juce::StringArray& refusedDrops)
{
    juce::StringArray parts;

    if (! names.isEmpty())
        parts.add ("These files hold no audio that can be read and were skipped:\n" + names.joinIntoString ("\n"));

    if (! refusedDrops.isEmpty())
        parts.add (Velmora::DroppedPaths::describeRefused (refusedDrops));

    // An earlier alert is destroyed before the new one is made, so at most one exists.
    importProblemAlert = nullptr;
    // With refused paths alone the title speaks of the refusal; as soon as an unreadable file is
    // among the names, it is the general one.
    importProblemAlert = makeAlert (names.isEmpty() ? Velmora::DroppedPaths::refusedTitle : "Some files were not imported",
                                    parts.joinIntoString ("\n\n"), this);
    importProblemAlert->addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey), juce::KeyPress (juce::KeyPress::escapeKey));

    auto* window = importProblemAlert.get();
    juce::Component::SafePointer<juce::AlertWindow> safeWindow (window);
    // The answer hides the window without deleting it. importProblemAlert keeps owning it until
    // the next alert or the end of the page, hence the safe pointer and the final false, which
    // turns off deletion on dismissal.
    window->enterModalState (true, juce::ModalCallbackFunction::create ([safeWindow] (int)
    {
        if (safeWindow != nullptr)
            safeWindow->setVisible (false);
    }), false);
}

//==============================================================================
void MappingEditor::selectLayer (int layerIndex)
{
    auto* preset = instrument.getCurrentPreset();

    // A negative index, as for no current tab, changes nothing.
    if (layerIndex < 0 || preset == nullptr || preset->getNumLayers() == 0)
        return;

    ensureSelectionEntries();
    // An index past the end selects the last layer: 5 with three layers becomes 2.
    selectedLayer = juce::jmin (layerIndex, preset->getNumLayers() - 1);

    // The old index has to be saved before the next line overwrites it.
    propertiesMenu.previousLayerIndex = propertiesMenu.layerIndex;
    propertiesMenu.layerIndex = selectedLayer;
    propertiesMenu.requestRebuild();
    // The copied sample is remembered as an index into the layer being left and would name a
    // different sample in the new one.
    copiedSampleIndex = -1;
    keyRangeComponent.setLayerIndex (selectedLayer);

    // Brings back the sample last selected in this layer; -1 leads to deselectSample.
    selectSample (getSelectedSample());

    // Needed when the change did not come from a click on a tab. The comparison leaves the tab bar
    // alone when it already shows the layer.
    if (layerTabs.getCurrentTabIndex() != selectedLayer && selectedLayer < layerTabs.getNumTabs())
        layerTabs.setCurrentTabIndex (selectedLayer, false);

    refreshSampleComponents();
}

void MappingEditor::selectSample (int sampleIndex)
{
    auto* preset = instrument.getCurrentPreset();

    if (preset == nullptr)
    {
        deselectSample();
        return;
    }

    auto* layer = preset->getLayerParameters (selectedLayer);

    if (layer == nullptr)
        return;

    // An index outside the layer counts as a request to deselect, so callers can pass -1 or a
    // stale index.
    if (sampleIndex < 0 || sampleIndex >= layer->getNumSamples())
    {
        deselectSample();
        return;
    }

    ensureSelectionEntries();
    // Stored per layer, so switching to another layer and back finds the same sample again.
    selectedSampleForLayer[(size_t) selectedLayer] = sampleIndex;

    for (auto* row : sampleList.getRows())
    {
        row->selected = row->getIndex() == sampleIndex;
        row->repaint();
    }

    propertiesMenu.sampleIndex = sampleIndex;
    propertiesMenu.requestRebuild();
    keyRangeComponent.selectSample (sampleIndex);
    advancedSampleEditor->selectSample (selectedLayer, sampleIndex);
}

void MappingEditor::deselectSample()
{
    // The entry may not exist yet, since this can run before ensureSelectionEntries.
    if (selectedLayer < 0 || selectedLayer >= (int) selectedSampleForLayer.size())
        return;

    // Clears the single selection; multiSelection is a separate list and stays as it is.
    selectedSampleForLayer[(size_t) selectedLayer] = -1;

    for (auto* row : sampleList.getRows())
    {
        row->selected = false;
        row->repaint();
    }

    propertiesMenu.sampleIndex = -1;
    propertiesMenu.requestRebuild();
    keyRangeComponent.clearSelection();
}

void MappingEditor::refreshSelectionHighlights()
{
    auto& rows = sampleList.getRows();

    for (auto* row : rows)
        row->selected = false;

    // An index can outlive its row when samples have been removed, so it is checked before the
    // unchecked access.
    for (const auto index : multiSelection)
        if (index >= 0 && index < rows.size())
            rows.getUnchecked (index)->selected = true;

    sampleList.resized();
    sampleList.repaint();

    for (auto* row : rows)
        row->repaint();

    for (const auto index : multiSelection)
        keyRangeComponent.selectSample (index);

    // The properties menu shows one sample, the first that was added to the selection. An empty
    // selection leaves the menu as it is.
    if (! multiSelection.empty())
    {
        propertiesMenu.sampleIndex = multiSelection.front();
        propertiesMenu.requestRebuild();
    }
}

void MappingEditor::toggleSampleSelection (int sampleIndex)
{
    // The list keeps the order in which samples were added. Its last entry is the anchor of a
    // later shift-click, its first the sample in the properties menu.
    const auto found = std::find (multiSelection.begin(), multiSelection.end(), sampleIndex);

    if (found != multiSelection.end())
        multiSelection.erase (found);
    else
        multiSelection.push_back (sampleIndex);

    refreshSelectionHighlights();

    // Taking a sample out of the selection plays nothing.
    if (std::find (multiSelection.begin(), multiSelection.end(), sampleIndex) != multiSelection.end())
        previewSample (sampleIndex);
}

void MappingEditor::previewSample (int sampleIndex)
{
    auto* layer = getSelectedLayerParameters();
    auto* sample = layer != nullptr ? layer->getSampleParameters (sampleIndex) : nullptr;

    if (sample == nullptr)
        return;

    // Both the file and the host's callback can be missing, and then the click is silent.
    if (const auto file = sample->getSampleAudioFile(); Velmora::Platform::isRegularFile (file) && services.playSamplePreview)
        services.playSamplePreview (file);
}

void MappingEditor::selectAllSamples()
{
    multiSelection.clear();

    for (int i = 0; i < sampleList.getRows().size(); ++i)
        multiSelection.push_back (i);

    refreshSelectionHighlights();
}

void MappingEditor::deleteSelectedSamples()
{
    auto selection = workingSelection();
    auto* layer = getSelectedLayerParameters();

    if (selection.empty() || layer == nullptr)
        return;

    // Removing a sample moves the later ones down by one. For samples 1 and 3, removing 1 first
    // would turn 3 into 2 and the wrong one would go; from the highest down, the remaining indexes
    // stay valid.
    std::sort (selection.begin(), selection.end(), std::greater<>());

    for (const auto index : selection)
        layer->removeSample (index);

    multiSelection.clear();

    // The remembered index would now point at whichever sample moved into the gap, so the layer
    // starts again without a selection.
    if (selectedLayer < (int) selectedSampleForLayer.size())
        selectedSampleForLayer[(size_t) selectedLayer] = -1;

    refreshSampleComponents();
}

void MappingEditor::transposeSelectedSamples (int semitones)
{
    auto* layer = getSelectedLayerParameters();

    if (layer == nullptr)
        return;

    for (const auto index : workingSelection())
    {
        auto* sample = layer->getSampleParameters (index);

        if (sample == nullptr)
            continue;

        const auto keys = sample->getKeyRange();
        // Both ends are kept within the MIDI notes 0 to 127. Keys 120 to 125 moved up by 12 end as
        // 127 to 127, and keys 5 to 20 moved down by 12 as 0 to 8, so a range pushed against an
        // edge gets narrower.
        const auto start = juce::jlimit (0, 127, keys.getStart() + semitones);
        const auto end = juce::jmax (start, juce::jlimit (0, 127, keys.getEnd() + semitones));

        // The root note is limited on its own, so it can move by a different amount than the keys.
        sample->setRootNote (juce::jlimit (0, 127, sample->getRootNote() + semitones));
        sample->setKeyRange ({ start, end });
    }
}

void MappingEditor::setZoom (float newZoom)
{
    // The zoom buttons simply add or subtract a step and rely on this limit.
    zoom = juce::jlimit (minZoom, maxZoom, newZoom);
    keyRangeComponent.setTransform ({});
    keyRangeComponent.setZoom (zoom);
    // Lays the page out again, which sets the bounds of the key range view after the zoom has
    // changed.
    resized();
}

//==============================================================================
void MappingEditor::sampleClicked (int sampleIndex)
{
    // The callback passes an index alone, so the modifier keys are read from the current state.
    const auto mods = juce::ModifierKeys::currentModifiers;

    if (mods.isShiftDown())
    {
        if (sampleIndex < 0 || sampleIndex >= sampleList.getRows().size())
            return;

        // The range runs from the sample added last, or else from the single selection, or else
        // from the clicked sample itself. With 2 and 5 selected, a shift-click on 8 starts at 5
        // and replaces the selection with 5, 6, 7 and 8.
        int anchor = sampleIndex;

        if (! multiSelection.empty())
        {
            anchor = multiSelection.back();
            multiSelection.clear();
        }
        else if (getSelectedSample() >= 0)
        {
            anchor = getSelectedSample();
        }

        // The smaller index comes first, so the range works in both directions.
        for (int i = juce::jmin (anchor, sampleIndex); i <= juce::jmax (anchor, sampleIndex); ++i)
            multiSelection.push_back (i);

        refreshSelectionHighlights();
        previewSample (sampleIndex);
    }
    else if (mods.isCtrlDown())
    {
        toggleSampleSelection (sampleIndex);
    }
    else
    {
        multiSelection.clear();

        // A second plain click on the selected sample deselects it and stops its preview.
        if (sampleIndex == getSelectedSample())
        {
            deselectSample();

            if (services.stopSamplePreview)
                services.stopSamplePreview();
        }
        else
        {
            selectSample (sampleIndex);
            previewSample (sampleIndex);
        }
    }
}

void MappingEditor::removeSampleRequested (int sampleIndex)
{
    // Nothing is refreshed here; that happens in sampleRemoved, once the layer reports the change.
    if (auto* layer = getSelectedLayerParameters())
        layer->removeSample (sampleIndex);
}

void MappingEditor::moveSampleUpRequested (int sampleIndex)
{
    if (auto* layer = getSelectedLayerParameters())
        layer->moveSampleUp (sampleIndex);
}

void MappingEditor::moveSampleDownRequested (int sampleIndex)
{
    if (auto* layer = getSelectedLayerParameters())
        layer->moveSampleDown (sampleIndex);
}

void MappingEditor::copySampleSettingsRequested (int sampleIndex)
{
    // Keeps the index, not the settings. They are read when the paste is confirmed, so changes
    // made to the copied sample in between are pasted too.
    copiedSampleIndex = sampleIndex;
}

void MappingEditor::pasteSampleSettingsRequested (int sampleIndex)
{
    auto* layer = getSelectedLayerParameters();

    // -1 means that nothing has been copied since the layer was last selected.
    if (copiedSampleIndex < 0 || layer == nullptr)
        return;

    auto* copied = layer->getSampleParameters (copiedSampleIndex);
    auto* target = layer->getSampleParameters (sampleIndex);

    if (copied != nullptr && target != nullptr)
        approveSampleSettingsPaste (copiedSampleIndex, sampleIndex, copied->getSampleName(), target->getSampleName());
}

void MappingEditor::toggleSampleRequested (int sampleIndex)
{
    toggleSampleSelection (sampleIndex);
}

void MappingEditor::approveSampleSettingsPaste (int copiedIndex, int targetIndex, const juce::String& copiedName,
                                                const juce::String& targetName)
{
    // Ends a question that is still open; its answer may yet arrive and is told apart by the
    // generation below.
    pasteAlert = nullptr;
    pasteAlert = makeAlert ("Paste  \"" + copiedName + "\" settings to \"" + targetName + "?",
                            "Warning: this step cannot be undone", this);
    pasteAlert->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    pasteAlert->addButton ("Paste", 1, juce::KeyPress (juce::KeyPress::returnKey));
    Velmora::FirstFocus::onReturnAnswer (*pasteAlert);

    juce::Component::SafePointer<MappingEditor> safeThis (this);
    // Each question takes the next number. If the first window holds 4 and a second one 5, a late
    // answer from the first finds 5 in the page and is ignored.
    const auto generation = ++pasteGeneration;
    pasteAlert->enterModalState (true, juce::ModalCallbackFunction::create ([safeThis, generation, copiedIndex, targetIndex] (int result)
    {
        // A window replaced or deleted meanwhile answers nothing.
        if (safeThis == nullptr || safeThis->pasteGeneration != generation || safeThis->pasteAlert == nullptr)
            return;

        // 1 is the Paste button; Cancel and Escape give 0. The layer is looked up at this moment,
        // as it could have gone while the window was open.
        if (result == 1)
            if (auto* layer = safeThis->getSelectedLayerParameters())
                layer->copyAndPasteSampleSettings (copiedIndex, targetIndex);

        safeThis->pasteAlert->exitModalState (result);
        // The window is hidden but stays owned by pasteAlert until the next question or the end of
        // the page.
        safeThis->pasteAlert->setVisible (false);
    }), false);
}

//==============================================================================
void MappingEditor::refreshSampleComponents()
{
    auto* preset = instrument.getCurrentPreset();

    if (preset == nullptr)
        return;

    // A preset without layers has no valid selectedLayer, so the views are emptied before the
    // index is limited below.
    if (preset->getNumLayers() == 0)
    {
        sampleList.setSamples ({});
        keyRangeComponent.rebuildOverlays();
        multiSelection.clear();
        return;
    }

    // The selected layer may have been removed, or the preset replaced by a smaller one.
    if (selectedLayer < 0 || selectedLayer >= preset->getNumLayers())
        selectedLayer = juce::jlimit (0, preset->getNumLayers() - 1, selectedLayer);

    ensureSelectionEntries();
    auto* layer = preset->getLayerParameters (selectedLayer);

    if (layer == nullptr)
        return;

    // This replaces the content of the list, so the highlight has to be set again further down.
    sampleList.setSamples (layer->getSampleNames());
    keyRangeComponent.rebuildOverlays();

    const auto stored = selectedSampleForLayer[(size_t) selectedLayer];

    // selectSample marks the stored sample in the new rows. A stored index past the end, as after
    // removing the last sample, is dropped together with the multi-selection.
    if (stored >= 0 && stored < layer->getNumSamples())
    {
        selectSample (stored);
    }
    else
    {
        selectedSampleForLayer[(size_t) selectedLayer] = -1;
        multiSelection.clear();
    }

    propertiesMenu.requestRebuild();
}

juce::String MappingEditor::layerTabName (int layerIndex) const
{
    auto* preset = instrument.getCurrentPreset();
    auto* layer = preset != nullptr ? preset->getLayerParameters (layerIndex) : nullptr;
    const auto name = layer != nullptr ? layer->getLayerName() : juce::String();
    // Unnamed layers are counted from 1, so index 0 shows "Layer 1".
    return name.isNotEmpty() ? name : "Layer " + juce::String (layerIndex + 1);
}

void MappingEditor::loadLayerTabs()
{
    auto* preset = instrument.getCurrentPreset();

    if (preset == nullptr)
        return;

    layerTabs.clearTabs();

    // The index -1 appends, which keeps the tabs in layer order.
    for (int i = 0; i < preset->getNumLayers(); ++i)
        layerTabs.addTab (layerTabName (i), tabColour, -1);
}

void MappingEditor::initLayerActionsMenu()
{
    layerActionsMenu.addSectionHeader ("Layer Actions");
    layerActionsMenu.addItem (moveLayerLeftItem, "Move layer to left");
    layerActionsMenu.addItem (moveLayerRightItem, "Move layer to right");
    layerActionsMenu.addSeparator();
    layerActionsMenu.addItem (deleteLayerItem, "Delete layer");
    layerActionsMenu.addItem (addLayerItem, "Add layer");
}

void MappingEditor::launchLayerActionsMenu (int tabIndex)
{
    juce::Component::SafePointer<MappingEditor> safeThis (this);
    // The menu answers later, so the tab index is carried along and the page is checked for still
    // being there.
    layerActionsMenu.showMenuAsync (juce::PopupMenu::Options(), [safeThis, tabIndex] (int item)
    {
        if (safeThis != nullptr)
            safeThis->layerActionChosen (tabIndex, item);
    });
}

void MappingEditor::layerActionChosen (int tabIndex, int item)
{
    auto* preset = instrument.getCurrentPreset();

    if (preset == nullptr)
        return;

    switch (item)
    {
        // The layers stand from left to right in index order, so up means left and down means
        // right. The tabs are not touched here; they follow in layersOrderChanged, layerRemoved
        // and layerAdded.
        case moveLayerLeftItem:  preset->moveLayerUp (tabIndex); break;
        case moveLayerRightItem: preset->moveLayerDown (tabIndex); break;
        case deleteLayerItem:    preset->removeLayer (tabIndex); break;
        case addLayerItem:       preset->addLayer(); break;
        // Also reached with 0, when the menu is closed without a choice.
        default: break;
    }
}

//==============================================================================
void MappingEditor::layerNameChanged()
{
    // The callback does not say which layer was renamed, so each tab gets its name again.
    for (int i = 0; i < layerTabs.getNumTabs(); ++i)
        layerTabs.setTabName (i, layerTabName (i));
}

void MappingEditor::layerAdded (int layerIndex, int)
{
    auto* preset = instrument.getCurrentPreset();
    auto* layer = preset != nullptr ? preset->getLayerParameters (layerIndex) : nullptr;
    layerTabs.addTab (layer != nullptr ? layer->getLayerName() : juce::String(), tabColour, layerIndex);
    selectedSampleForLayer.push_back (-1);
}

void MappingEditor::layerRemoved (int layerIndex, int)
{
    if (layerIndex >= 0 && layerIndex < layerTabs.getNumTabs())
        layerTabs.removeTab (layerIndex, false);

    // Erasing the entry keeps the later ones with their layers: 0, -1, 2 without the middle layer
    // becomes 0, 2.
    if (layerIndex >= 0 && layerIndex < (int) selectedSampleForLayer.size())
        selectedSampleForLayer.erase (selectedSampleForLayer.begin() + layerIndex);

    // If the last layer was removed while selected, the one before it takes over. With no layers
    // left, selectLayer returns without doing anything.
    if (auto* preset = instrument.getCurrentPreset(); preset != nullptr && preset->getNumLayers() > 0)
        selectedLayer = juce::jlimit (0, preset->getNumLayers() - 1, selectedLayer);

    selectLayer (selectedLayer);
}

void MappingEditor::sampleAdded (const juce::File&, std::pair<int, int> soundIndexes, std::pair<int, int>)
{
    // During an import the index is just noted, and addSamples selects and refreshes once at the
    // end. A sample added in another way is shown at once.
    if (importing)
    {
        lastImportedSample = soundIndexes.second;
        return;
    }

    selectSample (soundIndexes.second);
    refreshSampleComponents();
}

void MappingEditor::sampleRemoved (std::pair<int, int>, std::pair<int, int>)
{
    // Runs first because it rebuilds the rows and drops a stored index that is no longer valid;
    // the code below relies on both.
    refreshSampleComponents();

    auto* layer = getSelectedLayerParameters();

    if (layer == nullptr)
        return;

    if (layer->getNumSamples() > 0)
    {
        const auto stored = getSelectedSample();

        if (stored >= 0)
            selectSample (juce::jmin (stored, layer->getNumSamples() - 1));
    }
    else
    {
        // The refresh resets the stored index but not the sample shown in the properties menu or
        // the key range highlight; deselectSample clears these too.
        deselectSample();
    }
}

void MappingEditor::layersOrderChanged()
{
    // Rebuilding the tabs loses the current one, so selectLayer comes last and sets it again.
    loadLayerTabs();
    refreshSampleComponents();
    selectLayer (selectedLayer);
}

//==============================================================================
bool MappingEditor::isInterestedInFileDrag (const juce::StringArray& files)
{
    // Paths dropped from another program come as they are (DroppedPaths): the page takes the
    // samples among them and names those it refuses.
    const auto sorted = Velmora::DroppedPaths::sort (files);
    // A drag with nothing but refused paths is accepted as well; otherwise filesDropped would
    // never run and the user would not learn why nothing was imported.
    return ! sorted.refused.isEmpty()
        || std::any_of (sorted.taken.begin(), sorted.taken.end(),
                        [] (const juce::String& path) { return SampleImport::hasAcceptedExtension (juce::File (path)); });
}

void MappingEditor::fileDragEnter (const juce::StringArray&, int, int)
{
    dragHover = true;
    repaint();
}

void MappingEditor::fileDragExit (const juce::StringArray&)
{
    dragHover = false;
    repaint();
}

void MappingEditor::filesDropped (const juce::StringArray& files, int, int)
{
    dragHover = false;
    repaint();

    const auto sorted = Velmora::DroppedPaths::sort (files);
    juce::StringArray accepted;

    // Files of other types in a mixed drop are left out without a message. The refused paths go
    // along to addSamples, which names them.
    for (const auto& path : sorted.taken)
        if (SampleImport::hasAcceptedExtension (juce::File (path)))
            accepted.add (path);

    addSamples (accepted, sorted.refused);
}

bool MappingEditor::isInterestedInDragSource (const SourceDetails& details)
{
    // Drags from within the program carry a text instead of files, and its form tells whether it
    // holds samples.
    return SampleImport::isSampleDragDescription (details.description.toString());
}

void MappingEditor::itemDragEnter (const SourceDetails& details)
{
    if (isInterestedInDragSource (details))
    {
        dragHover = true;
        repaint();
    }
}

void MappingEditor::itemDragExit (const SourceDetails& details)
{
    if (isInterestedInDragSource (details))
    {
        dragHover = false;
        repaint();
    }
}

void MappingEditor::itemDropped (const SourceDetails& details)
{
    dragHover = false;
    repaint();

    // From here on it is the same as a drop of files. The position is not used there, so zeros
    // will do.
    if (const auto paths = SampleImport::pathsFromDragDescription (details.description.toString()); ! paths.isEmpty())
        filesDropped (paths, 0, 0);
}

//==============================================================================
void MappingEditor::resized()
{
    auto area = getLocalBounds();
    // Takes no more than what is left, so in a low window the lower parts shrink to nothing and do
    // not overlap.
    const auto take = [] (juce::Rectangle<int>& from, int height) { return from.removeFromTop (juce::jmin (height, from.getHeight())); };

    if (showPropertiesPanel)
    {
        for (auto* part : std::initializer_list<juce::Component*> { &presetManager, &propertiesMenu })
        {
            // Another component may have taken the part as its child, so it is brought back before
            // it gets bounds in this page.
            if (part->getParentComponent() != this)
                addChildComponent (part);

            part->setVisible (true);
        }

        auto column = area.removeFromRight (juce::jmin (propertiesColumnWidth, area.getWidth()));
        presetManager.setBounds (take (column, 75));
        propertiesMenu.setBounds (column);
    }
    else
    {
        // Shown elsewhere (the hub's dock), they stay as they are.
        for (auto* part : std::initializer_list<juce::Component*> { &presetManager, &propertiesMenu })
            if (part->getParentComponent() == this)
                part->setVisible (false);
    }

    layerTabs.setBounds (take (area, 28));
    midiMonitor.setBounds (take (area, 25));

    auto row = take (area, 30);
    // Places buttons from left to right and shortens the one that meets the end of the row; those
    // after it get no width.
    const auto place = [&row] (juce::TextButton* button, int width) { button->setBounds (row.removeFromLeft (juce::jmin (width, row.getWidth()))); };

    place (getButton ("+"), 35);
    place (getButton ("-"), 35);
    place (getButton ("Reset"), 50);
    place (getButton ("Center"), 60);

    // 55 percent of the whole page height, not of the rest: 550 for a page 1000 high, or less if
    // less is left.
    const auto slot = take (area, juce::jmin (area.getHeight(), (int) (getHeight() * 0.55)));
    // A margin of 2 on each side: a slot of 400 by 300 gives 396 by 296. The lower limit of 0
    // keeps a tiny slot from producing a negative size.
    keyRangeComponent.setBounds (slot.reduced (2).withWidth (juce::jmax (0, slot.getWidth() - 4)).withHeight (juce::jmax (0, slot.getHeight() - 4)));

    row = take (area, 30);
    place (getButton ("Select All"), 65);
    place (getButton ("Deselect"), 55);
    place (getButton ("Delete"), 50);
    row.removeFromLeft (juce::jmin (10, row.getWidth()));

    // The order on screen is set here and differs from that in buttonTexts, which does not matter
    // since buttons are found by their text.
    for (const auto& [text, width] : { std::pair { "-12", 35 }, { "-1", 30 }, { "-2", 30 }, { "+2", 30 }, { "+1", 30 }, { "+12", 35 } })
        place (getButton (text), width);

    sampleList.setBounds (area.removeFromLeft (area.getWidth() / 2));
    // The editor takes what the list leaves, including the odd pixel of an uneven width.
    advancedSampleEditor->setBounds (area);
}

void MappingEditor::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
}

// The frame and hint are drawn here and not in paint because the child components cover most of
// the page and would hide them.
void MappingEditor::paintOverChildren (juce::Graphics& g)
{
    if (! dragHover)
        return;

    g.setColour (hintColour);
    g.drawRect (getLocalBounds(), 5);
    g.setFont (28.0f);
    g.drawFittedText ("DRAG SAMPLES INTO MAPPING EDITOR", getLocalBounds(), juce::Justification::centred, 1);
}
