// SPDX-License-Identifier: GPL-3.0-or-later
// The inspector frame: when it rebuilds, what it shows for a selection, and how it looks.

#include "App/Designer/PropertyPanelTestSupport.h"

#include "Parameters/TreeValues.h"
#include "Support/ImageFiles.h"
#include "Support/TestEnvironment.h"

namespace UIEditorTests
{
using namespace InspectorTests;

namespace
{
    /** A face whose first two children are a knob and a button, as a user adds them. */
    juce::ValueTree knobAndButtonProject()
    {
        auto project = makeProject();
        auto gui = guiOf (project);
        gui.removeAllChildren (nullptr);
        gui.appendChild (createKnobState (0, 1, 20, 20, 1000, 600), nullptr);
        gui.appendChild (createButtonState (0, 2, 100, 20, 1000, 600), nullptr);
        gui.appendChild (createLEDState (0, 3, 200, 20), nullptr);
        return project;
    }

    const juce::StringArray settingsOnly { "Editor Settings", "GUI Settings" };
}

TEST (UIEditor, ASelectionShowsItsElementAtTheNextTickOfTheTimer)
{
    InspectorRig rig (knobAndButtonProject());

    ASSERT_TRUE (AppTests::pumpUntil ([&] { return rig.inspector->getRefreshCount() == 1; }))
        << "the first tick fills the panel";
    EXPECT_EQ (rig.sectionNames(), settingsOnly);

    rig.gui().setProperty (IDs::selectedComp, 2, nullptr);
    EXPECT_EQ (rig.inspector->getRefreshCount(), 1) << "the tree callback only marks the rows as stale";
    EXPECT_EQ (rig.sectionNames(), settingsOnly);

    // The next tick comes no later than a few ticks of a timer of the same 50 ms started with
    // it: both wait alike for a message thread the machine's other work holds up.
    struct Ticks final : juce::Timer
    {
        void timerCallback() override { ++count; }
        int count = 0;
    } reference;

    reference.startTimer (50);
    ASSERT_TRUE (AppTests::pumpUntil ([&] { return rig.inspector->getRefreshCount() == 2; }, 10000));
    EXPECT_LE (reference.count, 3);

    EXPECT_EQ (rig.sectionNames(), juce::StringArray ({ "Editor Settings", "GUI Settings", "Button - General",
                                                        "Button - Style", "Button - Control" }));

    // The button's panel shows "Panel ID" under General and again under Control.
    int panelIdRows = 0;

    for (auto* row : AppTests::findRows (rig.inspector->getPanel()))
        panelIdRows += row->getName() == "Panel ID" ? 1 : 0;

    EXPECT_EQ (panelIdRows, 2);

    // Nothing selected, a number past the last child, or an LED: the two settings sections.
    for (int position : { 0, 9, 3 })
    {
        SCOPED_TRACE (position);
        ASSERT_TRUE (rig.select (position));
        EXPECT_EQ (rig.sectionNames(), settingsOnly);
    }
}

TEST (UIEditor, SelectionChangesWithinOneTickRebuildOnceForTheLastOne)
{
    InspectorRig rig (knobAndButtonProject());
    ASSERT_TRUE (AppTests::pumpUntil ([&] { return rig.inspector->getRefreshCount() == 1; }));

    rig.gui().setProperty (IDs::selectedComp, 2, nullptr);
    rig.gui().setProperty (IDs::selectedComp, 1, nullptr);
    ASSERT_TRUE (AppTests::pumpUntil ([&] { return rig.inspector->getRefreshCount() == 2; }));
    AppTests::pumpMessages (200);   // four more ticks

    EXPECT_EQ (rig.inspector->getRefreshCount(), 2);
    EXPECT_TRUE (rig.sectionNames().contains ("Knob - General"));
    EXPECT_FALSE (rig.sectionNames().contains ("Button - General"));
}

TEST (UIEditor, OnlyASelectionChangeRebuildsTheRows)
{
    InspectorRig rig (knobAndButtonProject());
    ASSERT_TRUE (rig.select (2));
    const auto refreshes = rig.inspector->getRefreshCount();

    // Elements added and taken away without a selection change (the inspector alone, with no
    // canvas to clear the selection): the rows stay as they were built.
    VUndoManager::newTransaction ("Change the face");
    rig.gui().appendChild (createKnobState (1, 4, 300, 20, 1000, 600), VUndoManager::get());
    rig.gui().removeChild (rig.gui().getChild (1), VUndoManager::get());
    AppTests::pumpMessages (200);   // four ticks
    EXPECT_EQ (rig.inspector->getRefreshCount(), refreshes);
    EXPECT_TRUE (rig.sectionNames().contains ("Button - General"));

    // The next selection change rebuilds them: selectedComp 2 now names the LED.
    ASSERT_TRUE (rig.select (1));
    ASSERT_TRUE (rig.select (2));
    EXPECT_EQ (rig.sectionNames(), settingsOnly);
}

TEST (UIEditor, RowsFollowTheirPropertiesWithoutARebuild)
{
    InspectorRig rig (knobAndButtonProject());
    ASSERT_TRUE (rig.select (1));
    const auto refreshes = rig.inspector->getRefreshCount();
    auto knob = rig.gui().getChild (0);

    // The canvas moves the element: the row shows it.
    knob.setProperty (IDs::x, 321, nullptr);
    auto* x = dynamic_cast<juce::TextPropertyComponent*> (rig.row ("Knob - General", "X point"));
    ASSERT_NE (x, nullptr);
    ASSERT_TRUE (AppTests::pumpUntil ([&] { return x->getText() == "321"; }));

    // An edit in a row is an undoable change of the node, a step of its own named after the row.
    VUndoManager::newTransaction ("Edit knob");
    x->setText ("40");
    auto* frameHeight = dynamic_cast<juce::TextPropertyComponent*> (rig.row ("Knob - Style", "Frame Height"));
    ASSERT_NE (frameHeight, nullptr);
    frameHeight->setText ("64");
    EXPECT_EQ (TreeValues::getInt (knob, IDs::x), 40);
    EXPECT_EQ (TreeValues::getInt (knob, IDs::frameHeight), 64);
    EXPECT_EQ (VUndoManager::getInstance()->getUndoDescriptions(), juce::StringArray ({ "Change Frame Height", "Change X point" }));

    VUndoManager::undoLast();
    EXPECT_EQ (TreeValues::getInt (knob, IDs::x), 40);
    EXPECT_EQ (TreeValues::getInt (knob, IDs::frameHeight), 256);
    VUndoManager::undoLast();
    EXPECT_EQ (TreeValues::getInt (knob, IDs::x), 321);
    ASSERT_TRUE (AppTests::pumpUntil ([&] { return x->getText() == "321"; }));

    AppTests::pumpMessages (120);
    EXPECT_EQ (rig.inspector->getRefreshCount(), refreshes) << "edits and undo never rebuild the rows";
}

TEST (UIEditor, ShowsTheKnobPageReadably)
{
    if (! Velmora::Testing::hasDisplay())
        GTEST_SKIP() << "no display";

    Velmora::Testing::ScopedDisplayLock displayLock;
    auto project = knobAndButtonProject();
    guiOf (project).getChild (0).setProperty (IDs::linkID, "filterCutoff", nullptr);
    InspectorRig rig (project);
    rig.inspector->setSize (460, 1150);
    ASSERT_TRUE (rig.select (1));

    // Every section fits the column: the panel is as tall as its rows and as wide as the view.
    auto& panel = rig.inspector->getPanel();
    EXPECT_EQ (panel.getHeight(), panel.getTotalContentHeight());
    EXPECT_LE (panel.getHeight(), rig.inspector->getHeight()) << "no scrolling needed at this height";
    EXPECT_EQ (panel.getWidth(), rig.inspector->getWidth());

    for (auto* row : AppTests::findRows (panel))
        EXPECT_GE (row->getWidth(), 400) << row->getName();

    const auto shot = Velmora::Testing::saveScreenshot (*rig.inspector, "inspector-knob.png");
    EXPECT_EQ (shot.getWidth(), 460);
}
}
