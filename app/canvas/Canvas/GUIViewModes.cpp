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

/** While test mode writes or gives back its trial values, the hub around the canvas counts
    nothing as an edit of the user's (no unsaved mark for merely trying the face). */
class GUIView::ScopedTrialWrites
{
public:
    explicit ScopedTrialWrites (GUIView& canvas) : host (canvas.findParentComponentOfClass<DesignerHost>())
    {
        if (host != nullptr)
            host->setTrialWritesInProgress (true);
    }

    ~ScopedTrialWrites()
    {
        if (host != nullptr)
            host->setTrialWritesInProgress (false);
    }

private:
    DesignerHost* host;
    JUCE_DECLARE_NON_COPYABLE (ScopedTrialWrites)
};

void GUIView::setTestMode (bool on)
{
    testMode = on;
    applyModesToDesigns();

    {
        const ScopedTrialWrites trial (*this);

        if (on)
        {
            auto* host = findParentComponentOfClass<DesignerHost>();

            if (auto* preset = host != nullptr ? host->getDesignerPreset() : nullptr)
                testModePreset.apply (preset->getPresetState());
        }
        else
        {
            // Panels come back as they were, each by its own record: no toggle-group rule.
            const juce::ScopedValueSetter<bool> toggling (togglingPanels, true);
            testModePreset.restore();
        }
    }

    refreshLayers();
    repaint();
}

juce::ValueTree GUIView::withTrialValuesGivenBack (const juce::ValueTree& project) const
{
    if (! testModePreset.isApplied() || ! project.isValid())
        return project;

    auto copy = project.createCopy();
    testModePreset.restoreInCopy (project, copy);
    return copy;
}

void GUIView::writeTriedProperty (juce::ValueTree node, const juce::Identifier& property, const juce::var& value)
{
    // What a click on the tried face changes: a trial value in test mode, given back when it
    // ends; part of the click's own undo step in preview.
    if (testMode)
    {
        const ScopedTrialWrites trial (*this);
        testModePreset.write (node, property, value);
    }
    else
    {
        node.setProperty (property, value, VUndoManager::get());
    }
}

void GUIView::switchToggle (juce::ValueTree element, bool state)
{
    if (testMode)
    {
        writeTriedProperty (element, IDs::toggleState, state);
        return;
    }

    // The panels the click shows or hides are undone by a step of their own, never together
    // with the edit before it.
    const auto isButton = element.hasType (IDs::BUTTON);
    VUndoManager::newTransaction ("Switch " + juce::String (isButton ? "Button" : element.hasType (IDs::LABEL) ? "Label" : "Image"));

    // A label's or image's state is no edit of the face: only a button's is undone.
    element.setProperty (IDs::toggleState, state, isButton ? VUndoManager::get() : nullptr);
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
            writeTriedProperty (child, IDs::visible, show);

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

    const juce::ScopedValueSetter<bool> toggling (togglingPanels, true);
    juce::String group;

    for (auto child : guiTree)
    {
        if (isPanel (child) && TreeValues::getString (child, IDs::panelId) == panelId)
        {
            writeTriedProperty (child, IDs::visible, show);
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

            writeTriedProperty (panel, IDs::visible, false);

            for (auto button : guiTree)
                if (otherId.isNotEmpty() && button.hasType (IDs::BUTTON)
                    && TreeValues::getString (button, IDs::panelId) == otherId)
                    writeTriedProperty (button, IDs::toggleState, false);
        }
    }

    refreshLayers();
}
