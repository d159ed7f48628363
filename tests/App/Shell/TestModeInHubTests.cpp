// SPDX-License-Identifier: GPL-3.0-or-later
// The designer in the program: test mode (trying the face alone changes nothing in the project
// and marks nothing unsaved; edits made while trying it stay; every way of saving while trying
// writes what leaving test mode leaves), and undo and redo by their keys and menus, also across
// a save.
#include "App/AppTestSupport.h"
#include "App/ShellRig.h"

#include "designer/Page/GUIDesigner.h"
#include "designer/Properties/ImageFileButtons.h"
#include "shell/Commands/CommandTable.h"
#include "shell/Layout/AppNavigation.h"
#include "shell/Project/ProjectFiles.h"
#include "shell/Project/SaveChangesQuestion.h"
#include "shell/Startup/QuitController.h"

#include "shell/ComponentParentTabs.h"
#include "shell/EmbeddedImages.h"

#include "Parameters/Identifiers.h"
#include "Parameters/PresetParameters.h"
#include "Parameters/ProjectFile.h"
#include "Parameters/ProjectTree.h"
#include "Support/ImageFiles.h"

#include <gtest/gtest.h>

namespace TestModeInHubTests
{
using namespace Velmora::Testing;

namespace
{
    // A ShellRig with the real designer page in it. The page and the preset are asked of the hub
    // on each call and not kept, so after another project is opened they are those of the new one.
    struct TestModeRig : ShellRig
    {
        // The base takes an empty state and the services with the designer; the pump then lets
        // work posted during construction finish before a test begins.
        TestModeRig() : ShellRig ({}, servicesWithDesigner())
        {
            pump (200);
        }

        static ShellServices servicesWithDesigner()
        {
            // The designer is handed in as a factory, which the hub calls for its designer page.
            ShellServices services;
            services.makeGuiDesigner = GUIDesigner::create;
            return services;
        }

        // The cast holds because servicesWithDesigner has the page made by GUIDesigner::create.
        GUIDesigner& page() { return *dynamic_cast<GUIDesigner*> (hub().getGuiDesigner()); }
        // A ValueTree is a handle to a shared node, so a test that keeps the result sees later
        // changes by test mode in it. Comparing with an earlier moment needs createCopy.
        juce::ValueTree preset() { return hub().getDesignerPreset()->getPresetState(); }
        bool unsaved() { return hub().getAppParameters().hasUnsavedChanges(); }

        void setTestMode (bool on)
        {
            // The toggle belongs to the designer page, so that page is shown first and stays
            // shown; a test that wants the Sample Editor's rows has to go back there itself. The
            // synchronous notification runs the toggle's listeners before the call returns, and
            // the pump lets what they post run too.
            hub().setPage (MainComponent::guiDesignerPage);
            page().getTestModeToggle().setToggleState (on, juce::sendNotificationSync);
            pump (100);
        }

        /** Shows the Sample Editor page, whose rows show the preset's settings. */
        void showSampleEditor()
        {
            hub().setPage (MainComponent::sampleEditorPage);
            pump (300);
        }

        void markSaved()
        {
            // Tells the project it has been saved under this name without going through
            // writeProject, so a test can start from a project with no unsaved changes.
            hub().getAppParameters().projectSaved (folder / "Tried.vlmra");
            pump (50);
        }

        juce::PropertyComponent* row (const juce::String& name)
        {
            // Rows of the same name can exist on a page that is not shown, so a row counts only
            // while it is showing. The result is null when there is none.
            for (auto* r : AppTests::findRows (hub()))
                if (r->getName() == name && r->isShowing())
                    return r;

            return nullptr;
        }

        /** Waits until the shown choice row `name` shows `text` (its value has reached it). */
        bool rowShows (const juce::String& name, const juce::String& text)
        {
            return pumpUntil ([&]
            {
                // The row is looked up again on each try, so one that the page has rebuilt in the
                // meantime is not used through an old pointer. A missing row or one without a
                // combo box just means another try.
                auto* r = row (name);
                auto* box = r != nullptr ? dynamic_cast<juce::ComboBox*> (r->getChildComponent (0)) : nullptr;
                return box != nullptr && box->getText() == text;
            });
        }

