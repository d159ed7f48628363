// SPDX-License-Identifier: GPL-3.0-or-later
// The hub's FX and synth editor pages: made on the open project, made again after every load.
#include "Shell/MainComponent.h"

#include "Shell/Project/ProjectOpenTrace.h"

#include "Mapping/SampleBrowser/SampleBrowser.h"

#include "editors/connections/ControlValueRouter.h"
#include "editors/fx/FXEditor.h"
#include "editors/synth/SynthEditor.h"

void MainComponent::rebuildEditorPages()
{
    if (audioModuleManager == nullptr)
        return;

    auto& instrument = audioModuleManager->getInstrumentParameters();
    const auto rebuilding = fxEditor != nullptr || synthEditor != nullptr;

    // The side panel may still frame the old page's layer tabs; it lets go of them before the
    // page goes (the page switch that follows a load gives the panel the new ones).
    if (assetBrowser != nullptr && synthEditor != nullptr)
        assetBrowser->setContent (nullptr);

    // The element picked in connect mode belongs to the design that was replaced, and the
    // connections made to it lived in the old synth editor.
    clearPendingElement();

    if (controlValues == nullptr)
        controlValues = std::make_unique<ControlValueRouter>();

    // Both draw with the hub's look-and-feel, as its children.
    fxEditor = nullptr;
    fxEditor = std::make_unique<FXEditor> (instrument, guiDesigner.get());
    addChildComponent (*fxEditor);

    if (rebuilding)
        writeProjectOpenTrace ("reloadSampler fxEditor rebuilt");

    synthEditor = nullptr;
    synthEditor = std::make_unique<SynthEditor> (instrument, guiDesigner.get());
    addChildComponent (*synthEditor);

    if (rebuilding)
        writeProjectOpenTrace ("reloadSampler synthEditor rebuilt");
}

juce::Component* MainComponent::sidePanelContent (int page)
{
    // Pages 1 and 3 frame the designer's asset panels, which come with the designer.
    switch (page)
    {
        case sampleEditorPage: return sampleBrowser.get();
        case synthEditorPage:  return synthEditor != nullptr ? &synthEditor->getLayerTabs() : nullptr;
        default:               return nullptr;
    }
}
