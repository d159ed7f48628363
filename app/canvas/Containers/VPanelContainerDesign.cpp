// SPDX-License-Identifier: GPL-3.0-or-later
#include "Parameters/WrapperListenerCalls.h"   // first: the listener list's calls
#include "canvas/Containers/VPanelContainerDesign.h"
#include "canvas/Canvas/GUIView.h"
#include "canvas/Canvas/SnapBoundsToGrid.h"

#include "designer/Managers/ManagerWindows.h"

#include "GUI/DialogKeyboard.h"
#include "Parameters/DesignCoordinates.h"
#include "Parameters/Identifiers.h"
#include "Parameters/TreeValues.h"
#include "Parameters/VUndoManager.h"

namespace
{
    const juce::Colour hoverFrame { 0xff00ffff };

    DesignElement::Traits panelTraits()
    {
        return { ElementKind::panelContainer, "Container Actions:", {}, {} };
    }

    // An absent property reads as void and takes the fallback. The value goes through 64 bits
    // because an opaque colour exceeds a signed 32-bit number: 0xff2a2a2a is 4280953386. Cutting
    // it to 32 unsigned bits afterwards also accepts the same colour stored as the negative number
    // -14013910.
    juce::Colour colourOf (const juce::ValueTree& node, const juce::Identifier& property, juce::uint32 fallback)
    {
        const auto value = node[property];
        return juce::Colour ((juce::uint32) (value.isVoid() ? (juce::int64) fallback : (juce::int64) value));
    }

    /** A new panel id: a random identifier as 32 lower-case hex digits. */
    juce::String newPanelId()
    {
        return juce::Uuid().toString().toLowerCase();
    }

    // The position in this list is the kind number sent to the listeners, from 0 for "Knob" to 11
    // for "MIDI Meter". Reordering or inserting entries changes what the later ones ask for.
    const char* const addAssetItems[] = { "Knob", "Fader", "Button", "Dropdown", "Label", "Image", "Meter",
                                          "VU Meter", "Analyzer", "Keyboard", "Drum Pad", "MIDI Meter" };
}

VPanelContainerDesign::VPanelContainerDesign (const juce::ValueTree& panelNode)
    : DesignElement (panelNode, panelTraits())
{
    expanded = TreeValues::getBool (node, IDs::expanded, true);
    panelId = TreeValues::getString (node, IDs::panelId);

    // A panel without an id gets one here and keeps it in its node, so later designs of the same
    // node find it again. The write takes no undo, since building a design is not an edit by the
    // user.
    if (panelId.isEmpty())
        panelId = newPanelId();

    node.setProperty (IDs::panelId, panelId, nullptr);
}

VPanelContainerDesign::~VPanelContainerDesign() = default;

// Registering the canvas is what connects the panel to it: moves, duplicate requests and added
// assets are all sent through the listener list.
std::unique_ptr<DesignElement> VPanelContainerDesign::make (const juce::ValueTree& node, GUIView& canvas)
{
    auto panel = std::make_unique<VPanelContainerDesign> (node);
    panel->addListener (&canvas);
    return panel;
}

//==============================================================================
void VPanelContainerDesign::updatePanelContainer()
{
    if (! node.isValid())
        return;

    const auto x = DesignCoordinates::get (node, IDs::x);
    const auto y = DesignCoordinates::get (node, IDs::y);
    // The size is looked up under `w` and `h`, then under `width` and `height`, then falls back to
    // 200 x 150. A node with only `width` 300 becomes 300 wide.
    const auto w = DesignCoordinates::get (node, IDs::w, DesignCoordinates::get (node, IDs::width, 200));
    const auto h = DesignCoordinates::get (node, IDs::h, DesignCoordinates::get (node, IDs::height, 150));

    // Copies a size found by fallback into `w` and `h`, without undo. If the write comes back here
    // through `nodePropertyChanged`, `w` is no longer 0, so the nested call does not write `w`
    // again.
    if (DesignCoordinates::get (node, IDs::w) == 0 && w > 0)
    {
        node.setProperty (IDs::w, w, nullptr);
        node.setProperty (IDs::h, h, nullptr);
    }

    setBounds (x, y, w, h);
    expanded = TreeValues::getBool (node, IDs::expanded, true);
    panelId = TreeValues::getString (node, IDs::panelId);
    repaint();
}

