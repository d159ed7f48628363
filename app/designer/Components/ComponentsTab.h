// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "designer/Components/CollapsibleCategoryHeader.h"
#include "designer/Components/DraggableComponentItem.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The "Components" tab of the FX asset panel: a searchable, scrolling list of ready-made
    effect controls under collapsible category headers. The tab is the drag-and-drop container
    of its entries. Message thread.
*/
class ComponentsTab final : public juce::Component,
                            public juce::DragAndDropContainer
{
public:
    ComponentsTab();
    ~ComponentsTab() override;

    juce::TextEditor& getSearchEditor() noexcept { return searchEditor; }
    juce::Viewport& getViewport() noexcept { return viewport; }
    juce::Component& getContent() noexcept { return content; }

    int getNumHeaders() const noexcept { return headers.size(); }
    CollapsibleCategoryHeader& getHeader (int index) const { return *headers[index]; }
    int getNumItems() const noexcept { return items.size(); }
    DraggableComponentItem& getItem (int index) const { return *items[index]; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void addCategory (const juce::String& name, juce::Colour colour);
    void addComponent (const ComponentInfo& info);

    /** Applies the search and the expanded states and places the headers and entries. */
    void updateLayout();

    juce::TextEditor searchEditor;
    juce::Viewport viewport;
    juce::Component content;

    juce::OwnedArray<CollapsibleCategoryHeader> headers;
    juce::OwnedArray<DraggableComponentItem> items;
    juce::Array<int> itemHeaders;              ///< per entry: the index of its header
    std::vector<ComponentInfo> infos;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ComponentsTab)
};
