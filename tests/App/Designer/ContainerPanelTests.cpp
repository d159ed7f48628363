// SPDX-License-Identifier: GPL-3.0-or-later
// The containers list: toggle groups, the default flag, typed geometry and groups, and rows
// rebuilt from the tree without pulling a control away from under its own handler.
#include "App/Canvas/CanvasTestSupport.h"
#include "App/Designer/ManagerTestSupport.h"
#include "App/DesktopMouse.h"

#include "designer/Containers/ContainerPanel.h"

namespace ContainerPanelTests
{
using namespace CanvasTests;

namespace
{
    // Checks a list with one row per container node, where clicks and typed texts change the tree
    // and tree changes come back to the rows. Most tests use a rig that owns a project and a list
    // without a canvas; the last one joins a list to a real canvas. A row's number is not its
    // node's place in the tree, because other components may stand between containers. Tests pump
    // messages after an edit and then ask for the row again, since rows can be rebuilt.
    const juce::Identifier defaultVisible { "defaultVisible" };

    juce::ValueTree container (const juce::String& id, const juce::String& title, const juce::String& group, bool visible)
    {
        juce::ValueTree node (IDs::PanelContainer);
        node.setProperty (IDs::panelId, id, nullptr);
        node.setProperty (IDs::title, title, nullptr);
        node.setProperty (IDs::panelToggleGroup, group, nullptr);
        node.setProperty (IDs::visible, visible, nullptr);
        node.setProperty (IDs::x, 10, nullptr);
        node.setProperty (IDs::y, 20, nullptr);
        // The size is stored under `width` and `height`, while sizes typed into a row are stored
        // under `w` and `h`.
        node.setProperty (IDs::width, 200, nullptr);
        node.setProperty (IDs::height, 150, nullptr);
        return node;
    }

    /** A knob, then containers A (Group1, hidden), B (Group1), C (Group2), D (no group), all
        but A shown. */
    juce::ValueTree containerFace()
    {
        auto project = makeProject();
        auto gui = guiOf (project);
        // The knob takes child index 0, so rows 0 to 3 stand for children 1 to 4. A mix-up of row
        // and child index would show at once.
        gui.appendChild (knob (0, 10, 10), nullptr);
        gui.appendChild (container ("a", "Alpha", "Group1", false), nullptr);
        gui.appendChild (container ("b", "Beta", "Group1", true), nullptr);
        gui.appendChild (container ("c", "Gamma", "Group2", true), nullptr);
        gui.appendChild (container ("d", "Delta", "", true), nullptr);
        return project;
    }

    // Gives one digit per container in tree order and skips other components. The starting face
    // reads "0111"; a missing property counts as 0.
    juce::String visibleFlags (const juce::ValueTree& gui, const juce::Identifier& property = IDs::visible)
    {
        juce::String flags;

        for (const auto& child : gui)
            if (child.hasType (IDs::PanelContainer))
                flags << ((bool) child.getProperty (property, false) ? "1" : "0");

        return flags;
    }

    // Returns null when no alert is open, so the same call can wait for an alert to appear and for
    // it to go.
    juce::AlertWindow* findAlert()
    {
        for (int i = juce::Desktop::getInstance().getNumComponents(); --i >= 0;)
            if (auto* alert = dynamic_cast<juce::AlertWindow*> (juce::Desktop::getInstance().getComponent (i)))
                return alert;

        return nullptr;
    }

    /** Edits a label as a user does: opens its editor with a click, types, presses Return. */
    void typeIntoLabel (DesignerTests::DesktopMouse& mouse, juce::Label& label, const juce::String& text)
    {
        mouse.click (label);
        AppTests::pumpMessages();
        auto* editor = label.getCurrentTextEditor();
        // The editor exists only while the label is being edited. On failure only this helper
        // returns, and the calling test goes on.
        ASSERT_NE (editor, nullptr);
        // With the old text selected, typing replaces it. Empty text types nothing, so a backspace
        // is needed to delete the selection.
        editor->selectAll();

        if (text.isEmpty())
            editor->keyPressed (juce::KeyPress (juce::KeyPress::backspaceKey));
        else
            ManagerTests::typeInto (*editor, text);

        // Return commits the text, which may rebuild the rows. The label and editor references are
        // not used after this.
        ManagerTests::pressKey (*editor, juce::KeyPress::returnKey);
        AppTests::pumpMessages();
    }

    struct PanelRig
    {
        // The list gets a null canvas, so what these tests see comes from the tree alone. The
        // project is declared before the panel because the panel is built from it.
        explicit PanelRig (juce::ValueTree faceProject) : project (faceProject), panel (guiOf (project), nullptr) {}

        juce::ValueTree gui() const { return guiOf (project); }
        // Fetched anew for each use, as a reference kept across a pump could point to a replaced
        // row. The number must be below getNumRows(), since the pointer is not checked.
        ContainerPanel::Row& row (int r) { return *panel.getRow (r); }

