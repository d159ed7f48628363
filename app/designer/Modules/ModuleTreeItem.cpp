// SPDX-License-Identifier: GPL-3.0-or-later
#include "designer/Modules/ModuleTreeItem.h"

#include "shell/Theme/AppTheme.h"

// Draws a tree row and reports its identifier when it becomes selected. An empty identifier marks
// a category, which changes the indent and font but not how selection or dragging works.
ModuleTreeItem::ModuleTreeItem (const juce::String& displayName, const juce::String& moduleIdentifier, SelectionCallback onSelected)
    : name (displayName), identifier (moduleIdentifier), selectionCallback (std::move (onSelected))
{
}

void ModuleTreeItem::paintItem (juce::Graphics& g, int width, int height)
{
    const auto& palette = AppTheme::get().getCurrent();
    g.setColour (palette.colours[1].withAlpha (isSelected() ? 0.8f : 0.4f));
    g.fillRect (0, 0, width, height);

    const auto isCategory = identifier.isEmpty();
    const auto x = isCategory ? 4 : 15;
    g.setColour (palette.colours[2]);
    g.setFont (juce::Font (15.0f, isCategory ? juce::Font::bold : juce::Font::plain));
    // The indent is taken off the width too, so the text is shortened at the row's right edge.
    g.drawText (name, x, 0, width - x, height, juce::Justification::centredLeft, true);
}

void ModuleTreeItem::itemSelectionChanged (bool isNowSelected)
{
    // Losing the selection also arrives here and is ignored, so moving between rows gives one
    // report, for the new row.
    if (isNowSelected && selectionCallback)
        selectionCallback (identifier);
}

juce::var ModuleTreeItem::getDragSourceDescription()
{
    auto* description = new juce::DynamicObject();
    description->setProperty ("type", name);
    description->setProperty ("id", identifier);
    return juce::var (description);
}