void VPanelContainerDesign::setExpanded (bool shouldBeExpanded)
{
    if (shouldBeExpanded == expanded)
        return;

    // The field is set before the node, so an update triggered by the write reads back the same
    // value. The change takes no undo step and leaves the bounds alone.
    expanded = shouldBeExpanded;
    node.setProperty (IDs::expanded, expanded, nullptr);
    repaint();
}

// The corner mark drawn by `paint` depends on this mode, hence the repaint.
void VPanelContainerDesign::setInteractive (bool shouldBeInteractive)
{
    DesignElement::setInteractive (shouldBeInteractive);
    repaint();
}

//==============================================================================
void VPanelContainerDesign::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const auto width = (float) getWidth(), height = (float) getHeight();

    g.setColour (colourOf (node, IDs::bgColor, 0xff2a2a2a));
    g.fillRoundedRectangle (bounds, 4.0f);

    g.setColour (colourOf (node, IDs::headerColor, 0xff3a3a3a));
    // The strip is cut to the panel's height, so a panel lower than its header is not painted past
    // its edge.
    g.fillRoundedRectangle ({ 0.0f, 0.0f, width, juce::jmin (height, (float) headerHeight) }, 4.0f);

    // Leaves 8 px at each side and another 24 px at the right: a panel 200 px wide has 160 px for
    // its title. A panel too narrow for that gets an empty title area.
    auto titleArea = juce::Rectangle<int> (0, 0, getWidth(), juce::jmin (getHeight(), headerHeight)).reduced (8, 0);
    titleArea.setWidth (juce::jmax (0, titleArea.getWidth() - 24));
    g.setColour (juce::Colours::white);
    g.setFont (14.0f);
    g.drawText (TreeValues::getString (node, IDs::title, "Container"), titleArea,
                juce::Justification::centredLeft, true);

    // A line is drawn centred on its path, so with a 1 px inset the 2 px hover frame fills exactly
    // the outermost two pixels and nothing is clipped.
    const juce::Rectangle<float> frame (1.0f, 1.0f, juce::jmax (0.0f, width - 2.0f), juce::jmax (0.0f, height - 2.0f));

    if (panelHovered)
    {
        g.setColour (hoverFrame);
        g.drawRoundedRectangle (frame, 4.0f, 2.0f);
    }
    else
    {
        g.setColour (colourOf (node, IDs::borderColor, 0xff4a4a4a));
        g.drawRoundedRectangle (frame, 4.0f, 1.0f);
    }

    // An 8 x 8 mark in the bottom right corner, at (192, 142) on a 200 x 150 panel. It shows only
    // while the panel can be edited.
    if (panelHovered && ! isInteractive())
    {
        g.setColour (hoverFrame.withAlpha (0.5f));
        g.fillRect (width - 8.0f, height - 8.0f, 8.0f, 8.0f);
    }
}

//==============================================================================
void VPanelContainerDesign::updateZone (juce::Point<int> position)
{
    // Stores which part of the border the position touches. Besides choosing the cursor, the zone
    // decides whether the next drag moves or resizes, and `commitBounds` reads it to tell the two
    // apart. Flags of 0 mean the inside of the panel.
    panelZone = juce::ResizableBorderComponent::Zone::fromPositionOnBorder (getLocalBounds(),
                                                                             juce::BorderSize<int> (resizeBorder), position);
    using Zone = juce::ResizableBorderComponent::Zone;
    const auto z = panelZone.getZoneFlags();

    if (z == 0)
        setMouseCursor (juce::MouseCursor::DraggingHandCursor);
    else if (z == (Zone::bottom | Zone::right))
        setMouseCursor (juce::MouseCursor::BottomRightCornerResizeCursor);
    else if (z == Zone::bottom)
        setMouseCursor (juce::MouseCursor::BottomEdgeResizeCursor);
    else if (z == Zone::right)
        setMouseCursor (juce::MouseCursor::RightEdgeResizeCursor);
    else
        setMouseCursor (juce::MouseCursor::NormalCursor);
}

