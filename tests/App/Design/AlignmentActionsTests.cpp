// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/AppTestSupport.h"

#include "shell/Design/AlignmentActions.h"

#include "Parameters/Identifiers.h"
#include "Parameters/VUndoManager.h"

#include <gtest/gtest.h>

namespace AlignmentActionsTests
{
using Action = AlignmentActions::ActionType;
using AppTests::ScopedUndoHistory;

namespace
{
    /** A canvas whose selection the test sets, recording what the actions ask of it. */
    struct FakeCanvas final : GuiDesignerPage::Canvas
    {
        // Numbers count from 1 in the order of the design's children, so 2 means getChild (1).
        juce::Array<int> selection;
        // Emptied by deselectAll and filled by selectComponent, so at the end it holds what was
        // selected since the last deselection, in that order.
        juce::Array<int> reselected;
        juce::StringArray calls;

        juce::Array<int> getSelection() const override { return selection; }
        void deselectAll() override { calls.add ("deselectAll"); reselected.clear(); }
        // Selections are kept out of `calls`, so the expected call strings don't depend on how
        // many elements are selected. A call with toggle false fails the running test.
        void selectComponent (int number, bool toggle) override { EXPECT_TRUE (toggle); reselected.add (number); }
        void updateCompIndices() override { calls.add ("updateCompIndices"); }
        void refreshLayers() override { calls.add ("refreshLayers"); }
        void repaintCanvas() override { calls.add ("repaint"); }
        void saveSelectionAsTemplate() override { calls.add ("saveSelectionAsTemplate"); }
        // The functions from here on record nothing, so a test can't tell whether an action called
        // them.
        void paintToImage (juce::Image&) override {}
        void setComponentLinkID (int, const juce::String&) override {}
        void copySelectedComponents() override {}
        void deleteSelectedComponents() override {}
        void selectAll() override {}
        void pasteComponents (int, int) override {}
    };

    struct Box { int x, y, w, h; };

    /** A design of elements named "1", "2", ... (in `linkID`) at the given rectangles. */
    juce::ValueTree designOf (std::initializer_list<Box> boxes)
    {
        juce::ValueTree design (IDs::GUI);
        // The names start at 1 to match the canvas numbers of the untouched design. After a
        // reorder the name stays with its element while the number belongs to the position, which
        // is how orderOf shows what moved.
        int number = 0;

        for (const auto& b : boxes)
        {
            juce::ValueTree element (IDs::KNOB);
            element.setProperty (IDs::linkID, juce::String (++number), nullptr);
            element.setProperty (IDs::x, b.x, nullptr);
            element.setProperty (IDs::y, b.y, nullptr);
            element.setProperty (IDs::w, b.w, nullptr);
            element.setProperty (IDs::h, b.h, nullptr);
            design.appendChild (element, nullptr);
        }

        return design;
    }

    juce::String orderOf (const juce::ValueTree& design)
    {
        juce::StringArray names;

        for (const auto& element : design)
            names.add (element[IDs::linkID].toString());

        return names.joinIntoString (",");
    }

    // Joins one property over the children in their current order, so a reorder changes the result
    // even when no element was moved on the canvas.
    juce::String coordinates (const juce::ValueTree& design, const juce::Identifier& name)
    {
        juce::StringArray values;

        for (const auto& element : design)
            values.add (element[name].toString());

        return values.joinIntoString (",");
    }

    juce::String numbers (const juce::Array<int>& list)
    {
        juce::StringArray values;

        for (const auto n : list)
            values.add (juce::String (n));

        return values.joinIntoString (",");
    }
}

// Centring uses the middle of the common bounds: x is (10 + 60) / 2 = 35, so the 30 wide element
// goes to 20 and the 10 wide one to 30. In y the middle is 30, which gives 30 - 20 = 10 and 30 - 5
// = 25. The axis that isn't aligned must keep its values.
TEST (AlignmentActions, AlignmentMovesEveryElementToTheEdgeOrCentreOfTheirBounds)
{
    // Bounds of the two: x 10..60, y 0..60.
    struct Case { Action action; const char* xs; const char* ys; };
    const Case cases[] = {
        { Action::alignLeft,               "10,10", "20,0" },
        { Action::alignCenterHorizontally, "20,30", "20,0" },
        { Action::alignRight,              "30,50", "20,0" },
        { Action::alignTop,                "10,50", "0,0" },
        { Action::alignCenterVertically,   "10,50", "10,25" },
        { Action::alignBottom,             "10,50", "20,50" },
    };

    ScopedUndoHistory history;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (AlignmentActions::getActionName ((int) c.action).toStdString());
        auto design = designOf ({ { 10, 20, 30, 40 }, { 50, 0, 10, 10 } });
        FakeCanvas canvas;
        // Given in reverse to show that the result doesn't depend on the order and that the
        // elements are selected again in the order they came in.
        canvas.selection = { 2, 1 };

        AlignmentActions::perform (canvas, design, (int) c.action);

        EXPECT_EQ (coordinates (design, IDs::x), c.xs);
        EXPECT_EQ (coordinates (design, IDs::y), c.ys);
        EXPECT_EQ (numbers (canvas.reselected), "2,1");
        // The order matters: the selection is cleared first, and the repaint comes after the
        // indices and layers have been brought up to date.
        EXPECT_EQ (canvas.calls.joinIntoString (" "), "deselectAll updateCompIndices refreshLayers repaint");
    }
}

