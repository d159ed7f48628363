// SPDX-License-Identifier: GPL-3.0-or-later
// The canvas and the undo history: every user action is one named step, whatever a step takes
// away its undo brings back (the face's images included), and what follows a move (panel
// members, the rest of a selection, a locked element's way back) never runs against undo and
// never misses a move.
#include "App/Canvas/CanvasTestSupport.h"

#include "designer/Properties/PropertyRows.h"
#include "shell/EmbeddedImages.h"

#include "Parameters/GUITree.h"

namespace CanvasUndoStepsTests
{
using namespace CanvasTests;

namespace
{
    juce::Point<int> at (const juce::ValueTree& node) { return { (int) node[IDs::x], (int) node[IDs::y] }; }

    // One description for each step that can be undone, so the size of this list is the number of
    // steps.
    juce::StringArray undoSteps() { return VUndoManager::getInstance()->getUndoDescriptions(); }

    /** Panel "p1" at (40, 40), 200 x 150, with two knob members; a knob outside it; a tabbed
        container with page "t1" far to the right. */
    juce::ValueTree panelFace (bool panelOnPage)
    {
        // Child positions the tests rely on: panel 1, members 2 and 3, free knob 4, tabbed
        // container 5.
        auto project = makeProject();
        auto gui = guiOf (project);
        auto panel = createPanelContainerState (0, 40, 40, {});
        panel.setProperty (IDs::panelId, "p1", nullptr);

        // Ties the panel to page "t1" of the container, so that a move of the container has to
        // carry the panel, and the panel in turn its members.
        if (panelOnPage)
            panel.setProperty (IDs::parentTabId, "t1", nullptr);

        gui.appendChild (panel, nullptr);

        for (int i = 0; i < 3; ++i)
        {
            auto member = knob (i, 50 + 60 * i, 60);

            if (i < 2)
                member.setProperty (IDs::parentPanelId, "p1", nullptr);

            gui.appendChild (member, nullptr);
        }

        // Starting at x 560, the container stays clear of the panel, which ends at x 240, so the
        // drags on the panel cannot hit it.
        auto tabs = createTabbedContainerState (0, 0, 560, 40, 400, 300);
        tabs.getChildWithName (IDs::TABS).getChild (0).setProperty (IDs::tabId, "t1", nullptr);
        gui.appendChild (tabs, nullptr);
        return project;
    }
}

// The image belongs to the face and not to the knob, so deleting its last user changes two places
// in the tree. Both changes have to be in one step, or an undo would return a knob whose picture
// is gone for good.
TEST (CanvasUndoSteps, UndoingADeleteBringsBackTheImageOnlyTheFaceCarried)
{
    Velmora::Testing::TempFolder folder;
    const auto file = writeStripImage (folder.getFile(), "strip_gone", juce::Colours::orange);
    auto project = makeProject();
    auto gui = guiOf (project);
    juce::ValueTree images (IDs::IMAGES);
    gui.appendChild (images, nullptr);
    auto withImage = knobWithImage (0, 20, 20, file);
    gui.appendChild (withImage, nullptr);
    gui.appendChild (knob (1, 120, 20), nullptr);
    // Has to run while the strip file still exists, as the file is deleted right after.
    ASSERT_TRUE (EmbeddedImages::saveBase64Image (images, file, "strip_gone", withImage, false, true, false, {}));

    // A project from another machine: the face's copy is the only one there is.
    ASSERT_TRUE (file.deleteFile());

    CanvasRig rig (project);
    auto& canvas = rig.build();
    EXPECT_EQ (knobDesign (canvas, 0)->getInnerControl(), nullptr) << "no file: the placeholder, the face keeps its copy";

    // The second round deletes a knob and an image that have themselves come back through undo,
    // which shows that the restored state is as complete as the first one.
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE (round);
        // IMAGES is also a child of the face, so the position is derived from the node.
        canvas.selectComponent (rig.gui().indexOf (withImage) + 1, false);
        ASSERT_TRUE (canvas.keyPressed (juce::KeyPress (juce::KeyPress::deleteKey)));
        EXPECT_EQ (canvas.getNumElements (ElementKind::knob), 1);
        // The other knob names a different strip, so nothing on the face uses this image any
        // longer.
        EXPECT_FALSE (images.getChildWithName ("strip_gone").isValid()) << "its last element went";

        VUndoManager::undoLast();
        ASSERT_EQ (canvas.getNumElements (ElementKind::knob), 2);
        EXPECT_TRUE (images.getChildWithName ("strip_gone").isValid());
        ASSERT_NE (canvas.getDesignOf (withImage), nullptr);

        // Redo takes both again, undo brings both back again.
        VUndoManager::redoLast();
        EXPECT_FALSE (images.getChildWithName ("strip_gone").isValid());
        VUndoManager::undoLast();
        EXPECT_TRUE (images.getChildWithName ("strip_gone").isValid());
    }

