// SPDX-License-Identifier: GPL-3.0-or-later
// The hub's sample mapping page: building and replacing it, showing it with its preset manager
// and property panel in the dock, and what the hub hands it (MIDI, browser imports, export).
#include "shell/MainComponent.h"

#include "shell/Engine/AudioModuleManager.h"
#include "shell/Layout/AppNavigation.h"
#include "shell/Wiring/HubSampleEditorHost.h"

#include "mapping/Editor/MappingEditor.h"
#include "mapping/SampleEditor/AdvancedSampleEditor.h"
#include "editors/Dock/RightDockPanel.h"
#include "editors/Rows/ValidatedTextPropertyComponent.h"

void MainComponent::rebuildMappingEditor()
{
    removeMappingEditor();

    if (sampleEditorHost == nullptr)
        sampleEditorHost = std::make_unique<HubSampleEditorHost> (previewManager, [this] { return audioModuleManager.get(); });

    MappingEditor::Services pageServices;
    pageServices.playSamplePreview = [this] (const juce::File& file) { playSamplePreview (file); };
    pageServices.stopSamplePreview = [this] { stopSamplePreview(); };
    pageServices.fileChooser = fileChooser.get();
    pageServices.chooserFolders = &chooserFolders;
    pageServices.sampleEditorHost = sampleEditorHost.get();

    mappingEditor = std::make_unique<MappingEditor> (audioModuleManager->getInstrumentParameters(), keyboardState,
                                                     std::move (pageServices));
    addChildComponent (*mappingEditor);

    refreshPageAvailability();
}

void MainComponent::removeMappingEditor()
{
    if (mappingEditor == nullptr)
        return;

    // The page listens to the presets it was made on: it goes before they do, and its parts
    // leave the dock with it.
    if (rightDockPanel != nullptr)
        rightDockPanel->setSampleEditorContent (nullptr, 0, nullptr, 0, nullptr, nullptr, 0);

    removeChildComponent (mappingEditor.get());
    mappingEditor = nullptr;
}

void MainComponent::showMappingPartsInDock()
{
    if (rightDockPanel != nullptr && mappingEditor != nullptr)
        rightDockPanel->setSampleEditorContent (&mappingEditor->getPresetManager(), 75, nullptr, 0,
                                                &mappingEditor->getPropertiesMenu(), nullptr, 0);
}

void MainComponent::prepareMappingPage()
{
    if (mappingEditor == nullptr)
        return;

    // On this page the preset manager and the property panel live in the dock.
    mappingEditor->showPropertiesPanel = false;
    mappingEditor->resized();

    if (mappingEditor->getParentComponent() != this)
        addChildComponent (*mappingEditor);
}

void MainComponent::layOutMappingPage (juce::Rectangle<int> content)
{
    prepareMappingPage();

    if (mappingEditor != nullptr)
        mappingEditor->setBounds (content);
}

AdvancedSampleEditor* MainComponent::getSampleEditor() noexcept
{
    return mappingEditor != nullptr ? &mappingEditor->getSampleEditor() : nullptr;
}

void MainComponent::showIncomingMidi (const juce::String& description)
{
    if (mappingEditor != nullptr)
        mappingEditor->getMidiMonitor().setText (description);

    if (onMidiMessageDescription)
        onMidiMessageDescription (description);
}

void MainComponent::samplesImportedIntoLibrary (const juce::Array<juce::File>& files)
{
    // The copies land in the sample library; the page selects its layer's first sample again.
    for (const auto& file : files)
        if (mappingEditor != nullptr)
            mappingEditor->sampleAdded (file, { 0, 0 }, { 0, 0 });
}

void MainComponent::dropHalfTypedPluginName()
{
    if (mappingEditor != nullptr)
        if (auto* row = mappingEditor->getPropertiesMenu().getPluginNameRow())
            row->hideEditor();
}
