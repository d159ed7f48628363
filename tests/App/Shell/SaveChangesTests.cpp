// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/ShellRig.h"
#include "Support/ShippedAssets.h"

#include "shell/Home/HomePage.h"
#include "shell/Project/ChangedOnDiskQuestion.h"
#include "shell/Project/SaveChangesQuestion.h"
#include "shell/Startup/QuitController.h"

#include "Parameters/Identifiers.h"
#include "Parameters/ProjectFile.h"
#include "Parameters/PresetParameters.h"
#include "Parameters/ProjectTree.h"
#include "Utils/FolderListing.h"

#include <gtest/gtest.h>

namespace SaveChangesTests
{
using namespace Velmora::Testing;

namespace
{
    // A tree without an instrument gives an empty string, as JUCE returns an invalid child and a
    // void property instead of failing.
    juce::String instrumentNameIn (const juce::ValueTree& project)
    {
        return project.getChildWithName (IDs::INSTRUMENT)[IDs::instrumentName].toString();
    }

    juce::String instrumentNameInFile (const juce::File& file)
    {
        // Reads the file from disk each time, so it shows what was really written. A file that
        // cannot be loaded gives "(unreadable)", which matches none of the expected names and
        // shows up in the failure message.
        const auto loaded = ProjectFile::load (file);
        return loaded.wasOk() ? instrumentNameIn (loaded.tree) : juce::String ("(unreadable)");
    }

    /** A hub whose project has its own file ("Own.vlmra", saved as "Saved") and then an unsaved
        edit ("Edited"), with another project ("Other.vlmra") on disk to open. */
    struct EditedProjectRig : ShellRig
    {
        // Members are initialised in the order they are declared, and `own` and `other` are built
        // from `folder`, so it has to stay first.
        TempFolder folder;
        const juce::File own = folder / "Own.vlmra", other = folder / "Other.vlmra";
        int quits = 0;
        // Quitting just raises the counter, so the test program keeps running and a test can tell
        // no quit, one quit and a repeated quit apart.
        QuitController quitController { [this] { return &hub(); }, [this] { ++quits; } };

        EditedProjectRig()
        {
            // As installed: the default images are there, so the first save warns of nothing.
            installShippedAssets();

            // Written straight to disk and not through the hub, so that the hub's project is not
            // tied to Other.vlmra.
            auto otherProject = createGreenDefaultAppState();
            otherProject.getChildWithName (IDs::INSTRUMENT).setProperty (IDs::instrumentName, "Other", nullptr);
            EXPECT_TRUE (ProjectFile::save (otherProject, other).wasOk());

            // The order matters: "Saved" is written to Own.vlmra, then "Edited" changes the tree
            // alone. File and memory now hold different names, which is how the tests tell whether
            // a save took place.
            rename ("Saved");
            EXPECT_TRUE (hub().getProjectFiles().writeProject (own));
            // A warning left open here would be modal and get in the way of the questions the
            // tests answer.
            EXPECT_EQ (hub().getProjectFiles().getAlertWindow(), nullptr) << hub().getProjectFiles().getLastWarningMessage();
            pump (20);
            rename ("Edited");
            EXPECT_TRUE (hub().getAppParameters().hasUnsavedChanges());
        }

        void rename (const juce::String& name)
        {
            hub().getState().getChildWithName (IDs::INSTRUMENT).setProperty (IDs::instrumentName, name, nullptr);
        }

        /** The question that is up: the hub's, or the quit request's. */
        juce::AlertWindow* question()
        {
            // An alert that the quit controller still holds but that is no longer modal has been
            // answered, so it is passed over and the hub's dialog is returned, which may be null.
            if (auto* quitting = quitController.getPendingAlert(); quitting != nullptr && quitting->isCurrentlyModal())
                return quitting;

            return hub().getSaveChangesQuestion().getDialog();
        }

