// SPDX-License-Identifier: GPL-3.0-or-later
// The hub's wiring of the design canvas and the dock: designed controls drive the engine, the
// designed preset and FX browsers load presets, and the dock's connect mode reaches the hub.
#include "shell/MainComponent.h"

#include "shell/Engine/AudioModuleManager.h"

#include "editors/Connections/ControlValueRouter.h"
#include "editors/Dock/RightDockPanel.h"
#include "editors/Synth/SynthEditor.h"

#include "Parameters/Identifiers.h"
#include "Parameters/InstrumentParameters.h"

#include <iostream>

// Attaches the canvas to the hub. The handlers are assigned, not added, so wiring again replaces
// the earlier ones. They hold a bare pointer to the hub, so they must not be called after it is
// gone.
void MainComponent::wireGUIViewCallbacks()
{
    if (guiDesigner == nullptr)
        return;

    auto* canvas = guiDesigner->getCanvas();

    if (canvas == nullptr)
        return;

    // A preset whose save was cut short is asked about first, as a project is.
    canvas->onFXPresetSelected = [this] (const juce::File& file)
    {
        projectFiles->getInterruptedSaveQuestion().thenOpen ("FX chain preset", file,
                                                              [this] (const juce::File& readFrom, Velmora::Platform::Reading reading, bool)
                                                              {
                                                                  // The engine is checked when this runs, not when the
                                                                  // question is put. What is loaded is the file the
                                                                  // question hands back, which need not be the one
                                                                  // that was selected.
                                                                  if (audioModuleManager != nullptr)
                                                                      audioModuleManager->getEffects().loadFXPreset (readFrom, reading);
                                                              });
    };

    // A designed preset selector picks a preset of the open project by its number; the engine
    // stays on the project.
    canvas->onPresetSelected = [this] (int index)
    {
        if (audioModuleManager == nullptr)
            return;

        auto& instrument = audioModuleManager->getInstrumentParameters();
        instrument.selectPreset (index);

        // The designer is given the preset the instrument now reports as current, not the
        // requested index, so the two agree whatever selectPreset did with the number.
        if (guiDesigner != nullptr)
            guiDesigner->setCurrentPreset (instrument.getCurrentPreset());
    };

    canvas->onParameterToggled  = [this] (const juce::String& link, float value) { onParameterToggled (link, value); };
    canvas->onKnobValueChanged  = [this] (const juce::String& link, float value) { onKnobValueChanged (link, value); };
    canvas->onFaderValueChanged = [this] (const juce::String& link, float value) { onFaderValueChanged (link, value); };
    canvas->onComponentSelected = [this] (const juce::String& linkID, int index) { onComponentSelected (linkID, index); };

    std::cout << "[CONNECT] wireGUIViewCallbacks: all callbacks attached to GUIView" << std::endl;
}

// Counts instead of keeping a flag, so writes may nest: two begins and one end leave 1, still in
// progress. An end without a begin stays at 0 and cannot cancel out a later begin.
void MainComponent::setTrialWritesInProgress (bool inProgress)
{
    trialWrites = juce::jmax (0, trialWrites + (inProgress ? 1 : -1));
}

// Gives null while there is no engine, as the other designer getters here do, so callers must
// check.
PresetParameters* MainComponent::getDesignerPreset()
{
    return audioModuleManager != nullptr ? audioModuleManager->getInstrumentParameters().getCurrentPreset() : nullptr;
}

DesignerHost::Spectrum* MainComponent::getPostEQSpectrum()
{
    if (audioModuleManager == nullptr)
        return nullptr;

    // Set again at every call, so the spectrum follows the engine in use now. The object returned
    // is the hub's own member and lives as long as the hub.
    postEQSpectrum.setAnalyser (&audioModuleManager->getEffects().getVisualEQProcessor().getPostAnalyzer());
    return &postEQSpectrum;
}

Velmora::DSP::VisualEQProcessor* MainComponent::getVisualEQProcessor()
{
    return audioModuleManager != nullptr ? &audioModuleManager->getEffects().getVisualEQProcessor() : nullptr;
}

