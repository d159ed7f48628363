// SPDX-License-Identifier: GPL-3.0-or-later
// Copy, paste, duplicate and delete on the design canvas, each one undo step.
#include "App/Canvas/ElementsTestSupport.h"

#include "Parameters/GUITree.h"

namespace CanvasEditingTests
{
using namespace ElementTests;

namespace
{
    using P = std::pair<const juce::Identifier*, juce::var>;

    // Gives one string per child in tree order. Children without an x are skipped, so an entry's
    // index equals the child index only while each child has an x.
    juce::StringArray xsOf (const juce::ValueTree& gui)
    {
        juce::StringArray xs;

        for (const auto& child : gui)
            if (child.hasProperty (IDs::x))
                xs.add (child[IDs::x].toString());

        return xs;
    }

    // Names the step that the next undo would take back, which shows both that a step was opened
    // and which action opened it.
    juce::String undoName() { return VUndoManager::getInstance()->getUndoDescription(); }

    /** The 0-based indices of the GUI children removed, in order. */
    struct RemovalLog final : juce::ValueTree::Listener
    {
        // Registers on the member, not on the parameter: JUCE keeps listeners per ValueTree
        // object, so a registration on the parameter would end when the constructor returns.
        explicit RemovalLog (juce::ValueTree t) : tree (t) { tree.addListener (this); }
        ~RemovalLog() override { tree.removeListener (this); }

        void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree&, int index) override
        {
            // JUCE also reports removals from deeper nodes to a listener on the root, such as a
            // page leaving a container's TABS. Comparing the parent keeps only the direct children
            // of the watched tree.
            if (parent == tree)
                removed.add (index);
        }

        // A handle on the same shared node as the caller's tree, not a copy of its content, so
        // changes made through the canvas arrive here.
        juce::ValueTree tree;
        juce::Array<int> removed;
    };

    // A container without a TABS child gives an empty list, because iterating an invalid ValueTree
    // visits nothing. Callers therefore check the size before they index into the result.
    juce::StringArray tabIdsOf (const juce::ValueTree& container)
    {
        juce::StringArray ids;

        for (const auto& tab : container.getChildWithName (IDs::TABS))
            ids.add (tab[IDs::tabId].toString());

        return ids;
    }

    // Accepts 32 lowercase hex digits, the form juce::Uuid::toString() produces. An id such as
    // "container_0_tab_1" fails on its length of 17 and on its letters and underscores.
    bool isFreshId (const juce::String& id)
    {
        return id.length() == 32 && id.containsOnly ("0123456789abcdef");
    }

    // The least a DesignElement needs to exist for a node: both overrides are empty, so a test can
    // count elements of a kind without building the real control.
    struct StubDesign final : DesignElement
    {
        StubDesign (const juce::ValueTree& node, ElementKind kind) : DesignElement (node, { kind, "Stub:", {}, {} }) {}
        void update() override {}
        void sendDuplicateRequest (int) override {}
    };
}

TEST (CanvasEditing, CopyKeepsTheSelectionOrderAndEachPasteMakesNewlyNumberedCopies)
{
    CanvasRig rig (projectWith ({ knob (0, 10, 10), knob (1, 100, 20), knob (2, 200, 30) }));
    auto& canvas = rig.build();

    // Selections use 1-based positions. The second 3 is dropped and the given order is kept, so
    // the clipboard holds the knob at x 200 first and the one at x 10 second.
    canvas.setSelection ({ 3, 1, 3 });
    canvas.copySelectedComponents();

    const auto clip = canvas.getClipboard();
    ASSERT_EQ (clip.getNumChildren(), 2);
    EXPECT_EQ ((int) clip.getChild (0)[IDs::x], 200);
    EXPECT_EQ ((int) clip.getChild (1)[IDs::x], 10);
    // Copying only fills the clipboard. It must not record an action, or the next undo would
    // appear to do nothing to the face.
    EXPECT_EQ (VUndoManager::getInstance()->getNumActionsInCurrentTransaction(), 0);

    // The same point twice: the second paste must not depend on where the first one landed, but it
    // has to continue the numbering.
    canvas.pasteComponents (500, 300);
    canvas.pasteComponents (500, 300);

    ASSERT_EQ (rig.gui().getNumChildren(), 7);
    EXPECT_EQ (undoName(), "Paste components");
    EXPECT_EQ (canvas.getNumElements (ElementKind::knob), 7);

    // The corner (smallest x, smallest y) lands on the paste point; the layout is kept.
    const struct { int position, x, y, knobIndex; } expected[] = {
        { 4, 690, 320, 3 }, { 5, 500, 300, 4 }, { 6, 690, 320, 5 }, { 7, 500, 300, 6 },
    };

    for (const auto& e : expected)
    {
        SCOPED_TRACE (e.position);
        const auto copy = rig.child (e.position);
        // The clipboard's smallest x is 10 and its smallest y is 10. The knob from (200, 30)
        // therefore lands at 500 + 200 - 10 = 690 and 300 + 30 - 10 = 320, and the one from (10,
        // 10) exactly on (500, 300).
        EXPECT_EQ ((int) copy[IDs::x], e.x);
        EXPECT_EQ ((int) copy[IDs::y], e.y);
        // Numbers go on from the highest one in use. The originals hold 0 to 2, so the first paste
        // takes 3 and 4 and the second 5 and 6, in clipboard order.
        EXPECT_EQ ((int) copy[IDs::knobIndex], e.knobIndex);
        // compIndex matches the 1-based position of the child, so pasted nodes must not bring
        // along the value of their original.
        EXPECT_EQ ((int) copy[IDs::compIndex], e.position);
    }

    // One undo takes back one whole paste.
    VUndoManager::undoLast();
    // Seven children go back to five: the second paste leaves as a whole and the first stays. The
    // designs on the canvas have to follow the tree.
    EXPECT_EQ (rig.gui().getNumChildren(), 5);
    EXPECT_EQ (canvas.getNumElements (ElementKind::knob), 5);
}

