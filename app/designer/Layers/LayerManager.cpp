// SPDX-License-Identifier: GPL-3.0-or-later
#include "designer/Layers/LayerManager.h"

#include "canvas/Canvas/GUIView.h"

#include "Parameters/Identifiers.h"
#include "Parameters/TreeValues.h"

namespace
{
    // Shows the project's layer tree as a flat list of rows and carries the list's requests back
    // to that tree. A request goes to the canvas, or for a group's name straight to the node, and
    // the rows are then read again from LAYERS, so the list shows what the tree holds and not what
    // was asked for. Changes made elsewhere arrive through the listener on the GUI node and end in
    // the same `refreshLayerList`. Layers are addressed by a flat index counted depth first,
    // groups by their id.
    const juce::Colour layerTabColour { 0xff2a2a2a };
    constexpr int layerTabBarDepth = 28;

    // Reads what groups (kind 1) and layers (kind 0) have in common. Missing properties read as
    // visible, unlocked and fully opaque; the caller fills in the index, the group id and the
    // expanded state.
    LayerRow readRow (const juce::ValueTree& node, int kind, int depth)
    {
        LayerRow row;
        row.kind = kind;
        row.name = TreeValues::getString (node, IDs::layerName);
        row.visible = TreeValues::getBool (node, IDs::layerVisible, true);
        row.locked = TreeValues::getBool (node, IDs::layerLocked, false);
        // Only the row is clamped, not the node: a stored 1.5 is listed as 1.0 and -0.2 as 0.0.
        row.opacity = juce::jlimit (0.0f, 1.0f, TreeValues::getFloat (node, IDs::opacity, 1.0f));
        row.depth = depth;
        return row;
    }
}

LayerManager::LayerManager (juce::ValueTree projectRoot, GUIView* canvas)
    : root (projectRoot), gui (projectRoot.getChildWithName (IDs::GUI)), view (canvas)
{
    layers = gui.getChildWithName (IDs::LAYERS);

    if (gui.isValid() && ! layers.isValid())
    {
        layers = juce::ValueTree (IDs::LAYERS);
        // Appended without an undo manager, so the step does not enter the undo history. The
        // listener is registered only at the end of the constructor, so no callback arrives before
        // the panels exist.
        gui.appendChild (layers, nullptr);
    }

    tabs = std::make_unique<juce::TabbedComponent> (juce::TabbedButtonBar::TabsAtTop);
    tabs->setTabBarDepth (layerTabBarDepth);

    layerPanel = std::make_unique<LayerPanel>();
    layerPanel->addListener (this);
    containerPanel = std::make_unique<ContainerPanel> (gui, view);

    // The `false` leaves ownership of both pages with the unique_ptrs; the tab component must not
    // delete them.
    tabs->addTab ("Layers", layerTabColour, layerPanel.get(), false);
    tabs->addTab ("Containers", layerTabColour, containerPanel.get(), false);
    addAndMakeVisible (*tabs);

    refreshLayerList();
    gui.addListener (this);
}

LayerManager::~LayerManager()
{
    // The listener goes first, so no tree change can start a refresh while the panels are being
    // taken down.
    gui.removeListener (this);

    if (layerPanel != nullptr)
        layerPanel->removeListener (this);

    // The tabs let go of both pages before the pages are destroyed below.
    if (tabs != nullptr)
        tabs->clearTabs();

    containerPanel = nullptr;
    layerPanel = nullptr;
    tabs = nullptr;
}

void LayerManager::resized()
{
    tabs->setBounds (getLocalBounds());
}