    // The element's own "Remove" is a step too, with the same image.
    auto* design = canvas.getDesignOf (withImage);
    ASSERT_NE (design, nullptr);
    // Calls the menu's handler directly with the action's id, so no menu has to be opened.
    design->handleMenuResult (DesignElement::actionRemove, design->getCompIndex());
    EXPECT_EQ (VUndoManager::getInstance()->getUndoDescription(), "Remove Knob");
    VUndoManager::undoLast();
    EXPECT_TRUE (images.getChildWithName ("strip_gone").isValid());
    EXPECT_NE (canvas.getDesignOf (withImage), nullptr);
}

// Spring-back is meant for new moves. If it also answered undo and redo, it would write the old
// position back over the replayed one, and the recorded move could not be taken back.
TEST (CanvasUndoSteps, UndoOfAMoveOnALockedLayerTakesTheMoveBack)
{
    auto project = makeProject();
    guiOf (project).appendChild (knob (0, 100, 100), nullptr);
    CanvasRig rig (project);
    auto& canvas = rig.build();
    canvas.addLayer ("Top");
    auto node = rig.gui().getChildWithName (IDs::KNOB);
    canvas.setComponentLayer (rig.gui().indexOf (node) + 1, 1);
    // Drops the steps of the setup, so the move below is the first one in the history.
    VUndoManager::getInstance()->clearUndoHistory();

    VUndoManager::newTransaction ("Moving knob");
    node.setProperty (IDs::x, 150, VUndoManager::get());
    // Locked after the move, so the history holds a recorded move of an element that is now
    // locked.
    canvas.setLayerLocked (1, true);

    // The history replays the move as it was made: no spring-back against it.
    VUndoManager::undoLast();
    EXPECT_EQ ((int) node[IDs::x], 100);
    EXPECT_EQ (knobDesign (canvas, 0)->getX(), 100);
    VUndoManager::redoLast();
    EXPECT_EQ ((int) node[IDs::x], 150);
    EXPECT_EQ (knobDesign (canvas, 0)->getX(), 150);

    // A move from outside still springs back, from where the element really is now.
    node.setProperty (IDs::x, 300, nullptr);
    // Back to 150 and not 100: the position to return to has to keep up with undo and redo, which
    // last left the knob at 150.
    EXPECT_EQ ((int) node[IDs::x], 150);

    // Nudging or dragging a selection that holds it leaves it alone and records nothing for it.
    canvas.selectComponent (rig.gui().indexOf (node) + 1, false);
    // The canvas still takes the key, although the one selected element is locked and does not
    // move.
    ASSERT_TRUE (canvas.keyPressed (juce::KeyPress (juce::KeyPress::rightKey)));
    EXPECT_EQ ((int) node[IDs::x], 150);
    VUndoManager::undoLast();
    // If the nudge had left a step of its own, this undo would have used it up and x would still
    // be 150.
    EXPECT_EQ ((int) node[IDs::x], 100) << "the undo takes back the earlier move, not a nudge";
}