        TempFolder folder;
    };
}

// The project is copied, test mode is entered and left with no edit in between, and the result is
// compared with the copy. The Sample Editor is shown in both states, because its rows are bound to
// the same preset and could write to it.
TEST (TestModeInHub, TryingTheFaceWithoutAnEditChangesNothingAndMarksNothingUnsaved)
{
    TestModeRig rig;
    ASSERT_NE (rig.hub().getDesignerPreset(), nullptr);

    // Values as a project file gives them back: numbers read as text.
    rig.preset().setProperty (IDs::pitchBendRange, "0.0", nullptr);
    // The text "0.0" is chosen on purpose: if leaving test mode gave back the number 0 instead,
    // the string comparison below would show it.
    rig.preset().setProperty (IDs::convReverbIR, "0.0", nullptr);
    rig.showSampleEditor();
    rig.markSaved();
    // A deep copy, taken after the page was shown and the project marked saved. Keeping the state
    // itself would keep a handle that changes along with it.
    const auto before = rig.hub().getState().createCopy();

    rig.setTestMode (true);
    // Shows that the test values really are in the preset, without which the checks for an
    // unchanged project would prove nothing.
    EXPECT_EQ ((int) rig.preset()[IDs::numVoices], 16);
    EXPECT_FALSE (rig.unsaved()) << "entering test mode is no edit";
    // The window's name ends with an asterisk while there are unsaved changes, so the flag and its
    // display are checked separately.
    EXPECT_FALSE (rig.window->getName().endsWith ("*"));

    // The Sample Editor's rows show the test values, then the values given back.
    rig.showSampleEditor();
    EXPECT_TRUE (rig.rowShows ("Pitch Bend Range", "12"));
    rig.setTestMode (false);
    rig.showSampleEditor();
    // The row shows the stored text "0.0" as its choice "0"; showing it must not write that
    // shorter form back, as the check on the preset's text confirms.
    EXPECT_TRUE (rig.rowShows ("Pitch Bend Range", "0"));
    pump (50);

    EXPECT_FALSE (rig.unsaved()) << "nor is leaving it";
    EXPECT_EQ (rig.preset()[IDs::pitchBendRange].toString(), "0.0");
    EXPECT_EQ (rig.preset()[IDs::convReverbIR].toString(), "0.0");
    // isEquivalentTo compares types, properties and children all the way down, where == would only
    // ask for the same node.
    EXPECT_TRUE (rig.hub().getState().getChildWithName (IDs::INSTRUMENT).isEquivalentTo (before.getChildWithName (IDs::INSTRUMENT)));
    EXPECT_TRUE (rig.hub().getState().getChildWithName (IDs::GUI).isEquivalentTo (before.getChildWithName (IDs::GUI)));
}

// Two edits are made during a trial, one through a linked knob and one through a settings row. The
// save, the export state and the preset after leaving all have to show the same mixture: edited
// values kept, trial values replaced by those from before.
TEST (TestModeInHub, EditsMadeWhileTestingStayAndASaveWritesWhatLeavingLeaves)
{
    TestModeRig rig;
    auto& page = rig.page();
    page.addLinkedKnob (560, 330, "Filter Cutoff", "");
    auto gui = page.getGuiTree();
    // The new knob is taken to be the last child; the check on its type catches a design that ends
    // in another node, such as IMAGES.
    auto knob = gui.getChild (gui.getNumChildren() - 1);
    ASSERT_TRUE (knob.hasType (IDs::KNOB));

    auto preset = rig.preset();
    // Taken before test mode is entered, since entering it overwrites both settings in this same
    // node.
    const auto reverbBefore = preset[IDs::reverbMix];
    const auto releaseBefore = preset[IDs::release];
    // Comes after the knob is added, so that adding it is not what makes the project unsaved
    // further down.
    rig.markSaved();

    rig.setTestMode (true);
    // Asserted before the edits: 1000 is the trial cutoff the next step waits to see replaced.
    ASSERT_EQ ((double) preset[IDs::reverbMix], 40.0);
    ASSERT_EQ ((double) preset[IDs::filterCutoff], 1000.0);

    // A linked knob turned on the tried face: the link takes it to the preset.
    knob.setProperty (IDs::componentValue, 0.75f, nullptr);
    // The link may deliver the value after setProperty has returned, so the test waits for the
    // cutoff to leave 1000 and only then notes the value it got.
    ASSERT_TRUE (AppTests::pumpUntil ([&] { return (double) preset[IDs::filterCutoff] != 1000.0; }));
    const auto cutoff = (double) preset[IDs::filterCutoff];

    // A setting changed on another page.
    rig.showSampleEditor();
    ASSERT_TRUE (pumpUntil ([&] { return rig.row ("Number of Voices") != nullptr; }));
    auto* voices = rig.row ("Number of Voices");
    // The index counts from 0 and the voices from 1, so choice 7 stands for 8 voices.
    AppTests::selectChoice (*voices, 7);
    pump (100);
    ASSERT_EQ ((int) preset[IDs::numVoices], 8);
    EXPECT_TRUE (rig.unsaved());

    // Saved while testing: the file holds the edits and, for the rest, the sound from before.
    const auto file = rig.folder / "Saved.vlmra";
    // Test mode stays on during this call, so the trial values have to be kept out of the file
    // while the live preset still holds them.
    ASSERT_TRUE (rig.hub().getProjectFiles().writeProject (file));
    EXPECT_FALSE (rig.unsaved());
    const auto loaded = ProjectFile::load (file);
    ASSERT_TRUE (loaded.wasOk()) << loaded.result.getErrorMessage();
    // The loaded tree consists of new nodes, so the matching preset is found by its position under
    // INSTRUMENT.
    const auto savedPreset = loaded.tree.getChildWithName (IDs::INSTRUMENT).getChild (preset.getParent().indexOf (preset));
    EXPECT_EQ ((int) savedPreset[IDs::numVoices], 8);
    // The cutoff has been through the file's text form, so it is compared with a small tolerance.
    EXPECT_NEAR ((double) savedPreset[IDs::filterCutoff], cutoff, 1.0e-6);
    EXPECT_EQ (savedPreset[IDs::reverbMix].toString(), reverbBefore.toString());
    EXPECT_EQ (savedPreset[IDs::release].toString(), releaseBefore.toString());
    EXPECT_EQ ((double) preset[IDs::reverbMix], 40.0) << "the face is still being tried";

    // An export takes the project as a save does.
    const auto exported = rig.hub().getStateAsSaved().getChildWithName (IDs::INSTRUMENT).getChild (preset.getParent().indexOf (preset));
    // No file is involved here: the state handed to an export has to have the trial values taken
    // out as well.
    EXPECT_EQ (exported[IDs::reverbMix].toString(), reverbBefore.toString());
    EXPECT_EQ ((int) exported[IDs::numVoices], 8);

    // Leaving keeps both edits, gives the rest back, and the project is what was saved.
    rig.setTestMode (false);
    EXPECT_EQ ((int) preset[IDs::numVoices], 8);
    EXPECT_NEAR ((double) preset[IDs::filterCutoff], cutoff, 1.0e-6);
    EXPECT_EQ (preset[IDs::reverbMix], reverbBefore);
    EXPECT_EQ (preset[IDs::release], releaseBefore);
    // Leaving changes the preset back to values the file already holds, so the unsaved mark must
    // not return.
    EXPECT_FALSE (rig.unsaved()) << "what is left is what was saved";
}

// Each way of saving starts from a rig of its own with the same project and the same trial edits.
// What differs is how the save is set off and which file then has to be read.
TEST (TestModeInHub, EveryWayOfSavingWritesWhatLeavingLeaves)
{
    // toOwnFile tells whether the save goes to the project's existing file or to the one picked in
    // the file chooser.
    struct Way { const char* label; std::function<void (TestModeRig&, QuitController&)> save; bool toOwnFile; };
    // An ASSERT inside one of these functions leaves only that function, and the loop then goes on
    // to its checks on the file.
    const Way ways[] = {
        { "Save", [] (TestModeRig& rig, QuitController&) { rig.hub().saveProject(); }, true },
        { "Save As", [] (TestModeRig& rig, QuitController&)
          {
              rig.hub().saveProjectAs();
              rig.fileChooser->answer (rig.folder / "Chosen.vlmra");
          }, false },
        { "quitting, then Save", [] (TestModeRig&, QuitController& quit)
          {
              quit.systemRequestedQuit();
              ASSERT_NE (quit.getPendingAlert(), nullptr);
              quit.getPendingAlert()->triggerButtonClick ("Save");
          }, true },
        { "New, then Save", [] (TestModeRig& rig, QuitController&)
          {
              rig.hub().newProject();
              ASSERT_NE (rig.hub().getSaveChangesQuestion().getDialog(), nullptr);
              rig.hub().getSaveChangesQuestion().getDialog()->triggerButtonClick ("Save");
          }, true },
    };

    for (const auto& way : ways)
    {
        SCOPED_TRACE (way.label);
        TestModeRig rig;
        int quits = 0;
        // The second function stands in for ending the program: it counts the calls, so the test
        // can tell whether the quit went through.
        QuitController quit { [&rig] { return &rig.hub(); }, [&quits] { ++quits; } };

        const auto own = rig.folder / "Own.vlmra";
        auto preset = rig.preset();
        auto layer = preset.getChildWithName (IDs::LAYER);
        ASSERT_TRUE (layer.isValid());
        auto sample = createSampleState (0, rig.folder / "kick.wav", 60, 0, 127, 0, 127);
        // The sample is part of the preset from here on, and the handle stays tied to it; the
        // fields set on it later are therefore changes to the project.
        layer.appendChild (sample, nullptr);
        // Gives the project a file of its own, so that a later plain save has a place to go
        // without asking for one.
        ASSERT_TRUE (rig.hub().getProjectFiles().writeProject (own));

        const auto presetIndex = preset.getParent().indexOf (preset);
        // Copied after the sample is added and before the trial starts, so it holds the settings
        // that a save has to write.
        const auto before = preset.createCopy();
        rig.setTestMode (true);
        ASSERT_EQ ((double) preset[IDs::reverbMix], 40.0);

        // Edits while trying the face: a setting, and a key in a sample's fields.
        preset.setProperty (IDs::numVoices, 8, nullptr);
        sample.setProperty (IDs::sampleIsEncrypted, true, nullptr);
        sample.setProperty (IDs::sampleEncryptionKey, "secret-key", nullptr);
        // The questions on quitting and on New only come up for a project with unsaved changes, so
        // two of the ways depend on this.
        ASSERT_TRUE (rig.unsaved());

        way.save (rig, quit);
        pump (100);

        const auto file = way.toOwnFile ? own : rig.folder / "Chosen.vlmra";
        const auto loaded = ProjectFile::load (file);
        ASSERT_TRUE (loaded.wasOk()) << loaded.result.getErrorMessage();
        const auto saved = loaded.tree.getChildWithName (IDs::INSTRUMENT).getChild (presetIndex);

        EXPECT_EQ ((int) saved[IDs::numVoices], 8);

        // Compared as text because values loaded from a file come back as text. These settings
        // were not edited, so the trial must leave no trace in them.
        for (const auto* id : { &IDs::reverbMix, &IDs::attack, &IDs::decay, &IDs::filterCutoff })
            EXPECT_EQ (saved[*id].toString(), before[*id].toString()) << id->toString() << ": the trial value was written";

        // The file's whole text is searched, so the key would be noticed in whichever node it had
        // been written.
        EXPECT_FALSE (file.loadFileAsString().contains ("secret-key"));
        // Only the way that began with a quit may end the program, and it has to do so once: 1
        // there, 0 for the rest.
        EXPECT_EQ (quits, juce::String (way.label).startsWith ("quitting") ? 1 : 0);
    }
}

// Each way begins with the same trial of a saved project that has an unsaved edit. Where another
// project opens, the test button has to be off and must work on the new preset; where the user
// backs out, the trial has to go on untouched.
TEST (TestModeInHub, AnotherProjectOpensOutOfTestModeAndTheTestButtonTriesOnlyIt)
{
    // Presses a button of the question about unsaved changes. The pump lets the dialog's result be
    // handled before the next step relies on it.
    const auto answer = [] (TestModeRig& rig, const juce::String& button)
    {
        ASSERT_NE (rig.hub().getSaveChangesQuestion().getDialog(), nullptr);
        rig.hub().getSaveChangesQuestion().getDialog()->triggerButtonClick (button);
        pump (50);
    };

    // leaves is false for the ways that end with the same project still open, which turns the
    // expected state of both toggles round.
    struct Way { const char* label; std::function<void (TestModeRig&, const juce::File&)> leave; bool leaves; };
    const Way ways[] = {
        { "New", [&] (TestModeRig& rig, const juce::File&) { rig.hub().newProject(); answer (rig, "Don't save"); }, true },
        { "Open", [&] (TestModeRig& rig, const juce::File& other)
          {
              rig.hub().loadProject();
              answer (rig, "Don't save");
              // The chooser opens some time after the question has been answered, so it is waited
              // for; an answer given before that would have no request to go to.
              ASSERT_TRUE (pumpUntil ([&] { return rig.fileChooser->isPending(); }));
              rig.fileChooser->answer (other);
          }, true },
        { "Open from the home page", [&] (TestModeRig& rig, const juce::File& other)
          {
              rig.hub().loadProjectFromFile (other);
              answer (rig, "Don't save");
          }, true },
        { "New, then Cancel", [&] (TestModeRig& rig, const juce::File&) { rig.hub().newProject(); answer (rig, "Cancel"); }, false },
        { "Open, then no file chosen", [&] (TestModeRig& rig, const juce::File&)
          {
              rig.hub().loadProject();
              answer (rig, "Don't save");
              ASSERT_TRUE (pumpUntil ([&] { return rig.fileChooser->isPending(); }));
              // An empty File is how the chooser reports that it was closed without a choice.
              rig.fileChooser->answer ({});
          }, false },
    };

    for (const auto& way : ways)
    {
        SCOPED_TRACE (way.label);
        TestModeRig rig;
        auto& testButton = rig.hub().getNavigation()->getTestButton();
        // The click is posted; it has been handled once the button shows the other state.
        const auto click = [&]
        {
            // The state is noted first, so the same helper serves for switching on and for
            // switching off.
            const auto was = testButton.getToggleState();
            testButton.triggerClick();
            ASSERT_TRUE (pumpUntil ([&] { return testButton.getToggleState() != was; }));
        };

        // A value of the user's in a saved project, which test mode then tries over.
        rig.preset().setProperty (IDs::reverbMix, 77.0, nullptr);
        const auto other = rig.folder / "Other.vlmra";
        // Written before the trial starts, so the project the Open ways read back holds 77 for the
        // reverb mix.
        ASSERT_TRUE (rig.hub().getProjectFiles().writeProject (other));
        rig.hub().setPage (MainComponent::guiDesignerPage);
        click();
        ASSERT_TRUE (rig.page().getTestModeToggle().getToggleState());
        // The trial value now covers the user's 77, which must not be lost or mixed up with the
        // next project's value.
        ASSERT_EQ ((double) rig.preset()[IDs::reverbMix], 40.0);
        rig.preset().setProperty (IDs::release, 0.9, nullptr);   // an edit: the question comes first

        way.leave (rig, other);
        // The other project is loaded after the call has returned, and preset() belongs to the old
        // project until then.
        ASSERT_TRUE (pumpUntil ([&] { return ! rig.hub().isReloadPending(); }));
        pump (100);

        // The button shows the state of the project now open.
        EXPECT_EQ (testButton.getToggleState(), ! way.leaves);
        // The button in the navigation and the toggle on the designer page show one state, so they
        // have to agree.
        EXPECT_EQ (rig.page().getTestModeToggle().getToggleState(), ! way.leaves);

        if (! way.leaves)
        {
            EXPECT_EQ ((double) rig.preset()[IDs::reverbMix], 40.0) << "still testing the same project";
            // The edit survives a cancelled change of project along with the trial.
            EXPECT_EQ ((double) rig.preset()[IDs::release], 0.9);
            continue;
        }

        // The next clicks try the new project and give it back as it was; nothing of the old
        // project's trial comes with them.
        const auto opened = rig.preset().createCopy();
        // 40 is the trial value, so finding it here would mean that the old project's trial had
        // run over into this one.
        EXPECT_NE ((double) opened[IDs::reverbMix], 40.0);
        click();
        EXPECT_TRUE (testButton.getToggleState());
        EXPECT_TRUE (rig.page().getTestModeToggle().getToggleState());
        EXPECT_EQ ((double) rig.preset()[IDs::reverbMix], 40.0);
        click();
        EXPECT_FALSE (testButton.getToggleState());
        EXPECT_FALSE (rig.page().getTestModeToggle().getToggleState());
        // On and off again has to give the new preset back exactly; values remembered from the old
        // project would show up as a difference here.
        EXPECT_TRUE (rig.preset().isEquivalentTo (opened));
    }
}

TEST (DesignerInHub, ASaveLeavesEveryStepOfTheUndoHistoryItsNodes)
{
    TestModeRig rig;
    auto& hub = rig.hub();
    hub.newProject();
    // The new project is loaded later than the call, so canvas and gui are fetched only once it is
    // in place. A handle taken before would stay with the closed project's tree.
    ASSERT_TRUE (pumpUntil ([&] { return ! hub.isReloadPending(); }));
    hub.setPage (MainComponent::guiDesignerPage);

    auto& canvas = *rig.page().getGUIView();
    auto gui = rig.page().getGuiTree();
    const auto count = [&gui] (const juce::Identifier& type)
    {
        // Only direct children of the design are counted, which is where the FONT, IMAGES and
        // LAYERS nodes sit.
        int n = 0;

        for (const auto& child : gui)
            n += child.hasType (type) ? 1 : 0;

        return n;
    };

    const auto layersOf = [&gui] { return gui.getChildWithName (IDs::LAYERS).getNumChildren(); };
    const auto file = rig.folder / "Steps.vlmra";

    // A label makes the first save embed a font after the design's elements.
    canvas.addLabel (40, 40);
    ASSERT_TRUE (hub.getProjectFiles().writeProject (file));
    // Without an embedded font the rest would not test what a save does to the positions of nodes
    // in the undo history.
    ASSERT_GT (count (IDs::FONT), 0);

    // A knob added after that save, then another save: one undo takes the knob and its layer.
    const auto knobs = canvas.getNumElements (ElementKind::knob);
    const auto layers = layersOf();
    canvas.addKnob (200, 200);
    // The first save has put its FONT nodes into the design, so the knob now comes after them.
    // Removing the node at a remembered position instead of the knob would take one of those.
    auto knob = gui.getChild (gui.getNumChildren() - 1);
    ASSERT_TRUE (knob.hasType (IDs::KNOB));
    // Counted before the second save, so the comparison after the undo catches a save that embeds
    // the font again as well as an undo that takes it away.
    const auto fonts = count (IDs::FONT);
    ASSERT_TRUE (hub.getProjectFiles().writeProject (file));

    VUndoManager::undoLast();
    // The handle keeps the removed knob alive, so it can still be asked for its parent; it has
    // none once it is out of the design.
    EXPECT_FALSE (knob.getParent().isValid()) << "the undo took something else than the knob";
    EXPECT_EQ (canvas.getNumElements (ElementKind::knob), knobs);
    EXPECT_EQ (layersOf(), layers);
    EXPECT_EQ (count (IDs::FONT), fonts);

    // Clear GUI, a save, and its undo: the face comes back with one IMAGES node.
    ASSERT_EQ (count (IDs::IMAGES), 1);
    // The save between the clear and its undo works on the cleared design. If the undo then put
    // the old nodes back beside those already there, the counts below would be 2.
    rig.page().clearDesign();
    ASSERT_TRUE (hub.getProjectFiles().writeProject (file));
    VUndoManager::undoLast();
    EXPECT_EQ (count (IDs::IMAGES), 1);
    EXPECT_EQ (count (IDs::LAYERS), 1);
}

TEST (DesignerInHub, UndoAndRedoAfterASaveLeaveEveryKnobItsOwnPicture)
{
    // Film strips of one file name in the folders A, B and C, dropped on knobs in the order
    // given. The first save names them apart; then the last drops are undone and redone, each
    // time followed by Ctrl+S, first with every file in place, then with B moved away.
    struct Case { const char* what; bool newProject; std::vector<int> dropOrder; int steps; };
    // Each number in dropOrder picks both a knob and a folder. With { 0, 2, 1 } the strip from A
    // goes on the first knob, C on the third, and B on the second as the last drop. steps is how
    // many drops are undone and redone.
    const Case cases[] = {
        { "a new project, two knobs, the second dropped last", true, { 0, 1 }, 1 },
        { "a new project, three knobs, the last two drops undone", true, { 0, 1, 2 }, 2 },
        { "the face the program starts with, two knobs", false, { 0, 1 }, 1 },
        { "the face the program starts with, three knobs, the second dropped last", false, { 0, 2, 1 }, 1 },
    };

    // Colours and folders run in parallel: A is blue, B green and C yellow, so one pixel tells
    // which file a picture came from.
    const juce::Colour colours[] = { juce::Colours::blue, juce::Colours::green, juce::Colours::yellow };
    const juce::String folders[] = { "A", "B", "C" };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TestModeRig rig;
        auto& hub = rig.hub();

        if (c.newProject)
        {
            hub.newProject();
            ASSERT_TRUE (pumpUntil ([&] { return ! hub.isReloadPending(); }));
        }

        hub.setPage (MainComponent::guiDesignerPage);
        auto& canvas = *rig.page().getGUIView();
        auto gui = rig.page().getGuiTree();
        // Set without an undo manager, so this preparation is not a step that Ctrl+Z could take
        // back.
        gui.setProperty (IDs::bgImageName, "", nullptr);

        // Keys are given to the window's peer, where the system delivers them, so they pass
        // through the program's own key handling.
        auto* peer = rig.window->getPeer();
        ASSERT_NE (peer, nullptr);
        const auto press = [&] (juce::juce_wchar key)
        {
            peer->handleKeyPress (juce::KeyPress (key, juce::ModifierKeys::commandModifier, 0));
            pump (20);
        };

        std::vector<juce::ValueTree> knobs;
        juce::StringArray own;

        for (size_t i = 0; i < c.dropOrder.size(); ++i)
        {
            // The knobs stand 150 apart, at 100, 250 and 400. The drop point of each has to meet
            // that knob and no other.
            canvas.addKnob (100 + 150 * (int) i, 100);
            knobs.push_back (gui.getChild (gui.getNumChildren() - 1));
            ASSERT_TRUE (knobs.back().hasType (IDs::KNOB));
            // Listed in knob order and not in drop order, because shown() below walks the design's
            // children in that order.
            own.add (colours[i].toString());
        }

        for (auto i : c.dropOrder)
        {
            // Each strip has the same file name in a different folder, so the name alone cannot
            // tell the embedded copies apart.
            const auto picture = (rig.folder / folders[i]).getChildFile ("wheel.png");
            ASSERT_TRUE (picture.getParentDirectory().createDirectory());
            juce::Image strip (juce::Image::ARGB, 40, 400, true);   // ten frames of 40 x 40
            strip.clear (strip.getBounds(), colours[i]);
            ASSERT_TRUE (Velmora::Testing::writeImageFile (strip, picture));

            // Built like the description an asset browser gives its drags. The var made from it
            // below holds the reference that keeps the object alive.
            auto* description = new juce::DynamicObject();
            description->setProperty ("source", "AssetBrowser");
            description->setProperty ("assetKind", "FilmstripImage");
            description->setProperty ("file", picture.getFullPathName());
            description->setProperty ("frameHeight", 40);
            description->setProperty ("numFrames", 10);
            const auto& knob = knobs[(size_t) i];
            // The position is the knob's corner plus 20 each way, a point inside the knob.
            const juce::DragAndDropTarget::SourceDetails details (juce::var (description), nullptr,
                                                                  { (int) knob[IDs::x] + 20, (int) knob[IDs::y] + 20 });
            ASSERT_TRUE (canvas.isInterestedInDragSource (details));
            canvas.itemDropped (details);
            // Confirms that this drop reached the intended knob, since the expected colours depend
            // on it.
            ASSERT_EQ (knob[IDs::stripImagePath].toString(), picture.getFullPathName());
        }

        // The colour each of these knobs shows from the embedded copies of a design alone.
        const auto shown = [] (const juce::ValueTree& design)
        {
            juce::StringArray found;
            // Pictures are found by the name each knob stores. Two knobs sharing a name would get
            // the same copy and so show the same colour.
            const auto images = design.getChildWithName (IDs::IMAGES);

            for (const auto& child : design)
                if (child.hasType (IDs::KNOB) && child[IDs::stripImagePath].toString().endsWith ("wheel.png"))
                    found.add (EmbeddedImages::decode (images.getChildWithName (child[IDs::stripImageName].toString()))
                                   .getPixelAt (5, 5).toString());

            return found.joinIntoString (" ");
        };

        // Ctrl+S; the face's own default pictures are not installed here, and the message
        // naming them is put away.
        const auto save = [&]
        {
            press ('s');
            // The project stops being unsaved once the write is done, so the file is not read
            // before that.
            ASSERT_TRUE (pumpUntil ([&] { return ! rig.unsaved(); }));
            // A message left open would be modal and would keep the next key presses from the
            // window.
            juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
            pump (20);
        };

        const auto file = rig.folder / "Wheels.vlmra";
        press ('s');
        // The project has no file yet, so the first Ctrl+S has to ask for one.
        ASSERT_TRUE (rig.fileChooser->isPending());
        rig.fileChooser->answer (file);
        ASSERT_TRUE (pumpUntil ([&] { return ! rig.unsaved(); }));
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        const auto saved = [&file] { return ProjectFile::load (file).tree.getChildWithName (IDs::GUI); };
        ASSERT_EQ (shown (saved()), own.joinIntoString (" "));
        // Number of copies after the first save. Later rounds must match it, which shows that
        // saving again reuses the copies instead of adding more.
        const auto images = saved().getChildWithName (IDs::IMAGES).getNumChildren();

        // Rounds 0 and 1 run with all the files in place, rounds 2 and 3 without folder B; each
        // pair repeats the same steps to show that the result settles.
        for (int round = 0; round < 4; ++round)
        {
            SCOPED_TRACE ("round " + juce::String (round));

            if (round == 2)
            {
                // The path stored for the green strip now leads nowhere, so from here on its
                // picture can only come from the copy in the project.
                ASSERT_TRUE ((rig.folder / "B").moveFileTo (rig.folder / "B moved"));
            }

            // As many redos follow as undos, for example z z y y with two steps, so the design
            // should end up as it was.
            for (int step = 0; step < c.steps; ++step)
                press ('z');

            for (int step = 0; step < c.steps; ++step)
                press ('y');

            save();

            EXPECT_EQ (shown (saved()), own.joinIntoString (" ")) << "in the file";
            EXPECT_EQ (saved().getChildWithName (IDs::IMAGES).getNumChildren(), images) << "one more copy";
            EXPECT_FALSE (hub.getProjectFiles().getFilesLeftOut().joinIntoString ("\n").contains ("wheel"));

            // assignComponentParentTabs changes the tree it is given, so it works on a copy here.
            auto exported = hub.getStateAsSaved().createCopy();
            assignComponentParentTabs (exported);
            EXPECT_EQ (shown (exported.getChildWithName (IDs::GUI)), own.joinIntoString (" ")) << "in the export";
        }
    }
}

