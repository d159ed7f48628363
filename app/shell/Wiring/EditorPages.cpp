// SPDX-License-Identifier: GPL-3.0-or-later
// The hub's FX and synth editor pages: made on the open project, made again after every load.
#include "shell/MainComponent.h"

#include "shell/Engine/AudioModuleManager.h"
#include "shell/Project/ProjectOpenTrace.h"

#include "mapping/SampleBrowser/SampleBrowser.h"

#include "editors/Fx/FXEditor.h"
#include "editors/Synth/SynthEditor.h"

void MainComponent::releaseEditorPages()
{
    // The side panel may still frame the old page's layer tabs; it lets go of them before the
    // page goes (the page switch that follows a load gives the panel the new ones).
    if (assetBrowser != nullptr && synthEditor != nullptr)
        assetBrowser->setContent (nullptr);

    // The element picked in connect mode belongs to the design being replaced, and the
    // connections made to it live in the old synth editor.
    clearPendingElement();

    fxEditor = nullptr;
    synthEditor = nullptr;
}

void MainComponent::rebuildEditorPages()
{
    releaseEditorPages();

    if (audioModuleManager == nullptr)
        return;

    // Both are made over the designer now in place and draw with the hub's look-and-feel, as its
    // children.
    auto& instrument = audioModuleManager->getInstrumentParameters();

    fxEditor = std::make_unique<FXEditor> (instrument, guiDesigner.get());
    addChildComponent (*fxEditor);

    // Without a designer offering them, the pages get the hub's own centre canvas and module tree.
    if (fxEditor->getModuleBrowser() == nullptr && services.makeModuleBrowser)
        fxEditor->setModuleBrowser (services.makeModuleBrowser());

    if (fxEditor->getCanvas() == nullptr && services.makeCenterCanvas)
        fxEditor->setCenterCanvas (services.makeCenterCanvas());

    if (isReloading)
        writeProjectOpenTrace ("reloadSampler fxEditor rebuilt");

    synthEditor = std::make_unique<SynthEditor> (instrument, guiDesigner.get());
    addChildComponent (*synthEditor);

    if (synthEditor->getCanvas() == nullptr && services.makeCenterCanvas)
        synthEditor->setCenterCanvas (services.makeCenterCanvas());

    if (isReloading)
        writeProjectOpenTrace ("reloadSampler synthEditor rebuilt");
}

juce::Component* MainComponent::sidePanelContent (int page)
{
    switch (page)
    {
        case guiDesignerPage:  return guiAssetsBrowser.get();
        case sampleEditorPage: return sampleBrowser.get();
        case fxEditorPage:     return fxAssetPanel.get();
        case synthEditorPage:  return synthEditor != nullptr ? &synthEditor->getLayerTabs() : nullptr;
        default:               return nullptr;
    }
}
