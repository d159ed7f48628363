// SPDX-License-Identifier: GPL-3.0-or-later
// The design canvas built from a face: its registry, numbering and callbacks.
#include "App/Canvas/CanvasTestSupport.h"

#include "canvas/ElementBase/ElementMakers.h"

#include "shell/Design/AlignmentActions.h"

namespace GUIViewTests
{
using namespace CanvasTests;

namespace
{
    /** Two knobs with scrambled numbers among three nodes whose designs come later. */
    juce::ValueTree fiveChildren()
    {
        auto project = makeProject();
        auto gui = guiOf (project);

        // The children end up as fader, knob 0, label, knob 1 and tabbed container, at positions 1
        // to 5. The stored numbers 7 and 2 contradict that order, so a build that trusted them
        // would be caught.
        auto first = knob (0, 10, 10);
        first.setProperty (IDs::compIndex, 7, nullptr);
        auto second = knob (1, 100, 10);
        second.setProperty (IDs::compIndex, 2, nullptr);

        gui.appendChild (element (IDs::FADER, 200, 10), nullptr);
        gui.appendChild (first, nullptr);
        gui.appendChild (element (IDs::LABEL, 300, 10), nullptr);
        gui.appendChild (second, nullptr);
        gui.appendChild (element (IDs::TABBEDCONTAINER, 400, 10), nullptr);
        // A selection saved with the face. The build has to drop it, so it must be something other
        // than 0 here for the check to mean anything.
        gui.setProperty (IDs::selectedComp, 4, nullptr);
        return project;
    }
}

TEST (GUIView, BuildsItsKnobsFromTheFaceAndNumbersEveryChild)
{
    CanvasRig rig (fiveChildren());
    auto& canvas = rig.build();

    // rig.child counts from 1, as compIndex does. The knob stored with 7 must now read 2, and the
    // one stored with 2 must read 4.
    for (int position = 1; position <= 5; ++position)
        EXPECT_EQ ((int) rig.child (position)[IDs::compIndex], position);

    EXPECT_EQ ((int) rig.gui()[IDs::selectedComp], 0);
    // This is an assertion because the next lines index the knob list at 0 and 1. With fewer knobs
    // they would read past its end.
    ASSERT_EQ (canvas.getNumElements (ElementKind::knob), 2);
    EXPECT_EQ (canvas.getElements (ElementKind::knob)[0]->getName(), "Knob0");
    EXPECT_EQ (canvas.getElements (ElementKind::knob)[1]->getName(), "Knob1");
    EXPECT_EQ (canvas.getElements (ElementKind::knob)[1]->getBounds(), juce::Rectangle<int> (100, 10, 54, 54));

    // The fader, the label and the tabbed container get their designs.
    EXPECT_EQ (canvas.getNumElements (ElementKind::fader), 1);
    EXPECT_EQ (canvas.getNumElements (ElementKind::label), 1);
    EXPECT_EQ (canvas.getNumElements (ElementKind::tabbedContainer), 1);
    // One component for each node and none besides. A helper or overlay added as a direct child of
    // the canvas would break this count.
    EXPECT_EQ (canvas.getNumChildComponents(), 5);
    EXPECT_EQ (canvas.getBounds(), juce::Rectangle<int> (0, 0, 1000, 492));
}

TEST (GUIView, FindsTheDesignOfANodeByItsKindIndex)
{
    CanvasRig rig (fiveChildren());
    auto& canvas = rig.build();

    // A detached copy, so that taking the index away does not change the face itself. A missing
    // knobIndex counts as 0, and the copy therefore still leads to the first knob.
    auto noIndex = rig.child (2).createCopy();
    noIndex.removeProperty (IDs::knobIndex, nullptr);
    EXPECT_EQ (canvas.findDesignForNode (noIndex, false), canvas.getElements (ElementKind::knob)[0]);
    EXPECT_EQ (canvas.findDesignForNode (rig.child (4), false), canvas.getElements (ElementKind::knob)[1]);

    // Index 5 with just two knobs in the registry: the lookup has to answer null instead of
    // reaching outside the list.
    auto outside = rig.child (4).createCopy();
    outside.setProperty (IDs::knobIndex, 5, nullptr);
    EXPECT_EQ (canvas.findDesignForNode (outside, false), nullptr);
    EXPECT_EQ (canvas.findDesignForNode (rig.child (1), false), canvas.getElements (ElementKind::fader)[0]);
    // The tabbed container does have a design, as the build test counts, yet this lookup answers
    // null for it. Callers have to check the result before using it.
    EXPECT_EQ (canvas.findDesignForNode (rig.child (5), false), nullptr);
}

TEST (GUIView, DuplicateRequestForPositionZeroDoesNothing)
{
    CanvasRig rig (fiveChildren());
    auto& canvas = rig.build();
    // A ValueTree is a handle to shared data, so a plain assignment would compare the face with
    // itself. The deep copy keeps the state from before the two requests.
    const auto before = rig.gui().createCopy();

    // Positions start at 1, and 0 is what selectedComp holds when nothing is selected. A duplicate
    // request for it must leave both the tree and the registry alone.
    canvas.duplicateRequested (0);
    canvas.handleAddComponentsMenuResult (23);   // "Duplicate" with nothing selected

    EXPECT_TRUE (rig.gui().isEquivalentTo (before));
    EXPECT_EQ (canvas.getNumElements (ElementKind::knob), 2);
}

TEST (GUIView, AddComponentsMenuListsTheKindsAndTheEditItems)
{
    CanvasRig rig (makeProject());
    auto& canvas = rig.build();

    // Section headers are part of the joined text, so the order and grouping of the items are
    // checked along with their wording.
    EXPECT_EQ (AppTests::menuTexts (canvas.getAddComponentsMenu()).joinIntoString ("|"),
               "Add Components:|Knob|Fader|Button|Combo Box|Label|Meter|Expansion Browser|Preset Browser|VU Meter|"
               "Spectrum Analyzer|Keyboard|Drum Pad|MIDI Meter|Vendor Button|Static Image|Visual EQ|Panel Container|LED|"
               "Edit:|Copy (Ctrl+C)|Paste (Ctrl+V)|Duplicate (Ctrl+D)|Actions:|Save Selection as Template...");

    // Result 1 is the first item and adds a knob. Result 0 is what a JUCE menu returns when it is
    // dismissed and must add nothing, which leaves exactly one knob after both calls.
    canvas.handleAddComponentsMenuResult (1);
    canvas.handleAddComponentsMenuResult (0);
    EXPECT_EQ (canvas.getNumElements (ElementKind::knob), 1);
}

TEST (GUIView, ReportsSelectionAndLinkedKnobValuesThroughItsCallbacks)
{
    auto project = makeProject();
    auto linked = knob (0, 10, 10);
    linked.setProperty (IDs::linkID, "Gain", nullptr);
    guiOf (project).appendChild (linked, nullptr);

    struct Case { const char* link; bool suppressed; bool reported; };
    // A value is reported for the first case alone: the knob is linked and the flag is off. The
    // last case has the same link and differs in the flag, which shows that suppression wins over
    // a link.
    const Case cases[] = { { "Gain", false, true }, { "No Link", false, false }, { "", false, false }, { "Gain", true, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.link) + (c.suppressed ? " suppressed" : ""));
        // Each case gets its own copy of the project. Without it, the link and the flag written by
        // one case would still be there in the next.
        CanvasRig rig (project.createCopy());
        auto& canvas = rig.build();
        juce::StringArray heard;
        canvas.onKnobValueChanged = [&] (const juce::String& link, float value) { heard.add (link + "=" + juce::String (value, 2)); };
        canvas.onComponentSelected = [&] (const juce::String& link, int position) { heard.add ("selected " + link + " " + juce::String (position)); };

        auto node = rig.child (1);
        node.setProperty (IDs::linkID, c.link, nullptr);
        node.setProperty (IDs::suppressComponentValueCallback, c.suppressed, nullptr);
        // The two writes above may have caused callbacks of their own. Clearing here makes sure
        // that what is heard next comes from the componentValue write.
        heard.clear();
        node.setProperty (IDs::componentValue, 0.25f, nullptr);
        EXPECT_EQ (heard.joinIntoString (","), c.reported ? "Gain=0.25" : "");

        heard.clear();
        // Position 1 exists and 9 does not, so two writes give one report. The selection is
        // reported with its link as it stands, even where the value callback is suppressed or the
        // knob counts as unlinked.
        rig.gui().setProperty (IDs::selectedComp, 1, nullptr);
        rig.gui().setProperty (IDs::selectedComp, 9, nullptr);
        EXPECT_EQ (heard.joinIntoString (","), "selected " + juce::String (c.link) + " 1");
    }
}

