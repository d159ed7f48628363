// SPDX-License-Identifier: GPL-3.0-or-later
// The canvas's own mouse gestures (moving the selection, the rubber band, the menus) and keys.
#include "canvas/Canvas/GUIView.h"

#include "Parameters/DesignCoordinates.h"
#include "Parameters/Identifiers.h"
#include "Parameters/TreeValues.h"
#include "Parameters/VUndoManager.h"

namespace
{
    /** An element's rectangle for the selection box: `w` or else `width`, `h` or else `height`. */
    juce::Rectangle<int> boxOf (const juce::ValueTree& element)
    {
        return GUIView::getNodeBounds (element);
    }

    /** The rectangle the rubber band tests: `x`, `y`, `w`, `h` only. */
    juce::Rectangle<int> bandRectOf (const juce::ValueTree& element)
    {
        return { DesignCoordinates::get (element, IDs::x), DesignCoordinates::get (element, IDs::y),
                 DesignCoordinates::get (element, IDs::w), DesignCoordinates::get (element, IDs::h) };
    }

    // With a band of 0, 0, 100, 100, an element at 90, 90 of 20 by 20 is caught by overlap, and a
    // zero-sized one at 50, 50 by lying inside.
    bool isCaughtByBand (juce::Rectangle<int> band, juce::Rectangle<int> r)
    {
        // Entirely inside (a zero-sized element too), or overlapping with both areas real.
        const auto inside = r.getX() >= band.getX() && r.getY() >= band.getY()
                         && r.getRight() <= band.getRight() && r.getBottom() <= band.getBottom();
        const auto allPositive = band.getWidth() > 0 && band.getHeight() > 0 && r.getWidth() > 0 && r.getHeight() > 0;
        return inside || (allPositive && band.intersects (r));
    }

    bool isOnlyCtrl (const juce::ModifierKeys& mods)
    {
        return mods.isCtrlDown() && ! mods.isShiftDown() && ! mods.isAltDown();
    }
}

//==============================================================================
void GUIView::mouseDown (const juce::MouseEvent& event)
{
    // Stored before the returns below, because pasting and the add menu use this point even when
    // the press goes no further here.
    lastMouseDown = event.getEventRelativeTo (this).getMouseDownPosition();
    grabKeyboardFocus();

    if (testMode || event.eventComponent != this)
        return;

    if (event.mods.isPopupMenu())
    {
        if (selection.isEmpty())
            showAddComponentsMenu();
        else
            showSelectionContextMenu (event.getScreenPosition());

        return;
    }

    // A left press either grabs the selection or starts a rubber band. The selection's joint box
    // is built first to decide which.
    movingSelection = false;

    const auto count = guiTree.getNumChildren();
    juce::Rectangle<int> box;
    bool found = false;

    for (const auto position : selection)
    {
        // Positions count from 1 and can be stale after the tree has changed, so those out of
        // range are passed over.
        if (position < 1 || position > count)
            continue;

        found = true;
        const auto r = boxOf (guiTree.getChild (position - 1));

        // An empty box is replaced and an empty rectangle left out, so zero-sized elements do not
        // widen the area.
        if (box.isEmpty())
            box = r;
        else if (! r.isEmpty())
            box = box.getUnion (r);
    }

    // The test is against the joint box with 2 pixels of slack, not against each element: with
    // elements at 0 to 10 and 90 to 100, a press at 50 between them still starts a move.
    if (found && box.expanded (2).contains (lastMouseDown))
    {
        // Opened once per gesture, as mouseDrag opens no step itself; the writes of the whole drag
        // are then undone together.
        VUndoManager::newTransaction ("Move selection");
        moveAnchor = selection.getFirst();

        // If the first selected position is stale there is nothing to measure the move from, and
        // the press falls through to the rubber band.
        if (moveAnchor >= 1 && moveAnchor <= count)
        {
            const auto anchor = guiTree.getChild (moveAnchor - 1);
            anchorStart = { DesignCoordinates::get (anchor, IDs::x), DesignCoordinates::get (anchor, IDs::y) };
            mouseStart = event.getEventRelativeTo (this).getPosition();
            movingSelection = true;
            rubberBand = {};
            rubberBandActive = false;
            return;
        }
    }

    // Written without the undo manager, so clearing the selection is no undo step.
    guiTree.setProperty (IDs::selectedComp, 0, nullptr);
    selection.clear();
    rubberBand = { lastMouseDown.x, lastMouseDown.y, 0, 0 };
    rubberBandActive = true;
    repaint();
}

void GUIView::mouseDrag (const juce::MouseEvent& event)
{
    if (testMode)
        return;

    if (movingSelection)
    {
        const auto delta = event.getEventRelativeTo (this).getPosition() - mouseStart;

        if (delta.isOrigin() || moveAnchor < 1 || moveAnchor > guiTree.getNumChildren())
            return;

        // Absolute from the start of the move; the rest of the selection follows through the
        // tree listener, in the same step. An anchor on a locked layer moves nothing.
        auto anchor = guiTree.getChild (moveAnchor - 1);

        if (isOnLockedLayer (anchor))
            return;

        // An anchor that began at x 40 and a mouse gone from 100 to 107 give 47, however many drag
        // events came between.
        anchor.setProperty (IDs::x, anchorStart.x + delta.x, VUndoManager::get());
        anchor.setProperty (IDs::y, anchorStart.y + delta.y, VUndoManager::get());
        return;
    }

    if (rubberBandActive)
    {
        const auto p = event.getEventRelativeTo (this).getPosition();
        // Keeps the size positive in whichever direction the mouse goes: a press at 100, 100
        // dragged to 60, 130 gives 60, 100, 40, 30.
        rubberBand = { juce::jmin (p.x, lastMouseDown.x), juce::jmin (p.y, lastMouseDown.y),
                       std::abs (p.x - lastMouseDown.x), std::abs (p.y - lastMouseDown.y) };
        repaint();
    }
}

