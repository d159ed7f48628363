// SPDX-License-Identifier: GPL-3.0-or-later
#include "designer/Modules/DesignerModuleBrowser.h"

// Shows modules as a two-level tree of categories above a property panel, and hands the identifier
// of a newly selected row to onModuleSelected. Rows hold a callback into reportSelection, so they
// need no knowledge of the browser. Tree and header colours are pushed in by applyThemeColours at
// construction and on a theme change, while paint reads the palette afresh.
DesignerModuleBrowser::DesignerModuleBrowser()
{
    headerLabel.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (headerLabel);

    root = std::make_unique<ModuleTreeItem> ("Root", juce::String(), [this] (const juce::String& id) { reportSelection (id); });
    tree.setRootItem (root.get());
    tree.setRootItemVisible (false);
    tree.setDefaultOpenness (true);
    tree.setIndentSize (15);
    addAndMakeVisible (tree);

    addAndMakeVisible (propertyPanel);

    AppTheme::get().addListener (this);
    applyThemeColours();
}

DesignerModuleBrowser::~DesignerModuleBrowser()
{
    AppTheme::get().removeListener (this);
    // The tree only points at the root item. As root is declared after tree it is destroyed first,
    // so the tree must let go of it here.
    tree.setRootItem (nullptr);
}

void DesignerModuleBrowser::addModule (const juce::String& category, const juce::String& displayName,
                                       const juce::String& moduleType)
{
    ModuleTreeItem* categoryItem = nullptr;

    // Categories are matched by exact display name, so modules added under the same name share one
    // row and a new name appends a category at the end.
    for (int i = 0; i < root->getNumSubItems() && categoryItem == nullptr; ++i)
        if (auto* item = dynamic_cast<ModuleTreeItem*> (root->getSubItem (i)); item != nullptr && item->getDisplayName() == category)
            categoryItem = item;

    const auto callback = [this] (const juce::String& id) { reportSelection (id); };

    if (categoryItem == nullptr)
    {
        categoryItem = new ModuleTreeItem (category, juce::String(), callback);
        // The parent item takes ownership of the rows added to it, so root's unique_ptr ends up
        // freeing the whole tree.
        root->addSubItem (categoryItem);
    }

    categoryItem->addSubItem (new ModuleTreeItem (displayName, moduleType, callback));
}

void DesignerModuleBrowser::reportSelection (const juce::String& identifier)
{
    if (onModuleSelected)
        onModuleSelected (identifier);
}

void DesignerModuleBrowser::themeChanged()
{
    applyThemeColours();
    repaint();
}

void DesignerModuleBrowser::applyThemeColours()
{
    const auto& palette = AppTheme::get().getCurrent();
    tree.setColour (juce::TreeView::backgroundColourId, palette.colours[1]);
    tree.setColour (juce::TreeView::dragAndDropIndicatorColourId, palette.colours[2].withAlpha (0.5f));
    headerLabel.setColour (juce::Label::textColourId, palette.colours[2]);
}

void DesignerModuleBrowser::paint (juce::Graphics& g)
{
    const auto& palette = AppTheme::get().getCurrent();
    g.fillAll (palette.colours[1].darker (0.2f));
    g.setColour (palette.colours[11]);
    g.drawVerticalLine (getWidth() - 1, 0.0f, (float) getHeight());
}

void DesignerModuleBrowser::resized()
{
    auto area = getLocalBounds();
    headerLabel.setBounds (area.removeFromTop (30));
    area.reduce (4, 4);

    // A third of the height, at least 80, but no more than there is. A browser 600 high leaves 562
    // here, so the tree gets 187 and the panel 375; at 200 high, 162 is left and the tree gets 80.
    const auto treeHeight = std::min (area.getHeight(), std::max (80, area.getHeight() / 3));
    tree.setBounds (area.removeFromTop (treeHeight));
    propertyPanel.setBounds (area);
}
