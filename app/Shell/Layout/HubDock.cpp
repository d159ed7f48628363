// SPDX-License-Identifier: GPL-3.0-or-later
// The hub's right dock: building it, choosing its tab and contents per page, and its connect mode.
#include "Shell/MainComponent.h"

#include "Shell/Layout/AppNavigation.h"
#include "Shell/Startup/StartupLog.h"

#include "editors/dock/RightDockPanel.h"

#include "Parameters/Identifiers.h"
#include "Parameters/VUndoManager.h"

// Builds the hub's right dock, wires its callbacks to the hub and fills it to suit the page and
// the current preset. A page change selects a tab and refreshes what that page shows. A parameter
// picked in the dock arrives through its callback and, while connect mode is armed, is written as
// the link of the element selected in the design, which then disarms the mode.
void MainComponent::createRightDock()
{
    rightDockPanel = std::make_unique<RightDockPanel>();
    rightDockPanel->synthEditorPanel.setAudioModuleManager (audioModuleManager.get());

    rightDockPanel->onParameterSelected = [this] (const juce::Identifier& parameter) { assignPendingConnection (parameter); };

    // The navigation's "Connect" shows the dock's armed state, whichever control changed it.
    rightDockPanel->onConnectModeChanged = [this] (bool armed, RightDockPanel::ConnectMode)
    {
        // No notification is sent, so showing the state does not act like a click on the button.
        if (navigation != nullptr)
            navigation->getConnectButton().setToggleState (armed, juce::dontSendNotification);
    };

    rightDockPanel->onToggleVisibility = [this] { setRightDockHidden (true); };
    writeStartupLog ("RightDockPanel onToggleVisibility set");

    // Fills the effect and synth editors before the dock is added and shown.
    showPresetInDock();

    writeStartupLog ("addAndMakeVisible(rightDockPanel) begin");
    addAndMakeVisible (*rightDockPanel);
    writeStartupLog ("addAndMakeVisible(rightDockPanel) done");
}

void MainComponent::showPageInDock (int page)
{
    // A hidden dock is left as it is, so a page change made meanwhile does not reach it.
    if (rightDockPanel == nullptr || ! rightDockPanel->isVisible())
        return;

    const auto selectTab = [this] (int tab) { rightDockPanel->tabs.setCurrentTabIndex (tab, true); };

    switch (page)
    {
        case guiDesignerPage:
            rightDockPanel->setLayoutMode (2);
            showMappingPartsInDock();
            selectTab (RightDockPanel::uiEditorTab);
            break;

        // Only the tab changes here; the layout mode and the mapping parts stay as the previous
        // page left them.
        case playgroundPage:
            selectTab (RightDockPanel::uiEditorTab);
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

    // Without a current preset both editors keep the state they were last given.
    if (auto* preset = audioModuleManager->getInstrumentParameters().getCurrentPreset())
    {
        rightDockPanel->setFXEditorPreset (preset->getPresetState());
        rightDockPanel->setSynthEditorPreset (preset->getPresetState());
    }
}

void MainComponent::assignPendingConnection (const juce::Identifier& parameter)
{
    if (rightDockPanel == nullptr || ! rightDockPanel->isConnectArmed()
        || rightDockPanel->getConnectMode() == RightDockPanel::ConnectMode::none || guiDesigner == nullptr)
        return;

    // The element selected in the design (numbered from 1) is linked to the clicked parameter.
    auto gui = guiDesigner->getGuiTree();
    // 0 stands for no selection, also when the design tree is invalid.
    const int selected = gui.isValid() ? (int) gui.getProperty (IDs::selectedComp, 0) : 0;

    // The stored number may exceed the children there are, so it is checked before use: with 3
    // children, 1 to 3 pass and 3 reads child index 2.
    if (selected < 1 || selected > gui.getNumChildren())
        return;

    // A transaction of its own lets one undo take back just this link.
    VUndoManager::newTransaction ("Connect " + parameter.toString());
    gui.getChild (selected - 1).setProperty (IDs::linkID, parameter.toString(), VUndoManager::get());

    // One arming makes one connection; the early returns above leave the mode armed, so the user
    // can select an element and pick again.
    rightDockPanel->setConnectArmed (false);

    if (navigation != nullptr)
        navigation->getConnectButton().setToggleState (false, juce::dontSendNotification);
}
