// SPDX-License-Identifier: GPL-3.0-or-later
// The canvas following its tree: moves that carry others along, locked layers, and designs
// that come and go with their nodes (undo included).
#include "App/Canvas/CanvasTestSupport.h"

#include "canvas/ElementBase/ElementMakers.h"

namespace CanvasSyncTests
{
using namespace CanvasTests;

namespace
{
    juce::Point<int> at (const juce::ValueTree& node) { return { (int) node[IDs::x], (int) node[IDs::y] }; }

    /** A panel "p1" at (40, 40) with two knob members and one knob outside it. */
    juce::ValueTree panelWithMembers()
    {
        // The order of appending matters, because the tests address children by one-based
        // position: the panel is 1, its members are 2 and 3, and the free knob is 4.
        auto project = makeProject();
        auto gui = guiOf (project);
        juce::ValueTree panel (IDs::PanelContainer);
        panel.setProperty (IDs::index, 0, nullptr);
        panel.setProperty (IDs::x, 40, nullptr);
        panel.setProperty (IDs::y, 40, nullptr);
        panel.setProperty (IDs::width, 200, nullptr);
        panel.setProperty (IDs::height, 150, nullptr);
        panel.setProperty (IDs::panelId, "p1", nullptr);
        gui.appendChild (panel, nullptr);

        // The knobs land at x 50, 110 and 170. The third lies over the panel's area, which runs
        // from x 40 to 240, but has no parentPanelId, so membership rests on that property and not
        // on geometry.
        for (int i = 0; i < 3; ++i)
        {
            auto member = knob (i, 50 + 60 * i, 60);

            if (i < 2)
                member.setProperty (IDs::parentPanelId, "p1", nullptr);

            gui.appendChild (member, nullptr);
        }

        return project;
    }