InstrumentParameters* MainComponent::getDesignerInstrument()
{
    return audioModuleManager != nullptr ? &audioModuleManager->getInstrumentParameters() : nullptr;
}

// Connects the dock and the layer browsers to the two ways a connection completes:
// assignPendingConnection for a panel parameter, completeLayerConnection for a parameter of a
// layer's module.
void MainComponent::wireRightDockPanelCallbacks()
{
    if (rightDockPanel == nullptr)
        return;

    rightDockPanel->onParameterSelected = [this] (const juce::Identifier& parameter) { assignPendingConnection (parameter); };

    // The navigation's "Connect" is switched off only when a connection completes or is
    // abandoned (disarmConnectMode), not by the dock's own toggles.
    rightDockPanel->onConnectModeChanged = [this] (bool armed, RightDockPanel::ConnectMode mode)
    {
        handleConnectModeChanged (armed, (int) mode);
    };

    // The dock's own handlers are set before this check because they work without a synth editor;
    // only the layer browsers need one.
    if (synthEditor == nullptr)
        return;

    // One handler is copied into both browsers, so a choice in either completes the same way.
    const auto completeConnection = [this] (const juce::String& parameterID, const juce::String& layerID, const juce::String& moduleID)
    {
        completeLayerConnection (parameterID, layerID, moduleID);
    };

    synthEditor->getLayerBrowser().onParameterSelectedForConnection = completeConnection;

    if (auto* second = synthEditor->getSecondLayerBrowser())
        second->onParameterSelectedForConnection = completeConnection;
}

// The path from a designed control to the engine: finds what the link stands for, logs it, then
// lets the router deliver the value to the current preset or, through the writer, to a layer's
// module.
void MainComponent::deliverControlValue (ControlKind kind, const juce::String& link, float value)
{
    // Made when the first value arrives and kept for those that follow.
    if (controlValues == nullptr)
        controlValues = std::make_unique<ControlValueRouter>();

    // Null without a synth editor; the router is then asked to resolve the link with no
    // connections.
    const auto* connections = synthEditor != nullptr ? &synthEditor->connectionManager : nullptr;
    const auto info = ControlValueRouter::resolveConnection (link, connections);
    const auto position = ControlValueRouter::findParameterPosition (info.parameterID);
    // The mapped value and the name below serve only the log. The router gets the link and the
    // value as they came in, so no mapping is applied twice.
    const auto mapped = ControlValueRouter::mapValue (position, value);
    const auto name = ControlValueRouter::getPropertyName (info.parameterID, position);

    // Indexed by the control kind, so the names must stay in the order of the ControlKind values.
    static const char* const handlerNames[] = { "onParameterToggled", "onKnobValueChanged", "onFaderValueChanged" };
    std::cout << "MainComponent: " << handlerNames[(int) kind] << " for " << info.parameterID << " (" << name
              << ") val: " << value << " -> mapped: " << mapped << std::endl;

    // Stays empty without a synth editor, as there are then no layers to write to.
    ControlValueRouter::LayerModuleWriter writer;

    if (synthEditor != nullptr)
        writer = [this] (int layerIndex, const juce::String& parameterName, float layerValue, const juce::String& moduleId)
        {
            return synthEditor->setLayerModuleParameter (layerIndex, parameterName, layerValue, moduleId);
        };

    // Looked up for each value, because a preset selector may have changed the current preset
    // since the last one. Null without an engine.
    auto* preset = audioModuleManager != nullptr ? audioModuleManager->getInstrumentParameters().getCurrentPreset() : nullptr;
    controlValues->deliver (link, value, preset, connections, writer);

    if (kind == ControlKind::toggle)
        std::cout << "Parameter toggled -> parameter " << name << " = " << mapped << std::endl;
    else if (kind == ControlKind::knob)
        std::cout << "Knob value processed -> parameter " << name << " = " << mapped << std::endl;
}

void MainComponent::onStoragePermissionResult (bool granted)
{
    if (granted)
        return;

    // Shown asynchronously, so this returns at once and the program carries on without waiting for
    // the answer.
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Permissions warning",
                                            "External storage access permission not granted, some files may be inaccessible.",
                                            "OK");
}
