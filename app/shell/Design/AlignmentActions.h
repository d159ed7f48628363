// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "shell/Neighbours/GuiDesignerPage.h"

#include <juce_data_structures/juce_data_structures.h>

/** The designer's alignment and stacking-order actions on the selected elements of a design.

    An element is addressed by its number, its 1-based position among the design's children.
    The actions read the canvas's selection (or the design's `selectedComp` when nothing is
    selected), move or reorder the elements in the design tree and select the same numbers
    again. Every change is one named step of the program's undo history (VUndoManager), so
    one undo takes an action back. Numbers outside the design are ignored.

    Message thread only, like the tree and the canvas.
*/
namespace AlignmentActions
{
    /** The actions by the numbers the toolbar and the Edit menu use. */
    enum class ActionType
    {
        alignLeft = 1,
        alignCenterHorizontally = 2,
        alignRight = 3,
        alignTop = 4,
        alignCenterVertically = 5,
        alignBottom = 6,
        distributeHorizontally = 7,
        distributeVertically = 8,
        bringToFront = 9,
        sendToBack = 10,
        bringForward = 11,
        sendBackward = 12,
        saveAsTemplate = 13
    };

    /** The text of the action's toolbar button and menu item; empty for an unknown number. */
    juce::String getActionName (int action);

    /** Carries out `action` on the designer's canvas and its design; nothing when the designer
        or its canvas is missing. */
    void perform (GuiDesignerPage* designer, int action);

    /** The same on a given canvas and design. */
    void perform (GuiDesignerPage::Canvas& canvas, juce::ValueTree design, int action);
}