        void answer (const juce::String& button)
        {
            // A failed ASSERT leaves just this helper. Callers that go on to another round check
            // for fatal failures themselves.
            auto* dialog = question();
            ASSERT_NE (dialog, nullptr);
            ASSERT_TRUE (dialog->isCurrentlyModal());
            EXPECT_EQ (dialog->getName(), "Save current instrument?");
            // The click is delivered as a message, so the pump lets the answer take effect before
            // the caller looks at the result.
            dialog->triggerButtonClick (button);
            pump (50);
        }
    };

    struct Way
    {
        const char* label;
        // Begins the replacement and returns while the question is still up; the test gives the
        // answer itself.
        std::function<void (EditedProjectRig&)> start;
        std::function<void (EditedProjectRig&)> afterProceeding;   // answers a chooser the way opens
        // Null for the way that quits, as no project follows it.
        const char* replacedBy;                                   // the instrument name once replaced
        bool quits;
    };
}

TEST (SaveChanges, EveryWayOfReplacingTheProjectAsksAndHonoursTheAnswer)
{
    // Five ways with three answers each make fifteen rounds. Open is the one that still needs a
    // file from the chooser once the question is answered; the others leave that step empty.
    const Way ways[] = {
        { "New", [] (EditedProjectRig& r) { r.hub().newProject(); }, {}, "DefaultInstrument", false },
        { "Open", [] (EditedProjectRig& r) { r.hub().loadProject(); },
          [] (EditedProjectRig& r) { ASSERT_TRUE (r.fileChooser->isPending()); r.fileChooser->answer (r.other); }, "Other", false },
        { "Open Recent", [] (EditedProjectRig& r) { r.hub().openRecentProject (r.other); }, {}, "Other", false },
        { "home-page open", [] (EditedProjectRig& r) { r.hub().getHomePage()->getContent().onProjectChosen (r.other.getFullPathName()); },
          {}, "Other", false },
        { "Quit", [] (EditedProjectRig& r) { r.quitController.systemRequestedQuit(); }, {}, nullptr, true },
    };

    const char* answers[] = { "Cancel", "Don't save", "Save" };

    for (const auto& way : ways)
    {
        // Declared as juce::String so that the comparisons below look at the text. With a plain
        // const char*, == would compare addresses.
        for (const juce::String answer : answers)
        {
            SCOPED_TRACE (juce::String (way.label) + ", " + answer);
            EditedProjectRig rig;
            // Stops the test if the rig's set-up or a helper in an earlier round failed fatally,
            // since such a failure does not leave the loop by itself.
            ASSERT_FALSE (testing::Test::HasFatalFailure());

            way.start (rig);
            // Nothing may happen while the question is up: the edited project is still in place
            // and no chooser has opened.
            EXPECT_EQ (instrumentNameIn (rig.hub().getState()), "Edited") << "replaced before the answer";
            EXPECT_FALSE (rig.fileChooser->isPending()) << "asked for a file before the answer";
            rig.answer (answer);

            // Cancel has to leave everything as it was: the edit and its unsaved mark, the older
            // name on disk, no chooser and no quit.
            if (answer == "Cancel")
            {
                EXPECT_EQ (instrumentNameIn (rig.hub().getState()), "Edited");
                EXPECT_TRUE (rig.hub().getAppParameters().hasUnsavedChanges());
                EXPECT_EQ (instrumentNameInFile (rig.own), "Saved");
                EXPECT_FALSE (rig.fileChooser->isPending());
                EXPECT_EQ (rig.quits, 0);
                continue;
            }

            // Save writes the project to its own file first, without asking where.
            EXPECT_EQ (instrumentNameInFile (rig.own), answer == "Save" ? "Edited" : "Saved");

            // Calling an empty std::function throws, so ways without a further step are skipped
            // here.
            if (way.afterProceeding)
                way.afterProceeding (rig);

            pump (100);

            if (way.quits)
            {
                // Exactly one: a request that goes through twice would fail as well.
                EXPECT_EQ (rig.quits, 1);
                EXPECT_FALSE (rig.fileChooser->isPending());
            }
            else
            {
                // replacedBy is null for Quit, so it may be read in this branch only.
                EXPECT_EQ (instrumentNameIn (rig.hub().getState()), juce::String (way.replacedBy));
            }
        }
    }
}

// Someone else saved the project's file after this program did. Every way of saving asks before
// it writes over that (Ctrl+S, "Save" before another project opens, "Save" on quitting): Cancel
// writes nothing and goes no further, Overwrite writes and goes on, Save As... writes where the
// chooser says and goes on. Before, each wrote at once.
TEST (SaveChanges, EveryWayOfSavingAsksBeforeItWritesOverAChangeOnDisk)
{
    // Unlike the table above, a way here may also answer the first question itself, so that each
    // one ends with the question about the changed file, or with a save that went wrong.
    struct SaveWay
    {
        const char* label;
        std::function<void (EditedProjectRig&)> start;
        const char* replacedBy;   ///< the instrument name once the way went on, or null
        bool quits;
    };

    const SaveWay ways[] = {
        { "Ctrl+S", [] (EditedProjectRig& r) { r.hub().saveProject(); }, nullptr, false },
        { "Save before Open Recent", [] (EditedProjectRig& r) { r.hub().openRecentProject (r.other); r.answer ("Save"); }, "Other", false },
        { "Save on quitting", [] (EditedProjectRig& r) { r.quitController.systemRequestedQuit(); r.answer ("Save"); }, nullptr, true },
    };

    // Finds the question by its title among whatever is modal. The save question is an AlertWindow
    // too and must not be taken for this one; with nothing modal the cast gives null.
    const auto changedOnDiskQuestion = []
    {
        auto* modal = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
        return modal != nullptr && modal->getName() == "Project Changed on Disk" ? modal : nullptr;
    };

    for (const auto& way : ways)
    {
        for (const juce::String answer : { "Cancel", "Overwrite", "Save As..." })
        {
            SCOPED_TRACE (juce::String (way.label) + ", " + answer);
            EditedProjectRig rig;
            ASSERT_FALSE (testing::Test::HasFatalFailure());

            // Saved past the hub, after the rig wrote the file itself. From here three names tell
            // the outcomes apart: "Theirs" on disk, "Edited" in memory and "Other" in the project
            // to be opened.
            auto theirs = createGreenDefaultAppState();
            theirs.getChildWithName (IDs::INSTRUMENT).setProperty (IDs::instrumentName, "Theirs", nullptr);
            ASSERT_TRUE (ProjectFile::save (theirs, rig.own).wasOk());

            way.start (rig);
            ASSERT_TRUE (pumpUntil ([&] { return changedOnDiskQuestion() != nullptr; })) << "written without asking";
            // The question must come before the write, so the other version is still in the file
            // while it is up.
            EXPECT_EQ (instrumentNameInFile (rig.own), "Theirs");
            changedOnDiskQuestion()->triggerButtonClick (answer);
            pump (100);

            // Cancel ends not just the save but also what was waiting for it: no other project is
            // opened and the program does not quit.
            if (answer == "Cancel")
            {
                EXPECT_EQ (instrumentNameInFile (rig.own), "Theirs");
                EXPECT_EQ (instrumentNameIn (rig.hub().getState()), "Edited");
                EXPECT_TRUE (rig.hub().getAppParameters().hasUnsavedChanges());
                EXPECT_EQ (rig.quits, 0);
                continue;
            }

            // Here a second step follows: opening or quitting waits for the chooser too. The name
            // is given without an extension and the file must appear as Elsewhere.vlmra.
            if (answer == "Save As...")
            {
                ASSERT_TRUE (rig.fileChooser->isPending());
                EXPECT_EQ (rig.quits, 0) << "quit before the chooser was answered";
                rig.fileChooser->answer (rig.folder / "Elsewhere");
                pump (100);
                EXPECT_EQ (instrumentNameInFile (rig.folder / "Elsewhere.vlmra"), "Edited");
            }

            // Overwrite alone changes the project's own file; after Save As... it still holds
            // "Theirs", with the edit in the other file.
            EXPECT_EQ (instrumentNameInFile (rig.own), answer == "Overwrite" ? "Edited" : "Theirs");
            EXPECT_EQ (rig.quits, way.quits ? 1 : 0);

            // Where another project was opened, its name proves that the way went on. Otherwise
            // the same project is still loaded and must now count as saved.
            if (way.replacedBy != nullptr)
                EXPECT_EQ (instrumentNameIn (rig.hub().getState()), juce::String (way.replacedBy));
            else
                EXPECT_FALSE (rig.hub().getAppParameters().hasUnsavedChanges());
        }
    }
}

TEST (SaveChanges, NothingUnsavedReplacesAtOnceAndAProjectWithoutAFileIsSavedAsFirst)
{
    {
        EditedProjectRig rig;
        // Saves the rig's "Edited" once more, so nothing is unsaved when the next project is
        // opened.
        ASSERT_TRUE (rig.hub().getProjectFiles().writeProject (rig.own));
        rig.hub().openRecentProject (rig.other);
        // No pump comes before these checks: with nothing to ask, the tree is replaced within the
        // call itself.
        EXPECT_EQ (rig.question(), nullptr);
        EXPECT_EQ (instrumentNameIn (rig.hub().getState()), "Other");
    }

    // A new project has no file: "Save" asks where, in the projects folder, and a name typed
    // without the extension gets it; only then the next project is opened.
    ShellRig rig;
    TempFolder folder;
    // A plain rig is used, as EditedProjectRig would already have given the project a file.
    rig.hub().getState().getChildWithName (IDs::INSTRUMENT).setProperty (IDs::instrumentName, "Fresh", nullptr);
    ASSERT_TRUE (rig.hub().getAppParameters().hasUnsavedChanges());

    rig.hub().newProject();
    auto* dialog = rig.hub().getSaveChangesQuestion().getDialog();
    ASSERT_NE (dialog, nullptr);
    dialog->triggerButtonClick ("Save");
    pump (50);
    ASSERT_TRUE (rig.fileChooser->isPending());
    // The suggestion is made from the instrument's name: "Fresh" becomes Fresh.vlmra in the
    // projects folder.
    EXPECT_EQ (rig.fileChooser->initialFile, ProjectFiles::getProjectsFolder().getChildFile ("Fresh.vlmra"))
        << "Save As offers the project's name";
    // The new project must not take over while the chooser is open, or there would be nothing left
    // to save.
    EXPECT_EQ (instrumentNameIn (rig.hub().getState()), "Fresh");

    // Answering the chooser does both steps before it returns: it writes Fresh Keys.vlmra and then
    // replaces the project, which is why nothing is pumped before the checks.
    rig.fileChooser->answer (folder / "Fresh Keys");
    EXPECT_EQ (instrumentNameInFile (folder / "Fresh Keys.vlmra"), "Fresh");
    // The extension has to be added before the write; a second file under the typed name would
    // mean it came too late.
    EXPECT_FALSE ((folder / "Fresh Keys").exists());
    EXPECT_NE (instrumentNameIn (rig.hub().getState()), "Fresh");
}

TEST (SaveChanges, ASaveAsThatIsCancelledChangesNothing)
{
    // A project as a file gives it back: its flags read as text, "0" for false.
    TempFolder folder;
    const auto file = folder / "Keys.vlmra";
    auto project = createGreenDefaultAppState();
    auto instrument = project.getChildWithName (IDs::INSTRUMENT);
    instrument.setProperty (IDs::encryptedSamples, "0", nullptr);
    ASSERT_TRUE (ProjectFile::save (project, file).wasOk());

    // This local type hides the Way of the other tests; its functions take a plain ShellRig, which
    // has no project file until one is opened.
    struct Way { const char* label; std::function<void (ShellRig&)> save; };
    const Way ways[] = {
        { "Save As", [] (ShellRig& rig) { rig.hub().saveProjectAs(); } },
        { "Save, the project's folder gone", [&folder] (ShellRig& rig)
          {
              // With its folder deleted after the project was opened, a plain Save has nowhere to
              // write and must open the chooser as Save As does.
              ASSERT_TRUE (Velmora::Platform::deleteRecursively (folder.getFile()));
              rig.hub().saveProject();
          } },
    };

    for (const auto& way : ways)
    {
        SCOPED_TRACE (way.label);
        // The second way deletes the folder, so each round creates it and writes the file again
        // before opening it. This also keeps the rounds independent of their order.
        folder.getFile().createDirectory();
        ASSERT_TRUE (ProjectFile::save (project, file).wasOk());

        ShellRig rig;
        rig.hub().openRecentProject (file);
        ASSERT_TRUE (pumpUntil ([&] { return ! rig.hub().isReloadPending(); }));
        // Gives the rebuilt pages time to finish before the state is copied, so that a late change
        // is not blamed on the cancelled save.
        pump (100);
        ASSERT_FALSE (rig.hub().getAppParameters().hasUnsavedChanges());
        // A deep copy, since the handle alone would change together with the project.
        const auto opened = rig.hub().getState().createCopy();

        way.save (rig);
        ASSERT_TRUE (rig.fileChooser->isPending());
        // An empty File is how a JUCE chooser reports that it was cancelled.
        rig.fileChooser->answer ({});
        pump (50);

        // Anything the save prepared in the tree before asking for a file would show here, as a
        // difference or as an unsaved mark.
        EXPECT_TRUE (rig.hub().getState().isEquivalentTo (opened));
        EXPECT_FALSE (rig.hub().getAppParameters().hasUnsavedChanges());
        EXPECT_FALSE (rig.window->getName().endsWith ("*"));
    }
}

TEST (SaveChanges, QuitSavesAProjectWithAFileToThatFile)
{
    EditedProjectRig rig;
    rig.quitController.systemRequestedQuit();
    rig.answer ("Save");

    EXPECT_FALSE (rig.fileChooser->isPending()) << "a project with a file was asked for a name";
    EXPECT_EQ (rig.quits, 1);
    EXPECT_EQ (instrumentNameInFile (rig.own), "Edited");
    // The project stays tied to its file, so the next start can find it again.
    EXPECT_EQ (rig.hub().getAppParameters().getLastEditedFile(), rig.own);
    // A save under a default name in the projects folder would mean the known file was ignored.
    EXPECT_FALSE (ProjectFiles::getProjectsFolder().getChildFile ("Instrument.vlmra").exists());
}

TEST (SaveChanges, ASecondCloseRequestWhileTheQuestionIsUpLeavesAWorkingWindow)
{
    EditedProjectRig rig;
    rig.quitController.systemRequestedQuit();
    // Kept to compare later: a repeated request must leave this very alert in place, not an equal
    // one that replaced it.
    auto* first = rig.quitController.getPendingAlert();
    ASSERT_NE (first, nullptr);
    ASSERT_TRUE (first->isCurrentlyModal());

    // The window's close button again, twice: the question stays the one that is up.
    rig.quitController.systemRequestedQuit();
    rig.quitController.systemRequestedQuit();
    EXPECT_EQ (rig.quitController.getPendingAlert(), first);
    // Counts modal components as well, because a second question stacked over the first would not
    // show in the pending pointer.
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 1);