TEST (GUIView, SelectionKeepsAMultipleSelectionAndTogglesWithCtrl)
{
    auto project = makeProject();

    for (int i = 0; i < 3; ++i)
        guiOf (project).appendChild (knob (i, 10 + 70 * i, 10), nullptr);

    CanvasRig rig (project);
    auto& canvas = rig.build();

    // The second argument plays the part of Ctrl. The selection goes from 1 to 1 and 3, and the
    // third call, a plain one on a member of that selection, keeps both. Otherwise a press that
    // begins a drag of several elements would lose all but one.
    canvas.selectComponent (1, false);
    canvas.selectComponent (3, true);
    canvas.selectComponent (1, false);
    EXPECT_EQ (canvas.getSelection(), juce::Array<int> ({ 1, 3 }));
    EXPECT_EQ ((int) rig.gui()[IDs::selectedComp], 1);

    // With Ctrl, an element that is already selected is taken out again. The main selection in
    // selectedComp stays on 1, because that element is still selected.
    canvas.selectComponent (3, true);
    EXPECT_EQ (canvas.getSelection(), juce::Array<int> ({ 1 }));
    EXPECT_EQ ((int) rig.gui()[IDs::selectedComp], 1);

    canvas.selectAll();
    EXPECT_EQ (canvas.getSelection(), juce::Array<int> ({ 1, 2, 3 }));
    canvas.deselectAll();
    EXPECT_TRUE (canvas.getSelection().isEmpty());
    EXPECT_EQ ((int) rig.gui()[IDs::selectedComp], 0);
}