TEST (DesignerInHub, AfterClearGUIAPictureStaysInTheProjectOnceItsFileIsGoneAndOneUndoGivesBackOneImagesNode)
{
    TestModeRig rig;
    auto& hub = rig.hub();
    hub.setPage (MainComponent::guiDesignerPage);
    auto& canvas = *rig.page().getGUIView();
    auto gui = rig.page().getGuiTree();
    auto* peer = rig.window->getPeer();
    ASSERT_NE (peer, nullptr);
    const auto press = [&] (juce::juce_wchar key)
    {
        peer->handleKeyPress (juce::KeyPress (key, juce::ModifierKeys::commandModifier, 0));
        pump (20);
    };

    const auto imagesNodes = [&gui]
    {
        juce::Array<juce::ValueTree> found;

        // Every matching child is collected, because getChildWithName would return the first one
        // and hide a second.
        for (const auto& child : gui)
            if (child.hasType (IDs::IMAGES))
                found.add (child);

        return found;
    };

    ASSERT_EQ (imagesNodes().size(), 1);
    // Kept as a handle to the very node, so that the end of the test can ask whether this one came
    // back and not merely one like it.
    const auto imagesBefore = imagesNodes()[0];
    // With an empty history, the descriptions checked below come from this test's own steps, and
    // undoing everything leads back to exactly this point.
    VUndoManager::getInstance()->clearUndoHistory();

    // Edit > Clear GUI, answered with OK (Escape first: nothing happens).
    for (const auto key : { juce::KeyPress::escapeKey, juce::KeyPress::returnKey })
    {
        ASSERT_TRUE (hub.perform (juce::ApplicationCommandTarget::InvocationInfo (CommandIDs::clearGUI)));
        auto* question = hub.getAlertWindow();
        ASSERT_NE (question, nullptr);
        // Called through juce::Component, where keyPressed is public.
        static_cast<juce::Component*> (question)->keyPressed (juce::KeyPress (key));
        pump (50);
    }

    // A single entry shows both that Escape left no step behind and that the clear is one step as
    // a whole.
    ASSERT_EQ (VUndoManager::getInstance()->getUndoDescriptions(), juce::StringArray ({ "Clear GUI" }));
    EXPECT_EQ (imagesNodes().size(), 1) << "the cleared face has a place for its pictures";

    // A knob, and "Load film-strip knob" set to B/wheel.png.
    const auto picture = (rig.folder / "B").getChildFile ("wheel.png");
    {
        juce::Image strip (juce::Image::ARGB, 40, 400, true);   // ten frames of 40 x 40
        strip.clear (strip.getBounds(), juce::Colours::green);
        ASSERT_TRUE (picture.getParentDirectory().createDirectory());
        ASSERT_TRUE (Velmora::Testing::writeImageFile (strip, picture));
    }

    canvas.addKnob (200, 200);
    auto knob = gui.getChild (gui.getNumChildren() - 1);
    ASSERT_TRUE (knob.hasType (IDs::KNOB));
    // The index given to the selection counts from 1, as compIndex does, hence the + 1.
    canvas.selectComponent (gui.indexOf (knob) + 1, false);
    auto& inspector = *rig.page().getUIEditor();
    // The inspector is given the rig's chooser, so the test can answer the file request that the
    // row makes.
    inspector.setFileChooser (rig.fileChooser);
    LoadImageButton* row = nullptr;
    ASSERT_TRUE (pumpUntil ([&]
    {
        // The inspector fills its rows some time after the selection, so they are searched again
        // on each try until the right one is there.
        for (auto* r : AppTests::findRows (inspector))
            if (r->getName() == "Load film-strip knob")
                row = dynamic_cast<LoadImageButton*> (r);

        return row != nullptr;
    }));
    row->buttonClicked();
    ASSERT_TRUE (rig.fileChooser->isPending());
    rig.fileChooser->answer (picture);
    // The picture's name is its file name without folder and extension, and it is the key under
    // which the save embeds it.
    ASSERT_EQ (knob[IDs::stripImageName].toString(), "wheel");

    // The picture the saved file and an export show for the knob, from their copies alone.
    const auto file = rig.folder / "Cleared.vlmra";
    const auto shown = [] (const juce::ValueTree& design)
    {
        // Taking the first knob is enough, as the cleared face holds just the one added here.
        const auto knobNode = design.getChildWithName (IDs::KNOB);
        return EmbeddedImages::decode (design.getChildWithName (IDs::IMAGES).getChildWithName (knobNode[IDs::stripImageName].toString()))
            .getPixelAt (5, 5).toString();
    };
    const auto saved = [&file] { return ProjectFile::load (file).tree.getChildWithName (IDs::GUI); };
    const auto exported = [&hub]
    {
        auto state = hub.getStateAsSaved().createCopy();
        assignComponentParentTabs (state);
        return state.getChildWithName (IDs::GUI);
    };

    // Ctrl+S (Save As the first time), then again once B/wheel.png has been moved away.
    press ('s');
    ASSERT_TRUE (rig.fileChooser->isPending());
    rig.fileChooser->answer (file);
    ASSERT_TRUE (pumpUntil ([&] { return ! rig.unsaved(); }));
    EXPECT_EQ (shown (saved()), juce::Colours::green.toString());

    // The path stored in the knob is now dead, so the next save has to keep the copy it already
    // has.
    ASSERT_TRUE ((rig.folder / "B").moveFileTo (rig.folder / "B moved"));
    knob.setProperty (IDs::x, 220, nullptr);   // an edit, so that Ctrl+S writes again
    press ('s');
    ASSERT_TRUE (pumpUntil ([&] { return ! rig.unsaved(); }));
    const auto* alert = hub.getProjectFiles().getAlertWindow();
    // The name is compared instead of the pointer, so a failure prints which message came up.
    EXPECT_EQ (alert != nullptr ? alert->getName() : juce::String(), "") << "no \"Saved Without Some Files\"";
    EXPECT_TRUE (hub.getProjectFiles().getFilesLeftOut().isEmpty()) << hub.getProjectFiles().getFilesLeftOut().joinIntoString ("\n");
    EXPECT_EQ (shown (saved()), juce::Colours::green.toString()) << "in the file";
    EXPECT_EQ (shown (exported()), juce::Colours::green.toString()) << "in the export";
    EXPECT_EQ (imagesNodes().size(), 1);

    // Undone back to before the clear: the face's own IMAGES node, once; redone: one again.
    while (VUndoManager::getInstance()->canUndo())
        VUndoManager::undoLast();

    ASSERT_EQ (imagesNodes().size(), 1);
    // == on ValueTrees compares identity: the undo has to put back the node that was there at the
    // start.
    EXPECT_EQ (imagesNodes()[0], imagesBefore);

    while (VUndoManager::getInstance()->canRedo())
        VUndoManager::redoLast();

    EXPECT_EQ (imagesNodes().size(), 1);
    // This looks at the live design, where the checks above read the file and the export. The redo
    // has to bring back the knob together with the embedded picture.
    EXPECT_EQ (shown (gui), juce::Colours::green.toString()) << "the project holds the copy";
}

