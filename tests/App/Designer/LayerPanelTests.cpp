// SPDX-License-Identifier: GPL-3.0-or-later
// The layer list: row geometry, what mouse gestures, the header, the row menu and the rename
// popup tell the listener.
#include "App/Designer/LayerTestSupport.h"
#include "App/DesktopMouse.h"

#include "designer/Layers/LayerPanel.h"

#include "Support/ImageFiles.h"
#include "Support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace LayerPanelTests
{
using namespace LayerTests;
using DesignerTests::DesktopMouse;

namespace
{
    /** Three top-level layers, an expanded group holding a fourth, a collapsed group. */
    std::vector<LayerRow> sampleRows()
    {
        // Row and layer index part ways after the first group: Inner is row 4 but layer 3, and the
        // groups at rows 3 and 5 have ids instead. Middle starts hidden and locked, so its toggles
        // report the opposite change from those of the other layers.
        return { layerRow ("Front", 0), layerRow ("Middle", 1, 0, false, true), layerRow ("Back", 2),
                 groupRow ("Group", "g1"), layerRow ("Inner", 3, 1), groupRow ("Folded", "g2", 0, false) };
    }

    struct PanelRig
    {
        PanelRig()
        {
            panel.addListener (&listener);
            // A listener stored twice would record each call twice, and the exact texts compared
            // in the tests would no longer match.
            panel.addListener (&listener);   // once only
            panel.setLayers (sampleRows());
            panel.setActiveLayer (0);
        }

        // Members are destroyed in reverse order, so the listener goes before the panel. It has to
        // be removed here, or the panel would be left with a dangling pointer.
        ~PanelRig() { panel.removeListener (&listener); }

        LayerPanelContent& content() { return panel.getContent(); }
        juce::Point<float> centreOf (juce::Rectangle<int> r) { return r.getCentre().toFloat(); }
        LayerRowLayout row (int r) { return content().getRowLayout (r); }

        // Declared first, so the lock is taken before the panel exists and released after it is
        // gone.
        Velmora::Testing::ScopedDisplayLock displayLock;
        LayerPanel panel;
        RecordingListener listener;
    };

    juce::AlertWindow* findAlert()
    {
        // Searches the desktop's windows from the last to the first and gives null when no alert
        // is open, which the tests also use to wait for one to close.
        for (int i = juce::Desktop::getInstance().getNumComponents(); --i >= 0;)
            if (auto* alert = dynamic_cast<juce::AlertWindow*> (juce::Desktop::getInstance().getComponent (i)))
                return alert;

        return nullptr;
    }
}

TEST (LayerRowLayout, ColumnsFromTheLeftAndTheBarAgainstTheRightMargin)
{
    // The arguments are row, width and depth. From the left, 16 px at 4 and at 23, 20 px at 42 and
    // at 66, then the name from 90. On the right the bar of 50 ends 2 px short of 300, and the
    // name stops 2 px before the bar: 248 - 2 - 90 = 156.
    const auto top = LayerRowLayout::compute (0, 300, 0);
    EXPECT_EQ (top.row, juce::Rectangle<int> (0, 0, 300, 30));
    EXPECT_EQ (top.dragHandle, juce::Rectangle<int> (4, 7, 16, 16));
    EXPECT_EQ (top.expandArrow, juce::Rectangle<int> (23, 7, 16, 16));
    EXPECT_EQ (top.visibility, juce::Rectangle<int> (42, 5, 20, 20));
    EXPECT_EQ (top.lock, juce::Rectangle<int> (66, 5, 20, 20));
    EXPECT_EQ (top.opacity, juce::Rectangle<int> (248, 7, 50, 16));
    EXPECT_EQ (top.name, juce::Rectangle<int> (90, 2, 156, 26));

    // Three levels deep: everything from the eye on moves 36 px right; row 2 starts at y 60.
    const auto nested = LayerRowLayout::compute (2, 300, 3);
    // Three levels at 12 px each make the 36.
    EXPECT_EQ (nested.visibility.getX() - top.visibility.getX(), 36);
    EXPECT_EQ (nested.row.getY(), 60);
    // The bar is placed from the right edge, so depth does not move it; the name is what gets
    // shorter.
    EXPECT_EQ (nested.opacity.getRight(), 298);

    // Too narrow for all columns: nothing runs past the right margin or gets a negative width.
    const auto narrow = LayerRowLayout::compute (0, 70, 2);
    for (const auto& cell : { narrow.name, narrow.opacity })
    {
        // At depth 2 the name would start at 90 + 24 = 114, already past the width of 70, so both
        // cells have to be clamped.
        EXPECT_GE (cell.getWidth(), 0);
        EXPECT_LE (cell.getRight(), 70);
    }
}

TEST (LayerPanel, MouseGesturesOnRowsTellTheListener)
{
    if (! Velmora::Testing::hasDisplay())
        GTEST_SKIP() << "needs a display";

    PanelRig rig;
    DesktopMouse mouse (rig.panel, 320, 260);
    auto& content = rig.content();

    // Drag the first layer onto the third.
    mouse.drag (content, rig.centreOf (rig.row (0).name), { rig.centreOf (rig.row (1).name), rig.centreOf (rig.row (2).name) });
    // One message for the whole gesture: passing over the middle row reports nothing, and the
    // target is the row where the button is released.
    EXPECT_EQ (rig.listener.takeAll(), "layerMoved 0 2");
    EXPECT_FALSE (content.isDragging());

    // Onto a group row, onto itself and below the last row: nothing moves.
    for (auto target : { rig.centreOf (rig.row (3).name), rig.centreOf (rig.row (0).name), juce::Point<float> (100.0f, 200.0f) })
    {
        // Six rows of 30 px end at 180, so the point at y 200 has no row under it.
        mouse.drag (content, rig.centreOf (rig.row (0).name), { target });
        EXPECT_EQ (rig.listener.takeAll(), "") << target.toString();
    }

    // The cell is a pointer to a member of the layout, so one table can name any column and the
    // click works out its place from the row.
    struct Case { const char* label; int row; juce::Rectangle<int> LayerRowLayout::* cell; const char* expected; };
    // The order counts at the end: clicking layer 2 makes it active, and the same click again then
    // reports nothing. The listener only records and folds nothing, so "Folded" is still row 5
    // after the arrow of g1 was clicked.
    const Case cases[] = {
        { "eye of a shown layer",    0, &LayerRowLayout::visibility,  "layerVisibilityChanged 0 false" },
        { "eye of a hidden layer",   1, &LayerRowLayout::visibility,  "layerVisibilityChanged 1 true" },
        { "lock of a locked layer",  1, &LayerRowLayout::lock,        "layerLockChanged 1 false" },
        { "eye of a group",          3, &LayerRowLayout::visibility,  "groupVisibilityChanged g1 false" },
        { "lock of a group",         3, &LayerRowLayout::lock,        "groupLockChanged g1 true" },
        { "arrow of a group",        3, &LayerRowLayout::expandArrow, "groupExpandedChanged g1 false" },
        { "arrow of a folded group", 5, &LayerRowLayout::expandArrow, "groupExpandedChanged g2 true" },
        { "name of a group",         3, &LayerRowLayout::name,        "" },
        { "another layer",           2, &LayerRowLayout::name,        "activeLayerChanged 2" },
        { "the active layer",        2, &LayerRowLayout::name,        "" },
    };

    for (const auto& c : cases)
    {
        mouse.click (content, rig.centreOf (rig.row (c.row).*(c.cell)));
        EXPECT_EQ (rig.listener.takeAll(), c.expected) << c.label;
    }

    EXPECT_EQ (content.getActiveLayer(), 2);

    // The opacity bar: a press gives the value under the mouse (46 px inside the 50 px bar),
    // a drag follows it, and the ends clamp.
    const auto bar = rig.row (4).opacity;
    // Offset 0 is the left end of the 46 px that count, 2 px inside the bar.
    const auto at = [&] (int offset) { return juce::Point<float> ((float) (bar.getX() + 2 + offset), (float) bar.getCentreY()); };

    mouse.drag (content, at (10), { at (23), at (80) });
    // The press and both moves each report: 10 / 46 = 0.217, 23 / 46 = 0.5, and 80 / 46 is above
    // one and is held at 1. Row 4 is Inner, hence layer 3.
    EXPECT_EQ (rig.listener.takeAll(), "layerOpacityChanged 3 0.217 | layerOpacityChanged 3 0.500 | layerOpacityChanged 3 1.000");
    mouse.click (content, at (-1));
    EXPECT_EQ (rig.listener.takeAll(), "layerOpacityChanged 3 0.000");
    mouse.click (content, rig.centreOf (rig.row (3).opacity));
    // The centre of the bar is 25 px from its left edge, 23 of them counted, and 23 / 46 is a
    // half.
    EXPECT_EQ (rig.listener.takeAll(), "groupOpacityChanged g1 0.500");

    // A click below the rows does nothing.
    mouse.click (content, { 100.0f, 220.0f });
    EXPECT_EQ (rig.listener.takeAll(), "");

    Velmora::Testing::saveScreenshot (rig.panel, "layer-panel.png");
}

TEST (LayerPanel, HeaderButtonsAndTheDeleteRule)
{
    if (! Velmora::Testing::hasDisplay())
        GTEST_SKIP() << "needs a display";

    PanelRig rig;
    DesktopMouse mouse (rig.panel, 320, 260);

    mouse.click (rig.panel, rig.centreOf (rig.panel.getAddGroupButtonArea()));
    mouse.click (rig.panel, rig.centreOf (rig.panel.getDeleteButtonArea()));
    // The delete button works on the active layer, which the rig set to 0.
    EXPECT_EQ (rig.listener.takeAll(), "addGroupRequested | deleteLayerRequested 0");

    rig.panel.handleAddMenuResult (1);
    rig.panel.handleAddMenuResult (2);
    rig.panel.handleAddMenuResult (0);
    // Result 0 is what a popup menu gives when it is dismissed, so three results lead to two
    // requests only.
    EXPECT_EQ (rig.listener.takeAll(), "addLayerRequested | addGroupRequested");

    // A single listed layer, or no active one, cannot be deleted.
    rig.panel.setLayers ({ layerRow ("Only", 0), groupRow ("Group", "g1") });
    // Two rows are listed but just one of them is a layer; groups do not count towards the layers
    // that may be deleted.
    EXPECT_FALSE (rig.content().canDeleteLayer());
    mouse.click (rig.panel, rig.centreOf (rig.panel.getDeleteButtonArea()));
    rig.panel.setLayers ({});
    rig.panel.setActiveLayer (-1);
    mouse.click (rig.panel, rig.centreOf (rig.panel.getDeleteButtonArea()));
    EXPECT_EQ (rig.listener.takeAll(), "");
    // An empty list still fills the visible height of the viewport instead of shrinking to
    // nothing.
    EXPECT_EQ (rig.content().getHeight(), rig.panel.getViewport().getMaximumVisibleHeight());
}

TEST (LayerPanel, HeaderStripAndHoverFillFollowTheTheme)
{
    if (! Velmora::Testing::hasDisplay())
        GTEST_SKIP() << "needs a display";

    // Near-white strip and light blue hover in the light theme; black and ff2a2a2a in the dark.
    const struct { bool dark; juce::uint32 header, hover; } themes[] = {
        { false, 0xfff5f5f5, 0xffadd8e6 },
        { true,  0xff000000, 0xff2a2a2a },
    };

    for (const auto& theme : themes)
    {
        SCOPED_TRACE (theme.dark ? "dark" : "light");
        // Set before the rig is built, so the panel has the theme under test from its first paint.
        AppTheme::get().setDark (theme.dark);
        PanelRig rig;
        DesktopMouse mouse (rig.panel, 320, 260);
        const auto add = rig.panel.getAddButtonArea();

        mouse.move (rig.panel, rig.centreOf (add));
        auto shot = rig.panel.createComponentSnapshot (rig.panel.getLocalBounds());
        EXPECT_EQ (shot.getPixelAt (4, 4).getARGB(), theme.header);
        // One pixel inside the corner of the button shows the fill, away from the glyph in the
        // middle.
        EXPECT_EQ (shot.getPixelAt (add.getX() + 1, 1).getARGB(), theme.hover);

        // Over a row's eye: the same fill behind the glyph.
        const auto eye = rig.row (2).visibility;
        mouse.move (rig.content(), rig.centreOf (eye));
        // The snapshot is taken of the content itself, so the cell's coordinates can be used for
        // the pixel without converting them.
        shot = rig.content().createComponentSnapshot (rig.content().getLocalBounds());
        EXPECT_EQ (shot.getPixelAt (eye.getX() + 1, eye.getY() + 1).getARGB(), theme.hover);
    }

    // The theme object is shared by the whole process, so the dark theme is set again for the
    // tests that follow.
    AppTheme::get().setDark (true);
}

TEST (LayerPanel, RowMenuOffersAndDoesWhatItSays)
{
    PanelRig rig;
    auto& content = rig.content();
    // A copy of the rows the rig has set, which keeps the row handed to the menu independent of
    // the panel's own list.
    const auto rows = sampleRows();

    // What the menu of a layer and of a group offer.
    const auto itemsOf = [] (const juce::PopupMenu& menu)
    {
        juce::StringArray items;

        // The second argument makes the iterator go into submenus, which is why Root and the group
        // names follow "Move to Group:" in the expected text.
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        {
            const auto& item = it.getItem();

            // Disabled items are marked "(off)" and those with a submenu end in a colon, so one
            // string shows order, state and nesting.
            if (! item.isSeparator && item.text.isNotEmpty())
                items.add (item.text + (item.isEnabled ? "" : " (off)") + (item.subMenu == nullptr ? juce::String() : juce::String (":")));
        }

        return items.joinIntoString (", ");
    };

    EXPECT_EQ (itemsOf (content.buildContextMenu (rows[0])),
               "Rename Layer, Hide, Lock, Delete Layer, Move to Group:, Root, Group, Folded, Move to Top (off), Move to Bottom");
    // Middle is hidden and locked, so its entries read Show and Unlock.
    EXPECT_EQ (itemsOf (content.buildContextMenu (rows[1])),
               "Rename Layer, Show, Unlock, Delete Layer, Move to Group:, Root, Group, Folded, Move to Top, Move to Bottom");
    EXPECT_EQ (itemsOf (content.buildContextMenu (rows[3])), "Rename Group, Hide, Lock, Delete Group");

    const auto choices = content.getGroupChoices();
    ASSERT_EQ (choices.size(), 2u);   // the folded group itself is listed
    EXPECT_EQ (choices[1].groupId, "g2");

    struct Case { int result; int row; const char* expected; };
    // Results above moveToRoot count through the group choices: plus 1 is g1, plus 2 is g2, and
    // plus 9 is past the two groups and does nothing. Root itself sends an empty id. The bottom is
    // index 3, the last of four layers, and a layer already at the top sends no move.
    const Case cases[] = {
        { LayerPanelContent::moveToRoot,     4, "layerMovedToGroup 3 ''" },
        { LayerPanelContent::moveToRoot + 2, 0, "layerMovedToGroup 0 'g2'" },
        { LayerPanelContent::moveToRoot + 9, 0, "" },
        { LayerPanelContent::toggleVisible,  1, "layerVisibilityChanged 1 true" },
        { LayerPanelContent::toggleVisible,  3, "groupVisibilityChanged g1 false" },
        { LayerPanelContent::toggleLocked,   1, "layerLockChanged 1 false" },
        { LayerPanelContent::toggleLocked,   5, "groupLockChanged g2 true" },
        { LayerPanelContent::deleteRow,      2, "deleteLayerRequested 2" },   // the clicked one, not the active one
        { LayerPanelContent::deleteRow,      3, "deleteGroupRequested g1" },
        { LayerPanelContent::moveToTop,      2, "layerMoved 2 0" },
        { LayerPanelContent::moveToTop,      0, "" },
        { LayerPanelContent::moveToBottom,   0, "layerMoved 0 3" },
        { 0,                                 0, "" },
    };

    for (const auto& c : cases)
    {
        // The result is passed in directly, so no menu has to be opened and this test needs no
        // mouse.
        content.handleContextMenuResult (c.result, rows[(size_t) c.row], c.row, choices);
        EXPECT_EQ (rig.listener.takeAll(), c.expected) << "result " << c.result << " on row " << c.row;
    }

    // With a single listed layer "Delete Layer" is off and its result does nothing.
    rig.panel.setLayers ({ layerRow ("Only", 0) });
    EXPECT_EQ (itemsOf (content.buildContextMenu (content.getRows()[0])),
               "Rename Layer, Hide, Lock, Delete Layer (off), Move to Group:, Root, Move to Top (off), Move to Bottom");
    // The result is sent although the item is off, so the handler has to apply the delete rule
    // itself and not rely on the menu.
    content.handleContextMenuResult (LayerPanelContent::deleteRow, content.getRows()[0], 0, {});
    EXPECT_EQ (rig.listener.takeAll(), "");
}

TEST (LayerPanel, RenamePopupSendsTheTextAsTyped)
{
    if (! Velmora::Testing::hasDisplay())
        GTEST_SKIP() << "needs a display";

    PanelRig rig;
    DesktopMouse mouse (rig.panel, 320, 260);

    struct Case { int row; const char* typed; int button; const char* title; const char* expected; };
    // Button 1 accepts and 0 cancels. Text is sent untouched, so an empty name and the blanks
    // around " Pages " reach the listener, which is left to decide what to do with them.
    const Case cases[] = {
        { 2, "Backdrop", 1, "Rename Layer", "layerRenamed 2 'Backdrop'" },
        { 2, "",         1, "Rename Layer", "layerRenamed 2 ''" },
        { 3, " Pages ",  1, "Rename Group", "groupRenamed g1 ' Pages '" },
        { 0, "Ignored",  0, "Rename Layer", "" },
    };

    for (const auto& c : cases)
    {
        rig.content().showRenamePopup (c.row);
        auto* alert = findAlert();
        // Fatal, because the alert is used right after and a null pointer would end the whole test
        // run.
        ASSERT_NE (alert, nullptr);
        EXPECT_EQ (alert->getName(), c.title);
        // The editor starts with the current name. The listener only records, so the name of row 2
        // is the same in the second case as in the first.
        EXPECT_EQ (alert->getTextEditorContents ("name"), rig.content().getRows()[(size_t) c.row].name);

        // The text has to be in place before the alert is dismissed, since the answer is read from
        // the editor afterwards.
        alert->getTextEditor ("name")->setText (c.typed);
        alert->exitModalState (c.button);
        // The answer is delivered through the message loop, so messages are pumped until the alert
        // is gone before the calls are read.
        AppTests::pumpUntil ([] { return findAlert() == nullptr; });
        EXPECT_EQ (rig.listener.takeAll(), c.expected) << c.typed;
    }

    // A double click on a row opens the popup; a list gone before the answer hears nothing.
    {
        // Held by a pointer so that it can be destroyed halfway, while its popup is still open.
        auto doomed = std::make_unique<LayerPanelContent>();
        RecordingListener silent;
        doomed->addListener (&silent);
        doomed->setRows (sampleRows());
        doomed->showRenamePopup (0);
        auto* alert = findAlert();
        ASSERT_NE (alert, nullptr);
        doomed = nullptr;
        // Answered with the accepting button: a cancel would send nothing anyway and would not
        // show that the lost list is noticed.
        alert->exitModalState (1);
        AppTests::pumpUntil ([] { return findAlert() == nullptr; });
        EXPECT_TRUE (silent.calls.isEmpty());
    }
}
}
