// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "designer/Modules/ModuleListItem.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The "Modules" tab of the FX asset panel: a searchable list of module sets, each dragged
    onto the canvas as a group of controls. The tab is the drag-and-drop container of its
    items. Message thread. */
class ModulesTab final : public juce::Component,
                         public juce::DragAndDropContainer
{
public:
    ModulesTab();
    ~ModulesTab() override;

    juce::TextEditor& getSearchEditor() noexcept { return searchEditor; }
    juce::Viewport& getViewport() noexcept { return viewport; }
    juce::Component& getContent() noexcept { return content; }
    int getNumItems() const noexcept { return items.size(); }
    ModuleListItem& getItem (int index) const { return *items[index]; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void addModuleSet (const ModuleSetInfo& info);
    void filterModules();
    void layoutItems();

    juce::TextEditor searchEditor;
    juce::Viewport viewport;
    juce::Component content;
    std::vector<ModuleSetInfo> sets;
    juce::OwnedArray<ModuleListItem> items;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModulesTab)
};