    rig.answer ("Cancel");
    pump (50);

    // Nothing modal is left and the window takes input again: a key reaches its command.
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    // A modal component left behind without being visible would still block the hub, so this is
    // asked separately from the count.
    EXPECT_FALSE (rig.hub().isCurrentlyBlockedByAnotherModalComponent());
    // Reads through the pointer kept above, so the controller has to hide the answered alert and
    // keep the object for now.
    EXPECT_FALSE (first->isVisible());
    EXPECT_EQ (rig.quits, 0);

    auto* preset = rig.hub().getEngineHost()->getInstrumentParameters().getCurrentPreset();
    ASSERT_NE (preset, nullptr);
    // Counted before the key press: the command adds one layer, so a rise of exactly one shows
    // that the key arrived once.
    const auto layers = preset->getNumLayers();
    auto* peer = rig.window->getPeer();
    ASSERT_NE (peer, nullptr);
    // Sent through the window's peer, the way the system delivers keys, so a modal block or a lost
    // focus would stop it. commandModifier is Cmd on macOS and Ctrl elsewhere.
    peer->handleKeyPress (juce::KeyPress ('g', juce::ModifierKeys::commandModifier, 0));
    pump (50);
    EXPECT_EQ (preset->getNumLayers(), layers + 1);

    // And the question can be asked again, and answered.
    rig.quitController.systemRequestedQuit();
    // A controller that still took the first question for pending would not ask again, and the
    // quit would not be counted.
    rig.answer ("Don't save");
    EXPECT_EQ (rig.quits, 1);
}
}