// The widths come out as 10 from w, 40 from width and 100 by default. The right edges are 10, 340
// and 150, so the elements go to 340 - 10, 340 - 40 and 340 - 100.
TEST (AlignmentActions, ASizeFallsBackToWidthAndHeightThenToAHundred)
{
    ScopedUndoHistory history;
    auto design = designOf ({ { 0, 0, 10, 10 }, { 300, 0, 10, 10 }, { 50, 0, 10, 10 } });
    design.getChild (1).removeProperty (IDs::w, nullptr);
    design.getChild (1).setProperty (IDs::width, 40, nullptr);
    design.getChild (2).removeProperty (IDs::w, nullptr);   // 100 wide

    FakeCanvas canvas;
    canvas.selection = { 1, 2, 3 };
    AlignmentActions::perform (canvas, design, (int) Action::alignRight);

    EXPECT_EQ (coordinates (design, IDs::x), "330,300,240");   // right edge 340
}

// The three span 0 to 120 and take up 10 + 10 + 20 = 40, which leaves 80 for two gaps of 40. The
// outer elements stay and the middle one goes to 0 + 10 + 40 = 50. With two elements there is no
// gap to even out, so nothing moves.
TEST (AlignmentActions, DistributingLeavesEqualGapsBetweenMoreThanTwoElements)
{
    struct Case { const char* label; Action action; juce::Array<int> selection; const char* xs; const char* ys; };
    const Case cases[] = {
        { "horizontally", Action::distributeHorizontally, { 1, 2, 3 }, "0,50,100", "0,20,100" },
        { "in any selection order", Action::distributeHorizontally, { 3, 1, 2 }, "0,50,100", "0,20,100" },
        { "vertically", Action::distributeVertically, { 1, 2, 3 }, "0,20,100", "0,50,100" },
        { "two elements stay", Action::distributeHorizontally, { 1, 2 }, "0,20,100", "0,20,100" },
    };

    ScopedUndoHistory history;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        auto design = designOf ({ { 0, 0, 10, 10 }, { 20, 20, 10, 10 }, { 100, 100, 20, 20 } });
        FakeCanvas canvas;
        canvas.selection = c.selection;

        AlignmentActions::perform (canvas, design, (int) c.action);

        EXPECT_EQ (coordinates (design, IDs::x), c.xs);
        EXPECT_EQ (coordinates (design, IDs::y), c.ys);
        EXPECT_EQ (canvas.reselected, c.selection);
    }
}

// Later children are further in front. Several elements sent to an end arrive in reverse: for { 1,
// 2 } to the front, 2 goes first, giving 1,3,4,2, then 1, giving 3,4,2,1. An element already at
// the end it is moved towards stays, as 1 does in the last case while 3 passes 2.
TEST (AlignmentActions, StackingOrderMovesTheSelectedElementsAndSelectsTheSameNumbers)
{
    struct Case { Action action; juce::Array<int> selection; const char* order; };
    const Case cases[] = {
        { Action::bringToFront, { 1, 2 }, "3,4,2,1" },
        { Action::sendToBack,   { 3, 4 }, "4,3,1,2" },
        { Action::bringForward, { 1 },    "2,1,3,4" },
        { Action::bringForward, { 4 },    "1,2,3,4" },
        { Action::sendBackward, { 4 },    "1,2,4,3" },
        { Action::sendBackward, { 1, 3 }, "1,3,2,4" },
    };

    ScopedUndoHistory history;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (AlignmentActions::getActionName ((int) c.action).toStdString() + " " + numbers (c.selection).toStdString());
        auto design = designOf ({ { 0, 0, 10, 10 }, { 0, 0, 10, 10 }, { 0, 0, 10, 10 }, { 0, 0, 10, 10 } });
        FakeCanvas canvas;
        canvas.selection = c.selection;

        AlignmentActions::perform (canvas, design, (int) c.action);

        EXPECT_EQ (orderOf (design), c.order);
        // The numbers are selected again as they were, though after a reorder they can stand for
        // other elements: in the first case 1 and 2 are now the elements named 3 and 4.
        EXPECT_EQ (canvas.reselected, c.selection);
    }
}

