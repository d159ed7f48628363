// SPDX-License-Identifier: GPL-3.0-or-later
// Placing the canvas's designs from their nodes.
#include "canvas/Canvas/GUIView.h"

#include "Parameters/Identifiers.h"
#include "Parameters/TreeValues.h"

juce::Rectangle<int> GUIView::getNodeBounds (const juce::ValueTree& node)
{
    return { TreeValues::getInt (node, IDs::x),
             TreeValues::getInt (node, IDs::y),
             TreeValues::getInt (node, IDs::w, TreeValues::getInt (node, IDs::width)),
             TreeValues::getInt (node, IDs::h, TreeValues::getInt (node, IDs::height)) };
}

juce::Rectangle<int> GUIView::getElementBounds (const juce::ValueTree& node)
{
    if (! node.isValid())
        return {};

    if (node.hasType (IDs::PanelContainer))
        return { TreeValues::getInt (node, IDs::x), TreeValues::getInt (node, IDs::y),
                 TreeValues::getInt (node, IDs::width), TreeValues::getInt (node, IDs::height) };

    return getNodeBounds (node);
}

void GUIView::resized()
{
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
        design->setBounds (TreeValues::getInt (node, IDs::x), TreeValues::getInt (node, IDs::y),
                           TreeValues::getInt (node, IDs::w, 24), TreeValues::getInt (node, IDs::h, 24));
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
        design->setBounds (TreeValues::getInt (node, IDs::x), TreeValues::getInt (node, IDs::y),
                           TreeValues::getInt (node, IDs::w), TreeValues::getInt (node, IDs::h));
}