TEST (CanvasEditing, PasteWithAnEmptyClipboardDoesNothingAndOpensNoStep)
{
    CanvasRig rig (projectWith ({ knob (0, 10, 10) }));
    auto& canvas = rig.build();
    canvas.copySelectedComponents();   // nothing selected: an empty clipboard

    canvas.pasteComponents (20, 20);
    EXPECT_EQ (rig.gui().getNumChildren(), 1);
    // A transaction opened before the clipboard is checked could leave the user an undo step
    // without any content.
    EXPECT_FALSE (VUndoManager::getInstance()->canUndo());
}

TEST (CanvasEditing, DeleteRemovesTheHighestPositionFirstInOneStep)
{
    // Each x equals the knob's position, so the list of x values later reads as the list of
    // survivors.
    CanvasRig rig (projectWith ({ knob (0, 1, 0), knob (1, 2, 0), knob (2, 3, 0), knob (3, 4, 0), knob (4, 5, 0), knob (5, 6, 0) }));
    auto& canvas = rig.build();
    RemovalLog log (rig.gui());

    canvas.setSelection ({ 2, 5, 3 });
    canvas.deleteSelectedComponents();

    // Positions 5, 3 and 2 are the 0-based indices 4, 2 and 1. Going from the highest down keeps
    // the remaining positions valid; removing position 2 first would shift the knob at 3 to 2, and
    // the wrong one would go next.
    EXPECT_EQ (log.removed, juce::Array<int> ({ 4, 2, 1 }));
    EXPECT_EQ (xsOf (rig.gui()), juce::StringArray ({ "1", "4", "6" }));
    EXPECT_EQ (canvas.getNumSelected(), 0);
    // Positions start at 1, so 0 stands for no current element. A leftover position would point at
    // a different knob after the removal.
    EXPECT_EQ ((int) rig.gui()[IDs::selectedComp], 0);
    EXPECT_EQ (undoName(), "Delete Components");
    EXPECT_EQ (canvas.getNumElements (ElementKind::knob), 3);

    VUndoManager::undoLast();
    // A single undo brings all three back to their old places, not to the end of the tree.
    EXPECT_EQ (xsOf (rig.gui()), juce::StringArray ({ "1", "2", "3", "4", "5", "6" }));
    EXPECT_EQ (canvas.getNumElements (ElementKind::knob), 6);

    // Without a selection list the current element goes, under a step of its own name.
    rig.gui().setProperty (IDs::selectedComp, 2, nullptr);
    canvas.deleteSelectedComponents();
    // The undo restored the knobs but not the selection list, so selectedComp decides alone:
    // position 2 holds the knob with x 2.
    EXPECT_EQ (xsOf (rig.gui()), juce::StringArray ({ "1", "3", "4", "5", "6" }));
    EXPECT_EQ (undoName(), "Delete Component");
}

