// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/Designer/ManagerTestSupport.h"

#include "designer/Managers/ManagerWindows.h"
#include "designer/Managers/TabManager.h"

#include "Parameters/ColourText.h"
#include "Parameters/GUITree.h"
#include "Parameters/Identifiers.h"
#include "Parameters/VUndoManager.h"
#include "Support/ImageFiles.h"
#include "Support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace TabManagerTests
{
using namespace AppTests;
using namespace ManagerTests;

namespace
{
    /** A tabbed container on a GUI tree, with its three pages "Page 1" to "Page 3" (no page
        colours of their own), and the undo history on and empty. */
    struct TabsRig
    {
        // Attaches the container without an undo manager, so the history is still empty when a
        // test begins.
        TabsRig()
        {
            gui.appendChild (container, nullptr);
        }

        juce::ValueTree tabs() const { return container.getChildWithName (IDs::TABS); }
        // ValueTree copies share one node, so a tab fetched here shows later edits. An index out
        // of range gives an invalid tree, not an error.
        juce::ValueTree tab (int i) const { return tabs().getChild (i); }
        static juce::UndoManager& history() { return *VUndoManager::getInstance(); }

        // Members are built in the order they are declared, so the history is in place before the
        // trees exist and is released after them.
        ScopedUndoHistory undoHistory;
        juce::ValueTree gui { createGUIState() };
        juce::ValueTree container { createTabbedContainerState (0, 1, 10, 10, 300, 200) };
    };

    // Accepts exactly 32 lower-case hex digits, the form juce::Uuid::toString gives. A text with
    // dashes or capitals fails.
    bool isUuidText (const juce::String& text)
    {
        return text.length() == 32 && text.containsOnly ("0123456789abcdef");
    }
}

TEST (TabManager, OpensOnAContainerWithoutTabsWithAnEmptyTabsNode)
{
    ScopedUndoHistory history;
    // A bare node without a TABS child, so the manager itself has to add one when it is
    // constructed.
    juce::ValueTree container (IDs::TABBEDCONTAINER);
    TabManager manager (container);

    ASSERT_TRUE (container.getChildWithName (IDs::TABS).isValid());
    EXPECT_EQ (container.getChildWithName (IDs::TABS).getNumChildren(), 0);
    EXPECT_EQ (manager.tabSelector.getNumItems(), 0);

    // triggerClick posts the click to the message queue, so nothing has happened until messages
    // are pumped. With no tab present, the click must be refused.
    manager.removeButton.triggerClick();
    pumpMessages();
    EXPECT_FALSE (VUndoManager::getInstance()->canUndo()) << "making TABS and a refused removal are no steps";
}

TEST (TabManager, AddTabTwiceGivesDistinctTabsAndOneUndoRemovesTheSecond)
{
    TabsRig rig;
    TabManager manager (rig.container);

    for (int i = 0; i < 2; ++i)
    {
        // Each click is pumped on its own, so the second tab is added after the first has been
        // handled.
        manager.addButton.triggerClick();
        pumpMessages();
    }

    ASSERT_EQ (rig.tabs().getNumChildren(), 5);
    // The rig starts with three pages, so the two new tabs are at indices 3 and 4.
    const auto first = rig.tab (3), second = rig.tab (4);

    for (const auto& tab : { first, second })
    {
        EXPECT_EQ (tab[IDs::tabName].toString(), "New Tab");
        EXPECT_EQ (tab[IDs::tabColor].toString(), "ff222222");
        EXPECT_EQ (tab[IDs::tabContentColor].toString(), "ff1a1a1a");
        EXPECT_TRUE (isUuidText (tab[IDs::tabId].toString())) << tab[IDs::tabId].toString();
    }

    // Both tabs have the same name and colours, so the id is what tells them apart. The check
    // after the undo relies on it too.
    EXPECT_NE (first[IDs::tabId].toString(), second[IDs::tabId].toString());
    EXPECT_EQ (manager.tabSelector.getSelectedItemIndex(), 4);
    EXPECT_EQ (manager.nameField.getText(), "New Tab");
    EXPECT_EQ (rig.history().getUndoDescription(), "Add New Tab");

    VUndoManager::undoLast();
    ASSERT_EQ (rig.tabs().getNumChildren(), 4);
    EXPECT_EQ (rig.tab (3)[IDs::tabId], first[IDs::tabId]);
}

TEST (TabManager, ShowingAnotherTabWritesNothing)
{
    TabsRig rig;
    // Copied before the manager is constructed, so a write made while it opens is caught as well.
    const auto before = rig.container.createCopy();
    TabManager manager (rig.container);

    ASSERT_EQ (manager.tabSelector.getNumItems(), 3);
    EXPECT_EQ (manager.nameField.getText(), "Page 1");

    // Page 1 is shown at the start, so the order 1, 2, 0 makes each step a real change of
    // selection.
    for (const auto index : { 1, 2, 0 })
    {
        manager.tabSelector.setSelectedItemIndex (index, juce::sendNotificationSync);
        pumpMessages();
        EXPECT_EQ (manager.nameField.getText(), "Page " + juce::String (index + 1));
        EXPECT_EQ (manager.tabColour, juce::Colour::fromString (rig.tab (index)[IDs::tabColor].toString()));
        EXPECT_EQ (manager.contentColour, manager.tabColour) << "a page without its own colour shows the tab colour";
    }

    // The name field losing the focus with nothing typed writes nothing either.
    manager.nameField.focusLost (juce::Component::focusChangedByMouseClick);
    pumpMessages();

    EXPECT_FALSE (rig.history().canUndo()) << rig.history().getUndoDescription();
    EXPECT_TRUE (rig.container.isEquivalentTo (before));
}

TEST (TabManager, EditsTheNameOfTheSelectedTabOneKeystrokeAtATime)
{
    TabsRig rig;
    TabManager manager (rig.container);
    manager.tabSelector.setSelectedItemIndex (1, juce::sendNotificationSync);

    // Clearing the name stores "Tab" and the tab's position, and the selector shows it.
    pressKey (manager.nameField, 'a', juce::ModifierKeys::ctrlModifier);
    pressKey (manager.nameField, juce::KeyPress::backspaceKey);
    pumpMessages();

    // The field stays empty although a fallback name is stored. The fallback counts from one, so
    // the tab at index 1 becomes "Tab 2".
    EXPECT_EQ (manager.nameField.getText(), "");
    EXPECT_EQ (rig.tab (1)[IDs::tabName].toString(), "Tab 2");
    EXPECT_EQ (manager.tabSelector.getItemText (1), "Tab 2");
    EXPECT_EQ (manager.tabSelector.getSelectedItemIndex(), 1);
    EXPECT_EQ (rig.history().getUndoDescription(), "Change Tab Properties");

    // Drops the step made by clearing, so the undo below concerns only the typed letters.
    rig.history().clearUndoHistory();
    typeInto (manager.nameField, "Mix");
    pumpMessages();

    EXPECT_EQ (manager.nameField.getText(), "Mix") << "typing is never overwritten by the stored name";
    EXPECT_EQ (rig.tab (1)[IDs::tabName].toString(), "Mix");
    EXPECT_EQ (manager.tabSelector.getText(), "Mix");
    EXPECT_FALSE (rig.tab (1).hasProperty (IDs::tabContentColor)) << "only the name changed";

    // Each keystroke is a step of its own.
    VUndoManager::undoLast();
    EXPECT_EQ (rig.tab (1)[IDs::tabName].toString(), "Mi");
}

TEST (TabManager, RemovingATabSelectsItsNeighbourAndKeepsTheLastOne)
{
    TabsRig rig;
    // Leaves two pages, removed without an undo manager and before the manager opens, so that
    // removal is no step.
    rig.tabs().removeChild (2, nullptr);
    TabManager manager (rig.container);

    // The last tab is selected, so after its removal index 1 no longer exists and the selection
    // has to move back to 0.
    manager.tabSelector.setSelectedItemIndex (1, juce::sendNotificationSync);
    manager.removeButton.triggerClick();
    pumpMessages();

    ASSERT_EQ (rig.tabs().getNumChildren(), 1);
    EXPECT_EQ (rig.tab (0)[IDs::tabName].toString(), "Page 1");
    EXPECT_EQ (manager.tabSelector.getSelectedItemIndex(), 0);
    EXPECT_EQ (rig.history().getUndoDescription(), "Remove Tab");

    manager.removeButton.triggerClick();
    pumpMessages();
    EXPECT_EQ (rig.tabs().getNumChildren(), 1) << "a tab always remains";

    // Removing the first of two selects the new first.
    manager.addButton.triggerClick();
    pumpMessages();
    manager.tabSelector.setSelectedItemIndex (0, juce::sendNotificationSync);
    manager.removeButton.triggerClick();
    pumpMessages();

    ASSERT_EQ (rig.tabs().getNumChildren(), 1);
    EXPECT_EQ (rig.tab (0)[IDs::tabName].toString(), "New Tab");
    // The selected index is 0 both before and after the removal, so the name field has to be
    // refreshed even though the index did not change.
    EXPECT_EQ (manager.nameField.getText(), "New Tab");
}

TEST (TabManager, ColoursPickedWithAlphaKeepItInTheEightDigitText)
{
    if (! Velmora::Testing::hasDisplay())
        GTEST_SKIP() << "needs a display";

    const Velmora::Testing::ScopedDisplayLock lock;
    TabsRig rig;
    auto* window = TabManagerWindow::launch (rig.container);
    // Closing deletes the window, so the raw pointer must not be used to find out whether it is
    // gone. The safe pointer turns null instead.
    juce::Component::SafePointer<juce::Component> safeWindow (window);
    auto& manager = *dynamic_cast<TabManager*> (window->getContentComponent());
    pumpMessages();

    // One colour is half transparent and the other fully transparent. Both must keep eight digits
    // here, unlike the shortened texts that drop leading zeros.
    const struct { juce::TextButton* button; const juce::Identifier& property; juce::Colour colour; const char* text; } picks[] {
        { &manager.tabColourButton, IDs::tabColor, juce::Colour (0x80ff0000), "80ff0000" },
        // Leading zeros kept: "263238" would read back as an opaque colour.
        { &manager.contentColourButton, IDs::tabContentColor, juce::Colour (0x00263238), "00263238" },
    };

    for (const auto& pick : picks)
    {
        clickOn (*pick.button);
        auto* selector = waitForSelector ([&] { return manager.colourPicker.getSelector(); });
        ASSERT_NE (selector, nullptr) << pick.text;
        // The history is empty before the first pick, so canUndo must be false. Before the second
        // it already holds the first pick's step, so true is expected.
        EXPECT_EQ (rig.history().canUndo(), pick.property != IDs::tabColor) << "opening the picker writes nothing";

        selector->setCurrentColour (pick.colour, juce::sendNotification);
        // sendNotification may deliver the change later through the message queue, so poll for the
        // stored text instead of reading it at once.
        EXPECT_TRUE (pumpUntil ([&] { return rig.tab (0)[pick.property].toString() == pick.text; }))
            << rig.tab (0)[pick.property].toString();
        EXPECT_EQ (rig.history().getUndoDescription(), "Change Tab Properties");
        // Closes this picker before the next button is clicked, so the next wait finds the new
        // selector and not the old one.
        dismissCallOuts();
    }

    EXPECT_EQ (manager.tabColour.getAlpha(), 0x80);
    EXPECT_EQ (ColourText::toColour (rig.tab (0)[IDs::tabContentColor].toString()).getARGB(), 0x00263238u);
    EXPECT_EQ (rig.tab (0)[IDs::tabName].toString(), "Page 1");

    clickOn (manager.closeButton);
    EXPECT_TRUE (pumpUntil ([&] { return safeWindow == nullptr; })) << "\"Close\" dismisses and deletes the dialog";
}

TEST (TabManager, TheDialogIsTallEnoughForItsBottomRow)
{
    if (! Velmora::Testing::hasDisplay())
        GTEST_SKIP() << "needs a display";

    // Declared before the window is launched, so it outlives the components that draw with it.
    const ProgramLookAndFeel lookAndFeel;
    const Velmora::Testing::ScopedDisplayLock lock;
    TabsRig rig;
    auto* window = TabManagerWindow::launch (rig.container);
    juce::Component::SafePointer<juce::Component> safeWindow (window);
    auto& manager = *dynamic_cast<TabManager*> (window->getContentComponent());
    pumpMessages (100);

    EXPECT_EQ (window->getName(), "Tab Manager");
    EXPECT_TRUE (window->isCurrentlyModal());
    EXPECT_FALSE (window->isResizable());
    EXPECT_EQ (manager.getHeight(), TabManager::preferredHeight);

    for (auto* child : manager.getChildren())
    {
        // Each child must lie inside the window and must not overlap a sibling. The comparison
        // with itself is passed over, since a component's bounds intersect themselves.
        EXPECT_TRUE (liesWithin (*child, *window)) << child->getName() << " " << child->getBounds().toString();

        for (auto* other : manager.getChildren())
            EXPECT_TRUE (other == child || ! child->getBounds().intersects (other->getBounds()))
                << child->getBounds().toString() << " and " << other->getBounds().toString();
    }

    for (auto* button : { &manager.addButton, &manager.removeButton, &manager.closeButton })
        EXPECT_EQ (button->getHeight(), 40) << button->getButtonText();

    // The list type is spelled out because the pointers have different component types, from which
    // a plain braced list could not deduce one.
    for (auto* row : std::initializer_list<juce::Component*> { &manager.nameField, &manager.tabColourButton, &manager.contentColourButton })
        EXPECT_EQ (row->getHeight(), 50);

    manager.tabSelector.setSelectedItemIndex (1, juce::sendNotificationSync);
    pumpMessages();
    Velmora::Testing::saveScreenshot (*window, "tab-manager.png");

    // The Escape key closes it.
    window->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_TRUE (pumpUntil ([&] { return safeWindow == nullptr; }));
    // Opening the dialog, switching to another tab and closing with Escape must together leave no
    // undo step.
    EXPECT_FALSE (rig.history().canUndo());
}
}