TEST (AlignmentActions, OneSelectedElementIsNotMovedAndStaysSelected)
{
    ScopedUndoHistory history;

    // With nothing selected on the canvas, the number in the design's selectedComp is used
    // instead. Both ways have to lead to the same result.
    for (const auto fromSelectedComp : { false, true })
    {
        SCOPED_TRACE (fromSelectedComp ? "the design's selected element" : "the canvas selection");
        auto design = designOf ({ { 10, 10, 10, 10 }, { 70, 30, 10, 10 } });
        const auto before = design.createCopy();
        FakeCanvas canvas;

        if (fromSelectedComp)
            design.setProperty (IDs::selectedComp, 2, nullptr);
        else
            canvas.selection = { 2 };

        AlignmentActions::perform (canvas, design, (int) Action::alignLeft);

        EXPECT_EQ (coordinates (design, IDs::x), coordinates (before, IDs::x));
        EXPECT_EQ (numbers (canvas.reselected), "2");
        // An action that moves nothing must not leave an empty undo step. The test sets its own
        // properties without an undo manager, so a step found here could only come from the
        // action.
        EXPECT_FALSE (VUndoManager::getInstance()->canUndo());
    }

    // Nothing selected anywhere: nothing is asked of the canvas.
    auto design = designOf ({ { 10, 10, 10, 10 } });
    FakeCanvas canvas;
    // Even deselectAll is left out, so an action without a selection can't disturb the canvas.
    AlignmentActions::perform (canvas, design, (int) Action::alignLeft);
    EXPECT_TRUE (canvas.calls.isEmpty());
}

TEST (AlignmentActions, EachActionIsOneUndoStep)
{
    ScopedUndoHistory history;

    // The numbers cover the alignment, distribution and stacking actions, which change the design.
    // Saving as a template is a request to the canvas and has its own test.
    for (int action = 1; action <= 12; ++action)
    {
        SCOPED_TRACE (AlignmentActions::getActionName (action).toStdString());
        auto design = designOf ({ { 0, 0, 10, 10 }, { 20, 30, 10, 10 }, { 100, 50, 20, 20 }, { 5, 5, 5, 5 } });
        const auto before = design.createCopy();
        FakeCanvas canvas;
        // Three elements are needed, as distributing leaves two alone. The first one stays
        // unselected so that sending backward has something to pass.
        canvas.selection = { 2, 3, 4 };

        AlignmentActions::perform (canvas, design, action);
        // Guards the checks below: if the action changed nothing, a comparison after undo would
        // say nothing. A new action added to the loop needs a design that it changes.
        ASSERT_FALSE (design.isEquivalentTo (before));

        EXPECT_EQ (VUndoManager::getInstance()->getUndoDescription(), AlignmentActions::getActionName (action));
        // A single undo has to restore positions and order together, however many elements were
        // moved. It also leaves the history empty, so the next round's canUndo check starts from
        // nothing.
        VUndoManager::undoLast();
        EXPECT_TRUE (design.isEquivalentTo (before));
        EXPECT_FALSE (VUndoManager::getInstance()->canUndo());
    }
}

// The design has two elements, so only 1 and 2 are valid. Of { 0, 2, 9 } just one remains and
// aligning moves nothing; of { -1, 1, 2, 3 } two remain and both go to x 10. Sending 2 to the back
// with 5 ignored swaps the children, so the x values read 70,10.
TEST (AlignmentActions, NumbersOutsideTheDesignAreIgnored)
{
    struct Case { const char* label; int action; juce::Array<int> selection; const char* xs; const char* order; };
    const Case cases[] = {
        { "align with one element inside", (int) Action::alignLeft, { 0, 2, 9 }, "10,70", "1,2" },
        { "align with two inside", (int) Action::alignLeft, { -1, 1, 2, 3 }, "10,10", "1,2" },
        { "reorder with none inside", (int) Action::bringToFront, { 7 }, "10,70", "1,2" },
        { "reorder with one inside", (int) Action::sendToBack, { 2, 5 }, "70,10", "2,1" },
        { "unknown action", 14, { 1, 2 }, "10,70", "1,2" },
        { "no action", 0, { 1, 2 }, "10,70", "1,2" },
    };

    ScopedUndoHistory history;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        auto design = designOf ({ { 10, 10, 10, 10 }, { 70, 30, 10, 10 } });
        FakeCanvas canvas;
        canvas.selection = c.selection;

        AlignmentActions::perform (canvas, design, c.action);

        EXPECT_EQ (coordinates (design, IDs::x), c.xs);
        EXPECT_EQ (orderOf (design), c.order);

        // For a known action the selection is given back as it came, with the numbers outside the
        // design included: they are ignored for the change but not filtered out. An unknown action
        // returns before it touches the canvas.
        if (c.action >= 1 && c.action <= 13)
            EXPECT_EQ (canvas.reselected, c.selection);
        else
            EXPECT_TRUE (canvas.calls.isEmpty());
    }
}

TEST (AlignmentActions, SaveAsTemplateIsLeftToTheCanvas)
{
    auto design = designOf ({ { 10, 10, 10, 10 } });
    FakeCanvas canvas;
    canvas.selection = { 1 };

    AlignmentActions::perform (canvas, design, (int) Action::saveAsTemplate);
    // There is no deselectAll here, so the selection is still in place when the canvas saves it;
    // the updates follow as for the other actions.
    EXPECT_EQ (canvas.calls.joinIntoString (" "), "saveSelectionAsTemplate updateCompIndices refreshLayers repaint");

    // Without a designer nothing happens at all.
    AlignmentActions::perform (nullptr, (int) Action::alignLeft);
}
}