TEST (CanvasEditing, DuplicatesLandBesideTheOriginalWithTheNextNumberOfTheirKind)
{
    auto drums = createPanelContainerState (0, 40, 10, "layer_a");
    drums.setProperty (IDs::title, "Drums", nullptr);
    drums.setProperty (IDs::width, 300, nullptr);
    // Both widths are 300 here, so this panel cannot show which of them places the copy; the next
    // panel sets them apart.
    drums.setProperty (IDs::w, 300, nullptr);

    auto resized = createPanelContainerState (1, 400, 10, "layer_a");   // created 200 wide, drawn 300 wide
    resized.setProperty (IDs::w, 300, nullptr);

    auto linked = knob (1, 100, 70);
    linked.setProperty (IDs::layerID, "layer_k", nullptr);
    linked.setProperty (IDs::linkID, "Gain", nullptr);
    // Ties the knob to the Drums panel by id. The copy must keep this link although the panel
    // itself is not duplicated in that step.
    linked.setProperty (IDs::parentPanelId, drums[IDs::panelId], nullptr);

    CanvasRig rig (projectWith ({ knob (0, 10, 10), linked, drums, resized, createTabbedContainerState (0, 0, 10, 200, 400, 300) }));
    auto& canvas = rig.build();

    // Here 2 is a 1-based position, the second child. The duplicateComponent calls below take a
    // 0-based index, where 2 is the third child.
    canvas.duplicateRequested (2);   // the linked knob
    auto copy = rig.child (6);
    EXPECT_EQ (undoName(), "Duplicating component");
    // The copy stands 54 to the right of the original at x 100 and keeps its y.
    EXPECT_EQ ((int) copy[IDs::x], 154);
    EXPECT_EQ ((int) copy[IDs::y], 70);
    // The knobs in use are 0 and 1, so the copy becomes 2.
    EXPECT_EQ ((int) copy[IDs::knobIndex], 2);
    for (const auto* kept : { &IDs::layerID, &IDs::linkID, &IDs::parentPanelId })
        EXPECT_EQ (copy[*kept], linked[*kept]) << kept->toString();

    canvas.duplicateComponent (2);   // Drums
    copy = rig.child (7);
    EXPECT_EQ (copy[IDs::title].toString(), "Drums Copy");
    // The original's x plus its width plus a gap of 20: 40 + 300 + 20 = 360.
    EXPECT_EQ ((int) copy[IDs::x], 360);
    EXPECT_EQ ((int) copy[IDs::index], 2);
    EXPECT_TRUE (isFreshId (copy[IDs::panelId].toString()));
    // Members find their panel through panelId, so a shared id would leave it open which of the
    // two panels they belong to.
    EXPECT_NE (copy[IDs::panelId], drums[IDs::panelId]);

    canvas.duplicateComponent (3);   // the width counts, not the drawn size
    // 400 + 200 + 20 = 620. Using the drawn 300 would give 720.
    EXPECT_EQ ((int) rig.child (8)[IDs::x], 620);
    EXPECT_EQ (rig.child (8)[IDs::title].toString(), "Panel 2 Copy");

    canvas.duplicateComponent (4);   // the tabbed container: pages of its own
    const auto original = rig.child (5), tabbedCopy = rig.child (9);
    EXPECT_EQ ((int) tabbedCopy[IDs::tabbedContainerIndex], 1);
    // Here the copy touches the original without a gap: 10 + 400 = 410.
    EXPECT_EQ ((int) tabbedCopy[IDs::x], 410);
    ASSERT_EQ (tabIdsOf (tabbedCopy).size(), 3);
    for (const auto& id : tabIdsOf (tabbedCopy))
    {
        EXPECT_TRUE (isFreshId (id)) << id;
        // Members name their page by its id alone. A page id found in both containers would make
        // that link ambiguous.
        EXPECT_FALSE (tabIdsOf (original).contains (id)) << id;
    }
    EXPECT_EQ (tabIdsOf (original), juce::StringArray ({ "container_0_tab_0", "container_0_tab_1", "container_0_tab_2" }));

    VUndoManager::undoLast();
    // Nine children become eight: each duplicate is a step of its own, so only the tabbed copy
    // goes.
    EXPECT_EQ (rig.gui().getNumChildren(), 8);
}

TEST (CanvasEditing, BrowsersAndLedsAreNotDuplicated)
{
    CanvasRig rig (projectWith ({ createExpansionBrowserState (0, 0, 0, 0, 300, 200), createLEDState (0, 2, 10, 10) }));
    auto& canvas = rig.build();

    canvas.duplicateComponent (0);
    canvas.duplicateComponent (1);
    canvas.duplicateRequested (0);
    // Both kinds are left out by either entry point, so the face keeps its two nodes.
    EXPECT_EQ (rig.gui().getNumChildren(), 2);
}