//==============================================================================
void LayerManager::buildLayerRows (const juce::ValueTree& tree, std::vector<LayerRow>& rows, int& counter, int depth,
                                   bool add)
{
    for (const auto& child : tree)
    {
        if (child.hasType (IDs::LAYERGROUP))
        {
            auto row = readRow (child, 1, depth);
            row.expanded = TreeValues::getBool (child, IDs::layerGroupExpanded, true);
            row.layerIndex = -1;
            row.groupId = TreeValues::getString (child, IDs::layerGroupID);

            if (add)
                rows.push_back (row);

            // `add` turns false at the first collapsed group and stays false for everything
            // beneath it, even for an expanded group inside. The walk still goes on, because
            // `counter` has to pass the hidden layers.
            buildLayerRows (child, rows, counter, depth + 1, add && row.expanded);
        }
        else if (child.hasType (IDs::LAYER))
        {
            auto row = readRow (child, 0, depth);
            // The index is taken whether or not the row is added. A collapsed group with two
            // layers followed by a layer X gives two rows, the group and X, and X carries index 2.
            row.layerIndex = counter++;

            if (add)
                rows.push_back (row);
        }
    }
}

juce::ValueTree LayerManager::findLayerGroup (const juce::ValueTree& tree, const juce::String& groupId)
{
    // A group without an id reads as empty text, so searching for an empty id would match it; the
    // search is refused instead.
    if (! tree.isValid() || groupId.isEmpty())
        return {};

    for (const auto& child : tree)
    {
        if (! child.hasType (IDs::LAYERGROUP))
            continue;

        if (child[IDs::layerGroupID].toString() == groupId)
            return child;

        // A group is compared before its contents are searched, and its contents before its next
        // sibling, so the first match in list order wins.
        if (auto found = findLayerGroup (child, groupId); found.isValid())
            return found;
    }

    return {};
}

void LayerManager::refreshLayerList()
{
    if (layerPanel == nullptr)
        return;

    std::vector<LayerRow> rows;
    // Counting starts from 0 at each refresh, so indices taken from earlier rows may no longer fit
    // once layers were added, removed or moved.
    int counter = 0;
    buildLayerRows (layers, rows, counter, 0, true);

    // The rows go in first, then the active index that refers to them; without a canvas -1 is
    // passed.
    layerPanel->setLayers (rows);
    layerPanel->setActiveLayer (view != nullptr ? view->getActiveLayerIndex() : -1);
}

//==============================================================================
void LayerManager::layerRenamed (int layerIndex, const juce::String& newName)
{
    // Read before the rename, since afterwards the canvas would return the new name and labels
    // that still show the old one could not be recognised.
    const auto oldName = view != nullptr ? view->getLayerName (layerIndex) : juce::String();

    if (view != nullptr)
        view->renameLayer (layerIndex, newName);

    refreshLayerList();

    if (view == nullptr || ! gui.isValid())
        return;

    const auto id = view->getLayerID (layerIndex);

    if (id.isEmpty())
        return;

    // A label on the layer that showed the layer's name follows it; any other text is the
    // user's and stays.
    for (auto child : gui)
        if (child.hasType (IDs::LABEL) && child[IDs::layerID].toString() == id
            && child[IDs::text].toString() == oldName)
            child.setProperty (IDs::text, newName, nullptr);
}

void LayerManager::layerMoved (int fromLayerIndex, int toLayerIndex)
{
    // Equal indices, or an index outside 0 to the layer count minus one, change nothing in the
    // tree; the list is still refreshed.
    if (view != nullptr && fromLayerIndex != toLayerIndex && fromLayerIndex >= 0 && toLayerIndex >= 0
        && fromLayerIndex < view->getNumLayers() && toLayerIndex < view->getNumLayers())
    {
        view->moveLayer (fromLayerIndex, toLayerIndex);
        refreshLayerList();
        view->refreshLayers();
        view->repaint();
    }

    refreshLayerList();
}

void LayerManager::layerMovedToGroup (int layerIndex, const juce::String& groupId)
{
    if (view != nullptr)
        view->moveLayerToGroup (layerIndex, groupId);

    refreshLayerList();
}

void LayerManager::activeLayerChanged (int layerIndex)
{
    if (view != nullptr)
        view->setActiveLayerIndex (layerIndex);

    refreshLayerList();

    if (view == nullptr)
        return;

    // Looked up by id because elements refer to their layer by `layerID`, not by the flat index,
    // which shifts when layers move.
    const auto id = view->getLayerID (layerIndex);

    if (id.isEmpty())
        return;

    for (const auto& child : gui)
    {
        const auto compIndex = TreeValues::getInt (child, IDs::compIndex, 0);

        // Only the first element on the layer is selected, in child order. Children without a
        // `compIndex` read as 0 and are passed over.
        if (child[IDs::layerID].toString() == id && compIndex > 0)
        {
            view->selectComponent (compIndex, false);
            break;
        }
    }
}

