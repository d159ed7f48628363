// SPDX-License-Identifier: GPL-3.0-or-later
// What the face does after construction: preset and FX chain preset choices, panel and browser
// toggles, following preset changes, feeding the analysers and following its state tree.
#include "Shared/VView.h"
#include "Shared/PluginProcessor.h"

#include "GUI/ControlTicker.h"
#include "Parameters/Identifiers.h"
#include "Parameters/TreeValues.h"
#include "Utils/RealPath.h"

#include <algorithm>

namespace
{
    bool isBrowserToggleLink (const juce::String& link)
    {
        for (const auto* name : { "expansionBrowserToggle", "toggleExpansionBrowser", "presetBrowserToggle", "togglePresetBrowser" })
            if (link.equalsIgnoreCase (name))
                return true;

        return false;
    }

    const juce::String presetBrowserPanel { "PRESET_BROWSER" };
}

//==============================================================================
void VView::presetSelected (int)
{
    rebuildLayerControls();
    updateKeyboardShading();
}

void VView::rebuildLayerControls()
{
    while (! sliderAttachments.empty())
        sliderAttachments.pop_back();

    nodeComponents.erase (std::remove_if (nodeComponents.begin(), nodeComponents.end(),
                                          [] (const auto& pair)
                                          { return pair.first.hasType (IDs::KNOB) || pair.first.hasType (IDs::FADER); }),
                          nodeComponents.end());

    const auto detach = [this] (juce::Component& control)
    {
        if (const auto found = containerOfComponent.find (&control); found != containerOfComponent.end())
        {
            auto& siblings = childrenByContainer[found->second];
            siblings.erase (std::remove (siblings.begin(), siblings.end(), &control), siblings.end());
            containerOfComponent.erase (found);
        }

        // A control inside a panel or tab page has that as its parent, not the face.
        if (auto* parent = control.getParentComponent())
            parent->removeChildComponent (&control);
    };

    for (auto& knob : knobs)
        detach (*knob);

    for (auto& fader : faders)
        detach (*fader);

    knobs.clear();
    faders.clear();
    layerControlSliders.clear();
    layerControlLinks.clear();

    for (const auto& node : guiState)
    {
        if (node.hasType (IDs::KNOB))
            loadKnob (node);
        else if (node.hasType (IDs::FADER))
            loadFader (node);
    }

    resized();
    updatePanelVisibility();
    updatePanelVisibility();
}

void VView::updateKeyboardShading()
{
    if (keyboards.empty())
        return;

    const auto flags = processor.getMidiNoteHasSamplesMapped();

    for (const auto& keyboard : keyboards)
        keyboard->setMidiNoteHasSamplesMapped (flags);
}

//==============================================================================
const juce::ValueTree* VView::findNodeOf (const juce::Component* component) const
{
    for (const auto& [node, registered] : nodeComponents)
        if (registered == component)
            return &node;

    return nullptr;
}

void VView::comboBoxChanged (juce::ComboBox* comboBox)
{
    // A preset change this causes may come back here; it is not a new choice.
    if (comboChangeGuard)
        return;

    const juce::ScopedValueSetter<bool> guard (comboChangeGuard, true);

    if (findNodeOf (comboBox) == nullptr)
        return;

    const auto selector = selectors.find (comboBox);

    if (selector == selectors.end())
        return;

    const auto position = comboBox->getSelectedItemIndex();

    if (! selector->second.loadsFxPresets)
    {
        if (auto* instrument = processor.getInstrumentParameters();
            instrument != nullptr && juce::isPositiveAndBelow (position, instrument->getNumPresets()))
            instrument->selectPreset (position);

        return;
    }

    const auto& files = selector->second.fxPresetFiles;
    auto* sampler = processor.getSamplerProcessor();
    auto* effects = processor.getEffectsProcessor();

    if ((sampler == nullptr && effects == nullptr)
        || ! juce::isPositiveAndBelow (position, files.size()) || ! Velmora::Platform::isRegularFile (files[position]))
        return;

    if (sampler != nullptr)
        sampler->loadFXPreset (files[position]);
    else
        effects->loadFXPreset (files[position]);

    // The file wrote the preset directly: the host parameters (and the controls bound to them)
    // must show its values, or the next saved state would bring the old ones back.
    processor.syncParametersFromPreset();
}