TEST (CanvasEditing, PastedTabbedContainersGetPagesOfTheirOwnAndTheirPastedMembersFollow)
{
    auto tabs = createTabbedContainerState (0, 0, 100, 100, 400, 300);
    auto member = knob (0, 150, 200);
    // Membership is only this id, not a place in the tree: the knob stays a direct child of the
    // face, beside the container.
    member.setProperty (IDs::parentTabId, "container_0_tab_1", nullptr);
    auto elsewhere = knob (1, 600, 200);
    elsewhere.setProperty (IDs::parentTabId, "container_0_tab_2", nullptr);

    CanvasRig rig (projectWith ({ tabs, member, elsewhere }));
    auto& canvas = rig.build();

    // The container with its member: the member moves onto the copy's page.
    canvas.setSelection ({ 1, 2 });
    canvas.copySelectedComponents();
    canvas.pasteComponents (500, 50);

    // The copies follow the three originals in clipboard order: the container at position 4, its
    // member at 5.
    const auto copiedTabs = tabIdsOf (rig.child (4));
    ASSERT_EQ (copiedTabs.size(), 3);
    EXPECT_FALSE (copiedTabs.contains ("container_0_tab_1"));
    // The member sat on the second page of the original, so it must land on the second page of the
    // copy: old page ids are mapped to new ones by their place in the list.
    EXPECT_EQ (rig.child (5)[IDs::parentTabId].toString(), copiedTabs[1]);
    EXPECT_EQ ((int) rig.child (4)[IDs::tabbedContainerIndex], 1);

    // Pasting again gives yet other pages.
    canvas.pasteComponents (500, 50);
    // The ids have to be made at each paste. Ids made once at copy time would be shared by the
    // first and the second copy.
    EXPECT_FALSE (tabIdsOf (rig.child (6)).contains (copiedTabs[1]));
    EXPECT_EQ (rig.child (7)[IDs::parentTabId].toString(), tabIdsOf (rig.child (6))[1]);

    // The originals are untouched; a member pasted without its container stays on its page.
    EXPECT_EQ (tabIdsOf (rig.child (1))[1], "container_0_tab_1");
    EXPECT_EQ (rig.child (2)[IDs::parentTabId].toString(), "container_0_tab_1");

    // Only the knob is on the clipboard now, so there is no copied container to map its page to,
    // and the old page id stays valid.
    canvas.setSelection ({ 3 });
    canvas.copySelectedComponents();
    canvas.pasteComponents (0, 0);
    EXPECT_EQ (rig.child (8)[IDs::parentTabId].toString(), "container_0_tab_2");
}

TEST (CanvasEditing, PastedPanelsGetNewIdsWhileMembersKeepTheirPanel)
{
    auto panel = createPanelContainerState (0, 40, 40, {});
    auto member = knob (0, 60, 80);
    member.setProperty (IDs::parentPanelId, panel[IDs::panelId], nullptr);

    CanvasRig rig (projectWith ({ panel, member }));
    auto& canvas = rig.build();
    canvas.selectAll();
    canvas.copySelectedComponents();
    canvas.pasteComponents (300, 40);
    canvas.pasteComponents (600, 40);

    const juce::StringArray ids { panel[IDs::panelId].toString(), rig.child (3)[IDs::panelId].toString(),
                                  rig.child (5)[IDs::panelId].toString() };
    EXPECT_NE (ids[0], ids[1]);
    EXPECT_NE (ids[1], ids[2]);
    EXPECT_EQ ((int) rig.child (3)[IDs::index], 1);
    EXPECT_EQ ((int) rig.child (5)[IDs::index], 2);
    // Unlike the members of tabbed containers, a pasted member is not moved to the pasted panel:
    // it still names the original's id.
    EXPECT_EQ (rig.child (4)[IDs::parentPanelId].toString(), ids[0]);
}

TEST (CanvasEditing, PastedLedsBrowsersAndVisualEQsGetTheirElements)
{
    // Both overrides are declared before the rig, so they are in force when the canvas builds its
    // designs and are lifted only after the rig is destroyed. The LED has none and goes through
    // its regular maker.
    const ElementMakers::ScopedOverride browsers (ElementKind::browser, [] (const juce::ValueTree& node, GUIView&)
                                                  { return std::make_unique<StubDesign> (node, ElementKind::browser); });
    const ElementMakers::ScopedOverride eqs (ElementKind::visualEQ, [] (const juce::ValueTree& node, GUIView&)
                                             { return std::make_unique<StubDesign> (node, ElementKind::visualEQ); });

    CanvasRig rig (projectWith ({ createLEDState (0, 1, 10, 10), createExpansionBrowserState (0, 2, 100, 10, 300, 200),
                                  createVisualEQState (0, 3, 450, 10, 300, 200) }));
    auto& canvas = rig.build();
    canvas.selectAll();
    canvas.copySelectedComponents();
    canvas.pasteComponents (10, 250);

    for (const auto kind : { ElementKind::led, ElementKind::browser, ElementKind::visualEQ })
    {
        SCOPED_TRACE (toIndex (kind));
        // One original and one copy of each kind.
        EXPECT_EQ (canvas.getNumElements (kind), 2);
    }

    // Positions 4 to 6 are the pasted nodes; a missing design would mean a node in the tree that
    // the canvas does not show.
    for (int position = 4; position <= 6; ++position)
        EXPECT_NE (canvas.getDesignOf (rig.child (position)), nullptr) << position;

    // Their numbers travel unchanged.
    EXPECT_EQ ((int) rig.child (6)[IDs::visualEQIndex], 0);
}
}
