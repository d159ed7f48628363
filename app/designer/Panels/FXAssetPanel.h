// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "designer/Components/ComponentsTab.h"
#include "designer/Modules/ModulesTab.h"
#include "designer/Panels/FXTabButton.h"
#include "designer/Panels/TemplatesTab.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

/** The side panel of the FX editor page: the tabs "Components" (effect controls dragged onto
    the canvas), "Templates" (FX templates loaded by a click) and "Modules" (module sets dragged
    onto the canvas), and a hint at its foot saying what the shown tab does. Fixed dark
    colours. The hub places it in the asset browser while the FX editor page is shown.
    Message thread.
*/
class FXAssetPanel final : public juce::Component
{
public:
    FXAssetPanel();

    /** A template tile was clicked. */
    std::function<void (const FXTemplateItem&)> onTemplateSelected;

    void selectTab (int index);
    int getCurrentTab() const noexcept { return currentTab; }

    FXTabButton& getTabButton (int index) noexcept { return *tabButtons[(size_t) index]; }
    ComponentsTab& getComponentsTab() noexcept { return componentsTab; }
    TemplatesTab& getTemplatesTab() noexcept { return templatesTab; }
    ModulesTab& getModulesTab() noexcept { return modulesTab; }
    juce::Label& getHintLabel() noexcept { return hintLabel; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    juce::Component& tabContent (int index) noexcept;

    FXTabButton componentsButton { "Components" }, templatesButton { "Templates" }, modulesButton { "Modules" };
    std::array<FXTabButton*, 3> tabButtons { &componentsButton, &templatesButton, &modulesButton };

    ComponentsTab componentsTab;
    TemplatesTab templatesTab;
    ModulesTab modulesTab;
    juce::Label hintLabel;
    int currentTab = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FXAssetPanel)
};