    /** A design of a kind whose real design comes later: enough to show it comes and goes. */
    struct StubDesign final : DesignElement
    {
        // The tests using this look at how many designs there are and which node each one holds,
        // so both overrides can stay empty.
        StubDesign (const juce::ValueTree& node, ElementKind kind) : DesignElement (node, { kind, "Stub:", {}, {} }) {}
        void update() override {}
        void sendDuplicateRequest (int) override {}
    };
}

// The canvas reacts to the panel's property change by writing the members' positions while the
// same transaction is open. Undo and redo then replay panel and members together, and the reaction
// must not run a second time on top of the replay.
TEST (CanvasSync, PanelMembersFollowFromThePanelsFirstMoveInTheSameStep)
{
    // The panel's position is known from the start, so its very first move takes the members.
    CanvasRig rig (panelWithMembers());
    rig.build();
    auto panel = rig.child (1);

    VUndoManager::newTransaction ("Move Panel");
    panel.setProperty (IDs::x, 50, VUndoManager::get());

    EXPECT_EQ (at (rig.child (2)), juce::Point<int> (60, 60));
    EXPECT_EQ (at (rig.child (3)), juce::Point<int> (120, 60));
    // The free knob stays at 170 although it lies over the panel.
    EXPECT_EQ (at (rig.child (4)), juce::Point<int> (170, 60));
    // Designs are indexed from 0 within their kind, so index 1 is the second knob, which is child
    // 3 of the face.
    EXPECT_EQ (knobDesign (*rig.canvas, 1)->getX(), 120);

    VUndoManager::undoLast();
    EXPECT_EQ ((int) panel[IDs::x], 40);
    EXPECT_EQ (at (rig.child (2)), juce::Point<int> (50, 60));
    EXPECT_EQ (at (rig.child (3)), juce::Point<int> (110, 60));
    // An empty history after one undo shows that the members' moves were not recorded as a step of
    // their own.
    EXPECT_FALSE (VUndoManager::getInstance()->canUndo());

    VUndoManager::redoLast();
    // 60 and not 70: the replayed panel move must not push the members again on top of their own
    // replayed moves.
    EXPECT_EQ (at (rig.child (2)), juce::Point<int> (60, 60));
    EXPECT_EQ (at (rig.child (3)), juce::Point<int> (120, 60));
}

TEST (CanvasSync, MovingOneOfThreeSelectedMovesTheOthersInTheSameStep)
{
    auto project = makeProject();

    for (int i = 0; i < 4; ++i)
        guiOf (project).appendChild (knob (i, 100 * i, 20), nullptr);

    CanvasRig rig (project);
    auto& canvas = rig.build();

    // The second argument adds to the selection instead of replacing it.
    for (const auto position : { 1, 2, 3 })
        canvas.selectComponent (position, true);

    VUndoManager::newTransaction ("Move selection");
    // The axes are written one after the other, and each write is passed on as its own difference:
    // +5 in x, then +10 in y. Knob 1 goes from (0, 20) to (5, 30).
    rig.child (2).setProperty (IDs::x, 105, VUndoManager::get());
    rig.child (2).setProperty (IDs::y, 30, VUndoManager::get());

    EXPECT_EQ (at (rig.child (1)), juce::Point<int> (5, 30));
    EXPECT_EQ (at (rig.child (2)), juce::Point<int> (105, 30));
    EXPECT_EQ (at (rig.child (3)), juce::Point<int> (205, 30));
    // Knob 4 is not selected and keeps its place.
    EXPECT_EQ (at (rig.child (4)), juce::Point<int> (300, 20));
    EXPECT_EQ (knobDesign (canvas, 2)->getPosition(), juce::Point<int> (205, 30));

    VUndoManager::undoLast();
    EXPECT_EQ (at (rig.child (1)), juce::Point<int> (0, 20));
    EXPECT_EQ (at (rig.child (3)), juce::Point<int> (200, 20));

    // A selection of one moves alone.
    canvas.selectComponent (4, false);
    // Knob 4 replaced the earlier selection, so knob 3 must not follow this move.
    rig.child (4).setProperty (IDs::x, 320, nullptr);
    EXPECT_EQ (at (rig.child (3)), juce::Point<int> (200, 20));
}

// The lock takes hold when the layer is locked, stands outside a group and the canvas is not in
// preview. Each of the other rows changes one of these conditions, and the move is then kept.
TEST (CanvasSync, ElementOnALockedLayerSpringsBackWithoutUndo)
{
    struct Case { const char* name; bool locked; bool inGroup; bool preview; bool staysBack; };
    const Case cases[] = {
        { "locked",            true,  false, false, true },
        { "unlocked",          false, false, false, false },
        { "locked in a group", true,  true,  false, false },
        { "locked, preview",   true,  false, true,  false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto project = makeProject();
        guiOf (project).appendChild (knob (0, 100, 100), nullptr);
        CanvasRig rig (project);
        auto& canvas = rig.build();
        canvas.addLayer ("Top");

        if (c.inGroup)
        {
            canvas.addLayerGroup ("Group");
            // The new group is the third child of LAYERS, and its id is read from there to name it
            // as the target.
            canvas.moveLayerToGroup (1, rig.gui().getChildWithName (IDs::LAYERS).getChild (2)[IDs::layerGroupID].toString());
        }

        // LAYERS is a child of the face as well, so the knob's position is looked up instead of
        // being assumed.
        canvas.setComponentLayer (rig.gui().indexOf (rig.gui().getChildWithName (IDs::KNOB)) + 1, 1);
        canvas.setLayerLocked (1, c.locked);
        canvas.previewMode = c.preview;
        // The setup may have left steps behind. Clearing them makes the canUndo check below speak
        // for the move alone.
        VUndoManager::getInstance()->clearUndoHistory();

        auto node = rig.gui().getChildWithName (IDs::KNOB);
        node.setProperty (IDs::x, 150, nullptr);

        EXPECT_EQ ((int) node[IDs::x], c.staysBack ? 100 : 150);
        // The design has to agree with the node, whether the move was kept or taken back.
        EXPECT_EQ (knobDesign (canvas, 0)->getX(), c.staysBack ? 100 : 150);
        EXPECT_FALSE (VUndoManager::getInstance()->canUndo());
    }
}

TEST (CanvasSync, UndoOfADeleteBringsTheDesignBackAtOnce)
{
    // An undo used to give the node back to the tree but not its design.
    auto project = makeProject();

    for (int i = 0; i < 3; ++i)
        guiOf (project).appendChild (knob (i, 10 + 70 * i, 10), nullptr);

    CanvasRig rig (project);
    auto& canvas = rig.build();
    // A ValueTree is a handle to shared data, so this still refers to the same node after it has
    // left the face.
    const auto middle = rig.child (2);

    VUndoManager::newTransaction ("Delete Component");
    rig.gui().removeChild (middle, VUndoManager::get());
    ASSERT_EQ (canvas.getNumElements (ElementKind::knob), 2);
    // Knob indices close up after a removal: the knob that had index 2 now has 1.
    EXPECT_EQ ((int) rig.child (2)[IDs::knobIndex], 1);

    VUndoManager::undoLast();

    ASSERT_EQ (canvas.getNumElements (ElementKind::knob), 3);
    auto* restored = canvas.getDesignOf (middle);
    ASSERT_NE (restored, nullptr);
    EXPECT_EQ (restored->getParentComponent(), &canvas);
    EXPECT_TRUE (restored->isVisible());
    // The middle knob was made at x 10 + 70 = 80.
    EXPECT_EQ (restored->getBounds(), juce::Rectangle<int> (80, 10, 54, 54));

    // The restored knob must return to its old place in the numbering and in the list of designs,
    // not just at the end. knobIndex counts from 0, compIndex from 1.
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ ((int) rig.child (i + 1)[IDs::knobIndex], i);
        EXPECT_EQ ((int) rig.child (i + 1)[IDs::compIndex], i + 1);
        EXPECT_EQ (canvas.getElements (ElementKind::knob)[i]->getNode(), rig.child (i + 1));
    }

    VUndoManager::redoLast();
    EXPECT_EQ (canvas.getNumElements (ElementKind::knob), 2);
    EXPECT_EQ (canvas.getDesignOf (middle), nullptr);
}

TEST (CanvasSync, LedBrowserAndVisualEqDesignsLeaveAndReturnWithTheirNodes)
{
    // Their designs used to stay on the canvas after their nodes left, and not come back on undo.
    struct Case { ElementKind kind; const char* type; };
    const Case cases[] = { { ElementKind::led, "LED" }, { ElementKind::browser, "ASSETBROWSER" },
                           { ElementKind::visualEQ, "VisualEQ" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.type);
        // Replaces the maker for this kind until the end of the round, and must be in place before
        // the canvas is built. The kind is copied into the lambda, as the maker's signature does
        // not pass it.
        const ElementMakers::ScopedOverride stub (c.kind, [kind = c.kind] (const juce::ValueTree& node, GUIView&)
                                                  { return std::make_unique<StubDesign> (node, kind); });
        auto project = makeProject();
        auto gui = guiOf (project);
        gui.appendChild (knob (0, 10, 10), nullptr);
        gui.appendChild (element (juce::Identifier (c.type), 100, 100), nullptr);
        CanvasRig rig (project);
        auto& canvas = rig.build();
        const auto node = rig.child (2);
        ASSERT_EQ (canvas.getNumElements (c.kind), 1);

        VUndoManager::newTransaction ("Delete Component");
        gui.removeChild (node, VUndoManager::get());
        EXPECT_EQ (canvas.getNumElements (c.kind), 0);
        // The knob's design is the one left; a design that outlived its node would make this 2.
        EXPECT_EQ (canvas.getNumChildComponents(), 1);

        VUndoManager::undoLast();
        ASSERT_EQ (canvas.getNumElements (c.kind), 1);
        EXPECT_EQ (canvas.getElements (c.kind)[0]->getNode(), node);
        EXPECT_EQ (canvas.getNumChildComponents(), 2);
    }
}

TEST (CanvasSync, ReorderingTheFaceKeepsPositionsNumbered)
{
    auto project = makeProject();

    for (int i = 0; i < 3; ++i)
        guiOf (project).appendChild (knob (i, 10 + 70 * i, 10), nullptr);

    CanvasRig rig (project);
    rig.build();

    VUndoManager::newTransaction ("Bring to Front");
    // Knob 0 goes from the first place to the last, which shifts the other two down by one.
    // compIndex must follow the new order.
    rig.gui().moveChild (0, 2, VUndoManager::get());

    for (int position = 1; position <= 3; ++position)
        EXPECT_EQ ((int) rig.child (position)[IDs::compIndex], position);

    VUndoManager::undoLast();
    // Both are checked: the undo must bring back the order and also the number that goes with it.
    EXPECT_EQ ((int) rig.child (1)[IDs::knobIndex], 0);
    EXPECT_EQ ((int) rig.child (1)[IDs::compIndex], 1);
}
}
