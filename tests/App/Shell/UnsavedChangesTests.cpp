// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/ShellRig.h"

#include "shell/Startup/QuitController.h"

#include "Parameters/GUITree.h"
#include "Parameters/Identifiers.h"
#include "Parameters/ProjectFile.h"
#include "Parameters/ProjectTree.h"

#include <gtest/gtest.h>

namespace UnsavedChangesTests
{
using namespace Velmora::Testing;

namespace
{
    // Takes the first child of the given type at each level. The result shares its data with the
    // hub's state, so an edit made through it is an edit of the project. If a level is missing the
    // result is an invalid tree.
    juce::ValueTree firstLayer (juce::ValueTree state)
    {
        return state.getChildWithName (IDs::INSTRUMENT).getChildWithName (IDs::PRESET).getChildWithName (IDs::LAYER);
    }

    /** Marks the project saved, as after a save, so the next edit is seen on its own. The file
        named lies in the test's own home, so a later save in the same process never writes
        into the folder the tests run in. */
    void markSaved (MainComponent& hub)
    {
        hub.getAppParameters().projectSaved (juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("Project.vlmra"));
        pump (20);
    }

    // The quit callback only counts, so a test can go on after the program would have ended. The
    // controller looks up the hub when it needs it, and as a member of the derived struct it is
    // destroyed before the base destructor closes the window.
    struct QuitRig : ShellRig
    {
        int quits = 0;
        QuitController quitController { [this] { return &hub(); }, [this] { ++quits; } };

        // Writes a value that differs from the default name. Setting the same value again would
        // send no change, so a second call does not count as a new edit.
        void edit() { hub().getState().getChildWithName (IDs::INSTRUMENT).setProperty (IDs::instrumentName, "Edited", nullptr); }

        // Needs a dialog that has been raised. ASSERT_NE cannot be used here because it returns
        // void, and this method returns a reference.
        juce::AlertWindow& alert()
        {
            auto* pending = quitController.getPendingAlert();
            EXPECT_NE (pending, nullptr);
            return *pending;
        }

