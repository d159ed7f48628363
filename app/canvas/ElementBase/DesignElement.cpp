// SPDX-License-Identifier: GPL-3.0-or-later
#include "canvas/ElementBase/DesignElement.h"
#include "canvas/ElementBase/ImageFileCheck.h"
#include "canvas/Canvas/GUIView.h"

#include "shell/LookAndFeel/CustomLookAndFeel.h"
#include "shell/Services/FileChooserService.h"

#include "Parameters/DesignCoordinates.h"
#include "Parameters/Identifiers.h"
#include "Parameters/TreeValues.h"
#include "Parameters/VUndoManager.h"
#include "Utils/RealPath.h"

namespace
{
    // Colours are ARGB with full opacity: `hoverOutline` is blue and `linkOutline` orange. `paint`
    // lowers the orange to 95% alpha when it draws a link.
    const juce::Colour hoverOutline { 0xff0000ff };
    const juce::Colour linkOutline { 0xffffa500 };
}

// The parent is read once, here, and kept in `guiTree`. Removal and the canvas-less selection
// write go to that tree later, so a node without a parent at this moment would leave them an
// invalid tree to work on.
DesignElement::DesignElement (const juce::ValueTree& elementNode, Traits kindTraits)
    : node (elementNode), guiTree (elementNode.getParent()), traits (std::move (kindTraits))
{
    node.addListener (this);

    if (traits.plainLookAndFeel)
        lookAndFeel = std::make_unique<juce::LookAndFeel_V4>();
    else
        lookAndFeel = std::make_unique<juce::CustomLookAndFeel>();

    // `setLookAndFeel` stores a plain pointer and takes no ownership, so `lookAndFeel` must
    // outlive its use here. Child controls without a look of their own inherit this one through
    // the parent chain.
    setLookAndFeel (lookAndFeel.get());
}

DesignElement::~DesignElement()
{
    // The order matters. `lookAndFeel` is declared after `innerControl`, so automatic member
    // destruction would delete it first, while the control could still be drawing with it.
    // Detaching the look, then deleting the control, then the look keeps each one valid for as
    // long as something uses it.
    node.removeListener (this);
    setLookAndFeel (nullptr);
    innerControl.reset();
    lookAndFeel.reset();
}

int DesignElement::getCompIndex() const
{
    return TreeValues::getInt (node, IDs::compIndex);
}

void DesignElement::setKindIndex (int index)
{
    // The property name comes from the kind table, so the same call writes `knobIndex` on a knob
    // and `faderIndex` on a fader.
    node.setProperty (ElementKinds::get (traits.kind).indexProperty, index, nullptr);
}

void DesignElement::setInteractive (bool shouldBeInteractive)
{
    interactive = shouldBeInteractive;
    applyInteractiveState();
}

void DesignElement::applyInteractiveState()
{
    if (innerControl != nullptr)
    {
        // The flag goes to the control and to its children alike. When it is false, clicks fall
        // through to this element, whose own mouse handlers then select and drag.
        const auto takesMouse = innerControlTakesMouse();
        innerControl->setInterceptsMouseClicks (takesMouse, takesMouse);
    }
}

bool DesignElement::isLinked() const
{
    const auto link = TreeValues::getString (node, IDs::linkID);
    return link.isNotEmpty() && link != "No Link";
}

GUIView* DesignElement::findCanvas() const
{
    return findParentComponentOfClass<GUIView>();
}

void DesignElement::setInnerControl (std::unique_ptr<juce::Component> control)
{
    // The assignment deletes the old control, whose destructor also takes it out of this
    // component. Passing null is allowed and brings back the placeholder. The mode is applied
    // again below because a new control starts out taking the mouse. No bounds are set here:
    // `resized` does that, and it runs only when the size changes.
    innerControl = std::move (control);

    if (innerControl != nullptr)
    {
        addAndMakeVisible (*innerControl);
        applyInteractiveState();
    }
}

