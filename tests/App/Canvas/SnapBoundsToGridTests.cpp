// SPDX-License-Identifier: GPL-3.0-or-later
// The editor grid's snapping of an element's bounds.
#include "canvas/Canvas/SnapBoundsToGrid.h"

#include "Parameters/Identifiers.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace SnapBoundsToGridTests
{
// Each row starts from its own GUI tree with 30 px cells, so no setting leaks from one row into
// the next.
TEST (SnapBoundsToGrid, MovesAndResizesLandOnTheGrid)
{
    struct Case
    {
        const char* label;
        juce::Rectangle<int> bounds;
        bool keepSize, right, bottom;
        int offsetX;
        juce::Rectangle<int> expected;
    };

    const Case cases[] = {
        { "a move keeps the size", { 44, 44, 102, 102 }, true, false, false, 0, { 30, 30, 102, 102 } },
        { "46 snaps up to the next line", { 46, 0, 10, 10 }, true, false, false, 0, { 60, 0, 10, 10 } },
        { "negative positions snap too", { -16, -14, 5, 5 }, true, false, false, 0, { -30, 0, 5, 5 } },
        { "ties go to the even line", { 45, 15, 10, 10 }, true, false, false, 0, { 60, 0, 10, 10 } },
        { "an offset shifts the lines", { 44, 44, 10, 10 }, true, false, false, 5, { 35, 30, 10, 10 } },
        { "the right and bottom edges snap instead", { 44, 44, 50, 50 }, true, true, true, 0, { 40, 40, 50, 50 } },
        { "a resize snaps the size", { 44, 44, 50, 14 }, false, true, true, 0, { 30, 30, 60, 0 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        juce::ValueTree gui (IDs::GUI);
        gui.setProperty (IDs::editorSnapToGrid, true, nullptr);
        gui.setProperty (IDs::editorGridW, 30, nullptr);
        gui.setProperty (IDs::editorGridH, 30, nullptr);
        gui.setProperty (IDs::editorGridOffsetX, c.offsetX, nullptr);
        gui.setProperty (IDs::editorSnapToRight, c.right, nullptr);
        gui.setProperty (IDs::editorSnapToBottom, c.bottom, nullptr);
        EXPECT_EQ (snapBoundsToGrid (c.bounds, gui, c.keepSize), c.expected);
    }
}

TEST (SnapBoundsToGrid, NothingSnapsWhenSwitchedOffOrWhileAltIsHeld)
{
    juce::ValueTree gui (IDs::GUI);
    const juce::Rectangle<int> bounds { 44, 44, 10, 10 };
    // The tree has no snap property yet, and a missing one counts as off.
    EXPECT_EQ (snapBoundsToGrid (bounds, gui, true), bounds);

    gui.setProperty (IDs::editorSnapToGrid, true, nullptr);
    EXPECT_EQ (snapBoundsToGrid (bounds, gui, true), juce::Rectangle<int> (40, 40, 10, 10));   // 20 px without a size

    // The function takes no modifier argument, so the test sets JUCE's global state. It is cleared
    // again below, or later tests would run with Alt held.
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys (juce::ModifierKeys::altModifier);
    EXPECT_EQ (snapBoundsToGrid (bounds, gui, true), bounds);
    juce::ModifierKeys::currentModifiers = {};
}

TEST (SnapBoundsToGrid, ACellBelowTwoPixelsCountsAsOne)
{
    juce::ValueTree gui (IDs::GUI);
    gui.setProperty (IDs::editorSnapToGrid, true, nullptr);
    // A width of 1 and a height of 0 both act as 1 px cells. Each whole pixel is then a grid line,
    // so a resize gives back its input.
    gui.setProperty (IDs::editorGridW, 1, nullptr);
    gui.setProperty (IDs::editorGridH, 0, nullptr);
    const juce::Rectangle<int> bounds { 7, 9, 13, 3 };
    EXPECT_EQ (snapBoundsToGrid (bounds, gui, false), bounds);
}
}
