// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "mapping/SampleList/LayerTabs.h"
#include "mapping/SampleList/MidiMonitor.h"
#include "mapping/SampleList/SampleList.h"
#include "mapping/ZoneMap/KeyRangeComponent.h"
#include "editors/Presets/PresetManager.h"
#include "mapping/Properties/PropertiesMenu.h"

#include "Parameters/InstrumentParameters.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>
#include <memory>
#include <vector>

class AdvancedSampleEditor;
class ChooserFolders;
class FileChooserService;
class SampleEditorHost;

/** The sample mapping page: samples of the selected layer of the current preset as rows of a
    list and as zones on the key-by-velocity map, the toolbar that zooms, selects, deletes and
    transposes them, the layer tabs with their actions menu, the MIDI monitor, the preset
    manager, the property panel and the selected sample's waveform editor.

    Files dropped on the page, dragged from the sample browser ("VelmoraSampleFiles" followed
    by one path per line) or chosen with the import chooser become samples of the selected
    layer with detected root notes; files that hold no readable audio are skipped and named in
    a message. The page keeps its selection (per layer) and follows the data model through
    its listener calls; it registers with each preset that becomes current and leaves every
    preset it registered with when the current one changes and when it is destroyed.

    The hub makes it with the engine host's instrument wrapper, the shared keyboard state and
    its services, and makes a new one after every project load. Message thread only.
*/
class MappingEditor : public juce::Component,
                      public juce::FileDragAndDropTarget,
                      public juce::DragAndDropTarget,
                      private InstrumentParameters::Listener,
                      private PresetParameters::Listener,
                      private SampleList::Listener,
                      private KeyRangeComponent::Listener
{
public:
    /** What the page needs of the hub. */
    struct Services
    {
        std::function<void (const juce::File&)> playSamplePreview;
        std::function<void()> stopSamplePreview;
        FileChooserService* fileChooser = nullptr;   ///< the import chooser; none, no import chooser
        ChooserFolders* chooserFolders = nullptr;     ///< where the import chooser starts; none, the home folder
        SampleEditorHost* sampleEditorHost = nullptr; ///< previews and reloads for the sample editor
    };

    static constexpr float minZoom = 0.5f, maxZoom = 3.0f, zoomStep = 0.25f;
    static constexpr int propertiesColumnWidth = 350;

    MappingEditor (InstrumentParameters& instrument, juce::MidiKeyboardState& keyboardState, Services services);
    ~MappingEditor() override;

    void launchSampleFileChooser();
    void launchLayerActionsMenu (int tabIndex);
    /** What choosing `item` of the layer actions menu does for the tab `tabIndex`. */
    void layerActionChosen (int tabIndex, int item);

    /** Adds the files to the selected layer with root-note detection. The files it skips as
        unreadable and the `refusedDrops` (dropped paths DroppedPaths refused, as it shows them)
        are named in one alert. */
    void addSamples (const juce::StringArray& paths, const juce::StringArray& refusedDrops = {});

    void selectLayer (int layerIndex);
    void refreshSampleComponents();
    void loadLayerTabs();

    void selectSample (int sampleIndex);
    void deselectSample();
    void previewSample (int sampleIndex);
    void toggleSampleSelection (int sampleIndex);
    void refreshSelectionHighlights();
    void selectAllSamples();
    void deleteSelectedSamples();
    void transposeSelectedSamples (int semitones);
    void approveSampleSettingsPaste (int copiedIndex, int targetIndex, const juce::String& copiedName,
                                     const juce::String& targetName);
    void setZoom (float newZoom);

    bool showPropertiesPanel = true;

    // The page's parts and state, for the hub and for tests.
    MidiMonitor& getMidiMonitor() noexcept         { return midiMonitor; }
    LayerTabs& getLayerTabs() noexcept             { return layerTabs; }
    PresetManager& getPresetManager() noexcept     { return presetManager; }
    PropertiesMenu& getPropertiesMenu() noexcept   { return propertiesMenu; }
    SampleList& getSampleList() noexcept           { return sampleList; }
    KeyRangeComponent& getZoneMap() noexcept       { return keyRangeComponent; }
    AdvancedSampleEditor& getSampleEditor() noexcept { return *advancedSampleEditor; }
    juce::TextButton* getButton (const juce::String& text) const;
    juce::AlertWindow* getPasteAlert() const noexcept       { return pasteAlert.get(); }
    juce::AlertWindow* getImportProblemAlert() const noexcept { return importProblemAlert.get(); }
    /** The names of the files the last import skipped as unreadable. */
    const juce::StringArray& getSkippedFileNames() const noexcept { return skippedFileNames; }

    int getSelectedLayer() const noexcept { return selectedLayer; }
    int getSelectedSample() const noexcept;
    const std::vector<int>& getMultiSelection() const noexcept { return multiSelection; }
    float getZoom() const noexcept { return zoom; }
    bool isDragHovering() const noexcept { return dragHover; }

    // Component
    void resized() override;
    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;

    // FileDragAndDropTarget
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    // DragAndDropTarget
    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDragEnter (const SourceDetails& details) override;
    void itemDragExit (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;

    // The list's notifications (public: the hub calls `sampleAdded` for browser imports).
    void sampleClicked (int sampleIndex) override;
    void removeSampleRequested (int sampleIndex) override;
    void moveSampleUpRequested (int sampleIndex) override;
    void moveSampleDownRequested (int sampleIndex) override;
    void copySampleSettingsRequested (int sampleIndex) override;
    void pasteSampleSettingsRequested (int sampleIndex) override;
    void toggleSampleRequested (int sampleIndex) override;

    void sampleAdded (const juce::File& file, std::pair<int, int> soundIndexes, std::pair<int, int> soundIDs) override;

    /** The zone map's click on a zone. */
    void zoneSelected (int sampleIndex) override { selectSample (sampleIndex); }

private:
    // InstrumentParameters::Listener
    void presetSelected (int) override   { followCurrentPreset(); }
    void presetRemoved (int) override    { followCurrentPreset(); }
    void presetOrderChanged() override   { followCurrentPreset(); }

    // PresetParameters::Listener
    void layerNameChanged() override;
    void layerAdded (int layerIndex, int layerID) override;
    void layerRemoved (int layerIndex, int layerID) override;
    void sampleRemoved (std::pair<int, int> soundIndexes, std::pair<int, int> soundIDs) override;
    void layersOrderChanged() override;

    void followCurrentPreset();
    void listenToCurrentPreset();
    void stopListeningToPresets();
    void initLayerActionsMenu();
    void createButtons();
    void showImportProblems (const juce::StringArray& names, const juce::StringArray& refusedDrops);

    LayerParameters* getSelectedLayerParameters() const;
    std::vector<int> workingSelection() const;
    void ensureSelectionEntries();
    juce::String layerTabName (int layerIndex) const;

    InstrumentParameters& instrument;
    juce::MidiKeyboardState& keyboardState;
    Services services;

    MidiMonitor midiMonitor;
    LayerTabs layerTabs;
    juce::PopupMenu layerActionsMenu;
    PresetManager presetManager;
    PropertiesMenu propertiesMenu;
    KeyRangeComponent keyRangeComponent;
    SampleList sampleList;
    std::unique_ptr<AdvancedSampleEditor> advancedSampleEditor;   ///< the selected sample's waveform editor
    juce::OwnedArray<juce::TextButton> buttons;
    std::unique_ptr<juce::AlertWindow> pasteAlert;
    std::unique_ptr<juce::AlertWindow> importProblemAlert;
    int pasteGeneration = 0;
    juce::StringArray skippedFileNames;

    juce::AudioFormatManager audioFormats;

    int selectedLayer = 0;
    std::vector<int> selectedSampleForLayer;
    std::vector<int> multiSelection;
    int copiedSampleIndex = -1;
    float zoom = 1.0f;
    int lastAssignedNote = 60;
    bool dragHover = false;
    juce::Colour tabColour;

    bool importing = false;           ///< an import holds the per-sample refreshes until it ends
    int lastImportedSample = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MappingEditor)
};
