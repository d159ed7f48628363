// SPDX-License-Identifier: GPL-3.0-or-later
#include "designer/Assets/ComponentTreeBrowser.h"

namespace
{
    // Fills a tree with element kinds from a fixed table and turns a drag on it into a description
    // for the canvas. The constructor builds one item per category and one child per table entry;
    // a componentId of 0 marks a row that only groups others, so a kind in the table must not use
    // 0. DragTreeView asks the selected item for its description and hands it to the browser,
    // which acts as the drag container.
    struct ComponentEntry
    {
        const char* name;
        int componentId;
    };

    struct Category
    {
        const char* name;
        std::vector<ComponentEntry> entries;
    };

    // The numbers are the canvas's element-kind numbers of a component drop.
    const Category categories[] = {
        { "Controls", { { "Knob", 1 }, { "Fader", 2 }, { "Button", 3 }, { "Drop-down", 4 }, { "Label", 5 } } },
        { "Meters", { { "Meter", 6 }, { "VU Meter", 7 }, { "Spectrum Analyzer", 8 }, { "MIDI Meter", 11 } } },
        { "Containers", { { "Tabbed Container", 15 }, { "Panel Container", 16 }, { "Expansion Browser", 17 },
                          { "Preset Browser", 18 } } },
        { "Media", { { "Static Image", 13 } } },
    };
}

juce::var ComponentTreeBrowser::Item::getDragSourceDescription()
{
    // A void result tells mouseDrag that a category row has nothing to drag.
    if (componentId == 0)
        return {};

    auto* description = new juce::DynamicObject();
    description->setProperty ("source", "ComponentBrowser");
    description->setProperty ("componentId", componentId);
    // The var holds a counted reference to the object, so the raw pointer needs no delete.
    return juce::var (description);
}

void ComponentTreeBrowser::Item::paintItem (juce::Graphics& g, int width, int height)
{
    g.setColour (themeColour (ThemeColour::navigationBackground).withAlpha (isSelected() ? 0.85f : 0.4f));
    g.fillRect (0, 0, width, height);

    const auto isEntry = componentId != 0;
    // Kinds sit 10 pixels further in than categories, and the text width shrinks by the same
    // offset: a row 200 wide leaves 182 for a kind.
    const auto x = isEntry ? 18 : 8;
    g.setColour (themeColour (ThemeColour::text));
    g.setFont (isEntry ? 13.0f : 14.0f);
    g.drawText (name, x, 0, width - x, height, juce::Justification::centredLeft, true);
}

void ComponentTreeBrowser::DragTreeView::mouseDrag (const juce::MouseEvent& event)
{
    juce::TreeView::mouseDrag (event);

    if (auto* item = getSelectedItem (0))
        if (const auto description = item->getDragSourceDescription(); ! description.isVoid())
            browser.startDragging (description, this, juce::ScaledImage(), true);
}

//==============================================================================
ComponentTreeBrowser::ComponentTreeBrowser()
    : root (std::make_unique<Item> ("root", 0))
{
    for (const auto& category : categories)
    {
        // addSubItem takes ownership, so deleting root later frees these items too.
        auto* item = new Item (category.name, 0);

        for (const auto& entry : category.entries)
            item->addSubItem (new Item (entry.name, entry.componentId));

        root->addSubItem (item);
    }

    AppTheme::get().addListener (this);

    tree.setRootItemVisible (false);
    tree.setDefaultOpenness (true);
    tree.setRootItem (root.get());
    root->setOpen (true);

    for (int i = 0; i < root->getNumSubItems(); ++i)
        root->getSubItem (i)->setOpen (true);

    addAndMakeVisible (tree);
}

ComponentTreeBrowser::~ComponentTreeBrowser()
{
    AppTheme::get().removeListener (this);
    // root is declared after tree and so destroyed before it; without this the tree would still
    // point at a deleted item.
    tree.setRootItem (nullptr);
}

void ComponentTreeBrowser::themeChanged()
{
    repaint();
    tree.repaint();
}

void ComponentTreeBrowser::paint (juce::Graphics& g)
{
    g.fillAll (themeColour (ThemeColour::navigationBackground).darker (0.2f));
}

void ComponentTreeBrowser::resized()
{
    tree.setBounds (getLocalBounds().reduced (4));
}
