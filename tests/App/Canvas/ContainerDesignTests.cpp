// SPDX-License-Identifier: GPL-3.0-or-later
// Panel and tabbed containers on the canvas, their members, and the selection menu.
#include "App/Canvas/CanvasTestSupport.h"

#include "canvas/Containers/VPanelContainerDesign.h"
#include "canvas/Containers/VTabbedContainerDesign.h"

#include "Parameters/GUITree.h"

namespace ContainerDesignTests
{
using namespace CanvasTests;

namespace
{
    // The index counts within the panel kind, not among all the children of the GUI node. The
    // result is null if the element is of another class.
    VPanelContainerDesign* panelDesign (GUIView& canvas, int index = 0)
    {
        return dynamic_cast<VPanelContainerDesign*> (canvas.getElements (ElementKind::panelContainer)[index]);
    }

    VTabbedContainerDesign* tabbedDesign (GUIView& canvas, int index = 0)
    {
        return dynamic_cast<VTabbedContainerDesign*> (canvas.getElements (ElementKind::tabbedContainer)[index]);
    }

    // Adds append to the GUI node, so call this straight after an add. The returned tree shares
    // its data with the project, so a copy kept by a test shows later changes, including undo and
    // redo.
    juce::ValueTree lastChild (const CanvasRig& rig)
    {
        return rig.gui().getChild (rig.gui().getNumChildren() - 1);
    }

