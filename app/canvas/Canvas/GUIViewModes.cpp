// SPDX-License-Identifier: GPL-3.0-or-later
// Preview and test mode, and the panel and browser toggles of the tried face.
#include "canvas/Canvas/GUIView.h"

#include "shell/Services/DesignerHost.h"

#include "Parameters/Identifiers.h"
#include "Parameters/PresetParameters.h"
#include "Parameters/TreeValues.h"
#include "Parameters/VUndoManager.h"

namespace
{
    bool isBrowserToggle (const juce::String& link)
    {
        return link == "expansionBrowserToggle" || link == "toggleExpansionBrowser";
    }

    bool isPresetBrowserToggle (const juce::String& link)
    {
        return link == "presetBrowserToggle" || link == "togglePresetBrowser";
    }

    bool isPanel (const juce::ValueTree& node)
    {
        const auto* info = ElementKinds::find (node.getType());
        return info != nullptr && info->kind == ElementKind::panelContainer;
    }

    bool isPresetBrowser (const juce::ValueTree& node)
    {
        return node.hasType (IDs::ASSETBROWSER) && TreeValues::getString (node, IDs::browserMode, "expansion") == "preset";
    }
}

void GUIView::applyModesToDesigns()
{
    for (auto& list : elements)
        for (auto* design : list)
            design->applyCanvasModes (previewMode, testMode);
}

void GUIView::setPreviewMode (bool on)
{
    previewMode = on;
    applyModesToDesigns();

    // Locked layers unlock while the face is tried.
    refreshLayers();
    repaint();
}

void GUIView::setTestMode (bool on)
{
    testMode = on;
    applyModesToDesigns();

    if (on)
    {
        auto* host = findParentComponentOfClass<DesignerHost>();

        if (auto* preset = host != nullptr ? host->getDesignerPreset() : nullptr)
            testModePreset.apply (preset->getPresetState());
    }
    else
    {
        testModePreset.restore();
    }

    refreshLayers();
    repaint();
}

//==============================================================================
void GUIView::toggleClicked (int compIndex, bool state)
{
    // Positions are unique once numbered; of stale duplicates the last one counts.
    juce::ValueTree clicked;

    for (const auto& child : guiTree)
        if ((child.hasType (IDs::BUTTON) || child.hasType (IDs::LABEL) || child.hasType (IDs::STATICIMAGE))
            && TreeValues::getInt (child, IDs::compIndex) == compIndex)
            clicked = child;

    if (! clicked.isValid())
        return;

    const auto panelId = TreeValues::getString (clicked, IDs::panelId);

    if (clicked.hasType (IDs::STATICIMAGE))
    {
        if (previewMode)
            togglePanel (panelId, state);

        return;
    }

    if (! previewMode && ! testMode)
        return;

    togglePanel (panelId, state);

    const auto link = TreeValues::getString (clicked, IDs::linkID);

    if (isBrowserToggle (link))
        setBrowsersShown (false, state);
    else if (isPresetBrowserToggle (link))
        togglePanel ("PRESET_BROWSER", state);
    else if (link.isNotEmpty() && onParameterToggled)
        onParameterToggled (link, state ? 1.0f : 0.0f);
}

void GUIView::setBrowsersShown (bool presetBrowsersOnly, bool show)
{
    // A design follows its node's `visible` through the layer refresh.
    for (auto child : guiTree)
        if (child.hasType (IDs::ASSETBROWSER) && (! presetBrowsersOnly || isPresetBrowser (child)))
            child.setProperty (IDs::visible, show, VUndoManager::get());

    refreshLayers();
}

void GUIView::togglePanel (const juce::String& panelId, bool show)
{
    if (panelId.isEmpty())
        return;

    if (panelId == "PRESET_BROWSER")
    {
        setBrowsersShown (true, show);
        return;
    }

    auto* undo = VUndoManager::get();
    juce::String group;

    for (auto child : guiTree)
    {
        if (isPanel (child) && TreeValues::getString (child, IDs::panelId) == panelId)
        {
            child.setProperty (IDs::visible, show, undo);
            group = TreeValues::getString (child, IDs::panelToggleGroup);
        }
    }

    // Panels of a toggle group show one at a time, like tabs.
    if (show && group.isNotEmpty())
    {
        for (auto panel : guiTree)
        {
            const auto otherId = TreeValues::getString (panel, IDs::panelId);

            if (! isPanel (panel) || otherId == panelId
                || TreeValues::getString (panel, IDs::panelToggleGroup) != group)
                continue;

            panel.setProperty (IDs::visible, false, undo);

            for (auto button : guiTree)
                if (otherId.isNotEmpty() && button.hasType (IDs::BUTTON)
                    && TreeValues::getString (button, IDs::panelId) == otherId)
                    button.setProperty (IDs::toggleState, false, undo);
        }
    }

    refreshLayers();
}
