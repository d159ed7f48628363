// SPDX-License-Identifier: GPL-3.0-or-later
// The canvas's own mouse gestures (rubber band, moving the selection) and its keys.
#include "App/Canvas/ElementsTestSupport.h"

namespace CanvasMouseKeysTests
{
using namespace ElementTests;

namespace
{
    // The text character is left at 0, so the canvas has just the key code and the modifiers to go
    // by.
    juce::KeyPress key (int code, juce::ModifierKeys::Flags mods = juce::ModifierKeys::noModifiers)
    {
        return juce::KeyPress (code, juce::ModifierKeys (mods), 0);
    }

    juce::Point<int> positionOf (const juce::ValueTree& node)
    {
        return { (int) node[IDs::x], (int) node[IDs::y] };
    }

    juce::String undoName() { return VUndoManager::getInstance()->getUndoDescription(); }

    /** Three knobs in a row, 54 x 54. */
    juce::ValueTree threeKnobs()
    {
        return projectWith ({ knob (0, 100, 100), knob (1, 200, 100), knob (2, 300, 100) });
    }
}

// Arrow keys move by 1 px, or by 10 px with Shift, while Ctrl leaves the step at 1. The key press
// returns true when the canvas used the key and false when it passes it on, so the return values
// are checked as closely as the positions.
TEST (CanvasKeys, ArrowsNudgeEachSelectedElementByExactlyOneStep)
{
    CanvasRig rig (threeKnobs());
    auto& canvas = rig.build();
    canvas.selectAll();

    EXPECT_TRUE (canvas.keyPressed (key (juce::KeyPress::rightKey, juce::ModifierKeys::shiftModifier)));
    EXPECT_EQ (undoName(), "Nudge selection");

    // Positions are one-based child positions, so knob 2 starts at x 200 and the Shift nudge puts
    // it at 210.
    for (int position = 1; position <= 3; ++position)
        EXPECT_EQ (positionOf (rig.child (position)), juce::Point<int> (100 * position + 10, 100)) << position;

    // Each row gives the change expected from that one key, not a running total.
    const struct { int code; juce::ModifierKeys::Flags mods; juce::Point<int> moved; } steps[] = {
        { juce::KeyPress::leftKey,  juce::ModifierKeys::noModifiers,    { -1, 0 } },
        { juce::KeyPress::upKey,    juce::ModifierKeys::noModifiers,    { 0, -1 } },
        { juce::KeyPress::downKey,  juce::ModifierKeys::shiftModifier,  { 0, 10 } },
        { juce::KeyPress::rightKey, juce::ModifierKeys::ctrlModifier,   { 1, 0 } },
    };

    for (const auto& s : steps)
    {
        // Read afresh on each round, so a wrong step shows up at its own key and does not spoil
        // the rows after it.
        const auto before = positionOf (rig.child (2));
        EXPECT_TRUE (canvas.keyPressed (key (s.code, s.mods)));
        EXPECT_EQ (positionOf (rig.child (2)) - before, s.moved);
    }

    // One undo takes back one nudge, for all three.
    VUndoManager::undoLast();
    // Knob 3 went from 300 to 310, then 309 (left), y 99 (up), y 109 (Shift+down) and x 310
    // (Ctrl+right). Undoing that last nudge leaves (309, 109).
    EXPECT_EQ (positionOf (rig.child (3)), juce::Point<int> (309, 109));

    // Only the current element without a list; nothing selected: the key goes on to the page.
    canvas.deselectAll();
    EXPECT_FALSE (canvas.keyPressed (key (juce::KeyPress::leftKey)));
    // Written straight to the tree without an undo manager, so choosing the current element adds
    // no step to the history.
    rig.gui().setProperty (IDs::selectedComp, 1, nullptr);
    EXPECT_TRUE (canvas.keyPressed (key (juce::KeyPress::leftKey)));
    EXPECT_EQ (undoName(), "Nudge component");
    // Knob 1 stood at x 109 after the undo, and one step left gives 108.
    EXPECT_EQ (positionOf (rig.child (1)).x, 108);
}

TEST (CanvasKeys, DeleteIsOneUndoStepAndOtherKeysAreLeftToThePage)
{
    CanvasRig rig (threeKnobs());
    auto& canvas = rig.build();
    canvas.setSelection ({ 1, 3 });

    // Tried before the plain Delete, while two elements are selected, so the refusal comes from
    // the Shift modifier and not from an empty selection.
    EXPECT_FALSE (canvas.keyPressed (key (juce::KeyPress::deleteKey, juce::ModifierKeys::shiftModifier)));
    EXPECT_TRUE (canvas.keyPressed (key (juce::KeyPress::deleteKey)));
    EXPECT_EQ (undoName(), "Delete Multiple Components");
    ASSERT_EQ (rig.gui().getNumChildren(), 1);
    // Positions close up after a delete: the knob that was second, at x 200, is now child 1.
    EXPECT_EQ ((int) rig.child (1)[IDs::x], 200);
    EXPECT_EQ (canvas.getNumSelected(), 0);

    VUndoManager::undoLast();
    EXPECT_EQ (rig.gui().getNumChildren(), 3);

    // With no selection list, the element named by selectedComp is deleted, and the step gets the
    // singular name.
    rig.gui().setProperty (IDs::selectedComp, 2, nullptr);
    EXPECT_TRUE (canvas.keyPressed (key (juce::KeyPress::backspaceKey)));
    EXPECT_EQ (undoName(), "Delete Component");
    EXPECT_EQ (rig.gui().getNumChildren(), 2);

    EXPECT_FALSE (canvas.keyPressed (key (juce::KeyPress::deleteKey)));   // nothing selected any more
    EXPECT_FALSE (canvas.keyPressed (key ('0', juce::ModifierKeys::ctrlModifier)));
    // Ctrl+D is refused here because the delete left nothing selected; with a selection the canvas
    // takes it.
    EXPECT_FALSE (canvas.keyPressed (key ('D', juce::ModifierKeys::ctrlModifier)));
}

TEST (CanvasKeys, CtrlCCtrlVAndCtrlDCopyPasteAndDuplicate)
{
    CanvasRig rig (threeKnobs());
    auto& canvas = rig.build();
    // Listed in reverse on purpose: the order of the copies then tells list order apart from tree
    // order.
    canvas.setSelection ({ 2, 1 });

    EXPECT_TRUE (canvas.keyPressed (key ('C', juce::ModifierKeys::ctrlModifier)));
    EXPECT_EQ (canvas.getClipboard().getNumChildren(), 2);

    // Ctrl+D duplicates every listed element, in list order.
    EXPECT_TRUE (canvas.keyPressed (key ('D', juce::ModifierKeys::ctrlModifier)));
    // Fatal on a mismatch, since the next lines read children 4 and 5.
    ASSERT_EQ (rig.gui().getNumChildren(), 5);
    // A duplicate lands one knob width to the right: 200 + 54 = 254 for knob 2, and 100 + 54 = 154
    // for knob 1.
    EXPECT_EQ ((int) rig.child (4)[IDs::x], 254);
    EXPECT_EQ ((int) rig.child (5)[IDs::x], 154);

    // Ctrl+V pastes at the last press on the canvas (none yet: the origin).
    EXPECT_TRUE (canvas.keyPressed (key ('v', juce::ModifierKeys::ctrlModifier)));
    EXPECT_EQ (rig.gui().getNumChildren(), 7);
    EXPECT_EQ (positionOf (rig.child (7)), juce::Point<int> (0, 0));
    // Pasted elements keep their distances. The copied knobs were at x 200 and 100, so with the
    // leftmost at the origin the other lands at 100.
    EXPECT_EQ (positionOf (rig.child (6)), juce::Point<int> (100, 0));
    EXPECT_EQ (undoName(), "Paste components");
}

TEST (CanvasMouse, RubberBandSelectsWhatItCatchesAndAZeroWidthBandClearsTheSelection)
{
    if (! Velmora::Testing::hasDisplay())
        GTEST_SKIP() << "no display";

    // Declared before the rig, so it is released after the rig's destructor has taken the canvas
    // off the desktop.
    const Velmora::Testing::ScopedDisplayLock display;
    auto zeroSized = element (IDs::KNOB, 420, 120, 0, 0);
    zeroSized.setProperty (IDs::knobIndex, 3, nullptr);
    CanvasRig rig (projectWith ({ knob (0, 100, 100), knob (1, 200, 100), knob (2, 300, 300), zeroSized }));
    auto& canvas = rig.build();
    rig.putOnScreen();

    // Touching one pixel row of the second knob catches it; the zero-sized one lies inside.
    rig.drag ({ { 180.0f, 60.0f }, { 300.0f, 100.0f }, { 450.0f, 140.0f } });
    // The finished band spans x 180 to 450 and y 60 to 140. Knob 1 ends at x 154 and knob 3 starts
    // at y 300, so both stay out.
    EXPECT_EQ (canvas.getSelection(), juce::Array<int> ({ 2, 4 }));
    // The current element is the last one caught.
    EXPECT_EQ ((int) rig.gui()[IDs::selectedComp], 4);
    EXPECT_TRUE (canvas.getRubberBand().isEmpty());

    // A band of no width (a plain press and release on empty canvas) clears it.
    rig.drag ({ { 600.0f, 400.0f }, { 600.0f, 450.0f } });
    EXPECT_TRUE (canvas.getSelection().isEmpty());
    EXPECT_EQ ((int) rig.gui()[IDs::selectedComp], 0);
}

// A press on empty canvas has two meanings: inside the box around the selection it drags the
// selection, outside it clears the selection and starts a band.
TEST (CanvasMouse, APressInsideTheSelectionBoxMovesTheWholeSelectionInOneStep)
{
    if (! Velmora::Testing::hasDisplay())
        GTEST_SKIP() << "no display";

    const Velmora::Testing::ScopedDisplayLock display;
    CanvasRig rig (threeKnobs());
    auto& canvas = rig.build();
    rig.putOnScreen();
    canvas.setSelection ({ 1, 3 });

    // Between the knobs: empty canvas, but inside the selection's box.
    rig.drag ({ { 170.0f, 130.0f }, { 180.0f, 135.0f }, { 200.0f, 150.0f } });
    // From (170, 130) to (200, 150) is a move of (30, 20), applied to both selected knobs.
    EXPECT_EQ (positionOf (rig.child (1)), juce::Point<int> (130, 120));
    EXPECT_EQ (positionOf (rig.child (3)), juce::Point<int> (330, 120));
    // Knob 2 lies inside the box but is not in the selection, so it must stay.
    EXPECT_EQ (positionOf (rig.child (2)), juce::Point<int> (200, 100));
    EXPECT_EQ (canvas.getSelection(), juce::Array<int> ({ 1, 3 }));
    EXPECT_EQ (undoName(), "Move selection");

    VUndoManager::undoLast();
    EXPECT_EQ (positionOf (rig.child (1)), juce::Point<int> (100, 100));
    EXPECT_EQ (positionOf (rig.child (3)), juce::Point<int> (300, 100));

    // 3 px outside the box: the selection goes and a rubber band starts.
    rig.drag ({ { 357.0f, 100.0f }, { 380.0f, 110.0f } });
    // The box ends at the right edge of knob 3, 300 + 54 = 354, so a press at 357 misses it.
    EXPECT_TRUE (canvas.getSelection().isEmpty());
    EXPECT_EQ (canvas.getLastMouseDownPoint(), juce::Point<int> (357, 100));
}

TEST (CanvasMouse, TestModeStopsTheCanvasGestures)
{
    if (! Velmora::Testing::hasDisplay())
        GTEST_SKIP() << "no display";

    const Velmora::Testing::ScopedDisplayLock display;
    CanvasRig rig (threeKnobs());
    auto& canvas = rig.build();
    rig.putOnScreen();
    canvas.selectAll();
    // Set after selecting, so that there is a selection for the drag to lose.
    canvas.testMode = true;

    rig.drag ({ { 600.0f, 400.0f }, { 650.0f, 450.0f } });
    // Outside test mode a drag starting on this empty spot would clear the selection.
    EXPECT_EQ (canvas.getNumSelected(), 3);
    // The press point is still recorded in test mode, although the gesture itself is not carried
    // out.
    EXPECT_EQ (canvas.getLastMouseDownPoint(), juce::Point<int> (600, 400));
    canvas.testMode = false;
}
}