    // Passed to `rig.mouse` this makes a press; empty modifiers before it only move the pointer,
    // and after it they release the button.
    const juce::ModifierKeys leftButton { juce::ModifierKeys::leftButtonModifier };
}

TEST (PanelContainerDesign, FreshNodeGetsSizeAndIdAndHeaderClicksToggleWhileBodyClicksSelect)
{
    CanvasRig rig (makeProject());
    auto& canvas = rig.build();
    rig.putOnScreen();

    canvas.addPanelContainer (100, 60);
    auto panel = lastChild (rig);

    // The builder gives only `width` and `height`: the first update writes `w` and `h`.
    EXPECT_EQ ((int) panel[IDs::w], 200);
    EXPECT_EQ ((int) panel[IDs::h], 150);
    // The id has the form of a juce::Uuid string: 32 lower-case hex digits without dashes.
    EXPECT_EQ (panel[IDs::panelId].toString().length(), 32);
    EXPECT_TRUE (panel[IDs::panelId].toString().containsOnly ("0123456789abcdef"));
    ASSERT_NE (panelDesign (canvas), nullptr);
    EXPECT_EQ (panelDesign (canvas)->getBounds(), juce::Rectangle<int> (100, 60, 200, 150));

    // y 27 lies in the header: it toggles and selects nothing.
    rig.mouse ({ 150.0f, 60.0f + 27.0f }, {});
    rig.mouse ({ 150.0f, 60.0f + 27.0f }, leftButton);
    rig.mouse ({ 150.0f, 60.0f + 27.0f }, {});
    EXPECT_FALSE ((bool) panel[IDs::expanded]);
    EXPECT_EQ (canvas.getNumSelected(), 0);

    // y 28 is the body: it selects and leaves `expanded` alone.
    rig.mouse ({ 150.0f, 60.0f + 28.0f }, leftButton);
    rig.mouse ({ 150.0f, 60.0f + 28.0f }, {});
    EXPECT_FALSE ((bool) panel[IDs::expanded]);
    EXPECT_TRUE (canvas.isComponentSelected ((int) panel[IDs::compIndex]));

    // The add is the only step: the clicks changed nothing the history keeps.
    EXPECT_EQ (VUndoManager::getInstance()->getUndoDescriptions(), juce::StringArray ({ "Add Panel" }));
}

TEST (PanelContainerDesign, ExistingIdIsKeptAndWrittenAgain)
{
    auto project = makeProject();
    // Nodes put in the tree before the rig is built take the path of a loaded project, not that of
    // `addPanelContainer`.
    auto panelNode = createPanelContainerState (0, 10, 10, {});
    panelNode.setProperty (IDs::panelId, "keepme", nullptr);
    guiOf (project).appendChild (panelNode, nullptr);
    auto withoutId = createPanelContainerState (1, 300, 10, {});
    withoutId.removeProperty (IDs::panelId, nullptr);
    guiOf (project).appendChild (withoutId, nullptr);

    CanvasRig rig (project);
    rig.build();

    // The project from `makeProject` already has a GUI child at index 0, so the two panels are
    // children 1 and 2.
    EXPECT_EQ (rig.child (1)[IDs::panelId].toString(), "keepme");
    EXPECT_EQ (rig.child (2)[IDs::panelId].toString().length(), 32);
}

TEST (PanelContainerDesign, AddAssetLabelLandsInsideThePanel)
{
    CanvasRig rig (makeProject());
    auto& canvas = rig.build();
    canvas.addPanelContainer (100, 60);
    auto* panel = panelDesign (canvas);
    ASSERT_NE (panel, nullptr);

    const auto menu = panel->createPanelMenu();
    // The item is found by its text, so the test does not depend on the menu's numbering.
    const auto* label = AppTests::findMenuItem (menu, "Label");
    ASSERT_NE (label, nullptr);
    panel->handlePanelMenuResult (label->itemID, panel->getCompIndex());

    const auto added = lastChild (rig);
    EXPECT_TRUE (added.hasType (IDs::LABEL));
    // The panel is at (100, 60). The label lands 20 px in from the left, at 120, and 20 px below
    // the 28 px header: 60 + 28 + 20 = 108.
    EXPECT_EQ ((int) added[IDs::x], 120);
    EXPECT_EQ ((int) added[IDs::y], 108);
    EXPECT_EQ (added[IDs::parentPanelId].toString(), panel->getPanelId());
}

TEST (PanelContainerDesign, DragMovesMembersInOneUndoStepAndUndoOfAnotherStepLeavesThemOnThePanel)
{
    CanvasRig rig (makeProject());
    auto& canvas = rig.build();
    rig.putOnScreen();

    // The knob stands well away from the panel and has no parent panel, so the drag must leave it
    // alone.
    canvas.addKnob (600, 300);
    auto knob = lastChild (rig);
    canvas.addPanelContainer (100, 60);
    auto panel = lastChild (rig);
    canvas.addComponentToPanel (panel[IDs::panelId].toString(), 0, 120, 108);
    auto member = lastChild (rig);
    // The start is read back from the node, so the checks below hold wherever the add placed the
    // member.
    const juce::Point<int> memberStart { (int) member[IDs::x], (int) member[IDs::y] };

    // An unrelated, undoable step: the knob moves.
    VUndoManager::newTransaction ("Moving knob");
    knob.setProperty (IDs::x, 640, VUndoManager::get());

    // The panel is dragged from its body by (40, 30).
    rig.drag ({ { 200.0f, 200.0f }, { 220.0f, 215.0f }, { 240.0f, 230.0f } });
    EXPECT_EQ ((int) panel[IDs::x], 140);
    EXPECT_EQ ((int) panel[IDs::y], 90);
    EXPECT_EQ ((int) member[IDs::x], memberStart.x + 40);
    EXPECT_EQ ((int) member[IDs::y], memberStart.y + 30);

    // The drag is a step of its own: undoing it takes panel and member back together.
    VUndoManager::undoLast();
    EXPECT_EQ ((int) panel[IDs::x], 100);
    EXPECT_EQ ((int) panel[IDs::y], 60);
    EXPECT_EQ ((int) member[IDs::x], memberStart.x);
    EXPECT_EQ ((int) member[IDs::y], memberStart.y);
    EXPECT_EQ ((int) knob[IDs::x], 640);

    // The knob's step comes next and leaves the member on its panel.
    VUndoManager::undoLast();
    EXPECT_EQ ((int) knob[IDs::x], 600);
    EXPECT_EQ ((int) member[IDs::x], memberStart.x);
    EXPECT_EQ ((int) member[IDs::y], memberStart.y);

    // Redone, both move again as one.
    VUndoManager::redoLast();
    VUndoManager::redoLast();
    EXPECT_EQ ((int) panel[IDs::x], 140);
    EXPECT_EQ ((int) member[IDs::x], memberStart.x + 40);
    EXPECT_EQ ((int) member[IDs::y], memberStart.y + 30);
}

TEST (PanelContainerDesign, HeaderAndLeftEdgeDragsDoNothingAndTheBottomLeftCornerResizes)
{
    struct Case { const char* name; juce::Point<float> from; juce::Rectangle<int> expected; };
    // The panel spans x 100 to 300 and y 60 to 210. The points lie 10 px down in the header, 2 px
    // inside the left edge, and 2 px inside both edges at the corner. For the corner a drag of
    // (20, 20) keeps the right edge at 300: x goes to 120, the width to 180 and the height to 170.
    const Case cases[] = {
        { "header", { 250.0f, 70.0f }, { 100, 60, 200, 150 } },
        { "left edge", { 102.0f, 150.0f }, { 100, 60, 200, 150 } },
        { "bottom-left corner", { 102.0f, 208.0f }, { 120, 60, 180, 170 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case gets its own project and canvas, so a resize in one cannot shift the start of
        // the next.
        CanvasRig rig (makeProject());
        auto& canvas = rig.build();
        rig.putOnScreen();
        canvas.addPanelContainer (100, 60);
        const auto panel = lastChild (rig);

        rig.drag ({ c.from, c.from + juce::Point<float> (10.0f, 10.0f), c.from + juce::Point<float> (20.0f, 20.0f) });

        EXPECT_EQ (GUIView::getNodeBounds (panel), c.expected);
    }
}

TEST (PanelContainerDesign, ShowingOnePanelOfAToggleGroupHidesTheOthers)
{
    auto project = makeProject();
    auto gui = guiOf (project);

    // The panels become children 1 to 4 of the GUI node: two share group "g", one has no group and
    // one is alone in "h".
    for (const auto* group : { "g", "g", "", "h" })
    {
        auto panel = createPanelContainerState (gui.getNumChildren(), 10, 10, {});
        panel.setProperty (IDs::panelToggleGroup, group, nullptr);
        gui.appendChild (panel, nullptr);
    }

    CanvasRig rig (project);
    rig.build();

    rig.child (1).setProperty (IDs::visible, true, nullptr);   // unchanged: no rule runs
    // A ValueTree tells its listeners only about a changed value, so the panel is hidden first to
    // make the next line a real change.
    rig.child (1).setProperty (IDs::visible, false, nullptr);
    rig.child (1).setProperty (IDs::visible, true, nullptr);

    EXPECT_TRUE ((bool) rig.child (1)[IDs::visible]);
    EXPECT_FALSE ((bool) rig.child (2)[IDs::visible]);
    // An empty group name does not make a group, and "h" is a different one, so both panels stay
    // visible.
    EXPECT_TRUE ((bool) rig.child (3)[IDs::visible]);
    EXPECT_TRUE ((bool) rig.child (4)[IDs::visible]);
}

//==============================================================================
TEST (TabbedContainerDesign, ClickingPageTwoWritesTheIndexReportsThePageAndSelects)
{
    CanvasRig rig (makeProject());
    auto& canvas = rig.build();
    rig.putOnScreen();
    canvas.addTabbedContainer (50, 50);
    auto container = lastChild (rig);
    auto* design = tabbedDesign (canvas);
    ASSERT_NE (design, nullptr);
    EXPECT_EQ (design->getCurrentTabIndex(), 0);

    // The empty overrides are there only because the interface demands them. `tabIndex` starts at
    // -1 so that a missing call cannot be mistaken for page 0.
    struct Spy : VTabbedContainerDesign::Listener
    {
        void duplicateRequested (int) override {}
        void containerMoved (int, juce::Point<int>, bool) override {}
        void addComponentToTab (int, int, int) override {}
        void tabChanged (int, int index, const juce::String& id) override { tabIndex = index; tabId = id; }
        int tabIndex = -1;
        juce::String tabId;
    } spy;
    design->addListener (&spy);

    auto& bar = design->getTabbedComponent()->getTabbedButtonBar();
    // The button's bounds are relative to the tab bar, so the bar's position and then the design's
    // are added to reach canvas coordinates. This holds while the tabbed component sits at the
    // design's top-left corner.
    const auto tab = bar.getTabButton (1)->getBounds().translated (bar.getX(), bar.getY()).getCentre() + design->getPosition();
    rig.mouse (tab.toFloat(), {});
    rig.mouse (tab.toFloat(), leftButton);
    rig.mouse (tab.toFloat(), {});
    // The spy lives on the stack and dies before the rig, so it must be off the listener list by
    // then.
    design->removeListener (&spy);

    EXPECT_EQ ((int) container[IDs::activeTabIndex], 1);
    EXPECT_EQ (spy.tabIndex, 1);
    // Both numbers in a tab id count from 0, so the second page of the first container ends in 1.
    EXPECT_EQ (spy.tabId, "container_0_tab_1");
    EXPECT_EQ (design->getShownTabId(), "container_0_tab_1");
    // Unlike a click on a panel's header, a click on a tab also selects the container.
    EXPECT_TRUE (canvas.isComponentSelected ((int) container[IDs::compIndex]));
}

TEST (TabbedContainerDesign, OnlyTheCurrentPagesMembersShowAndAnOpacityRebuildKeepsThePage)
{
    CanvasRig rig (makeProject());
    auto& canvas = rig.build();
    canvas.addTabbedContainer (50, 50);
    auto container = lastChild (rig);
    auto* design = tabbedDesign (canvas);

    // The arguments are the container's component index, the page counted from 0, and the kind to
    // add, where 1 is a knob.
    canvas.addComponentToTab ((int) container[IDs::compIndex], 1, 1);
    const auto member = lastChild (rig);
    EXPECT_EQ (member[IDs::parentTabId].toString(), "container_0_tab_1");
    // The container still shows page 0 and the knob belongs to page 1.
    EXPECT_FALSE (knobDesign (canvas, 0)->isVisible());

    design->getTabbedComponent()->setCurrentTabIndex (1);
    EXPECT_TRUE (knobDesign (canvas, 0)->isVisible());

    // A change of opacity rebuilds the tabbed component, which would fall back to the first page
    // if the current one were not restored. The checks look the design up again instead of relying
    // on the earlier pointer.
    container.setProperty (IDs::opacity, 0.5, nullptr);
    EXPECT_EQ (tabbedDesign (canvas)->getCurrentTabIndex(), 1);
    // JUCE keeps a component's alpha in 8 bits, so 0.5 comes back slightly off and needs the
    // tolerance.
    EXPECT_NEAR (tabbedDesign (canvas)->getTabbedComponent()->getAlpha(), 0.5f, 0.01f);
}

TEST (TabbedContainerDesign, MovingTheContainerMovesItsPageMembersOnly)
{
    CanvasRig rig (makeProject());
    auto& canvas = rig.build();
    canvas.addTabbedContainer (50, 50);
    const auto first = lastChild (rig);
    canvas.addTabbedContainer (500, 50);
    const auto second = lastChild (rig);

    // One member on the shown page, one on a hidden page of the same container, and one in the
    // other container.
    canvas.addComponentToTab ((int) first[IDs::compIndex], 0, 1);
    auto onPageOne = lastChild (rig);
    canvas.addComponentToTab ((int) first[IDs::compIndex], 2, 5);
    auto onPageThree = lastChild (rig);
    canvas.addComponentToTab ((int) second[IDs::compIndex], 0, 1);
    auto elsewhere = lastChild (rig);

    const auto before = [] (const juce::ValueTree& n) { return juce::Point<int> ((int) n[IDs::x], (int) n[IDs::y]); };
    const auto a = before (onPageOne), b = before (onPageThree), c = before (elsewhere);

    // The second argument is the distance moved, not a new position. Calling the listener method
    // directly tests the carrying of members without a drag.
    canvas.containerMoved ((int) first[IDs::compIndex], { 15, -5 }, false);

    EXPECT_EQ (before (onPageOne), a + juce::Point<int> (15, -5));
    // Members of a hidden page must move too, or they would be out of place once their page is
    // shown.
    EXPECT_EQ (before (onPageThree), b + juce::Point<int> (15, -5));
    EXPECT_EQ (before (elsewhere), c);
}

TEST (ContainerDesigns, AContainerDraggedWithASelectedMemberMovesItOnceInOneStep)
{
    struct Case { const char* kind; bool tabbed; };
    const Case cases[] = { { "panel", false }, { "tabbed container", true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.kind);
        CanvasRig rig (makeProject());
        auto& canvas = rig.build();
        rig.putOnScreen();

        if (c.tabbed)
            canvas.addTabbedContainer (100, 60);
        else
            canvas.addPanelContainer (100, 60);

        auto container = lastChild (rig);

        // The two calls number their kinds differently: a knob is 1 for a tab and 0 for a panel.
        // The type check below guards this.
        if (c.tabbed)
            canvas.addComponentToTab ((int) container[IDs::compIndex], 0, 1);
        else
            canvas.addComponentToPanel (container[IDs::panelId].toString(), 0, 120, 108);

        auto member = lastChild (rig);
        ASSERT_TRUE (member.hasType (IDs::KNOB));

        const auto at = [] (const juce::ValueTree& n) { return juce::Point<int> ((int) n[IDs::x], (int) n[IDs::y]); };
        const auto containerStart = at (container), memberStart = at (member);

        // Both selected (Ctrl-clicks), then the container dragged 50 px by its body.
        canvas.deselectAll();
        // Passing true adds to the selection where false would replace it, so both end up
        // selected.
        canvas.selectComponent ((int) container[IDs::compIndex], true);
        canvas.selectComponent ((int) member[IDs::compIndex], true);
        ASSERT_EQ (canvas.getNumSelected(), 2);

        // For a container at (100, 60) this is (250, 190), below a panel's header and above the
        // bottom edge.
        const auto body = juce::Point<float> ((float) containerStart.x + 150.0f, (float) containerStart.y + 130.0f);
        rig.drag ({ body, body + juce::Point<float> (25.0f, 0.0f), body + juce::Point<float> (50.0f, 0.0f) });

        EXPECT_EQ (at (container), containerStart + juce::Point<int> (50, 0));
        // The member has two reasons to move, as part of the selection and as content of the
        // container. If both applied it would end 100 px away instead of 50.
        EXPECT_EQ (at (member), memberStart + juce::Point<int> (50, 0));

        // A single undo must restore both nodes, so the two moves have to share one transaction.
        VUndoManager::undoLast();
        EXPECT_EQ (at (container), containerStart);
        EXPECT_EQ (at (member), memberStart);
    }
}

TEST (TabbedContainerDesign, AddAssetToCurrentTabAddsTheChosenKind)
{
    struct Case { const char* item; juce::Identifier type; };
    const Case cases[] = {
        { "Knob", IDs::KNOB }, { "Fader", IDs::FADER }, { "Button", IDs::BUTTON }, { "Drop-down", IDs::DROPDOWN },
        { "Label", IDs::LABEL }, { "Meter", IDs::METER }, { "VU Meter", IDs::VUMETER },
        { "Spectrum Analyzer", IDs::ANALYZER }, { "Keyboard", IDs::KEYBOARD }, { "Drum Pad", IDs::DRUMPAD },
        { "Midi Meter", IDs::MIDIMETER }, { "Vendor Button", IDs::VENDORBUTTON }, { "Static Image", IDs::STATICIMAGE },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.item);
        CanvasRig rig (makeProject());
        auto& canvas = rig.build();
        canvas.addTabbedContainer (100, 40);
        auto* design = tabbedDesign (canvas);
        // The second page is chosen because an add that ignored the current page and used the
        // first would otherwise pass.
        design->getTabbedComponent()->setCurrentTabIndex (1);

        const auto menu = design->createTabbedMenu();
        const auto* item = AppTests::findMenuItem (menu, c.item);
        ASSERT_NE (item, nullptr);
        const auto before = rig.gui().getNumChildren();
        design->handleTabbedMenuResult (item->itemID, design->getCompIndex());

        // Stops here if nothing was added, since `lastChild` would then return the container
        // itself.
        ASSERT_EQ (rig.gui().getNumChildren(), before + 1);
        const auto added = lastChild (rig);
        EXPECT_TRUE (added.hasType (c.type)) << added.getType().toString();
        EXPECT_EQ (added[IDs::parentTabId].toString(), design->getTabId (1));
        // The new item goes 20 px right of and 50 px below the container's corner: (100 + 20, 40 +
        // 50) = (120, 90).
        EXPECT_EQ ((int) added[IDs::x], 120);
        EXPECT_EQ ((int) added[IDs::y], 90);
        // The menu add also stores its spot as the canvas's last press point, although no mouse
        // event took place.
        EXPECT_EQ (canvas.getLastMouseDownPoint(), juce::Point<int> (120, 90));
    }
}

//==============================================================================
TEST (SelectionContextMenu, TabItemsAreNumberedInContainerAndTabOrderAndAssignThePage)
{
    auto project = makeProject();
    auto gui = guiOf (project);

    for (int j = 0; j < 2; ++j)
    {
        auto container = createTabbedContainerState (j, 0, 50 + 400 * j, 50, 300, 200);
        auto tabs = container.getChildWithName (IDs::TABS);
        // Dropping the third page leaves two per container, and the second loses its name so that
        // the menu has to make one up from its position: "Tab 2".
        tabs.removeChild (2, nullptr);
        tabs.getChild (1).removeProperty (IDs::tabName, nullptr);
        gui.appendChild (container, nullptr);
    }

    gui.appendChild (knob (0, 10, 400), nullptr);
    CanvasRig rig (project);
    auto& canvas = rig.build();
    // The project's own child is 0 and the containers are 1 and 2, so the knob is 3.
    canvas.selectComponent (3, false);

    const auto menu = canvas.createSelectionContextMenu();
    const auto* tabMenu = AppTests::subMenu (menu, "Assign to Tab Container");
    ASSERT_NE (tabMenu, nullptr);
    EXPECT_EQ (AppTests::menuTexts (*tabMenu).joinIntoString ("|"), "Container 1|Container 2");

    juce::StringArray items;

    // Passing true makes the iterator go into submenus. The container rows, which only open a
    // submenu, are skipped so that just the page items remain.
    for (juce::PopupMenu::MenuItemIterator it (*tabMenu, true); it.next();)
        if (it.getItem().subMenu == nullptr)
            items.add (juce::String (it.getItem().itemID) + " " + it.getItem().text);

    // Ids start at 10000 and run on across containers instead of starting again: after two pages
    // in the first container, the second container's second page is 10000 + 2 + 1 = 10003.
    EXPECT_EQ (items.joinIntoString ("|"), "10000 Page 1|10001 Tab 2|10002 Page 1|10003 Tab 2");
    EXPECT_EQ (AppTests::subMenu (menu, "Move Selection to Layer"), nullptr);
    EXPECT_TRUE (AppTests::menuTexts (menu).contains ("Save Selection as Template..."));

    canvas.handleSelectionMenuResult (10003);
    EXPECT_EQ (rig.child (3)[IDs::parentTabId].toString(), "container_1_tab_1");
    // The container shows its first page, so a knob assigned to the second disappears at once.
    EXPECT_FALSE (knobDesign (canvas, 0)->isVisible());
}

TEST (SelectionContextMenu, DeleteRemovesTheSelectionAsOneUndoStep)
{
    CanvasRig rig (makeProject());
    auto& canvas = rig.build();

    juce::Array<int> knobs;

    for (int i = 0; i < 3; ++i)
    {
        // The knobs stand at x 10, 80 and 150. Deleting the first and third must leave the one at
        // 80.
        canvas.addKnob (10 + 70 * i, 10);
        knobs.add ((int) lastChild (rig)[IDs::compIndex]);
    }

    canvas.selectComponent (knobs[0], false);
    canvas.selectComponent (knobs[2], true);
    const auto menu = canvas.createSelectionContextMenu();
    const auto* item = AppTests::findMenuItem (menu, "Delete Selection");
    ASSERT_NE (item, nullptr);
    canvas.handleSelectionMenuResult (item->itemID);

    // Returns the first KNOB node, which is the only one left, as the count below confirms.
    EXPECT_EQ (rig.gui().getChildWithName (IDs::KNOB)[IDs::x].toString(), "80");
    EXPECT_EQ (canvas.getNumElements (ElementKind::knob), 1);
    EXPECT_EQ (canvas.getNumSelected(), 0);

    // One undo must bring back both deleted knobs, taking the count from 1 to 3.
    VUndoManager::getInstance()->undo();
    EXPECT_EQ (canvas.getNumElements (ElementKind::knob), 3);
}

TEST (SelectionContextMenu, LayerItemMovesTheSelectionToThatLayer)
{
    CanvasRig rig (makeProject());
    auto& canvas = rig.build();
    canvas.addKnob (10, 10);
    auto first = lastChild (rig);
    canvas.addKnob (100, 10);
    const auto second = lastChild (rig);
    canvas.selectComponent ((int) first[IDs::compIndex], false);

    int secondKnobsLayer = -1;

    // The menu item is numbered by the layer's position in the canvas's list, while a node stores
    // the layer's id, so the position is looked up first.
    for (int i = 0; i < canvas.getNumLayers(); ++i)
        if (canvas.getLayerID (i) == second[IDs::layerID].toString())
            secondKnobsLayer = i;

    ASSERT_GE (secondKnobsLayer, 0);
    // The knobs must start on different layers, or the final comparison would hold without any
    // move.
    ASSERT_NE (first[IDs::layerID].toString(), second[IDs::layerID].toString());
    const auto menu = canvas.createSelectionContextMenu();
    ASSERT_NE (AppTests::subMenu (menu, "Move Selection to Layer"), nullptr);
    // Layer items are numbered from 20000, apart from the page items at 10000: the layer at
    // position 1 would be 20001.
    canvas.handleSelectionMenuResult (20000 + secondKnobsLayer);

    EXPECT_EQ (first[IDs::layerID].toString(), second[IDs::layerID].toString());
}

TEST (ContainerDesigns, Screenshot)
{
    CanvasRig rig (makeProject (800, 420));
    auto& canvas = rig.build();
    canvas.addPanelContainer (30, 30);
    const auto panelId = lastChild (rig)[IDs::panelId].toString();
    // The panel is at (30, 30), so (50, 78) is 20 px in and 48 px down, the same offset that the
    // panel's own menu uses.
    canvas.addComponentToPanel (panelId, 4, 50, 78);
    canvas.addComponentToPanel (panelId, 0, 120, 100);

    canvas.addTabbedContainer (300, 30);
    const auto container = lastChild (rig);
    canvas.addComponentToTab ((int) container[IDs::compIndex], 0, 1);
    canvas.addComponentToTab ((int) container[IDs::compIndex], 0, 5);
    canvas.selectComponent ((int) container[IDs::compIndex], false);

    const auto picture = Velmora::Testing::saveScreenshot (canvas, "designer_containers.png");

    // The panel's header and the first page are drawn.
    EXPECT_TRUE (near (picture.getPixelAt (100, 40), juce::Colour (0xff3a3a3a), 30));
    // (600, 250) is (300, 220) from the container's corner, far below the tab bar.
    EXPECT_TRUE (near (picture.getPixelAt (600, 250), juce::Colour (0xff263238), 12));
}
}