TEST (DesignerInHub, TheEditMenusNudgeItemsDoNothing)
{
    TestModeRig rig;
    auto& hub = rig.hub();
    hub.setPage (MainComponent::guiDesignerPage);
    auto& canvas = *rig.page().getGUIView();
    auto gui = rig.page().getGuiTree();
    canvas.addKnob (100, 100);
    const auto knob = gui.getChild (gui.getNumChildren() - 1);
    canvas.selectComponent (gui.indexOf (knob) + 1, false);
    // A copy, because knob itself is a handle that would move along with any change.
    const auto before = knob.createCopy();
    // Taken after the knob is added, so that a step recorded by a nudge is the only thing that
    // could make a difference.
    const auto steps = VUndoManager::getInstance()->getUndoDescriptions();

    // perform returns true for a command that was taken, so the four items are accepted although
    // they change nothing.
    for (auto id : { CommandIDs::nudgeUp, CommandIDs::nudgeDown, CommandIDs::nudgeLeft, CommandIDs::nudgeRight })
        EXPECT_TRUE (hub.perform (juce::ApplicationCommandTarget::InvocationInfo (id)));

    // Gives a change made later through a posted message the time to show up before the
    // comparison.
    pump (50);
    EXPECT_TRUE (knob.isEquivalentTo (before));
    EXPECT_EQ (VUndoManager::getInstance()->getUndoDescriptions(), steps);
}

