// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "shell/Theme/AppTheme.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The "Components" page of the GUI assets browser: the element kinds of the face in four
    categories. Dragging an entry onto the design canvas adds an element of that kind at the
    drop point ({"source": "ComponentBrowser", "componentId": kind number}).

    Follows the application theme. Message thread only.
*/
class ComponentTreeBrowser final : public juce::Component,
                                   public juce::DragAndDropContainer,
                                   private ThemeChangeListener
{
public:
    /** One row: a category (componentId 0) or an element kind. */
    class Item final : public juce::TreeViewItem
    {
    public:
        Item (juce::String itemName, int id) : name (std::move (itemName)), componentId (id) {}

        const juce::String name;
        const int componentId;

        bool mightContainSubItems() override { return componentId == 0; }
        int getItemHeight() const override { return 20; }
        juce::var getDragSourceDescription() override;
        void paintItem (juce::Graphics& g, int width, int height) override;
        juce::String getUniqueName() const override { return name; }
    };

    /** A tree view that also starts a drag of its first selected entry on every drag event. */
    class DragTreeView final : public juce::TreeView
    {
    public:
        explicit DragTreeView (ComponentTreeBrowser& b) : browser (b) {}
        void mouseDrag (const juce::MouseEvent& event) override;

    private:
        ComponentTreeBrowser& browser;
    };

    ComponentTreeBrowser();
    ~ComponentTreeBrowser() override;

    juce::TreeView& getTree() noexcept { return tree; }
    Item& getRoot() noexcept { return *root; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void themeChanged() override;

    DragTreeView tree { *this };
    std::unique_ptr<Item> root;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ComponentTreeBrowser)
};
