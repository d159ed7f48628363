// SPDX-License-Identifier: GPL-3.0-or-later
// The hub's right dock: building it, choosing its tab and contents per page, and its callbacks.
#include "shell/MainComponent.h"

#include "shell/Engine/AudioModuleManager.h"
#include "shell/Layout/AppNavigation.h"
#include "shell/Startup/StartupLog.h"

#include "editors/Dock/RightDockPanel.h"

void MainComponent::createRightDock (bool atStartUp)
{
    const auto log = [atStartUp] (const char* step)
    {
        if (atStartUp)
            writeStartupLog (step);
    };

    // A new dock replaces the one made on the project before (the old one lets go of what it
    // showed as it goes); it starts disarmed, so a connection waiting in the old one is over.
    if (rightDockPanel != nullptr)
    {
        removeChildComponent (rightDockPanel.get());

        if (navigation != nullptr)
            navigation->getConnectButton().setToggleState (false, juce::dontSendNotification);
    }

    rightDockPanel = std::make_unique<RightDockPanel>();
    rightDockPanel->synthEditorPanel.setAudioModuleManager (audioModuleManager.get());

    wireRightDockPanelCallbacks();

    rightDockPanel->onToggleVisibility = [this] { setRightDockHidden (true); };
    log ("RightDockPanel onToggleVisibility set");

    // Another tab of the dock brings the designer's side area back to its main view.
    rightDockPanel->onDockTabChanged = [this] (int)
    {
        if (guiDesigner != nullptr)
            guiDesigner->showSideAreaMainContent();
    };
    log ("RightDockPanel onDockTabChanged set");

    showPresetInDock();
    rebuildLayerManager();

    log ("addAndMakeVisible(rightDockPanel) begin");
    addAndMakeVisible (*rightDockPanel);
    log ("addAndMakeVisible(rightDockPanel) done");
    applyDockVisibility();
}

void MainComponent::showPageInDock (int page)
{
    if (rightDockPanel == nullptr || ! rightDockPanel->isVisible())
        return;

    const auto selectTab = [this] (int tab) { rightDockPanel->tabs.setCurrentTabIndex (tab, true); };

    switch (page)
    {
        case guiDesignerPage:
            rightDockPanel->setLayoutMode (2);
            showMappingPartsInDock();

            selectTab (RightDockPanel::uiEditorTab);
            showDesignerPartsInDock();
            break;

        case playgroundPage:
            selectTab (RightDockPanel::uiEditorTab);
            showDesignerPartsInDock();
            break;

        case sampleEditorPage:
            selectTab (RightDockPanel::sampleEditorTab);
            showMappingPartsInDock();
            break;

        case fxEditorPage:
        case synthEditorPage:
            selectTab (page == fxEditorPage ? RightDockPanel::fxEditorTab : RightDockPanel::synthEditorTab);
            showPresetInDock();
            break;

        default:
            break;
    }
}

void MainComponent::showPresetInDock()
{
    if (rightDockPanel == nullptr || audioModuleManager == nullptr)
        return;

    if (auto* preset = audioModuleManager->getInstrumentParameters().getCurrentPreset())
    {
        rightDockPanel->setFXEditorPreset (preset->getPresetState());
        rightDockPanel->setSynthEditorPreset (preset->getPresetState());
    }
}

void MainComponent::rebuildLayerManager()
{
    if (rightDockPanel != nullptr)
        rightDockPanel->setLayersContent (nullptr);

    layerManager = nullptr;
    auto* canvas = guiDesigner != nullptr ? guiDesigner->getCanvas() : nullptr;

    if (rightDockPanel == nullptr || canvas == nullptr || ! services.makeLayerManager)
        return;

    layerManager = services.makeLayerManager (state, *canvas);
    rightDockPanel->setLayersContent (layerManager.get());
}

void MainComponent::showDesignerPartsInDock()
{
    if (rightDockPanel == nullptr || guiDesigner == nullptr)
        return;

    // The designer's preset manager and inspector go to the UI Editor tab while they are still
    // on the page (the page names them); once moved they stay there.
    auto& designer = guiDesigner->getComponent();

    if (auto* inspector = designer.findChildWithID ("inspector"))
        rightDockPanel->setUIEditorContent (designer.findChildWithID ("presetManager"), 75, nullptr, 0,
                                            inspector, nullptr, 0);
}
