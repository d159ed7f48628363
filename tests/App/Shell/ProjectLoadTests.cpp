// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/ProjectTestSupport.h"
#include "App/ShellRig.h"

#include "mapping/Editor/MappingEditor.h"
#include "shell/Project/ProjectFileIO.h"
#include "shell/Project/ProjectOpenTrace.h"
#include "shell/Resolving/MissingSampleCheck.h"

#include "DSP/VisualEQBandRecords.h"
#include "Parameters/GUITree.h"
#include "Parameters/Identifiers.h"
#include "Parameters/ProjectTree.h"
#include "Parameters/VUndoManager.h"
#include "Parameters/VelmoraAppParameters.h"

namespace ProjectLoadTests
{
using namespace Velmora::Testing;

namespace
{
    /** A project file whose instrument has the given name, with one sample whose file is gone. */
    juce::File writeProject (const juce::File& file, const juce::String& instrumentName, bool withMissingSample)
    {
        // A ValueTree is a handle to shared data, so edits made through `instrument` land in
        // `project`, which is what gets saved below.
        auto project = createProjectState();
        auto instrument = project.getChildWithName (IDs::INSTRUMENT);
        instrument.setProperty (IDs::instrumentName, instrumentName, nullptr);

        // The sample's parent is found by position, so a different child order in the default tree
        // would put it elsewhere. gone.wav is named beside the project file but not created here.
        if (withMissingSample)
            instrument.getChild (0).getChild (0).appendChild (
                createSampleState (0, file.getSiblingFile ("gone.wav"), 60, 0, 127, 0, 127), nullptr);

        // EXPECT and not ASSERT, because gtest's ASSERT macros need a function that returns void.
        // A failed write is reported and the path is still returned.
        EXPECT_TRUE (ProjectFileIO::saveValueTree (project, file, true));
        return file;
    }

    juce::String engineInstrumentName (MainComponent& hub)
    {
        // Asks the sampler's own parameters and not the project tree, so a tree that was replaced
        // without the engine following shows up as two different names.
        return hub.getEngineHost()->getSampler().getInstrumentParameters().getInstrumentName();
    }

