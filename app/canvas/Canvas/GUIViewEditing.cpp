// SPDX-License-Identifier: GPL-3.0-or-later
// Duplicate, delete, copy and paste of elements, each one undo step.
#include "canvas/Canvas/GUIView.h"
#include "canvas/Canvas/ElementCopies.h"

#include "Parameters/DesignCoordinates.h"
#include "Parameters/Identifiers.h"
#include "Parameters/TreeValues.h"
#include "Parameters/VUndoManager.h"

#include <limits>

namespace
{
    bool isPanel (const ElementKindInfo& info)            { return info.kind == ElementKind::panelContainer; }

    /** Kinds whose copies take the next number of their kind (browsers, visual EQs and LEDs
        keep the number they carry). */
    bool takesNextIndex (const ElementKindInfo& info)     { return info.addressedByIndex && ! isPanel (info); }
}

// Positions are 1-based: position p is child p - 1 of the tree. The result keeps the order of the
// selection but drops duplicates and positions that lie outside the tree.
juce::Array<int> GUIView::selectedPositions() const
{
    const auto count = guiTree.getNumChildren();
    juce::Array<int> positions;

    // With no multiple selection, the single selected element stands in, if its position is a real
    // one.
    if (selection.isEmpty())
    {
        if (const auto current = TreeValues::getInt (guiTree, IDs::selectedComp); current >= 1 && current <= count)
            positions.add (current);

        return positions;
    }

    for (const auto position : selection)
        if (position >= 1 && position <= count)
            positions.addIfNotAlreadyThere (position);

    return positions;
}

void GUIView::appendCopy (juce::ValueTree copy)
{
    // The tree listener builds the copy's design as it arrives, so the next copy of the same
    // kind already counts it.
    guiTree.appendChild (copy, VUndoManager::get());
}

//==============================================================================
void GUIView::copySelectedComponents()
{
    // Each copy starts a new clipboard, so copying with nothing selected empties it.
    clipboard = juce::ValueTree ("Clipboard");

    for (const auto position : selectedPositions())
        clipboard.appendChild (ElementCopies::copyOf (guiTree.getChild (position - 1)), nullptr);
}

void GUIView::pasteComponents (int x, int y)
{
    // Checked before the transaction is opened, so a paste of nothing adds no undo step.
    if (clipboard.getNumChildren() == 0 || ! guiTree.isValid())
        return;

    VUndoManager::newTransaction ("Paste components");

    // Start at the largest int, so the first item always replaces them. The top left corner of the
    // whole group lands on the paste point: items at (10, 40) and (60, 20) pasted at (100, 100) go
    // to (100, 120) and (150, 100).
    auto minX = std::numeric_limits<int>::max(), minY = std::numeric_limits<int>::max();

    for (const auto& item : clipboard)
    {
        minX = juce::jmin (minX, DesignCoordinates::get (item, IDs::x));
        minY = juce::jmin (minY, DesignCoordinates::get (item, IDs::y));
    }

    // All copies first: elements pasted with their tabbed container move onto its new pages.
    juce::Array<juce::ValueTree> copies;
    ElementCopies::RenamedTabs renamedTabs;

    for (const auto& item : clipboard)
    {
        // Copied again from the clipboard, which stays as it was and can be pasted more than once.
        auto copy = ElementCopies::copyOf (item);
        copy.setProperty (IDs::x, x + (DesignCoordinates::get (item, IDs::x) - minX), nullptr);
        copy.setProperty (IDs::y, y + (DesignCoordinates::get (item, IDs::y) - minY), nullptr);
        ElementCopies::renewTabIds (copy, renamedTabs);
        copies.add (copy);
    }

    const ChangeSet changes (*this);

    for (auto& copy : copies)
    {
        // Needs the finished list of renamed tabs, hence the second loop: an element may come
        // before its container in the clipboard.
        ElementCopies::followRenamedTabs (copy, renamedTabs);

        if (const auto* info = ElementKinds::find (copy.getType()))
        {
            if (isPanel (*info))
            {
                copy.setProperty (IDs::panelId, ElementCopies::makeFreshId(), nullptr);
                copy.setProperty (IDs::index, nextKindIndex (info->kind), nullptr);
            }
            else if (takesNextIndex (*info))
            {
                // The number is taken just before each append, so the copies get different ones:
                // with three knobs on the canvas, two pasted ones become 3 and 4. Numbering them
                // in the first loop would give both 3.
                copy.setProperty (info->indexProperty, nextKindIndex (info->kind), nullptr);
            }
        }

        appendCopy (copy);
    }
}

// Takes a 0-based child index, unlike the 1-based positions of the selection.
void GUIView::duplicateComponent (int childIndex)
{
    VUndoManager::newTransaction ("Duplicating component");

    const auto original = guiTree.getChild (childIndex);
    const auto* info = ElementKinds::find (original.getType());

    if (info == nullptr || info->kind == ElementKind::browser || info->kind == ElementKind::led)
        return;

    const ChangeSet changes (*this);
    auto copy = ElementCopies::copyOf (original);
    ElementCopies::RenamedTabs renamedTabs;
    ElementCopies::renewTabIds (copy, renamedTabs);

    if (isPanel (*info))
    {
        // A panel keeps its width under its own property and its copy goes 20 to the right of it:
        // x 50 and width 200 give 270.
        copy.setProperty (IDs::x, DesignCoordinates::get (original, IDs::x) + DesignCoordinates::get (original, IDs::width, 200) + 20, nullptr);
        copy.setProperty (IDs::panelId, ElementCopies::makeFreshId(), nullptr);
        copy.setProperty (IDs::index, nextKindIndex (info->kind), nullptr);
        copy.setProperty (IDs::title, TreeValues::getString (original, IDs::title, "Panel") + " Copy", nullptr);
    }
    else
    {
        // The copy touches the right edge of the original, at the same height: x 40 and w 60 give
        // 100.
        copy.setProperty (IDs::x, DesignCoordinates::get (original, IDs::x) + DesignCoordinates::get (original, IDs::w), nullptr);

        if (takesNextIndex (*info))
            copy.setProperty (info->indexProperty, nextKindIndex (info->kind), nullptr);
    }

    appendCopy (copy);
}

//==============================================================================
void GUIView::deleteSelectedComponents()
{
    if (selection.isEmpty())
    {
        // Only zero and below are turned away here; removeElementsAt checks the upper end.
        if (const auto current = TreeValues::getInt (guiTree, IDs::selectedComp); current > 0)
            removeElementsAt ({ current }, "Delete Component");

        return;
    }

    removeElementsAt (selection, "Delete Components");
}

// Takes the positions by value because the caller may pass the selection itself, which is cleared
// below.
void GUIView::removeElementsAt (juce::Array<int> positions, const juce::String& stepName)
{
    VUndoManager::newTransaction (stepName);

    {
        const ChangeSet changes (*this);

        // Highest position first, so the positions still to go stay valid.
        positions.sort();

        for (int i = positions.size(); --i >= 0;)
        {
            const auto position = positions.getUnchecked (i);

            // Sorted duplicates are neighbours, so a position equal to the one just handled is
            // skipped. For 2, 5, 5 this removes 5, skips 5, then removes 2; without the test the
            // second 5 would remove the element that had moved up into that place.
            if (position >= 1 && position <= guiTree.getNumChildren() && (i == positions.size() - 1 || positions[i + 1] != position))
                guiTree.removeChild (position - 1, VUndoManager::get());
        }

        selection.clear();
    }

    // Set without undo, so undoing the delete brings the elements back but not the selection.
    guiTree.setProperty (IDs::selectedComp, 0, nullptr);
    repaint();
}