//==============================================================================
void DesignElement::writeBoundsToNode (juce::Rectangle<int> r)
{
    const auto width = getParentWidth();
    const auto height = getParentHeight();
    auto x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();

    // A canvas that has no area yet (a page not laid out) would squash every element to
    // nothing: only a canvas with an area limits the element.
    if (width > 0)
    {
        // An element that sticks out is shifted before it is shrunk. On a canvas 400 wide, x 350
        // with w 100 becomes x 300. With w 500 the inner `jmax` turns -100 into 0, so x is 0 and
        // the next line cuts w to 400. Widening past the right edge therefore slides the element
        // left.
        x = x < 0 ? 0 : juce::jmin (x, juce::jmax (0, width - w));
        w = juce::jmin (width, w);
    }

    if (height > 0)
    {
        y = y < 0 ? 0 : juce::jmin (y, juce::jmax (0, height - h));
        h = juce::jmin (height, h);
    }

    auto* undo = VUndoManager::get();
    // Four separate writes mean four notifications, so a listener reacting to `x` still reads the
    // old `y`, `w` and `h`.
    node.setProperty (IDs::x, x, undo);
    node.setProperty (IDs::y, y, undo);
    node.setProperty (IDs::w, w, undo);
    node.setProperty (IDs::h, h, undo);
}

void DesignElement::updateResizeZone (const juce::MouseEvent& event)
{
    // The event may be relative to another component, so its position is converted to this
    // element's coordinates before it is compared with the border.
    const auto newZone = juce::ResizableBorderComponent::Zone::fromPositionOnBorder (
        getLocalBounds(), juce::BorderSize<int> (resizeBorder), event.getEventRelativeTo (this).getPosition());

    if (newZone != zone)
    {
        zone = newZone;
        setMouseCursor (zone.getMouseCursor());
    }
}

//==============================================================================
void DesignElement::mouseMove (const juce::MouseEvent& event)
{
    updateResizeZone (event);
}

void DesignElement::mouseEnter (const juce::MouseEvent& event)
{
    hovered = true;
    repaint();
    updateResizeZone (event);
}

void DesignElement::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

void DesignElement::mouseDown (const juce::MouseEvent& event)
{
    const auto compIndex = getCompIndex();
    auto* canvas = findCanvas();
    // Cleared first so that each early return below leaves it false and `mouseDrag` ignores the
    // rest of that press. Only `beginPress` sets it.
    pressStartedGesture = false;

    if (event.mods.isRightButtonDown())
    {
        // A right press on a member of a multiple selection opens the menu for the whole
        // selection. On an element outside it, or with a single selection, the element's own menu
        // opens.
        if (canvas != nullptr && canvas->getNumSelected() > 1 && canvas->isComponentSelected (compIndex))
        {
            canvas->showSelectionContextMenu (event.getScreenPosition());
            return;
        }

        showActionsMenu (compIndex);

        // The menu opens asynchronously, so with this trait the code runs straight on into
        // `beginPress` while the menu is still appearing.
        if (! traits.rightPressAlsoSelects)
            return;
    }
    else if (interactive && ! traits.pressWhileInteractive)
    {
        return;
    }

    beginPress (event, compIndex);
}

void DesignElement::beginPress (const juce::MouseEvent& event, int compIndex)
{
    // The step is opened before the selection so that an undoable selection write and the drag's
    // bounds land in it together. With an empty name no step is opened and the writes join
    // whichever one is current.
    if (traits.moveStepName.isNotEmpty())
        VUndoManager::newTransaction (traits.moveStepName);

    if (auto* canvas = findCanvas())
        canvas->selectComponent (compIndex, event.mods.isCtrlDown());
    else
        guiTree.setProperty (IDs::selectedComp, compIndex, VUndoManager::get());

    // The zone is fixed for the gesture here: while a button is held, drags arrive instead of
    // moves, so `mouseDrag` keeps reading this value.
    updateResizeZone (event);
    // The bounds are in the parent's coordinates, the pointer position in this element's own.
    boundsAtPress = getBounds();
    pressPosition = event.getEventRelativeTo (this).getPosition();
    pressStartedGesture = true;
}

