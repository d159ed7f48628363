// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/Designer/ManagerTestSupport.h"

#include "designer/Managers/ContainerManager.h"
#include "designer/Managers/ManagerWindows.h"

#include "Parameters/GUITree.h"
#include "Parameters/Identifiers.h"
#include "Parameters/VUndoManager.h"
#include "Support/ImageFiles.h"
#include "Support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace ContainerManagerTests
{
using namespace AppTests;
using namespace ManagerTests;

namespace
{
    // Checks a dialog that edits the title, behaviour and three colours of one panel node in a
    // value tree. Some tests build the manager directly on a node; those that need real clicks
    // launch its window through a rig and are skipped without a display. Edits go from a control
    // into the tree, and the tests read the tree back to see that only the touched property
    // changed. Colours are written as soon as they are picked, a title only when its field loses
    // the focus.
    juce::ValueTree makePanel()
    {
        auto gui = createGUIState();
        auto panel = createPanelContainerState (0, 40, 40, "layer_1");
        // The parent tree lives only in this function. The returned node keeps itself alive by
        // reference count but has no parent afterwards.
        gui.appendChild (panel, nullptr);
        return panel;
    }

    /** A launched "Container Manager" dialog on a panel, closed when the test ends. */
    struct DialogRig
    {
        DialogRig()
            : window (ContainerManagerWindow::launch (panel)),
              manager (*dynamic_cast<ContainerManager*> (window->getContentComponent()))
        {
            // Lets messages posted while the window opened run before a test touches the controls.
            pumpMessages();
        }

        ~DialogRig()
        {
            // Call-outs go first, while the manager they were opened from still exists. The window
            // pointer is null if the test already closed the dialog, and deleting null does
            // nothing.
            dismissCallOuts();
            delete window.getComponent();
        }

        void pickColour (juce::Button& chooseButton, juce::Colour colour)
        {
            clickOn (chooseButton);
            auto* selector = waitForSelector ([this] { return manager.colourPicker.getSelector(); });
            // A failed assertion leaves only this helper, not the test that called it, so the
            // checks after the call still run.
            ASSERT_NE (selector, nullptr);
            // The selector reports the colour through a queued message. The pump must come before
            // the call-out is dismissed, or the selector would be gone before the colour reached
            // the manager.
            selector->setCurrentColour (colour, juce::sendNotification);
            pumpMessages();
            dismissCallOuts();
        }

        ScopedUndoHistory history;
        const Velmora::Testing::ScopedDisplayLock lock;
        // Members are built in this order: the panel must exist before the window is launched on
        // it, and the manager reference is taken from the window. Once the dialog has closed, the
        // reference must not be used.
        juce::ValueTree panel { makePanel() };
        juce::Component::SafePointer<ContainerManagerWindow> window;
        ContainerManager& manager;
    };
}

TEST (ContainerManager, ShowsDefaultsForWhatThePanelLacksAndWritesNothingOnItsOwn)
{
    ScopedUndoHistory history;
    auto panel = makePanel();
    // A deep copy, so later writes to the panel cannot change what it is compared with.
    const auto before = panel.createCopy();
    ContainerManager manager (panel);

    EXPECT_EQ (manager.nameField.getText(), "Panel 1");
    EXPECT_EQ (manager.behaviourBox.getText(), "Normal");
    EXPECT_EQ (manager.getColour (ContainerManager::header).getARGB(), 0xff3a3a3au);
    EXPECT_EQ (manager.getColour (ContainerManager::background).getARGB(), 0xff2a2a2au);
    EXPECT_EQ (manager.getColour (ContainerManager::border).getARGB(), 0xff4a4a4au);

    // Losing the focus and applying are the two moments when shown defaults could leak into the
    // tree. Neither may add a property, nor leave a step to undo.
    manager.nameField.focusLost (juce::Component::focusChangedByMouseClick);
    pumpMessages();
    manager.applyChanges();

    EXPECT_TRUE (panel.isEquivalentTo (before));
    EXPECT_FALSE (VUndoManager::getInstance()->canUndo());
}

TEST (ContainerManager, ReadsColoursStoredAsNumbersAlsoFromAProjectFile)
{
    auto panel = makePanel();
    panel.setProperty (IDs::headerColor, (juce::int64) 4280953386, nullptr);   // ff2a2a2a
    // Alpha 0 must survive the reading: the expected value is 0x00123456, not an opaque version of
    // it.
    panel.setProperty (IDs::bgColor, (juce::int64) 0x00123456, nullptr);
    panel.setProperty (IDs::borderColor, (juce::int64) 0xff102030, nullptr);
    panel.setProperty (IDs::behavior, 3, nullptr);

    // Saved and read back, the numbers are decimal text.
    const auto reread = juce::ValueTree::fromXml (panel.toXmlString());
    ASSERT_TRUE (reread[IDs::headerColor].isString());

    // The same expectations run on integer and on text values, so both forms must give the same
    // colours and behaviour.
    for (const auto& node : { panel, reread })
    {
        ContainerManager manager (node);
        EXPECT_EQ (manager.getColour (ContainerManager::header).getARGB(), 0xff2a2a2au);
        EXPECT_EQ (manager.getColour (ContainerManager::background).getARGB(), 0x00123456u);
        EXPECT_EQ (manager.getColour (ContainerManager::border).getARGB(), 0xff102030u);
        EXPECT_EQ (manager.behaviourBox.getText(), "Draggable Only");
    }
}

TEST (ContainerManager, StoresPickedColoursAsIntegersAtOnce)
{
    if (! Velmora::Testing::hasDisplay())
        GTEST_SKIP() << "needs a display";

    DialogRig rig;

    // ff2a2a2a is the colour shown for a panel without one, so another comes first.
    rig.pickColour (rig.manager.backgroundButton, juce::Colour (0xff112233));
    EXPECT_EQ ((juce::int64) rig.panel[IDs::bgColor], (juce::int64) 0xff112233);

    rig.pickColour (rig.manager.backgroundButton, juce::Colour (0xff2a2a2a));
    const auto stored = rig.panel[IDs::bgColor];
    // An opaque colour such as 4280953386 is above 2147483647, the largest 32-bit signed value, so
    // the type is checked as well as the number.
    EXPECT_TRUE (stored.isInt64()) << stored.toString();
    EXPECT_EQ ((juce::int64) stored, 4280953386);

    rig.pickColour (rig.manager.headerButton, juce::Colour (0x00ff8000));
    // With alpha 0 the number stays below 2^24 = 16777216: 0x00ff8000 is 16744448. A second
    // manager on the same node then shows that the transparency is read back.
    EXPECT_LT ((juce::int64) rig.panel[IDs::headerColor], 16777216);
    EXPECT_EQ (ContainerManager (rig.panel).getColour (ContainerManager::header).getAlpha(), 0) << "read back transparent";

    EXPECT_FALSE (rig.panel.hasProperty (IDs::borderColor)) << "only the picked slot is written";
    EXPECT_FALSE (VUndoManager::getInstance()->canUndo()) << "the container manager writes without undo";
}

TEST (ContainerManager, WritesOnlyTheFieldTheUserChanged)
{
    if (! Velmora::Testing::hasDisplay())
        GTEST_SKIP() << "needs a display";

    DialogRig rig;

    // Renamed elsewhere (the containers panel) while the dialog is open.
    rig.panel.setProperty (IDs::title, "Renamed", nullptr);

    rig.manager.behaviourBox.setSelectedId (2, juce::sendNotificationSync);
    rig.pickColour (rig.manager.borderButton, juce::Colour (0xff00ff00));
    // The user has not typed in the name field, so losing the focus must not write its text over
    // the title set from outside.
    rig.manager.nameField.focusLost (juce::Component::focusChangedByMouseClick);
    pumpMessages();

    EXPECT_EQ ((int) rig.panel[IDs::behavior], 2);
    EXPECT_EQ ((juce::int64) rig.panel[IDs::borderColor], (juce::int64) 0xff00ff00);
    EXPECT_EQ (rig.panel[IDs::title].toString(), "Renamed");
    EXPECT_FALSE (rig.panel.hasProperty (IDs::headerColor));

    // A behaviour changed elsewhere stays too when the user only types a title; the title is
    // written when the field loses the focus, here to a click on "Close".
    rig.panel.setProperty (IDs::behavior, 3, nullptr);
    // Emptied without a notification, so the typed characters are the whole new text and the
    // clearing itself does not count as an edit.
    rig.manager.nameField.setText ({}, juce::dontSendNotification);
    typeInto (rig.manager.nameField, "Filters");
    EXPECT_EQ (rig.panel[IDs::title].toString(), "Renamed") << "typing alone writes nothing";

    juce::Component::SafePointer<juce::Component> window (rig.window.getComponent());
    // The field must hold the focus first; otherwise the click on the button would take none away
    // and the title would not be written on that path.
    rig.manager.nameField.grabKeyboardFocus();
    clickOn (rig.manager.closeButton);

    EXPECT_TRUE (pumpUntil ([&] { return rig.panel[IDs::title].toString() == "Filters"; }))
        << rig.panel[IDs::title].toString();
    EXPECT_EQ ((int) rig.panel[IDs::behavior], 3);
    EXPECT_TRUE (pumpUntil ([&] { return window == nullptr; })) << "\"Close\" closes and releases the dialog";
}

TEST (ContainerManager, TheDialogShowsEveryRowWhole)
{
    if (! Velmora::Testing::hasDisplay())
        GTEST_SKIP() << "needs a display";

    // Declared before the rig, so it is destroyed after the dialog that is drawn with it.
    const ProgramLookAndFeel lookAndFeel;
    DialogRig rig;
    auto& manager = rig.manager;

    EXPECT_EQ (rig.window->getName(), "Container Manager");
    EXPECT_FALSE (rig.window->isCurrentlyModal());
    EXPECT_FALSE (rig.window->isResizable());

    for (auto* child : manager.getChildren())
    {
        EXPECT_TRUE (liesWithin (*child, manager)) << child->getBounds().toString();

        // Every pair of children is compared, so a row that grows into its neighbour fails with
        // both rectangles in the message.
        for (auto* other : manager.getChildren())
            EXPECT_TRUE (other == child || ! child->getBounds().intersects (other->getBounds()))
                << child->getBounds().toString() << " and " << other->getBounds().toString();
    }

    EXPECT_EQ (manager.closeButton.getBounds(), juce::Rectangle<int> (150, 300, 100, 30));
    EXPECT_EQ (manager.behaviourBox.getWidth(), 150);

    rig.panel.setProperty (IDs::headerColor, (juce::int64) 0xff3d7cb9, nullptr);
    // The colour was put into the tree directly, so the manager is told to load it before the
    // picture is taken.
    manager.loadFromContainer();
    pumpMessages();
    Velmora::Testing::saveScreenshot (*rig.window, "container-manager.png");
}
}