void VPanelContainerDesign::mouseMove (const juce::MouseEvent& event)
{
    updateZone (event.getEventRelativeTo (this).getPosition());
}

void VPanelContainerDesign::mouseEnter (const juce::MouseEvent&)
{
    panelHovered = true;
    repaint();
}

void VPanelContainerDesign::mouseExit (const juce::MouseEvent&)
{
    panelHovered = false;
    repaint();
}

void VPanelContainerDesign::mouseDown (const juce::MouseEvent& event)
{
    // Fixes what the whole gesture needs: the grabbed point, the bounds to resize from, the zone
    // and whether it began in the header. `mouseDrag` and `mouseUp` rely on these values and do
    // not work out the header again.
    const auto local = event.getEventRelativeTo (this);
    mouseDownOffset = local.getPosition();
    boundsAtMouseDown = getBounds();
    updateZone (mouseDownOffset);
    pressInHeader = mouseDownOffset.y < headerHeight;

    // A left press in the header folds or unfolds the panel and ends there, without selecting it.
    // A right press in the header goes on to the menu below.
    if (pressInHeader && event.mods.isLeftButtonDown())
    {
        if (! isInteractive())
            setExpanded (! expanded);

        return;
    }

    if (isInteractive())
        return;

    const auto compIndex = getCompIndex();
    auto* canvas = findCanvas();

    if (event.mods.isRightButtonDown())
    {
        // A panel that is part of a larger selection shows the menu of the whole selection;
        // otherwise the panel shows its own.
        if (canvas != nullptr && canvas->getNumSelected() > 1 && canvas->isComponentSelected (compIndex))
        {
            canvas->showSelectionContextMenu (event.getScreenPosition());
            return;
        }

        // The menu answers after this method has returned, when the panel may have been deleted,
        // so the callback goes through a safe pointer. `compIndex` is the index at the time of the
        // press.
        createPanelMenu().showMenuAsync (juce::PopupMenu::Options(),
                                         [safe = juce::Component::SafePointer<VPanelContainerDesign> (this), compIndex] (int id)
                                         {
                                             if (safe != nullptr)
                                                 safe->handlePanelMenuResult (id, compIndex);
                                         });
        return;
    }

    // Moving or resizing the panel that follows is one undo step, its members' moves with it.
    VUndoManager::newTransaction ("Moving panel");

    // Ctrl is passed on for the canvas to treat in its selection. A panel outside a canvas writes
    // the selected index straight into the GUI tree, without undo.
    if (canvas != nullptr)
        canvas->selectComponent (compIndex, event.mods.isCtrlDown());
    else
        guiTree.setProperty (IDs::selectedComp, compIndex, nullptr);
}

void VPanelContainerDesign::mouseDrag (const juce::MouseEvent& event)
{
    if (isInteractive() || pressInHeader)
        return;

    const auto local = event.getEventRelativeTo (this);

    if (panelZone.isDraggingBottomEdge() || panelZone.isDraggingRightEdge())
    {
        // Resizing starts from the bounds at the press and adds the whole distance dragged, so
        // steps lost to the grid do not add up. A panel 200 px wide whose right edge is dragged by
        // 30 asks for 230, however many events it took.
        auto resized = panelZone.resizeRectangleBy (boundsAtMouseDown, local.getOffsetFromDragStart());
        commitBounds (resized.withSize (juce::jmax (0, resized.getWidth()), juce::jmax (0, resized.getHeight())));
        return;
    }

    // What remains of the border, such as the plain left edge, neither moves nor resizes the
    // panel.
    if (panelZone.getZoneFlags() != 0)
        return;

    // The position is relative to the panel, which follows the mouse, so the delta is only what is
    // still missing. Pressed at x 50 and now at 62, the panel moves by 12, after which the mouse
    // is over 50 again. Movement held back by the grid stays in the next delta.
    const auto delta = local.getPosition() - mouseDownOffset;
    commitBounds (getBounds() + delta);

    const auto compIndex = getCompIndex();
    const auto ctrl = local.mods.isCtrlDown();
    // Sent for moves only, after the panel's own bounds are written. A resize has returned above,
    // so listeners never hear of it here.
    listeners.call ([compIndex, delta, ctrl] (Listener& l) { l.containerMoved (compIndex, delta, ctrl); });
}