juce::Rectangle<int> DesignElement::readBoundsMigratingLegacySize()
{
    const auto x = DesignCoordinates::get (node, IDs::x);
    const auto y = DesignCoordinates::get (node, IDs::y);
    // A node with only `width` 80 and `height` 40 yields 80 by 40 here, and the block below stores
    // them as `w` and `h`. Its `w > 0` test keeps a node with no size at all from having zeros
    // written into it.
    const auto w = DesignCoordinates::get (node, IDs::w, DesignCoordinates::get (node, IDs::width));
    const auto h = DesignCoordinates::get (node, IDs::h, DesignCoordinates::get (node, IDs::height));

    // Older designs carry `width` and `height`: they become `w` and `h` on first use.
    if (DesignCoordinates::get (node, IDs::w) == 0 && w > 0)
    {
        node.setProperty (IDs::w, w, nullptr);
        node.setProperty (IDs::h, h, nullptr);
    }

    return { x, y, w, h };
}

void DesignElement::mouseDrag (const juce::MouseEvent& event)
{
    // Only a drag that a left or middle press on this element began moves it: a press that
    // opened the menu left no starting point.
    if ((interactive && ! traits.pressWhileInteractive) || ! pressStartedGesture)
        return;

    const auto local = event.getEventRelativeTo (this);

    // Zones that include the bottom edge, its corners among them, resize. A drag begun in another
    // zone moves the element.
    if (zone.isDraggingBottomEdge())
    {
        // The whole offset since the press is applied to the bounds at the press, so nothing
        // accumulates: 100 by 60 pulled by (20, 10) at the bottom right corner gives 120 by 70
        // however many events arrive.
        commitDraggedBounds (zone.resizeRectangleBy (boundsAtPress, local.getOffsetFromDragStart()));
        return;
    }

    const auto compIndex = getCompIndex();
    // This is a step, not a total, because the canvas moves the element under the pointer after
    // each write. Pressed at 10 and dragged to 16, delta is 6; once the element has followed, the
    // pointer reads 10 again. Hence it is added to the current bounds, not to `boundsAtPress`.
    const auto delta = local.getPosition() - pressPosition;
    commitDraggedBounds (getBounds() + delta);
    // Listeners get the pointer's delta as it was before any clamping in `commitDraggedBounds`.
    sendMoved (compIndex, delta, local.mods.isCtrlDown());
}

void DesignElement::sendMoved (int, juce::Point<int>, bool)
{
}

//==============================================================================
juce::PopupMenu DesignElement::createActionsMenu() const
{
    juce::PopupMenu menu;
    menu.addSectionHeader (traits.menuHeader);

    for (const auto& [id, text] : traits.menuItems)
        menu.addItem (id, text);

    if (auto* canvas = findCanvas())
    {
        juce::PopupMenu layers;

        for (int i = 0; i < canvas->getNumLayers(); ++i)
            layers.addItem (actionMoveToLayerBase + i, canvas->getLayerName (i));

        menu.addSubMenu ("Move to Layer", layers);
    }

    return menu;
}

void DesignElement::showActionsMenu (int compIndex)
{
    // The call returns at once, and the element may be deleted before the user chooses; the safe
    // pointer then reads null and the choice is dropped. `compIndex` is the number the element had
    // when the menu opened.
    createActionsMenu().showMenuAsync (juce::PopupMenu::Options(),
                                       [safe = juce::Component::SafePointer<DesignElement> (this), compIndex] (int result)
                                       {
                                           if (safe != nullptr)
                                               safe->handleMenuResult (result, compIndex);
                                       });
}