void GUIView::mouseUp (const juce::MouseEvent&)
{
    if (testMode)
        return;

    // A finished move returns here, before the band code, so the selection stays as it was.
    if (movingSelection)
    {
        movingSelection = false;
        moveAnchor = 0;
        return;
    }

    if (! rubberBandActive)
        return;

    // A plain click, or a drag along one axis only, has no area and leaves nothing selected.
    if (rubberBand.getWidth() <= 0 || rubberBand.getHeight() <= 0)
    {
        selection.clear();
    }
    else
    {
        for (int position = 1; position <= guiTree.getNumChildren(); ++position)
        {
            if (isCaughtByBand (rubberBand, bandRectOf (guiTree.getChild (position - 1))))
            {
                // Overwritten for each caught element, so the highest caught position ends up as
                // the current one.
                guiTree.setProperty (IDs::selectedComp, position, nullptr);
                selection.addIfNotAlreadyThere (position);
            }
        }
    }

    rubberBand = {};
    rubberBandActive = false;
    repaint();
}

//==============================================================================
bool GUIView::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    const auto code = key.getKeyCode();
    const auto isLetter = [&] (char letter)
    {
        // The key code of a letter can arrive in either case, so both are accepted.
        return isOnlyCtrl (mods) && (code == letter || code == juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) letter));
    };

    if (isLetter ('C'))
    {
        copySelectedComponents();
        return true;
    }

    if (isLetter ('V'))
    {
        pasteComponents (lastMouseDown.x, lastMouseDown.y);
        return true;
    }

    // With nothing selected this falls through and the method ends with false, which leaves the
    // key to other components.
    if (isLetter ('D') && duplicateSelection())
        return true;

    if ((code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey)
        && ! mods.isShiftDown() && ! mods.isCtrlDown() && ! mods.isAltDown())
    {
        // The multiple selection goes before the single current element, which is deleted only
        // when `selection` is empty.
        if (! selection.isEmpty())
        {
            removeElementsAt (selection, "Delete Multiple Components");
            return true;
        }

        if (const auto current = TreeValues::getInt (guiTree, IDs::selectedComp); current > 0)
        {
            removeElementsAt ({ current }, "Delete Component");
            return true;
        }

        return false;
    }

    const auto step = mods.isShiftDown() ? 10 : 1;

    if (code == juce::KeyPress::leftKey)  return nudgeSelection ({ -step, 0 });
    if (code == juce::KeyPress::rightKey) return nudgeSelection ({ step, 0 });
    if (code == juce::KeyPress::upKey)    return nudgeSelection ({ 0, -step });
    if (code == juce::KeyPress::downKey)  return nudgeSelection ({ 0, step });

    return false;
}

bool GUIView::duplicateSelection()
{
    if (! selection.isEmpty())
    {
        // Every copy in one undo step.
        const VUndoManager::ScopedStep step ("Duplicating component");
        // Duplicating may alter `selection`, so the loop runs over a copy of it.
        const auto listed = selection;

        for (const auto position : listed)
            if (position >= 1 && position <= guiTree.getNumChildren())
                duplicateComponent (position - 1);

        return true;
    }

    if (const auto current = TreeValues::getInt (guiTree, IDs::selectedComp); current > 0)
    {
        duplicateComponent (current - 1);
        return true;
    }

    return false;
}

// Moves the selection, or else the current element, and returns false when there is neither, so
// that the arrow key stays unused.
bool GUIView::nudgeSelection (juce::Point<int> step)
{
    juce::Array<int> targets;

    if (! selection.isEmpty())
        targets = selection;
    else if (const auto current = TreeValues::getInt (guiTree, IDs::selectedComp); current > 0)
        targets.add (current);

    if (targets.isEmpty())
        return false;

    VUndoManager::newTransaction (selection.isEmpty() ? "Nudge component" : "Nudge selection");

    // Each element moves by exactly one step, and what belongs to a nudged container (a panel's
    // members, a tabbed container's pages) goes with it unless it is nudged itself. Elements on
    // a locked layer stay.
    const ScopedMoveOperation operation (*this);
    // Nodes are collected first, each once: a position listed twice would otherwise move its
    // element by two steps.
    juce::Array<juce::ValueTree> nudged;

    for (const auto position : targets)
        if (position >= 1 && position <= guiTree.getNumChildren())
            if (auto element = guiTree.getChild (position - 1); ! isOnLockedLayer (element) && ! nudged.contains (element))
                nudged.add (element);

    // All are marked before the first write. Moving a container also moves its members, and a
    // member that is nudged itself has to be known by then so that it does not move twice.
    for (const auto& element : nudged)
        markMovedInOperation (element, step);

    for (auto element : nudged)
    {
        // Only the axis that changes is written, so a sideways nudge leaves `y` untouched.
        if (step.x != 0)
            element.setProperty (IDs::x, DesignCoordinates::get (element, IDs::x) + step.x, VUndoManager::get());

        if (step.y != 0)
            element.setProperty (IDs::y, DesignCoordinates::get (element, IDs::y) + step.y, VUndoManager::get());
    }

    return true;
}