void VPanelContainerDesign::mouseUp (const juce::MouseEvent&)
{
    if (! isInteractive() && ! pressInHeader)
        commitBounds (getBounds());
}

// The one way by which dragging changes the bounds. It writes to the node and not to the
// component, which follows through `nodePropertyChanged`. The last argument of the snapping is
// true for a move and false for a resize.
void VPanelContainerDesign::commitBounds (juce::Rectangle<int> bounds)
{
    const auto snapped = snapBoundsToGrid (bounds, guiTree, panelZone.getZoneFlags() == 0);

    if (auto* canvas = findCanvas())
    {
        canvas->writePanelBounds (node, snapped);
        return;
    }

    // Used when the panel has no canvas. The history may be null, in which case the four values
    // are written without undo.
    auto* undo = VUndoManager::get();
    node.setProperty (IDs::x, snapped.getX(), undo);
    node.setProperty (IDs::y, snapped.getY(), undo);
    node.setProperty (IDs::w, snapped.getWidth(), undo);
    node.setProperty (IDs::h, snapped.getHeight(), undo);
}

//==============================================================================
juce::PopupMenu VPanelContainerDesign::createPanelMenu() const
{
    juce::PopupMenu menu;
    menu.addSectionHeader ("Container Actions:");
    menu.addItem (itemDuplicate, "Duplicate Container");
    menu.addItem (itemRemove, "Remove Container");
    menu.addItem (itemRename, "Rename...");
    menu.addItem (itemManager, "Container Manager...");
    menu.addSeparator();
    menu.addItem (itemToggleExpanded, expanded ? "Collapse" : "Expand");
    menu.addSeparator();

    juce::PopupMenu add;

    // Each id is the base plus the position in the list, which `handlePanelMenuResult` subtracts
    // again to get the kind.
    for (int kind = 0; kind < (int) std::size (addAssetItems); ++kind)
        add.addItem (itemAddBase + kind, addAssetItems[kind]);

    menu.addSubMenu ("Add Asset...", add);

    // Without a canvas there are no layers to offer, so the submenu is left out. The names are
    // read each time the menu is built and so are current.
    if (auto* canvas = findCanvas())
    {
        juce::PopupMenu layers;

        for (int i = 0; i < canvas->getNumLayers(); ++i)
            layers.addItem (itemMoveToLayerBase + i, canvas->getLayerName (i));

        menu.addSubMenu ("Move to Layer", layers);
    }

    return menu;
}