void LayerManager::layerVisibilityChanged (int layerIndex, bool visible)
{
    if (view != nullptr)
        view->setLayerVisible (layerIndex, visible);

    refreshLayerList();
}

void LayerManager::layerLockChanged (int layerIndex, bool locked)
{
    if (view != nullptr)
        view->setLayerLocked (layerIndex, locked);

    refreshLayerList();
}

void LayerManager::layerOpacityChanged (int layerIndex, float opacity)
{
    // The value is passed on as received; the limits in `readRow` apply only when the row is read
    // back.
    if (view != nullptr)
        view->setLayerOpacity (layerIndex, opacity);

    refreshLayerList();
}

void LayerManager::addLayerRequested()
{
    if (view != nullptr)
        view->addLayer ("New Layer");

    refreshLayerList();
}

void LayerManager::deleteLayerRequested (int layerIndex)
{
    // Once a layer is gone the later ones count one lower: after removing index 1 of four, the
    // former 2 is 1. The refresh gives the rows their new indices.
    if (view != nullptr)
        view->removeLayer (layerIndex);

    refreshLayerList();
}

void LayerManager::addGroupRequested()
{
    if (view != nullptr)
        view->addLayerGroup ("New Group");

    refreshLayerList();
}

void LayerManager::deleteGroupRequested (const juce::String& groupId)
{
    if (view != nullptr)
        view->removeLayerGroup (groupId);

    refreshLayerList();
}

void LayerManager::groupRenamed (const juce::String& groupId, const juce::String& newName)
{
    // An id that matches no group writes nothing. The tree reports only a value that really
    // changed, so the refresh below also covers a rename to the same name.
    if (auto group = findLayerGroup (layers, groupId); group.isValid())
        group.setProperty (IDs::layerName, newName, nullptr);

    refreshLayerList();
}

void LayerManager::groupExpandedChanged (const juce::String& groupId, bool expanded)
{
    // Collapsing a group hides rows but keeps the flat indices of the layers after it, so the
    // active index still points at the same layer.
    if (view != nullptr)
        view->setLayerGroupExpanded (groupId, expanded);

    refreshLayerList();
}

void LayerManager::groupVisibilityChanged (const juce::String& groupId, bool visible)
{
    if (view != nullptr)
        view->setLayerGroupVisible (groupId, visible);

    refreshLayerList();
}

void LayerManager::groupLockChanged (const juce::String& groupId, bool locked)
{
    if (view != nullptr)
        view->setLayerGroupLocked (groupId, locked);

    refreshLayerList();
}

void LayerManager::groupOpacityChanged (const juce::String& groupId, float opacity)
{
    if (view != nullptr)
        view->setLayerGroupOpacity (groupId, opacity);

    refreshLayerList();
}

//==============================================================================
bool LayerManager::isInListedLayers (const juce::ValueTree& tree) const
{
    // Compares node identity, and `isAChildOf` accepts any depth, so layers inside nested groups
    // count too. With no LAYERS node nothing matches.
    return layers.isValid() && (tree == layers || tree.isAChildOf (layers));
}

void LayerManager::followLayersNode()
{
    // The first LAYERS child, as the canvas's layer operations take it.
    layers = gui.getChildWithName (IDs::LAYERS);
    refreshLayerList();
}

void LayerManager::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier&)
{
    if (isInListedLayers (tree))
        refreshLayerList();
}

void LayerManager::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child)
{
    if (parent == gui && child.hasType (IDs::LAYERS))
        followLayersNode();
    else if (isInListedLayers (parent))
        refreshLayerList();
}

void LayerManager::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int)
{
    // The child is already detached when this is called, so the search in `followLayersNode`
    // cannot find it again, and membership has to be tested on the parent.
    if (parent == gui && child.hasType (IDs::LAYERS))
        followLayersNode();
    else if (isInListedLayers (parent))
        refreshLayerList();
}
