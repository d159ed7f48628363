// SPDX-License-Identifier: GPL-3.0-or-later
// Connect mode: arming picks a designed element, a parameter of the dock's editor panels or a
// module parameter of a layer browser becomes its link, and the mode disarms.
#include "shell/MainComponent.h"

#include "shell/Layout/AppNavigation.h"

#include "editors/Dock/RightDockPanel.h"
#include "editors/Fx/FXEditor.h"
#include "editors/Synth/SynthEditor.h"

#include "Parameters/Identifiers.h"
#include "Parameters/VUndoManager.h"

#include <iostream>

namespace
{
    // Element numbers count from 1, so the third element waits under "comp_3".
    juce::String placeholderFor (int elementNumber) { return "comp_" + juce::String (elementNumber); }

    /** An element without a parameter link of its own waits under a placeholder. */
    bool needsPlaceholder (const juce::String& link) { return link.isEmpty() || link.startsWith ("layer_"); }

    /** Sets the element's link; a void link removes it. */
    void setLink (juce::ValueTree element, const juce::var& link)
    {
        // The transaction starts before the change, so each link change gets an undo step of its
        // own. A void link has no text and leaves just "Connect " as the name.
        VUndoManager::newTransaction ("Connect " + link.toString());

        if (link.isVoid())
            element.removeProperty (IDs::linkID, VUndoManager::get());
        else
            element.setProperty (IDs::linkID, link, VUndoManager::get());
    }
}

// Makes the numbered element the one waiting for a parameter. Returns true also when it was
// waiting already, and false, with nothing changed, when there is no design or no such element.
bool MainComponent::pickPendingElement (int elementNumber)
{
    if (guiDesigner == nullptr)
        return false;

    auto design = guiDesigner->getGuiTree();

    // Numbers run from 1 to the child count. The 0 that stands for no selection is turned away
    // here.
    if (! design.isValid() || elementNumber < 1 || elementNumber > design.getNumChildren())
        return false;

    // Element 3 is child 2, as children count from 0.
    auto element = design.getChild (elementNumber - 1);

    // Trees compare equal when they refer to the same node. Without this return, picking the same
    // element twice would take its placeholder off and put it back, adding undo steps for no
    // change.
    if (element == pendingConnectComponent)
        return true;

    // An element that was picked and then replaced by another keeps the link it had.
    clearPendingElement();

    pendingConnectComponent = element;
    pendingConnectIndex = elementNumber;
    // Read before the placeholder overwrites it. An element without the property gives a void
    // value, and setLink later turns that back into no property at all.
    pendingOriginalLink = element.getProperty (IDs::linkID);

    // An element linked to a parameter of its own keeps that link while it waits; an empty link or
    // one such as "layer_2" is replaced by the placeholder.
    if (needsPlaceholder (pendingOriginalLink.toString()))
        setLink (element, placeholderFor (elementNumber));

    return true;
}

// Gives up the waiting element. Its old link is restored only while the placeholder is still
// there, so a link set in the meantime stays. With nothing waiting, the invalid tree is a child of
// nothing and the fields are simply reset.
void MainComponent::clearPendingElement()
{
    // Only an element still in the open project gets its link back.
    if (pendingConnectComponent.isAChildOf (state)
        && pendingConnectComponent[IDs::linkID].toString() == placeholderFor (pendingConnectIndex))
        setLink (pendingConnectComponent, pendingOriginalLink);

    pendingConnectComponent = {};
    pendingConnectIndex = -1;
    pendingOriginalLink = juce::var();
}

// Hands the waiting element's link to the synth editor and its layer browsers, the second of which
// may be absent. Empty text means that nothing waits.
void MainComponent::setPendingComponentIDs (const juce::String& linkText)
{
    if (synthEditor == nullptr)
        return;

    synthEditor->pendingComponentID = linkText;
    synthEditor->getLayerBrowser().pendingComponentID = linkText;

    if (auto* second = synthEditor->getSecondLayerBrowser())
        second->pendingComponentID = linkText;
}

void MainComponent::handleConnectModeChanged (bool armed, int mode)
{
    const auto pickSelected = [this]
    {
        // An element that is already waiting is kept. Otherwise the design's selected element is
        // tried, and a missing selection reads as 0, which pickPendingElement refuses.
        if (! pendingConnectComponent.isValid() && guiDesigner != nullptr)
            pickPendingElement ((int) guiDesigner->getGuiTree().getProperty (IDs::selectedComp, 0));
    };

    if (mode == (int) RightDockPanel::ConnectMode::synthEditor && synthEditor != nullptr)
    {
        synthEditor->connectMode = armed;
        synthEditor->getLayerBrowser().connectMode = armed;
        synthEditor->getLayerBrowser().repaint();

        if (auto* second = synthEditor->getSecondLayerBrowser())
        {
            second->connectMode = armed;
            second->repaint();
        }

        // The pick must come before the IDs are handed out below, because it may write the
        // placeholder that they carry.
        if (armed)
            pickSelected();

        // Disarming keeps the pending element: the next arming takes it up again.
        setPendingComponentIDs (armed && pendingConnectComponent.isValid() ? pendingConnectComponent[IDs::linkID].toString()
                                                                           : juce::String());
    }
    else if (mode == (int) RightDockPanel::ConnectMode::fxEditor && fxEditor != nullptr)
    {
        fxEditor->connectMode = armed;

        if (armed)
            pickSelected();

        fxEditor->pendingComponentID = armed && pendingConnectComponent.isValid() ? pendingConnectComponent[IDs::linkID].toString()
                                                                                  : juce::String();
    }
}