    juce::String effectsInstrumentName (MainComponent& hub)
    {
        // The effects are asked separately from the sampler, so a reload that reaches just one of
        // the two fails the test.
        return hub.getEngineHost()->getEffects().getInstrumentParameters().getInstrumentName();
    }
}

TEST (ProjectLoad, StartsWithTheLastEditedProjectInTheEngineAndChecksItsSamples)
{
    // Both folders are redirected before the settings and the rig exist. Locals are destroyed in
    // reverse order, so the redirection also outlasts them.
    RedirectedFolder appData (Velmora::Platform::Folder::userApplicationData);
    RedirectedFolder traces (Velmora::Platform::Folder::traces);
    TempFolder folder;
    const auto file = writeProject (folder / "Remembered.vlmra", "Auto Loaded", true);

    {
        // This object is gone before the rig is built. The hub can therefore learn of the file
        // just from what loadProjectFile left behind.
        VelmoraAppParameters settings (nullptr);
        settings.loadProjectFile (file);
    }

    // No test line opens a project after this; all that is checked below comes from start-up.
    ShellRig rig;

    // The title is the file's name without its extension: Remembered.vlmra gives "Velmora -
    // Remembered", with no trailing "*".
    EXPECT_EQ (rig.window->getName(), "Velmora - Remembered");
    EXPECT_EQ (rig.hub().getState().getChildWithName (IDs::INSTRUMENT)[IDs::instrumentName].toString(), "Auto Loaded");
    EXPECT_EQ (engineInstrumentName (rig.hub()), "Auto Loaded");
    EXPECT_EQ (effectsInstrumentName (rig.hub()), "Auto Loaded");

    // Neither the check nor its dialog has to exist when the rig is ready, so each poll tests the
    // check for null before it asks for the window.
    ASSERT_TRUE (pumpUntil ([&] { return rig.hub().getMissingSampleCheck() != nullptr
                                      && rig.hub().getMissingSampleCheck()->getDialogWindow() != nullptr; }));
    EXPECT_EQ (rig.hub().getMissingSampleCheck()->getDialogWindow()->getName(), "Missing Samples found");
}

TEST (ProjectLoad, OpeningRebuildsTheEngineAndEffectsAndTracesTheReload)
{
    RedirectedFolder traces (Velmora::Platform::Folder::traces);
    TempFolder folder;
    const auto file = writeProject (folder / "Opened.vlmra", "Opened One", false);
    ShellRig rig;

    // The edit below goes through the shared undo manager and does two jobs: it makes the project
    // unsaved, and it leaves a step that opening another project has to clear.
    auto* undo = VUndoManager::get();
    undo->beginNewTransaction ("Rename");
    rig.hub().getState().getChildWithName (IDs::INSTRUMENT).setProperty (IDs::instrumentName, "Edited", undo);
    ASSERT_TRUE (undo->canUndo());

    // The edit is unsaved, so Open asks first; this test throws it away.
    rig.hub().loadProject();
    auto* question = rig.hub().getSaveChangesQuestion().getDialog();
    ASSERT_NE (question, nullptr);
    // JUCE delivers a triggered click as a message, so the answer takes effect during the pump and
    // not within this call.
    question->triggerButtonClick ("Don't save");
    pump (50);

    ASSERT_TRUE (rig.fileChooser->isPending());
    EXPECT_EQ (rig.fileChooser->title, "Choose an existing Velmora Project");
    EXPECT_EQ (rig.fileChooser->initialFile, ProjectFiles::getProjectsFolder());
    rig.fileChooser->answer (file);

    // Nothing is pumped between the chooser's answer and these two checks: the undo history is
    // cleared at once, while the engine's reload is still waiting for the message loop.
    EXPECT_FALSE (undo->canUndo());
    EXPECT_TRUE (rig.hub().isReloadPending());
    ASSERT_TRUE (pumpUntil ([&] { return ! rig.hub().isReloadPending(); }));

    EXPECT_EQ (engineInstrumentName (rig.hub()), "Opened One");
    EXPECT_EQ (effectsInstrumentName (rig.hub()), "Opened One");
    EXPECT_EQ (rig.window->getName(), "Velmora - Opened");

    // The rebuilt mapping page shows the opened project without changing it: once its property
    // panel has built its rows (and their values have answered), the project is still saved.
    auto* page = rig.hub().getMappingEditor();
    ASSERT_NE (page, nullptr);
    // A deep copy is needed here. A second handle to the same tree would follow every change and
    // compare equal whatever the page wrote.
    const auto opened = rig.hub().getState().getChildWithName (IDs::INSTRUMENT).createCopy();
    // Both conditions count: no rebuild may be waiting, and the panel must have its four sections,
    // so a panel that is still empty does not pass.
    ASSERT_TRUE (pumpUntil ([page] { return ! page->getPropertiesMenu().isRebuildPending()
                                            && page->getPropertiesMenu().getPanel().getSectionNames().size() == 4; }));
    pump (100);
    EXPECT_TRUE (rig.hub().getState().getChildWithName (IDs::INSTRUMENT).isEquivalentTo (opened));
    EXPECT_FALSE (rig.hub().getAppParameters().hasUnsavedChanges());
    EXPECT_EQ (rig.window->getName(), "Velmora - Opened");

    // An effect setting changed after the open reaches the effects engine.
    auto preset = rig.hub().getState().getChildWithName (IDs::INSTRUMENT).getChildWithName (IDs::PRESET);
    // The tree holds a percentage and the engine a fraction, so 42.0 has to arrive as 0.42. The
    // tolerance allows for float rounding.
    preset.setProperty (IDs::chorusMix, 42.0, nullptr);
    EXPECT_TRUE (pumpUntil ([&] { return std::abs (rig.hub().getEngineHost()->getEffects().getEffectParams().chorusMix - 0.42f) < 0.0001f; }));

    juce::StringArray steps;
    juce::StringArray pageSteps;
    // Keeps the text after the first " - " of each line, then sorts it by its start:
    // "MappingEditor ..." goes to pageSteps, the rest to steps. A line without the separator
    // becomes an empty step and fails the comparison below.
    for (const auto& line : readLines (traces / projectOpenTraceFileName))
    {
        // The mapping page traces its own construction in between.
        const auto step = line.fromFirstOccurrenceOf (" - ", false, false);
        (step.startsWith ("MappingEditor") ? pageSteps : steps).add (step);
    }

    // The whole list is compared, order included, and it holds one reload. A step added, dropped
    // or moved in the reload has to be changed here too.
    juce::StringArray expected { "reloadSampler begin", "reloadSampler got instrument state valid=true",
                                 "reloadSampler loadPreset done", "reloadSampler reloadSamples done",
                                 "reloadSampler current preset valid=true", "reloadSampler checkForMissingSamples done",
                                 "reloadSampler mappingEditor rebuilt", "reloadSampler fxEditor rebuilt",
                                 "reloadSampler synthEditor rebuilt", "reloadSampler gui callbacks wired",
                                 "reloadSampler homepage rebuilt", "reloadSampler rightDockPanel rebuilt",
                                 "reloadSampler child components reattached",
                                 "reloadSampler setPage done", "reloadSampler resized done", "reloadSampler end" };
    EXPECT_EQ (steps, expected);
    // The page's lines are checked for presence alone, since its own steps are not what this test
    // fixes in order.
    EXPECT_TRUE (pageSteps.contains ("MappingEditor ctor currentPreset found layers=1"));
    EXPECT_TRUE (pageSteps.contains ("MappingEditor dtor end")); // the page made at start-up went
}

TEST (ProjectLoad, NewReplacesTheTreeAndItsChangesStillMarkTheProjectUnsaved)
{
    TempFolder folder;
    ShellRig rig;

    rig.hub().newProject();
    ASSERT_TRUE (pumpUntil ([&] { return ! rig.hub().isReloadPending(); }));
    EXPECT_EQ (rig.hub().getState()[IDs::velmoraVersion].toString(), "2.5.0");
    // Compared with the tree and not with a fixed name, so the default instrument can be renamed
    // without touching this test.
    EXPECT_EQ (engineInstrumentName (rig.hub()),
               rig.hub().getState().getChildWithName (IDs::INSTRUMENT)[IDs::instrumentName].toString());

    // Writing the new project gives a saved state to start from; without it the flag checked after
    // the edit could have been set already.
    ASSERT_TRUE (rig.hub().getProjectFiles().writeProject (folder / "new.vlmra"));
    EXPECT_FALSE (rig.hub().getAppParameters().hasUnsavedChanges());

    // The edit goes to the tree that New put in place. A listener left on the previous tree would
    // not hear it.
    rig.hub().getState().getChildWithName (IDs::INSTRUMENT).setProperty (IDs::instrumentName, "Changed", nullptr);
    EXPECT_TRUE (rig.hub().getAppParameters().hasUnsavedChanges());
    // The flag is set at once, but the "*" in the title may need messages to be delivered first.
    EXPECT_TRUE (pumpUntil ([&] { return rig.window->getName().endsWith ("*"); }));
}

TEST (ProjectLoad, TheVisualEQTakesItsBandsFromTheOpenedDesign)
{
    TempFolder folder;
    auto withBands = createProjectState (createGUIState());
    auto element = createVisualEQState (0, 1, 20, 20, 1000, 492);
    withBands.getChildWithName (IDs::GUI).appendChild (element, nullptr);

    Velmora::DSP::ParametricEQ designed;
    // The two bands differ in every value, so a swapped order or a field lost on the way through
    // the file cannot go unnoticed.
    designed.addBand ({ true, Velmora::DSP::EQBandType::Bell, 640.0, 7.5, 2.0 });
    designed.addBand ({ false, Velmora::DSP::EQBandType::HighPass, 45.0, 0.0, 0.8 });
    // Stored after the element joined the GUI tree; both handles share the data, so the saved
    // project contains the bands.
    Velmora::DSP::VisualEQBandRecords::store (element, designed);

    const auto bandsFile = folder / "Bands.vlmra";
    ASSERT_TRUE (ProjectFileIO::saveValueTree (withBands, bandsFile, true));
    const auto plainFile = writeProject (folder / "Plain.vlmra", "Plain", false);

    ShellRig rig;
    // No question is answered here, so each open relies on the project before it having no unsaved
    // changes. An ASSERT that fails inside the lambda leaves just the lambda, not the test.
    const auto open = [&rig] (const juce::File& file)
    {
        rig.hub().loadProject();
        ASSERT_TRUE (rig.fileChooser->isPending());
        rig.fileChooser->answer (file);
        ASSERT_TRUE (pumpUntil ([&] { return ! rig.hub().isReloadPending(); }));
    };
    const auto engineBands = [&rig] { return rig.hub().getEngineHost()->getEffects().getVisualEQProcessor().getParametricEQ().getSnapshot(); };

    open (bandsFile);
    auto bands = engineBands();
    // ASSERT, because the next lines index the bands.
    ASSERT_EQ (bands.numBands, 2);
    EXPECT_EQ (bands.bands[0], designed.getBandParameters (0));
    EXPECT_EQ (bands.bands[1], designed.getBandParameters (1));

    // The next project has no bands of its own and keeps none of these.
    open (plainFile);
    // Opening the plain project second is what gives this check its meaning: the engine holds two
    // bands by then and must drop them.
    EXPECT_EQ (engineBands().numBands, 0);
}
}