TEST (GUIView, ClearingRemovesEveryDesignAndChild)
{
    CanvasRig rig (fiveChildren());
    auto& canvas = rig.build();

    canvas.clearAllComponents();

    // The nodes, the registry and the child components describe the same elements in three places.
    // Each is checked by itself, since one left behind would disagree with the other two.
    EXPECT_EQ (rig.gui().getNumChildren(), 0);
    EXPECT_EQ (canvas.getNumElements (ElementKind::knob), 0);
    EXPECT_EQ (canvas.getNumChildComponents(), 0);
}

TEST (GUIView, StandsInForTheHubsCanvas)
{
    // The hub's alignment actions, run on the real canvas instead of a fake one.
    auto project = makeProject();
    guiOf (project).appendChild (knob (0, 40, 10), nullptr);
    guiOf (project).appendChild (knob (1, 120, 80), nullptr);
    CanvasRig rig (project);
    auto& canvas = rig.build();
    // The calls below go through the interface the hub knows, so they reach the real canvas by its
    // overrides and not by functions of GUIView that the hub cannot see.
    GuiDesignerPage::Canvas& asHubSeesIt = canvas;

    // Both calls add to the selection. A plain second call would replace the first knob, and there
    // would be nothing to align the second one with.
    asHubSeesIt.selectComponent (1, true);
    asHubSeesIt.selectComponent (2, true);
    AlignmentActions::perform (asHubSeesIt, rig.gui(), (int) AlignmentActions::ActionType::alignLeft);

    // The second knob moves from x 120 to 40, where the first one stands. The node is checked
    // first and then the component, which has to follow the node, and the selection must survive
    // the move.
    EXPECT_EQ ((int) rig.child (2)[IDs::x], 40);
    EXPECT_EQ (canvas.getElements (ElementKind::knob)[1]->getX(), 40);
    EXPECT_EQ (asHubSeesIt.getSelection(), juce::Array<int> ({ 1, 2 }));
}
}
