// SPDX-License-Identifier: GPL-3.0-or-later
// Placing the canvas's designs from their nodes.
#include "canvas/Canvas/GUIView.h"

#include "Parameters/DesignCoordinates.h"
#include "Parameters/Identifiers.h"
#include "Parameters/TreeValues.h"

// Turns the coordinates kept in element nodes into the bounds of their designs. A resize walks the
// whole tree and places each design that does not place itself, while applyNodeBounds handles one
// node under narrower rules. Both look up the node's kind first and its design second, and do
// nothing when either is missing. The width comes from `w`, or else `width`, and the height from
// `h`, or else `height`, where this shared reading is used.
juce::Rectangle<int> GUIView::getNodeBounds (const juce::ValueTree& node)
{
    return { DesignCoordinates::get (node, IDs::x),
             DesignCoordinates::get (node, IDs::y),
             DesignCoordinates::get (node, IDs::w, DesignCoordinates::get (node, IDs::width)),
             DesignCoordinates::get (node, IDs::h, DesignCoordinates::get (node, IDs::height)) };
}

juce::Rectangle<int> GUIView::getElementBounds (const juce::ValueTree& node)
{
    if (! node.isValid())
        return {};

    // A panel's size is in `width` and `height` alone; a `w` or `h` on it is ignored.
    if (node.hasType (IDs::PanelContainer))
        return { DesignCoordinates::get (node, IDs::x), DesignCoordinates::get (node, IDs::y),
                 DesignCoordinates::get (node, IDs::width), DesignCoordinates::get (node, IDs::height) };

    return getNodeBounds (node);
}

void GUIView::resized()
{
    // The filtered picture shows the old layout, so the next paint that uses it has to take it
    // again.
    snapshotDirty = true;

    for (const auto& child : guiTree)
        placeDesignOf (child);
}

void GUIView::placeDesignOf (const juce::ValueTree& node)
{
    const auto* info = ElementKinds::find (node.getType());

    if (info == nullptr || info->placement == ElementPlacement::selfPlaced)
        return;

    auto* design = getDesignOf (node);

    if (design == nullptr)
        return;

    if (info->placement == ElementPlacement::ledBounds)
    {
        // An LED without a stored size gets 24 by 24 pixels.
        design->setBounds (DesignCoordinates::get (node, IDs::x), DesignCoordinates::get (node, IDs::y),
                           DesignCoordinates::get (node, IDs::w, 24), DesignCoordinates::get (node, IDs::h, 24));
        design->placedByCanvas();
        return;
    }

    design->setBounds (getNodeBounds (node));
}

void GUIView::applyNodeBounds (const juce::ValueTree& node)
{
    const auto* info = ElementKinds::find (node.getType());

    // Panels and LEDs are placed by the layout; browsers and visual EQs place themselves.
    if (info == nullptr || ! info->addressedByIndex || info->kind == ElementKind::panelContainer)
        return;

    if (auto* design = getDesignOf (node))
        design->setBounds (DesignCoordinates::get (node, IDs::x), DesignCoordinates::get (node, IDs::y),
                           DesignCoordinates::get (node, IDs::w), DesignCoordinates::get (node, IDs::h));
}