void DesignElement::handleMenuResult (int result, int compIndex)
{
    // Tested first because layer ids have no upper limit: 1003 means layer 3. A dismissed menu
    // gives 0, which matches no branch.
    if (result >= actionMoveToLayerBase)
    {
        if (auto* canvas = findCanvas())
            canvas->setComponentLayer (compIndex, result - actionMoveToLayerBase);
    }
    else if (result == actionDuplicate)
    {
        sendDuplicateRequest (compIndex);
    }
    else if (result == actionRemove)
    {
        // One undo step, which brings the element back. The canvas deletes this design while
        // the node leaves the tree: touch nothing after.
        const VUndoManager::ScopedStep step (menuTextOf (actionRemove, "Remove Component"));
        // These handles share the tree data and live on the stack, so they stay valid when the
        // removal destroys this object and its members.
        auto gui = guiTree;
        auto removed = node;
        gui.removeChild (removed, VUndoManager::get());
    }
    else if (result == actionDisconnect)
    {
        const VUndoManager::ScopedStep step ("Disconnect");
        node.setProperty (IDs::linkID, juce::String(), VUndoManager::get());
    }
    else if (result == actionReplaceAsset)
    {
        replaceAsset();
    }

    // A static call, so it is still valid after the removal branch has deleted this element.
    juce::PopupMenu::dismissAllActiveMenus();
}

juce::String DesignElement::menuTextOf (int action, const juce::String& fallback) const
{
    for (const auto& [id, text] : traits.menuItems)
        if (id == action)
            return text;

    return fallback;
}

//==============================================================================
void DesignElement::paint (juce::Graphics& g)
{
    if (innerControl == nullptr)
        paintPlaceholder (g);

    if (hovered)
    {
        g.setColour (hoverOutline);
        g.drawRoundedRectangle (getLocalBounds().toFloat(), 5.0f, 2.0f);
    }

    if (isLinked())
    {
        g.setColour (linkOutline.withAlpha (0.95f));
        // The inset keeps the outlines apart. The 3 pixel line centred 4 pixels in covers 2.5 to
        // 5.5, clear of the hover line, which reaches 1 pixel inside the edge.
        g.drawRoundedRectangle (getLocalBounds().toFloat().reduced (hovered ? 4.0f : 2.0f), 6.0f, 3.0f);
    }
}

void DesignElement::resized()
{
    if (innerControl != nullptr)
        innerControl->setBounds (getLocalBounds());
}

void DesignElement::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // A tree listener also hears changes in the node's descendants; the comparison lets through
    // only the node's own properties.
    if (tree == node)
        nodePropertyChanged (property);
}

bool DesignElement::replaceSharedAsset (const juce::String& name, const juce::String& defaultName, const juce::File& file)
{
    if (name.isEmpty() || name == defaultName)
        return false;

    if (auto* canvas = findCanvas())
    {
        canvas->replaceAssetGlobally (name, file.getFullPathName());
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::InfoIcon, "Asset Replaced",
                                                "All instances of '" + name + "' have been replaced with the new asset.");
    }

    return true;
}

void DesignElement::announceAssetApplied (const juce::String& target)
{
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::InfoIcon, "Asset Applied",
                                            "The new asset has been applied to " + target + ".");
}

void DesignElement::chooseReplacementAsset (std::function<void (const juce::File&)> apply)
{
    auto* canvas = findCanvas();

    if (canvas == nullptr)
        return;

    canvas->getFileChooser().chooseFileToOpen ("Select replacement asset...",
                                               juce::File::getCurrentWorkingDirectory(),
                                               "*.png;*.jpg;*.jpeg;*.bmp;*.gif",
                                               [safe = juce::Component::SafePointer<DesignElement> (this),
                                                apply = std::move (apply)] (const juce::File& chosen)
                                               {
                                                   // The checks run left to right, so `apply`, which
                                                   // may use the element, is reached only while it
                                                   // exists. The undo step opens after all three pass,
                                                   // so a refused file opens none.
                                                   if (safe != nullptr && Velmora::Platform::isRegularFile (chosen)
                                                       && ImageFileCheck::decodeOrRefuse (chosen).isValid())
                                                   {
                                                       // One step of its own (a shared image opens
                                                       // its global replacement's step instead).
                                                       VUndoManager::newTransaction ("Replace Image");
                                                       apply (chosen);
                                                   }
                                               });
}
