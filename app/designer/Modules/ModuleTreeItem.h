// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** A row of the module browser's tree: a category (empty identifier, bold) or a module under
    it. Becoming selected reports the row's identifier. Message thread. */
class ModuleTreeItem final : public juce::TreeViewItem
{
public:
    using SelectionCallback = std::function<void (const juce::String& identifier)>;

    ModuleTreeItem (const juce::String& displayName, const juce::String& identifier, SelectionCallback onSelected);

    const juce::String& getDisplayName() const noexcept { return name; }
    const juce::String& getIdentifier() const noexcept { return identifier; }

    bool mightContainSubItems() override { return getNumSubItems() > 0; }
    int getItemHeight() const override { return 20; }
    bool customComponentUsesTreeViewMouseHandler() const override { return false; }
    juce::String getUniqueName() const override { return name + "/" + identifier; }

    void paintItem (juce::Graphics&, int width, int height) override;
    void itemSelectionChanged (bool isNowSelected) override;

    /** {"type": display name, "id": identifier}. */
    juce::var getDragSourceDescription() override;

private:
    juce::String name, identifier;
    SelectionCallback selectionCallback;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModuleTreeItem)
};
