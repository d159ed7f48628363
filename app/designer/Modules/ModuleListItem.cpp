// SPDX-License-Identifier: GPL-3.0-or-later
#include "designer/Modules/ModuleListItem.h"

#include "designer/Panels/SearchFieldStyle.h"

// Draws one module set as a card and turns a mouse drag on it into a drag description. Both work
// from the item's own copy of the set's info. Hover is asked for while painting, which is why the
// mouse enter and exit handlers need only repaint.
ModuleListItem::ModuleListItem (const ModuleSetInfo& setInfo)
    : info (setInfo)
{
    setMouseCursor (juce::MouseCursor::DraggingHandCursor);
}

juce::var ModuleListItem::createDragDescription() const
{
    juce::Array<juce::var> components;

    // A var array holds vars, so the strings are wrapped one by one, in the set's order.
    for (const auto& component : info.components)
        components.add (component);

    // The object is reference counted: the var returned below keeps it alive, and it goes when the
    // last var holding it does.
    auto* description = new juce::DynamicObject();
    description->setProperty ("source", "FXModuleBrowser");
    description->setProperty ("moduleId", info.name);
    description->setProperty ("category", info.category);
    description->setProperty ("hasContainer", info.hasContainer);
    description->setProperty ("components", components);
    return juce::var (description);
}

void ModuleListItem::paint (juce::Graphics& g)
{
    auto r = getLocalBounds().reduced (2);
    g.setColour (juce::Colour (isMouseOver() ? 0xff37373c : 0xff2a2a2f));
    g.fillRoundedRectangle (r.toFloat(), 5.0f);

    if (info.hasContainer)
    {
        // Cut from the right before the text is laid out, so a long name is shortened ahead of the
        // badge instead of running under it.
        const auto badge = r.removeFromRight (24).reduced (4).toFloat();
        g.setColour (juce::Colour (0xff508cc8));
        g.fillRoundedRectangle (badge, 3.0f);
        g.setColour (juce::Colours::white);
        g.setFont (9.0f);
        g.drawText ("C", badge, juce::Justification::centred);
    }

    // The name takes 18 pixels, the description 14 and the count whatever remains: 20 for an item
    // 56 high, after the 2 pixel inset on each side.
    auto text = r.withTrimmedLeft (8);
    g.setColour (juce::Colours::white);
    g.setFont (juce::Font (12.0f, juce::Font::bold));
    g.drawText (info.name, text.removeFromTop (18), juce::Justification::centredLeft, true);
    g.setColour (juce::Colour (0xff8c8c91));
    g.setFont (10.0f);
    g.drawText (info.description, text.removeFromTop (14), juce::Justification::centredLeft, true);
    g.setColour (juce::Colour (0xff646469));
    g.setFont (9.0f);
    g.drawText (juce::String (info.components.size()) + " components", text, juce::Justification::centredLeft, true);
}

void ModuleListItem::mouseDrag (const juce::MouseEvent&)
{
    startPanelDrag (*this, createDragDescription());
}