void VPanelContainerDesign::handlePanelMenuResult (int id, int compIndex)
{
    // Tested first and without an upper limit, because the number of layers varies. The layer base
    // must therefore lie above all the other ids, or their choices would end here.
    if (id >= itemMoveToLayerBase)
    {
        if (auto* canvas = findCanvas())
            canvas->setComponentLayer (compIndex, id - itemMoveToLayerBase);
    }
    else if (id >= itemAddBase && id < itemAddBase + (int) std::size (addAssetItems))
    {
        // New assets start 20 px right of and 48 px below the panel's corner, in the coordinates
        // of the panel's own position: for a panel at (100, 60) that is (120, 108).
        const auto x = DesignCoordinates::get (node, IDs::x) + 20;
        const auto y = DesignCoordinates::get (node, IDs::y) + 48;
        const auto kind = id - itemAddBase;
        const auto target = panelId;
        listeners.call ([&] (Listener& l) { l.addComponentToPanel (target, kind, x, y); });
    }
    else if (id == itemDuplicate)
    {
        // The index is read from the node now, not taken from the time of the press, and is -1
        // when the node has none.
        sendDuplicateRequest (TreeValues::getInt (node, IDs::compIndex, -1));
    }
    else if (id == itemRemove)
    {
        // One undo step. The canvas deletes this design as the node leaves: touch nothing after.
        if (auto parent = node.getParent(); parent.isValid())
        {
            const VUndoManager::ScopedStep step ("Remove Container");
            // A second handle to the same node: it keeps the node alive through the removal even
            // when this design, and its `node` with it, is deleted on the way.
            auto removed = node;
            parent.removeChild (removed, VUndoManager::get());
        }
    }
    else if (id == itemToggleExpanded)
    {
        setExpanded (! expanded);
    }
    else if (id == itemRename)
    {
        showRenameDialog();
    }
    else if (id == itemManager)
    {
        ContainerManagerWindow::launch (node, findCanvas());
    }
}

void VPanelContainerDesign::showRenameDialog()
{
    renameDialog = std::make_unique<juce::AlertWindow> ("Rename Panel", "New name:", juce::MessageBoxIconType::NoIcon);
    renameDialog->addTextEditor ("name", TreeValues::getString (node, IDs::title, "Panel"));
    renameDialog->addButton ("OK", 1);
    renameDialog->addButton ("Cancel", 0);

    // The bare pointer serves to recognise this dialog later; `renameDialog` keeps the ownership
    // until the answer comes.
    auto* window = renameDialog.get();
    window->enterModalState (true, juce::ModalCallbackFunction::create (
        [safe = juce::Component::SafePointer<VPanelContainerDesign> (this), window] (int result)
        {
            // Ignores an answer that comes after the panel has gone or after a newer rename dialog
            // has taken this one's place. The panel is tested first because the second test reads
            // its member.
            if (safe == nullptr || safe->renameDialog.get() != window)
                return;

            // Takes the window out of the member, so the panel has no open dialog from here on.
            // The window lives to the end of this callback, long enough to read its text, and is
            // then deleted for OK and Cancel alike.
            const std::unique_ptr<juce::AlertWindow> answered (safe->renameDialog.release());

            if (result == 1)
            {
                const VUndoManager::ScopedStep step ("Rename Panel");
                safe->node.setProperty (IDs::title, answered->getTextEditorContents ("name"), VUndoManager::get());
            }
        }));

    Velmora::DialogKeyboard::giveToFirstTextBox (*window);
}

//==============================================================================
void VPanelContainerDesign::nodePropertyChanged (const juce::Identifier& property)
{
    updatePanelContainer();

    // Only one panel of a toggle group shows at a time.
    if (property != IDs::visible || ! TreeValues::getBool (node, IDs::visible, true))
        return;

    // Showing panel A of a group hides B, and B's own design then gets the same notice. B is no
    // longer visible, so it returns at the test above and the notices do not go back and forth. A
    // panel without a group, or outside a tree, has no others to hide.
    const auto group = TreeValues::getString (node, IDs::panelToggleGroup);
    auto gui = node.getParent();

    if (group.isEmpty() || ! gui.isValid())
        return;

    // A panel toggle of the canvas hides the group's others itself, in its own undo step; a
    // replayed step brings back what the group rule did then.
    if (auto* canvas = findCanvas(); (canvas != nullptr && canvas->isTogglingPanels()) || VUndoManager::isReplaying())
        return;

    // In the step that showed this panel, so undoing it shows the others again.
    for (auto other : gui)
        if (other != node && other.hasType (IDs::PanelContainer)
            && TreeValues::getString (other, IDs::panelToggleGroup) == group)
            other.setProperty (IDs::visible, false, VUndoManager::get());
}

void VPanelContainerDesign::sendDuplicateRequest (int compIndex)
{
    listeners.call ([compIndex] (Listener& l) { l.duplicateRequested (compIndex); });
}