        Velmora::Testing::ScopedDisplayLock displayLock;
        juce::ValueTree project;
        ContainerPanel panel;
    };
}

TEST (ContainerPanel, RowsShowTheContainersInTreeOrder)
{
    auto project = containerFace();
    auto d = guiOf (project).getChild (4);
    d.removeProperty (IDs::width, nullptr);   // no size at all: the defaults
    d.removeProperty (IDs::height, nullptr);
    // Gamma leaves Group2 for a name of its own. The choices must still offer Group1 to Group3,
    // used or not, with "Pages" after them.
    guiOf (project).getChild (3).setProperty (IDs::panelToggleGroup, "Pages", nullptr);
    PanelRig rig (project);
    rig.panel.setSize (300, 400);

    ASSERT_EQ (rig.panel.getNumRows(), 4);
    EXPECT_EQ (rig.row (0).childIndex, 1);
    EXPECT_EQ (rig.row (0).titleLabel.getText(), "Alpha");
    EXPECT_EQ (rig.row (0).visibilityToggle.getButtonText(), "H");
    EXPECT_TRUE (rig.row (0).showButton.isVisible());   // only while hidden
    EXPECT_FALSE (rig.row (1).showButton.isVisible());
    EXPECT_TRUE (rig.row (1).visibilityToggle.getToggleState());
    EXPECT_EQ (rig.row (1).visibilityToggle.getButtonText(), "V");
    EXPECT_EQ (rig.row (1).wLabel.getText(), "W:200");   // from `width`
    EXPECT_EQ (rig.row (3).wLabel.getText(), "W:200");
    EXPECT_EQ (rig.row (3).hLabel.getText(), "H:150");
    EXPECT_EQ (rig.row (0).xLabel.getText(), "X:10");
    EXPECT_EQ (rig.row (2).groupBox.getText(), "Pages");
    EXPECT_EQ (rig.row (3).groupBox.getText(), "None");
    EXPECT_EQ (rig.panel.getGroupChoices(), juce::StringArray ({ "None", "Group1", "Group2", "Group3", "Pages" }));

    // Layout: second line split in quarters of the content width.
    const auto contentWidth = rig.panel.getContent().getWidth();
    EXPECT_EQ (contentWidth, 288);
    EXPECT_EQ (rig.row (1).xLabel.getBounds(), juce::Rectangle<int> (4, 58 + 26, 68, 22));
    EXPECT_EQ (rig.row (1).hLabel.getX(), 3 * 70 + 4);

    // With no containers the list is empty and the content fills the viewport.
    PanelRig empty (makeProject());
    empty.panel.setSize (300, 400);
    EXPECT_EQ (empty.panel.getNumRows(), 0);
    // The content is as high as the viewport, which is 30 px less than the panel's 400.
    EXPECT_EQ (empty.panel.getContent().getHeight(), 370);
}

TEST (ContainerPanel, ShowingAGroupMemberHidesTheOthersAndTheDefaultFlagFollowsTheGroup)
{
    if (! Velmora::Testing::hasDisplay())
        GTEST_SKIP() << "needs a display";

    PanelRig rig (containerFace());
    DesignerTests::DesktopMouse mouse (rig.panel, 320, 400);

    // Showing Alpha (Group1) hides Beta; Gamma (Group2) and Delta (no group) stay.
    mouse.click (rig.row (0).visibilityToggle);
    // The digits stand for Alpha, Beta, Gamma and Delta. The tree is checked before the pump and
    // the buttons after it, as the rows follow later.
    EXPECT_EQ (visibleFlags (rig.gui()), "1011");
    AppTests::pumpMessages();
    EXPECT_EQ (rig.row (0).visibilityToggle.getButtonText(), "V");
    EXPECT_EQ (rig.row (1).visibilityToggle.getButtonText(), "H");
    EXPECT_TRUE (rig.row (1).showButton.isVisible());

    // Hiding never shows another.
    mouse.click (rig.row (0).visibilityToggle);
    // Group1 now has no visible member, which is allowed.
    EXPECT_EQ (visibleFlags (rig.gui()), "0011");
    AppTests::pumpMessages();

    // "D" on Beta: Beta shown and default, Alpha not; "D" off changes only the flag.
    rig.gui().getChild (1).setProperty (defaultVisible, true, nullptr);
    mouse.click (rig.row (1).defaultToggle);
    EXPECT_EQ (visibleFlags (rig.gui()), "0111");
    EXPECT_EQ (visibleFlags (rig.gui(), defaultVisible), "0100");
    AppTests::pumpMessages();
    mouse.click (rig.row (1).defaultToggle);
    EXPECT_EQ (visibleFlags (rig.gui()), "0111");
    EXPECT_EQ (visibleFlags (rig.gui(), defaultVisible), "0000");
    AppTests::pumpMessages();

    // ">" selects the container on the canvas; "T" shows a hidden one and says so.
    mouse.click (rig.row (2).selectButton);
    // The selection is stored as child index plus one: Gamma is child 3 and gives 4, Alpha is
    // child 1 and gives 2.
    EXPECT_EQ ((int) rig.gui()[IDs::selectedComp], 4);
    AppTests::pumpMessages();
    mouse.click (rig.row (0).showButton);
    // Unlike the visibility toggle, this button leaves Beta shown although both are in Group1.
    EXPECT_EQ (visibleFlags (rig.gui()), "1111");
    EXPECT_EQ ((int) rig.gui()[IDs::selectedComp], 2);
    ASSERT_TRUE (AppTests::pumpUntil ([] { return findAlert() != nullptr; }));
    auto* alert = findAlert();
    EXPECT_EQ (alert->getName(), "Container Shown");
    // The alert is closed and waited for, so that it does not stay open into a later test.
    alert->exitModalState (0);
    AppTests::pumpUntil ([] { return findAlert() == nullptr; });

}

TEST (ContainerPanel, TypedTextsAndGroupsAreStoredAndShownBack)
{
    if (! Velmora::Testing::hasDisplay())
        GTEST_SKIP() << "needs a display";

    ManagerTests::ProgramLookAndFeel lookAndFeel;
    PanelRig rig (containerFace());
    DesignerTests::DesktopMouse mouse (rig.panel, 320, 400);
    auto delta = rig.gui().getChild (4);

    // The label is chosen by a function of the row rather than held as a reference, so each check
    // can apply it to the row that exists at that moment.
    struct Case { juce::Label& (*label) (ContainerPanel::Row&); const char* typed; const juce::Identifier& property; juce::var stored; const char* shown; };
    const Case cases[] = {
        { [] (ContainerPanel::Row& r) -> juce::Label& { return r.wLabel; }, "W: abc",   IDs::w,     0,        "W:0" },
        { [] (ContainerPanel::Row& r) -> juce::Label& { return r.xLabel; }, "X: 42",    IDs::x,     42,       "X:42" },
        { [] (ContainerPanel::Row& r) -> juce::Label& { return r.hLabel; }, "77",       IDs::h,     77,       "H:77" },
        { [] (ContainerPanel::Row& r) -> juce::Label& { return r.titleLabel; }, "",     IDs::title, "",       "" },
    };

    for (const auto& c : cases)
    {
        typeIntoLabel (mouse, c.label (rig.row (3)), c.typed);
        // "W: abc" has no number and is stored as 0, "X: 42" loses its prefix, and "77" works
        // without one. The label then shows 0 although `width` still holds 200, so a stored `w`
        // comes first.
        EXPECT_EQ (delta[c.property], c.stored) << c.typed;
        AppTests::pumpMessages();
        EXPECT_EQ (c.label (rig.row (3)).getText(), c.shown) << c.typed;
    }

    // A group typed into a box is stored and offered in every row; "None" clears it.
    rig.row (3).groupBox.setText ("Pages", juce::sendNotificationSync);
    EXPECT_EQ (delta[IDs::panelToggleGroup].toString(), "Pages");
    AppTests::pumpMessages();

    // Index 4 is the fifth item, after "None" and the three fixed groups.
    for (int r = 0; r < rig.panel.getNumRows(); ++r)
        EXPECT_EQ (rig.row (r).groupBox.getItemText (4), "Pages") << r;

    rig.row (3).groupBox.setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (delta[IDs::panelToggleGroup].toString(), "");
    AppTests::pumpMessages();
    EXPECT_EQ (rig.row (3).groupBox.getText(), "None");
    // Delta was the only user of "Pages", so the name disappears from the other rows too and four
    // items remain.
    EXPECT_EQ (rig.row (0).groupBox.getNumItems(), 4);

    Velmora::Testing::saveScreenshot (rig.panel, "container-panel.png");
}

TEST (ContainerPanel, AddsContainersThroughTheCanvasAndFollowsItsChanges)
{
    // The canvas rig is declared before the panel, so the canvas outlives the list that points to
    // it.
    CanvasRig canvasRig (makeProject());
    auto& canvas = canvasRig.build();
    ContainerPanel panel (canvasRig.gui(), &canvas);
    panel.setSize (300, 400);

    // triggerClick posts the click instead of running it, so the new row can exist only after the
    // pump.
    panel.getAddButton().triggerClick();
    AppTests::pumpMessages();
    ASSERT_EQ (panel.getNumRows(), 1);
    EXPECT_EQ (panel.getRow (0)->titleLabel.getText(), "Panel 1");
    EXPECT_EQ (panel.getRow (0)->wLabel.getText(), "W:200");
    // The id differs from container to container, so only its length is checked.
    EXPECT_EQ (panel.getRow (0)->panelId.length(), 32);

    // A move made elsewhere (the canvas) shows at once.
    auto node = canvasRig.gui().getChild (panel.getRow (0)->childIndex);
    node.setProperty (IDs::x, 333, nullptr);
    // No pump stands between the write and this check: the label must be updated while the
    // property change is being reported.
    EXPECT_EQ (panel.getRow (0)->xLabel.getText(), "X:333");

    // Without a canvas "+" does nothing.
    PanelRig alone (makeProject());
    alone.panel.getAddButton().triggerClick();
    AppTests::pumpMessages();
    EXPECT_EQ (alone.panel.getNumRows(), 0);
}
}
