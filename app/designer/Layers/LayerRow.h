// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** One row of the layer list: a layer or a layer group, as the layer manager reads it from
    GUI/LAYERS. Copied by value; the panel keeps no link to the tree. */
struct LayerRow
{
    int kind = 0;                 // 0 layer, 1 group
    juce::String name;            // layerName
    bool visible = true;          // layerVisible
    bool locked = false;          // layerLocked
    float opacity = 1.0f;         // 0..1
    int depth = 0;                // 0: directly under LAYERS
    bool expanded = true;         // layerGroupExpanded (groups); true for layers
    int layerIndex = -1;          // flat layer index of a layer; -1 for a group
    juce::String groupId;         // layerGroupID of a group; empty for a layer

    bool isGroup() const noexcept { return kind == 1; }
    bool isLayer() const noexcept { return kind == 0; }
};

/** The cells of one 30 px row, in the list's coordinates. */
struct LayerRowLayout
{
    juce::Rectangle<int> row, dragHandle, expandArrow, name, visibility, lock, opacity;

    static constexpr int rowHeight = 30;

    /** Row `rowNumber` of a list `width` pixels wide, for a row nested `depth` levels. */
    static LayerRowLayout compute (int rowNumber, int width, int depth);
};

/** What the layer list asks of its owner. Every boolean carries the negation of the row's
    current value; the list never changes its own rows in reply (but the active layer on a
    click): the owner is expected to push fresh rows after each call. Message thread. */
class LayerPanelListener
{
public:
    virtual ~LayerPanelListener() = default;

    virtual void layerRenamed (int layerIndex, const juce::String& newName) = 0;
    virtual void layerMoved (int fromLayerIndex, int toLayerIndex) = 0;
    virtual void layerMovedToGroup (int layerIndex, const juce::String& groupId) = 0;
    virtual void activeLayerChanged (int layerIndex) = 0;
    virtual void layerVisibilityChanged (int layerIndex, bool visible) = 0;
    virtual void layerLockChanged (int layerIndex, bool locked) = 0;
    virtual void layerOpacityChanged (int layerIndex, float opacity) = 0;
    virtual void addLayerRequested() = 0;
    virtual void deleteLayerRequested (int layerIndex) = 0;
    virtual void addGroupRequested() = 0;
    virtual void deleteGroupRequested (const juce::String& groupId) = 0;
    virtual void groupRenamed (const juce::String& groupId, const juce::String& newName) = 0;
    virtual void groupExpandedChanged (const juce::String& groupId, bool expanded) = 0;
    virtual void groupVisibilityChanged (const juce::String& groupId, bool visible) = 0;
    virtual void groupLockChanged (const juce::String& groupId, bool locked) = 0;
    virtual void groupOpacityChanged (const juce::String& groupId, float opacity) = 0;
};
