// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "designer/Containers/ContainerPanel.h"
#include "designer/Layers/LayerPanel.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class GUIView;

/** The designer's layer side panel: a tabbed component with "Layers" (the layer list) and
    "Containers" (the face's panel containers).

    It keeps the layer list in step with GUI/LAYERS of the project and carries out every request
    of the list on the design canvas, which owns the layer operations on the tree; only group
    names are written here. None of these edits uses the undo history. Without a canvas every
    request only refreshes the list.

    It listens to the GUI node, not to one LAYERS node: Clear GUI removes LAYERS with every
    other child, the next element added brings a new one, and undo puts the old one back, so
    the list always shows the LAYERS child the GUI node holds now (an empty list while it has
    none).

    The hub makes one over the project tree and the canvas and makes a new one after every
    project load, so the project and GUI trees it holds never change. The canvas must outlive
    it. Message thread only.
*/
class LayerManager : public juce::Component,
                     private juce::ValueTree::Listener,
                     private LayerPanel::Listener
{
public:
    LayerManager (juce::ValueTree projectRoot, GUIView* view);
    ~LayerManager() override;

    /** Lists the layers and groups again and marks the canvas's active layer. */
    void refreshLayerList();

    /** The rows of a LAYERS node or group: groups and layers depth first, the contents of
        collapsed groups left out but counted, so every layer row carries its flat index. */
    static void buildLayerRows (const juce::ValueTree& tree, std::vector<LayerRow>& rows, int& counter,
                                int depth, bool add);

    /** The first LAYERGROUP (depth first) with that `layerGroupID`; invalid when none. */
    static juce::ValueTree findLayerGroup (const juce::ValueTree& tree, const juce::String& groupId);

    juce::TabbedComponent& getTabs() noexcept { return *tabs; }
    LayerPanel& getLayerPanel() noexcept { return *layerPanel; }
    ContainerPanel& getContainerPanel() noexcept { return *containerPanel; }
    /** The list's requests, as the layer list sends them. */
    LayerPanel::Listener& asLayerPanelListener() noexcept { return *this; }

    void resized() override;

private:
    // LayerPanel::Listener
    void layerRenamed (int layerIndex, const juce::String& newName) override;
    void layerMoved (int fromLayerIndex, int toLayerIndex) override;
    void layerMovedToGroup (int layerIndex, const juce::String& groupId) override;
    void activeLayerChanged (int layerIndex) override;
    void layerVisibilityChanged (int layerIndex, bool visible) override;
    void layerLockChanged (int layerIndex, bool locked) override;
    void layerOpacityChanged (int layerIndex, float opacity) override;
    void addLayerRequested() override;
    void deleteLayerRequested (int layerIndex) override;
    void addGroupRequested() override;
    void deleteGroupRequested (const juce::String& groupId) override;
    void groupRenamed (const juce::String& groupId, const juce::String& newName) override;
    void groupExpandedChanged (const juce::String& groupId, bool expanded) override;
    void groupVisibilityChanged (const juce::String& groupId, bool visible) override;
    void groupLockChanged (const juce::String& groupId, bool locked) override;
    void groupOpacityChanged (const juce::String& groupId, float opacity) override;

    // juce::ValueTree::Listener
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override;
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override;

    /** True for the listed LAYERS node and everything under it. */
    bool isInListedLayers (const juce::ValueTree& tree) const;
    /** Lists the GUI tree's current LAYERS child (none: an empty list). */
    void followLayersNode();

    juce::ValueTree root, gui, layers;
    GUIView* view = nullptr;
    std::unique_ptr<juce::TabbedComponent> tabs;
    std::unique_ptr<LayerPanel> layerPanel;
    std::unique_ptr<ContainerPanel> containerPanel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LayerManager)
};