TEST (DesignerInHub, UndoAndRedoAnswerTheirKeysAndTheEditMenuShowsThem)
{
    TestModeRig rig;
    auto& hub = rig.hub();
    hub.setPage (MainComponent::guiDesignerPage);
    auto& canvas = *rig.page().getGUIView();
    const auto knobs = canvas.getNumElements (ElementKind::knob);
    canvas.addKnob (100, 100);
    ASSERT_EQ (canvas.getNumElements (ElementKind::knob), knobs + 1);

    auto* peer = rig.window->getPeer();
    ASSERT_NE (peer, nullptr);
    const auto ctrl = juce::ModifierKeys::commandModifier, shift = juce::ModifierKeys::shiftModifier;

    struct Key { const char* what; juce::KeyPress key; int knobsAfter; };
    // The rows build on each other and have to stay in this order. Starting from knobs + 1, the
    // count goes to knobs, back to knobs + 1, to knobs and again to knobs + 1, so each key has
    // something to undo or redo.
    const Key keys[] = {
        { "Ctrl+Z undoes the add",       juce::KeyPress ('z', ctrl, 0),         knobs },
        { "Ctrl+Y redoes it",            juce::KeyPress ('y', ctrl, 0),         knobs + 1 },
        { "Ctrl+Z again",                juce::KeyPress ('z', ctrl, 0),         knobs },
        { "Ctrl+Shift+Z redoes it too",  juce::KeyPress ('z', ctrl | shift, 0), knobs + 1 },
    };

    for (const auto& k : keys)
    {
        peer->handleKeyPress (k.key);
        // The command may run after the key press has returned, so the count is waited for. A key
        // that does nothing fails here with its own description.
        EXPECT_TRUE (pumpUntil ([&] { return canvas.getNumElements (ElementKind::knob) == k.knobsAfter; })) << k.what;
    }

    // The menu items are the commands themselves, so they show the keys the commands answer.
    const auto edit = hub.getMenuForIndex ("Edit");
    const auto keysOf = [&] (const juce::String& text)
    {
        juce::StringArray found;

        // The second argument makes the iterator go into submenus as well. An item counts only if
        // it is tied to the hub's command manager; one that merely carries the same text would
        // give no keys.
        for (juce::PopupMenu::MenuItemIterator it (edit, true); it.next();)
            if (it.getItem().text == text && it.getItem().commandManager == &hub.getCommandManager())
                for (const auto& key : hub.getCommandManager().getKeyMappings()->getKeyPressesAssignedToCommand (it.getItem().itemID))
                    found.add (key.getTextDescription().toLowerCase());

        return found;
    };

    EXPECT_EQ (keysOf ("Undo"), juce::StringArray ({ "ctrl + z" }));
    // Both redo keys are expected in the order in which the key mappings hold them, as the two
    // lists are compared entry by entry.
    EXPECT_EQ (keysOf ("Redo"), juce::StringArray ({ "ctrl + shift + z", "ctrl + y" }));
}
}