// A drag moves the members by the difference from the panel's last known position. Each case first
// moves the panel by another route, then drags it; a route that failed to update that position
// would show up as members drifting off their panel.
TEST (CanvasUndoSteps, APanelsMembersFollowEveryMoveSoTheNextDragMovesThemByTheDragAlone)
{
    struct Case
    {
        const char* how;
        bool panelOnPage;
        std::function<void (GUIView&, CanvasRig&)> movePanel;   // moves the panel by (+3, +2)
    };

    const Case cases[] = {
        { "arrow nudges", false, [] (GUIView& canvas, CanvasRig&)
          {
              // The panel alone is selected, so its members can follow only because they belong to
              // it.
              canvas.selectComponent (1, false);

              // Three steps right and two down at 1 px each make the (+3, +2) the case promises.
              for (auto key : { juce::KeyPress::rightKey, juce::KeyPress::rightKey, juce::KeyPress::rightKey,
                                juce::KeyPress::downKey, juce::KeyPress::downKey })
                  canvas.keyPressed (juce::KeyPress (key));
          } },
        { "a selection move", false, [] (GUIView& canvas, CanvasRig& rig)
          {
              // The free knob and the panel are selected together. Only the knob is written below,
              // so the move has to pass from the knob to the panel and from there to the members.
              canvas.selectComponent (4, false);
              canvas.selectComponent (1, true);
              VUndoManager::newTransaction ("Move selection");
              auto outside = rig.child (4);
              outside.setProperty (IDs::x, (int) outside[IDs::x] + 3, VUndoManager::get());
              outside.setProperty (IDs::y, (int) outside[IDs::y] + 2, VUndoManager::get());
          } },
        { "its tabbed container's move", true, [] (GUIView& canvas, CanvasRig&)
          {
              VUndoManager::newTransaction ("Moving tabbed container");
              // Reports a move of the container at position 5 without changing its node; the panel
              // on its page has to move by the same (3, 2).
              canvas.containerMoved (5, { 3, 2 }, false);
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.how);
        // Every case gets its own face and an empty history, so the undo loop at the end ends at
        // this case's start.
        CanvasRig rig (panelFace (c.panelOnPage));
        auto& canvas = rig.build();
        rig.putOnScreen();
        // These handles stay on their nodes through all the moves and undos below.
        auto panel = rig.child (1), first = rig.child (2), second = rig.child (3);
        const auto firstStart = at (first), secondStart = at (second);

        c.movePanel (canvas, rig);
        // The panel starts at (40, 40), so each route must leave it at (43, 42).
        EXPECT_EQ (at (panel), juce::Point<int> (43, 42));
        EXPECT_EQ (at (first), firstStart + juce::Point<int> (3, 2)) << "the members went with their panel";
        EXPECT_EQ (at (second), secondStart + juce::Point<int> (3, 2));

        // Dragged from its body by (40, 30): the members move by exactly that.
        canvas.deselectAll();
        // The press at (200, 160) is below the knobs, which end at y 116 at the lowest, and inside
        // the panel, so it takes hold of the panel itself.
        rig.drag ({ { 200.0f, 160.0f }, { 220.0f, 175.0f }, { 240.0f, 190.0f } });
        EXPECT_EQ (at (panel), juce::Point<int> (83, 72));
        // 3 from the first move plus 40 from the drag is 43, and 2 + 30 is 32. A stale panel
        // position would count the first move twice and give 46 and 34.
        EXPECT_EQ (at (first), firstStart + juce::Point<int> (43, 32));
        EXPECT_EQ (at (second), secondStart + juce::Point<int> (43, 32));
        EXPECT_EQ (VUndoManager::getInstance()->getUndoDescription(), "Moving panel");

        // The drag is a step of its own; undone, and with it everything before, the members
        // are back on their panel each time.
        VUndoManager::undoLast();
        // Back to where the first route left the panel, not to its start: the drag did not merge
        // with the step before it.
        EXPECT_EQ (at (panel), juce::Point<int> (43, 42));
        EXPECT_EQ (at (first), firstStart + juce::Point<int> (3, 2));

        // The number of steps differs between the routes, as each arrow key records its own, so
        // this runs until the history is empty.
        while (VUndoManager::getInstance()->canUndo())
            VUndoManager::undoLast();

        EXPECT_EQ (at (panel), juce::Point<int> (40, 40));
        EXPECT_EQ (at (first), firstStart);
        EXPECT_EQ (at (second), secondStart);
    }
}

// The actions run forwards on one face, and each must add one step with the expected name. They
// are then undone backwards, and each undo must revert its own action and leave the one before it
// in place.
TEST (CanvasUndoSteps, EveryUserActionIsOneNamedStepThatUndoesAlone)
{
    CanvasRig rig (makeProject());
    auto& canvas = rig.build();
    rig.putOnScreen();
    // Set by the first action and read by later ones through reference captures, so "Add Label"
    // has to come first.
    juce::ValueTree label;
    // Keeps the inspector row alive while an action edits through it.
    std::unique_ptr<juce::PropertyComponent> row;

    // The returned pointer belongs to `row` and is valid until the next call replaces it. It is
    // null if the row is not a text row.
    const auto textRow = [&] (const juce::String& name, const juce::Identifier& property, const juce::ValueTree& node)
    {
        row.reset (InspectorRows::text (node, name, property, 20, false, true));
        return dynamic_cast<juce::TextPropertyComponent*> (row.get());
    };

    struct Action
    {
        const char* step;
        std::function<void()> perform;
        std::function<bool()> done;        // holds after the action, no longer after its undo
    };

    // The order matters, as later actions build on earlier ones. The drag takes the label from
    // (100, 100) by (40, 20) to (140, 120), and the nudge then expects x 139. The two font height
    // edits share a name but must remain two steps.
    const std::vector<Action> actions = {
        { "Add Label", [&] { canvas.addLabel (100, 100); label = rig.gui().getChildWithName (IDs::LABEL); },
          [&] { return rig.gui().getChildWithName (IDs::LABEL).isValid(); } },
        { "Change Text", [&] { textRow ("Text", IDs::text, label)->setText ("Cutoff"); },
          [&] { return label[IDs::text].toString() == "Cutoff"; } },
        { "Change Width", [&] { textRow ("Width", IDs::w, label)->setText ("120"); },
          [&] { return (int) label[IDs::w] == 120; } },
        { "Change Font Height", [&] { textRow ("Font Height", IDs::fontHeight, label)->setText ("22"); },
          [&] { return (int) label[IDs::fontHeight] == 22; } },
        { "Change Background Color", [&] { textRow ("Background Color", IDs::bgColor, rig.gui())->setText ("ff112233"); },
          [&] { return rig.gui()[IDs::bgColor].toString() == "ff112233"; } },
        { "Change BG Image On/Off", [&] { textRow ("BG Image On/Off", IDs::bgImageOnOff, rig.gui())->setText ("1"); },
          [&] { return rig.gui()[IDs::bgImageOnOff].toString() == "1"; } },
        { "Move label", [&] { rig.drag ({ { 130.0f, 130.0f }, { 150.0f, 140.0f }, { 170.0f, 150.0f } }); },
          [&] { return at (label) == juce::Point<int> (140, 120); } },
        { "Change Font Height", [&] { textRow ("Font Height", IDs::fontHeight, label)->setText ("9"); },
          [&] { return (int) label[IDs::fontHeight] == 9; } },
        { "Nudge component", [&] { canvas.deselectAll(); rig.gui().setProperty (IDs::selectedComp, rig.gui().indexOf (label) + 1, nullptr);
                                   // With the selection list empty and selectedComp set, the key
                                   // acts on the single current element, which gives the step its
                                   // singular name.
                                   canvas.keyPressed (juce::KeyPress (juce::KeyPress::leftKey)); },
          [&] { return (int) label[IDs::x] == 139; } },
        { "Delete Component", [&] { canvas.deleteSelectedComponents(); },
          [&] { return ! label.getParent().isValid(); } },
    };

    for (const auto& action : actions)
    {
        action.perform();
        EXPECT_TRUE (action.done()) << action.step;
        EXPECT_EQ (VUndoManager::getInstance()->getUndoDescription(), action.step);
    }

    // Catches an action that recorded an extra step beneath the one whose name was checked.
    EXPECT_EQ (undoSteps().size(), (int) actions.size());

    // Backwards, one undo takes back exactly one action.
    for (auto action = actions.rbegin(); action != actions.rend(); ++action)
    {
        VUndoManager::undoLast();
        // The second font height edit, for example, goes from 9 back to 22, so its own check fails
        // while the drag before it still holds.
        EXPECT_FALSE (action->done()) << action->step;

        // In reverse order `action + 1` is the action performed just before this one. The first
        // action has none, and reading past it would be undefined.
        if (action + 1 != actions.rend())
        {
            EXPECT_TRUE ((action + 1)->done()) << "still done: " << (action + 1)->step;
        }
    }

    // Nothing is left over: the undos used up exactly the steps that the actions made.
    EXPECT_FALSE (VUndoManager::getInstance()->canUndo());
    row.reset();
}

TEST (CanvasUndoSteps, ADragStaysOneStepWhileTheInspectorShowsTheElement)
{
    // Rows showing the position hear every step of the drag and give their text back; that
    // echo is no edit and must not cut the drag into steps.
    struct Case { const char* what; juce::ValueTree node; juce::Point<float> from; };
    auto panel = createPanelContainerState (0, 300, 200, {});
    // The presses start well inside each element; (127, 127) is the middle of a 54 px knob at
    // (100, 100).
    const Case cases[] = { { "knob", knob (0, 100, 100), { 127.0f, 127.0f } }, { "panel", panel, { 400.0f, 300.0f } } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto project = makeProject();
        guiOf (project).appendChild (c.node, nullptr);
        CanvasRig rig (project);
        rig.build();
        rig.putOnScreen();

        InspectorRows::Rows rows;
        // The rows are made before the drag, so they are already listening when the first position
        // is written.
        InspectorRows::addPositionRows (rows, c.node, true);
        const auto start = at (c.node);

        // Three moves of (10, 5) after the press add up to (30, 15). Several points are needed,
        // since a drag with a single move could not be cut in two.
        rig.drag ({ c.from, c.from + juce::Point<float> (10.0f, 5.0f), c.from + juce::Point<float> (20.0f, 10.0f),
                    c.from + juce::Point<float> (30.0f, 15.0f) });
        // Lets pending messages arrive first, so that a late answer from the rows would still be
        // seen by the checks below.
        AppTests::pumpMessages();
        EXPECT_EQ (at (c.node), start + juce::Point<int> (30, 15));
        EXPECT_EQ (undoSteps().size(), 1) << undoSteps().joinIntoString (", ");
        // A text row would write a string, so a value that is still an int came from the drag and
        // not from a row.
        EXPECT_TRUE (c.node[IDs::x].isInt()) << "the rows wrote nothing back";

        VUndoManager::undoLast();
        // The second proof that it was one step: a single undo goes all the way back to the start.
        EXPECT_EQ (at (c.node), start);

        // The list holds plain pointers, so the rows have to be deleted by hand. This happens
        // while the canvas and the node they show still exist.
        for (auto* row : rows)
            delete row;
    }
}
}
