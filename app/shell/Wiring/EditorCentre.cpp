// SPDX-License-Identifier: GPL-3.0-or-later
// The FX and synth editor pages' own centre: while no designer is shown there, the hub shows the
// page's centre canvas in the middle, with the FX page's module tree on its left and the FX
// settings on its right.
#include "shell/MainComponent.h"

#include "editors/Fx/FXEditor.h"
#include "editors/Synth/SynthEditor.h"

namespace
{
    // Both widths are upper limits that layOutEditorCentre cuts down when space is short. Content
    // 1200 wide gives tree 240, settings 320 and canvas 640; content 600 wide gives 200 to each.
    constexpr int moduleTreeWidth = 240;
    constexpr int fxSettingsWidth = 320;

    // A part under another parent is moved into the hub only when it is to be shown. If it is to
    // be hidden, it keeps both that parent and its visibility.
    void showIn (juce::Component& hub, juce::Component* part, bool shown)
    {
        if (part == nullptr)
            return;

        if (shown && part->getParentComponent() != &hub)
            hub.addChildComponent (part);

        if (part->getParentComponent() == &hub)
            part->setVisible (shown);
    }
}

// Each call handles both pages, so the call that shows one page's parts also hides the other's. At
// most one of the two flags is true.
void MainComponent::showEditorCentre()
{
    const auto ownCentre = guiDesigner == nullptr;
    const auto fxShown = ownCentre && currentPage == fxEditorPage && fxEditor != nullptr && fxEditor->getCanvas() != nullptr;
    const auto synthShown = ownCentre && currentPage == synthEditorPage && synthEditor != nullptr
                         && synthEditor->getCanvas() != nullptr;

    if (fxEditor != nullptr)
    {
        showIn (*this, fxEditor->getModuleBrowser(), fxShown);
        showIn (*this, fxEditor->getCanvas(), fxShown);

        // A page without a canvas keeps whatever visibility it had.
        if (fxEditor->getCanvas() != nullptr)
            fxEditor->setVisible (fxShown);
    }

    if (synthEditor != nullptr)
        showIn (*this, synthEditor->getCanvas(), synthShown);
}

void MainComponent::layOutEditorCentre (juce::Rectangle<int> content)
{
    if (guiDesigner != nullptr)
        return;

    if (currentPage == fxEditorPage && fxEditor != nullptr && fxEditor->getCanvas() != nullptr)
    {
        // The tree takes its strip first: the settings' limit is half of what then remains, and
        // the canvas gets the rest. A tree held by another parent takes no strip.
        if (auto* tree = fxEditor->getModuleBrowser(); tree != nullptr && tree->getParentComponent() == this)
            tree->setBounds (content.removeFromLeft (juce::jmin (moduleTreeWidth, content.getWidth() / 3)));

        fxEditor->setBounds (content.removeFromRight (juce::jmin (fxSettingsWidth, content.getWidth() / 2)));

        if (auto* canvas = fxEditor->getCanvas(); canvas != nullptr && canvas->getParentComponent() == this)
            canvas->setBounds (content);
    }
    else if (currentPage == synthEditorPage && synthEditor != nullptr)
    {
        if (auto* canvas = synthEditor->getCanvas(); canvas != nullptr && canvas->getParentComponent() == this)
            canvas->setBounds (content);
    }
}
