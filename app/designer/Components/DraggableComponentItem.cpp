// SPDX-License-Identifier: GPL-3.0-or-later
#include "designer/Components/DraggableComponentItem.h"

#include "designer/Panels/SearchFieldStyle.h"

// Draws one catalogue entry as a small card and starts a drag that describes it. The entry keeps
// its own copy of the info, from which both paint and createDragDescription read. The hover colour
// depends on isMouseOver, which is why entering and leaving the component trigger a repaint.
DraggableComponentItem::DraggableComponentItem (const ComponentInfo& componentInfo)
    : info (componentInfo)
{
    setMouseCursor (juce::MouseCursor::DraggingHandCursor);
}

juce::var DraggableComponentItem::createDragDescription() const
{
    // The var takes a reference to the reference-counted object, so the object is freed with the
    // last var that holds it.
    auto* description = new juce::DynamicObject();
    description->setProperty ("source", "FXComponentBrowser");
    description->setProperty ("componentType", info.componentType);
    description->setProperty ("linkedParameter", info.parameterId);
    description->setProperty ("name", info.name);
    description->setProperty ("category", info.category);
    return juce::var (description);
}

void DraggableComponentItem::paint (juce::Graphics& g)
{
    auto r = getLocalBounds().reduced (2).toFloat();
    g.setColour (juce::Colour (isMouseOver() ? 0xff3c3c41 : 0xff2d2d32));
    g.fillRoundedRectangle (r, 4.0f);
    g.setColour (juce::Colour (0xff505055));
    g.drawRoundedRectangle (r, 4.0f, 1.0f);

    // At the list's entry height of 44, r is 40 high, so a full-width icon area of 32 by 40
    // shrinks to 24 by 32. What remains of r is for the text.
    const auto icon = r.removeFromLeft (std::min (32.0f, r.getWidth())).reduced (4.0f);
    g.setColour (juce::Colour (0xff6496c8));

    // "dropdown" and "visualeq" have no shape of their own and get the plain outline of the last
    // branch.
    if (info.componentType == "knob")
        g.drawEllipse (icon, 2.0f);
    else if (info.componentType == "fader")
        g.fillRect (icon.reduced (8.0f, 2.0f));
    else if (info.componentType == "button")
        g.fillRoundedRectangle (icon, 3.0f);
    else
        g.drawRect (icon, 1.0f);

    auto text = r.withTrimmedLeft (4.0f);
    g.setColour (juce::Colours::white);
    g.setFont (12.0f);
    g.drawText (info.name, text.removeFromTop (16.0f), juce::Justification::centredLeft, true);
    g.setColour (juce::Colour (0xff969696));
    g.setFont (10.0f);
    g.drawText (info.parameterId, text, juce::Justification::centredLeft, true);
}

void DraggableComponentItem::mouseDrag (const juce::MouseEvent&)
{
    startPanelDrag (*this, createDragDescription());
}