        /** Presses a key in the pending dialog and lets its answer arrive. */
        void press (int keyCode)
        {
            // The call goes through Component, where keyPressed is public; being virtual, it still
            // reaches the alert's own handler.
            static_cast<juce::Component&> (alert()).keyPressed (juce::KeyPress (keyCode));
            pump (50);
        }
    };
}

TEST (ShellUnsavedChanges, EveryProjectEditMarksTheProjectButTheSelectionDoesNot)
{
    ShellRig rig;
    auto& hub = rig.hub();
    auto state = hub.getState();

    // Starting (the engine reading the project, the default template) is no edit.
    pump (300);
    EXPECT_FALSE (hub.getAppParameters().hasUnsavedChanges());
    EXPECT_FALSE (rig.window->getName().endsWith ("*"));

    struct Case
    {
        const char* label;
        std::function<void()> edit;
        bool marksUnsaved;
    };

    // The rows run in order on one state, so their edits pile up. The last row writes to the same
    // GUI tree as the rows that must mark the project, so the selection has to be told apart by
    // its property, not by its branch.
    const Case cases[] = {
        { "instrument property", [&] { state.getChildWithName (IDs::INSTRUMENT).setProperty (IDs::companyName, "Acme", nullptr); }, true },
        { "layer property", [&] { firstLayer (state).setProperty (IDs::layerName, "Strings", nullptr); }, true },
        { "sample added", [&] { firstLayer (state).appendChild (createSampleState (0, juce::File ("/tmp/a.wav"), 60, 0, 127, 0, 127), nullptr); }, true },
        { "preset added", [&] { state.getChildWithName (IDs::INSTRUMENT).appendChild (createPresetState ("Second"), nullptr); }, true },
        { "GUI element moved", [&] { state.getChildWithName (IDs::GUI).getChild (0).setProperty (IDs::x, 123, nullptr); }, true },
        { "GUI element removed", [&] { auto gui = state.getChildWithName (IDs::GUI); gui.removeChild (gui.getNumChildren() - 1, nullptr); }, true },
        { "imported font", [&] { state.getChildWithName (IDs::GUI).appendChild (juce::ValueTree (IDs::IMPORTEDFONT), nullptr); }, true },
        { "EULA", [&] { state.setProperty (IDs::eula, "Terms", nullptr); }, true },
        { "designer selection", [&] { state.getChildWithName (IDs::GUI).setProperty (IDs::selectedComp, 3, nullptr); }, false },
    };

    for (const auto& c : cases)
    {
        // Without this reset the flag raised by the EULA row would still be set when the selection
        // row expects false.
        markSaved (hub);
        ASSERT_FALSE (hub.getAppParameters().hasUnsavedChanges());
        c.edit();
        // Nothing is pumped after the edit, so both the flag and the title's star have to follow
        // within the edit itself.
        EXPECT_EQ (hub.getAppParameters().hasUnsavedChanges(), c.marksUnsaved) << c.label;
        EXPECT_EQ (rig.window->getName().endsWith ("*"), c.marksUnsaved) << c.label << ": " << rig.window->getName();
    }
}

TEST (ShellQuit, QuitsAtOnceWithNothingUnsaved)
{
    QuitRig rig;
    markSaved (rig.hub());
    rig.quitController.systemRequestedQuit();
    EXPECT_EQ (rig.quits, 1);
    EXPECT_EQ (rig.quitController.getPendingAlert(), nullptr);
}

TEST (ShellQuit, AsksAndEscapeKeepsTheProgramRunning)
{
    QuitRig rig;
    rig.edit();
    // The rig's close handler only counts the request, so the controller has to be asked
    // separately below.
    rig.window->closeButtonPressed();
    EXPECT_EQ (rig.closeRequests, 1);

    rig.quitController.systemRequestedQuit();
    EXPECT_EQ (rig.alert().getName(), "Save current instrument?");
    EXPECT_TRUE (rig.alert().isCurrentlyModal());

    rig.press (juce::KeyPress::escapeKey);
    EXPECT_EQ (rig.quits, 0);
    // An answered alert is still returned by the controller; its visibility, not a null pointer,
    // shows that it was dismissed.
    EXPECT_FALSE (rig.alert().isVisible());
    EXPECT_FALSE (rig.fileChooser->isPending());
}

TEST (ShellQuit, ReturnSavesAndQuitsOnlyOnceTheFileIsWritten)
{
    QuitRig rig;
    rig.edit();
    rig.quitController.systemRequestedQuit();
    rig.press (juce::KeyPress::returnKey);

    // The chooser's fields below mean something only once a request has reached it, so the test
    // stops here otherwise.
    ASSERT_TRUE (rig.fileChooser->isPending());
    EXPECT_EQ (rig.fileChooser->title, "Choose a location to save your Velmora instrument...");
    EXPECT_EQ (rig.fileChooser->patterns, "*.vlmra");
    EXPECT_EQ (rig.fileChooser->initialFile.getParentDirectory(), ProjectFiles::getProjectsFolder());
    EXPECT_EQ (rig.fileChooser->initialFile.getFileName(), "Edited.vlmra") << "the project's name is offered";

    // A cancelled chooser leaves the program running.
    rig.fileChooser->answer ({});
    // The edit is still unsaved after the cancel, so the next quit request must ask again from the
    // start.
    EXPECT_EQ (rig.quits, 0);

    TempFolder temp;
    const auto target = temp / "Mine.vlmra";
    rig.quitController.systemRequestedQuit();
    rig.press (juce::KeyPress::returnKey);
    rig.fileChooser->answer (target);

    // The chooser's callback runs inside answer, so the file is written and the quit is counted by
    // the time it returns. A count of 1 also shows that the cancelled attempt left no late quit
    // behind.
    EXPECT_EQ (rig.quits, 1);
    const auto loaded = ProjectFile::load (target);
    ASSERT_TRUE (loaded.wasOk()) << loaded.result.getErrorMessage();
    EXPECT_EQ (loaded.tree.getChildWithName (IDs::INSTRUMENT)[IDs::instrumentName].toString(), "Edited");
    EXPECT_FALSE (rig.hub().getAppParameters().hasUnsavedChanges());
}

TEST (ShellQuit, AFailedSaveSaysWhyAndKeepsTheProgramRunning)
{
    QuitRig rig;
    rig.edit();
    rig.quitController.systemRequestedQuit();
    rig.press (juce::KeyPress::returnKey);

    TempFolder temp;
    ASSERT_TRUE ((temp / "plain.txt").replaceWithText ("a file, not a folder"));
    // The chosen path has a plain file as its parent, so the save cannot create it, whatever
    // rights the test runs with.
    rig.fileChooser->answer ((temp / "plain.txt").getChildFile ("Mine.vlmra"));

    EXPECT_EQ (rig.quits, 0);
    // The pending alert is now the error message, no longer the question that Return answered.
    EXPECT_EQ (rig.alert().getName(), "Could not save");
    EXPECT_TRUE (rig.alert().isVisible());
    EXPECT_TRUE (rig.hub().getAppParameters().hasUnsavedChanges());
}

TEST (ShellQuit, DontSaveQuitsWithoutWriting)
{
    QuitRig rig;
    rig.edit();
    rig.quitController.systemRequestedQuit();

    // "Don't save" has no key: click it.
    auto* button = dynamic_cast<juce::Button*> (rig.alert().getChildComponent (0));

    // Finds the button by its text, so the test does not depend on the order of the alert's
    // children.
    for (auto* child : rig.alert().getChildren())
        if (auto* b = dynamic_cast<juce::Button*> (child); b != nullptr && b->getButtonText() == "Don't save")
            button = b;

    ASSERT_NE (button, nullptr);
    button->triggerClick();
    // triggerClick posts the click to the message loop, so the quit arrives only after pumping.
    // The default limit is 500 rounds of 20 ms, 10 seconds.
    pumpUntil ([&] { return rig.quits > 0; });
    EXPECT_EQ (rig.quits, 1);
    EXPECT_FALSE (rig.fileChooser->isPending());
}

TEST (ShellQuit, TheQuitSaveGivesElementsOnATabbedContainerTheirTab)
{
    QuitRig rig;
    auto gui = rig.hub().getState().getChildWithName (IDs::GUI);
    auto container = createTabbedContainerState (0, 1, 0, 0, 300, 200);
    // Follows the container's active index to a child of TABS and keeps that tab's id, to compare
    // with the saved file.
    const auto activeTab = container.getChildWithName (IDs::TABS).getChild (container[IDs::activeTabIndex])[IDs::tabId].toString();
    gui.appendChild (container, nullptr);

    juce::ValueTree knob (IDs::KNOB);
    knob.setProperty (IDs::x, 10, nullptr);
    knob.setProperty (IDs::y, 10, nullptr);
    knob.setProperty (IDs::w, 40, nullptr);
    knob.setProperty (IDs::h, 40, nullptr);
    knob.setProperty (IDs::linkID, "the knob on the container", nullptr);
    // The knob becomes a sibling of the container and carries no parentTabId. Its area runs from
    // 10 to 50 on both axes, and its linkID serves to find it again after loading.
    gui.appendChild (knob, nullptr);

    rig.quitController.systemRequestedQuit();
    rig.press (juce::KeyPress::returnKey);
    TempFolder temp;
    rig.fileChooser->answer (temp / "Tabs.vlmra");

    EXPECT_EQ (rig.quits, 1);
    const auto loaded = ProjectFile::load (temp / "Tabs.vlmra");
    ASSERT_TRUE (loaded.wasOk()) << loaded.result.getErrorMessage();
    const auto savedKnob = loaded.tree.getChildWithName (IDs::GUI).getChildWithProperty (IDs::linkID, "the knob on the container");
    ASSERT_TRUE (savedKnob.isValid());
    // The test never sets this property, so the value must have been filled in on the way through
    // the quit save.
    EXPECT_EQ (savedKnob[IDs::parentTabId].toString(), activeTab);
}
}