namespace SaveChangesTests
{
// A question opens with the keyboard on one of its buttons, and a button with the keyboard
// answers Return itself: Return must give the answer the question names for it, never the
// first button's ("Don't save", "Overwrite"), which throws work away.
TEST (SaveChanges, ReturnGivesTheAnswerEachQuestionNamesForIt)
{
    ShellRig rig;

    struct Case
    {
        const char* label;
        // Opens the question, passes its result on as an int and returns the dialog, so one loop
        // can test both kinds.
        std::function<juce::AlertWindow* (std::function<void (int)>)> open;
        const char* returnAnswer;
        int expected;
    };

    // Both owners are declared outside the table because its lambdas hold them by reference and
    // the dialogs must outlive the call that opens them.
    std::unique_ptr<juce::AlertWindow> saveChanges;
    ChangedOnDiskQuestion changedOnDisk (nullptr);

    const Case cases[] = {
        { "Save current instrument?",
          [&] (std::function<void (int)> answered)
          {
              saveChanges = SaveChangesQuestion::createDialog ("Unsaved changes", nullptr);
              // The last argument keeps JUCE from deleting the window when it is dismissed; the
              // unique_ptr owns it, and it would otherwise be deleted twice.
              saveChanges->enterModalState (true, juce::ModalCallbackFunction::create ([answered] (int answer) { answered (answer); }), false);
              return saveChanges.get();
          },
          "Save", SaveChangesQuestion::save },
        { "Project Changed on Disk",
          [&] (std::function<void (int)> answered)
          {
              changedOnDisk.ask ("The file … was changed on disk since you opened it", [answered] (ChangedOnDiskQuestion::Answer answer) { answered (answer); });
              return changedOnDisk.getDialog();
          },
          "Save As...", ChangedOnDiskQuestion::saveAs },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // -1 means no answer yet. The wait below ends at zero or more, so the results of both
        // questions must not be negative.
        int answer = -1;
        auto* question = c.open ([&answer] (int given) { answer = given; });
        ASSERT_NE (question, nullptr);
        ASSERT_TRUE (question->isCurrentlyModal());

        // Where the keyboard goes as the question opens.
        auto* first = question->createKeyboardFocusTraverser()->getDefaultComponent (question);
        // If the focus went to something other than a button, the cast gives null and the test
        // stops before it presses Return.
        auto* button = dynamic_cast<juce::Button*> (first);
        ASSERT_NE (button, nullptr);
        // Checked before the key is pressed, so a wrong starting button is told apart from a
        // button that handles Return wrongly.
        EXPECT_EQ (button->getButtonText(), c.returnAnswer);

        // Return there answers the question.
        EXPECT_TRUE (static_cast<juce::Component*> (button)->keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
        // The key press just triggers the button; its click and the callback come later through
        // the message loop.
        ASSERT_TRUE (pumpUntil ([&] { return answer >= 0; }));
        EXPECT_EQ (answer, c.expected);
    }
}
}
