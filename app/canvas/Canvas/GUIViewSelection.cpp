// SPDX-License-Identifier: GPL-3.0-or-later
// The canvas's selection model and the link setter of click-to-connect.
#include "canvas/Canvas/GUIView.h"

#include "Parameters/Identifiers.h"
#include "Parameters/TreeValues.h"
#include "Parameters/VUndoManager.h"

#include <iostream>

// Keeps track of the elements picked on the canvas and writes the link of a single element.
// `selection` lists picked positions in guiTree, counted from 1, and the tree's selectedComp holds
// the current one, with 0 for none. Picking writes selectedComp without the undo manager, while
// setting a link is undoable. A pick with a valid position also passes the element's link to
// onComponentSelected.
void GUIView::selectComponent (int compIndex, bool toggle)
{
    auto current = compIndex;

    if (toggle)
    {
        if (selection.contains (compIndex))
        {
            selection.removeFirstMatchingValue (compIndex);
            // The last one left becomes current: taking 5 out of 2, 5, 7 makes 7 current, and
            // taking out the only one gives 0.
            current = selection.isEmpty() ? 0 : selection.getLast();
        }
        else
        {
            selection.add (compIndex);
        }
    }
    else if (! selection.contains (compIndex))
    {
        // Replaced only by an element outside the selection, so pressing one of several picked
        // elements keeps them together.
        selection = { compIndex };
    }

    guiTree.setProperty (IDs::selectedComp, current, nullptr);

    std::cout << "[CONNECT] GUIView::selectComponent compIndex=" << compIndex
              << " onComponentSelected=" << (onComponentSelected ? "SET" : "NULL") << std::endl;

    if (onComponentSelected && compIndex >= 1 && compIndex <= guiTree.getNumChildren())
    {
        const auto linkID = TreeValues::getString (guiTree.getChild (compIndex - 1), IDs::linkID);
        std::cout << "[CONNECT] GUIView firing onComponentSelected linkID=" << linkID << " compIndex=" << compIndex << std::endl;
        onComponentSelected (linkID, compIndex);
    }

    repaint();
}

void GUIView::selectAll()
{
    selection.clearQuick();

    for (int i = 1; i <= guiTree.getNumChildren(); ++i)
        selection.add (i);

    repaint();
}

void GUIView::deselectAll()
{
    selection.clear();
    guiTree.setProperty (IDs::selectedComp, 0, nullptr);
    repaint();
}

void GUIView::setComponentLinkID (int compIndex, const juce::String& linkID)
{
    // Checked before the undo step is opened, so a bad position leaves no trace in the history.
    if (compIndex < 1 || compIndex > guiTree.getNumChildren())
    {
        std::cout << "GUIView::setComponentLinkID: Invalid component index " << compIndex << std::endl;
        return;
    }

    std::cout << "GUIView::setComponentLinkID: Updating child " << compIndex << " -> " << linkID << std::endl;

    // Connecting an element is one undo step of its own.
    const VUndoManager::ScopedStep step ("Connect Control");
    auto element = guiTree.getChild (compIndex - 1);
    element.setProperty (IDs::linkID, linkID, VUndoManager::get());

    // Knob and fader designs rebuild their control for the new link.
    if (element.hasType (IDs::KNOB) || element.hasType (IDs::FADER))
        if (auto* design = getDesignOf (element))
            design->update();
}