// A click either picks or navigates. The pick stands last in the condition because it changes the
// design, so it runs only when armed on the Synth Editor page; if it fails, the click goes on to
// open the parameter's section.
void MainComponent::onComponentSelected (const juce::String& linkID, int compIndex)
{
    std::cout << "[CONNECT] onComponentSelected: compIndex=" << compIndex << " linkID=" << linkID << std::endl;

    if (rightDockPanel == nullptr)
        return;

    // On the Synth Editor page a click while armed picks the element to connect.
    if (rightDockPanel->isConnectArmed() && rightDockPanel->getConnectMode() != RightDockPanel::ConnectMode::none
        && currentPage == synthEditorPage && pickPendingElement (compIndex))
    {
        // Read back from the element instead of using linkID, since the pick may just have
        // replaced that link by a placeholder.
        const auto link = pendingConnectComponent[IDs::linkID].toString();
        setPendingComponentIDs (link);
        std::cout << "Component " << compIndex << " (linkID: " << link << ") selected for connection, waiting for parameter selection"
                  << std::endl;
        return;
    }

    // Anywhere else a click shows the element's parameter in the page's editor panel.
    if (currentPage == fxEditorPage)
        rightDockPanel->fxEditorPanel.openSectionForParameter (linkID);
    else if (currentPage == synthEditorPage)
        rightDockPanel->synthEditorPanel.openSectionForParameter (linkID);
}

// Completes a connection to a parameter chosen in the dock: the parameter's name becomes the
// element's link. Does nothing unless the mode is armed.
void MainComponent::assignPendingConnection (const juce::Identifier& parameter)
{
    if (rightDockPanel == nullptr || ! rightDockPanel->isConnectArmed()
        || rightDockPanel->getConnectMode() == RightDockPanel::ConnectMode::none)
        return;

    // Without an element waiting, the one selected in the design (numbered from 1) takes the link.
    if (! pendingConnectComponent.isValid() && guiDesigner != nullptr)
    {
        auto design = guiDesigner->getGuiTree();
        const int selected = design.isValid() ? (int) design.getProperty (IDs::selectedComp, 0) : 0;

        if (selected >= 1 && selected <= design.getNumChildren())
        {
            // Taken without pickPendingElement, so no placeholder is written: the real link
            // follows at once.
            pendingConnectComponent = design.getChild (selected - 1);
            pendingConnectIndex = selected;
            pendingOriginalLink = pendingConnectComponent.getProperty (IDs::linkID);
        }
    }

    if (! pendingConnectComponent.isValid())
        return;

    setLink (pendingConnectComponent, parameter.toString());
    // Emptied before disarming, so a mode change arriving from the dock finds no element waiting.
    pendingConnectComponent = {};
    pendingConnectIndex = -1;
    pendingOriginalLink = juce::var();
    disarmConnectMode();
}

// Completes a connection to a layer's module parameter. The connection manager records it under
// the element's ID, and the ID it returns becomes the element's link.
void MainComponent::completeLayerConnection (const juce::String& parameterID, const juce::String& layerID,
                                             const juce::String& moduleID)
{
    if (! pendingConnectComponent.isValid() || synthEditor == nullptr)
    {
        disarmConnectMode();
        return;
    }

    auto guiComponentID = pendingConnectComponent[IDs::linkID].toString();

    // A picked element already carries "comp_3" or its own parameter link, and that is used as it
    // is. An element whose link is empty or a layer link gets its placeholder name here.
    if (needsPlaceholder (guiComponentID))
        guiComponentID = placeholderFor (pendingConnectIndex);

    // Both "layer_2" and "2" give 2; text without a leading number gives 0.
    const auto layerIndex = layerID.startsWith ("layer_") ? layerID.replace ("layer_", {}).getIntValue() : layerID.getIntValue();
    const auto connectionID = synthEditor->connectionManager.addConnection (layerIndex, parameterID, moduleID, guiComponentID);

    auto* canvas = guiDesigner != nullptr ? guiDesigner->getCanvas() : nullptr;

    // The canvas sets the link by element number when it can; without a canvas or a number the
    // link is written straight into the tree.
    if (canvas != nullptr && pendingConnectIndex != -1)
        canvas->setComponentLinkID (pendingConnectIndex, connectionID);
    else
        setLink (pendingConnectComponent, connectionID);

    pendingConnectComponent = {};
    pendingConnectIndex = -1;
    pendingOriginalLink = juce::var();
    disarmConnectMode();
}

// Switches off both the dock and the navigation button. It leaves the waiting element alone, so
// callers that have finished with it clear it first.
void MainComponent::disarmConnectMode()
{
    if (rightDockPanel != nullptr)
        rightDockPanel->setConnectArmed (false);

    // Without a notification, the button's listeners do not take this for a click by the user.
    if (navigation != nullptr)
        navigation->getConnectButton().setToggleState (false, juce::dontSendNotification);
}