void VView::buttonClicked (juce::Button* button)
{
    if (const auto* node = findNodeOf (button); node != nullptr && node->hasType (IDs::BUTTON))
    {
        const auto buttonNode = *node;
        handleToggleClick (buttonNode, button, false);
    }
}

void VView::mouseDown (const juce::MouseEvent& event)
{
    for (const auto& [node, component] : nodeComponents)
    {
        if (component == event.eventComponent && node.hasType (IDs::LABEL))
        {
            // Copied: the handler may change the register.
            const auto labelNode = node;
            handleToggleClick (labelNode, nullptr, true);
            return;
        }
    }
}

void VView::handleToggleClick (const juce::ValueTree& node, juce::Button* button, bool isLabel)
{
    const auto link = resolveParameterID (TreeValues::getString (node, IDs::linkID));
    const auto panel = TreeValues::getString (node, IDs::panelId);

    if (isBrowserToggleLink (link) || panel == presetBrowserPanel)
    {
        // The browser switches its toggle off, with a click message, while it closes: that
        // click must not open it again. Otherwise a toggle opens it, whatever state the
        // toggle was left in; the toggles then follow the browser.
        if (presetBrowser != nullptr && presetBrowser->isVisible())
            return;

        showPresetBrowser (button);
        return;
    }

    if (panel.isEmpty())
        return;

    if (isLabel)
    {
        const auto* shown = findPanel (panel);
        togglePanel (panel, ! (shown != nullptr && shown->isVisible()));
    }
    else if (button != nullptr)
    {
        togglePanel (panel, button->getToggleState());
    }
}

void VView::showPresetBrowser (juce::Button* button)
{
    if (presetBrowser == nullptr)
    {
        presetBrowser = std::make_unique<PresetBrowser> (button, processor, DialogStyleConfig::getShared());
        presetBrowser->addComponentListener (&browserFollower);
        addChildComponent (*presetBrowser);
        presetBrowser->toFront (false);
    }

    presetBrowser->setBounds (getLocalBounds());
    presetBrowser->setVisible (true);
    presetBrowser->toFront (true);
    followBrowserVisibility();
}

void VView::followBrowserVisibility()
{
    const auto shown = presetBrowser != nullptr && presetBrowser->isVisible();

    for (const auto& [node, component] : nodeComponents)
    {
        if (! node.hasType (IDs::BUTTON))
            continue;

        auto* button = dynamic_cast<juce::Button*> (component);

        if (button == nullptr || ! button->getClickingTogglesState())
            continue;

        if (isBrowserToggleLink (resolveParameterID (TreeValues::getString (node, IDs::linkID)))
            || TreeValues::getString (node, IDs::panelId) == presetBrowserPanel)
            button->setToggleState (shown, juce::dontSendNotification);
    }
}

//==============================================================================
void VView::timerCallback()
{
    auto* block = processor.analyser.getReadyBlock();

    if (block == nullptr)
        return;

    // Without an analyser the block is only handed back. A frame like the one shown (silence
    // gives the same flat line block after block) is not drawn again.
    bool changed = false;

    if (! analyzers.empty())
    {
        const auto shown = spectrumPoints;
        computeSpectrumFrame (block);
        changed = spectrumPoints != shown;
    }

    processor.analyser.releaseBlock();

    if (changed)
    {
        for (const auto& analyzer : analyzers)
            analyzer->repaint();

        ControlTicker::get().keepActive();
    }
}

void VView::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (tree == velmoraState || (tree == guiState && property == IDs::IMAGES))
    {
        updateBG();
        repaint();
    }
}
