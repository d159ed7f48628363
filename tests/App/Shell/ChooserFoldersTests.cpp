// SPDX-License-Identifier: GPL-3.0-or-later
// The program's file choosers start where the last one for the same purpose was answered, also
// after a restart; the sample import takes several files at once and names those it cannot
// read; Save As offers the project's name.
#include "App/ProjectTestSupport.h"
#include "App/ShellRig.h"

#include "shell/Commands/CommandTable.h"
#include "shell/Project/ProjectFiles.h"

#include "mapping/Editor/MappingEditor.h"
#include "mapping/SampleBrowser/SampleBrowser.h"

#include "Parameters/FileUtil.h"
#include "Parameters/Identifiers.h"
#include "Utils/FolderListing.h"

#include <gtest/gtest.h>

namespace ChooserFoldersTests
{
using namespace Velmora::Testing;

namespace
{
    int samplesInFirstLayer (MainComponent& hub)
    {
        return hub.getEngineHost()->getInstrumentParameters().getCurrentPreset()->getLayerParameters (0)->getNumSamples();
    }

    /** No program settings before the test and none left after it (the rigs of a test
        write them when they close). */
    struct FreshSettings
    {
        FreshSettings()  { FileUtil::getVelmoraAppDataFileWindows().deleteFile(); }
        ~FreshSettings() { FileUtil::getVelmoraAppDataFileWindows().deleteFile(); }
    };

    void importSamples (MainComponent& hub)
    {
        EXPECT_TRUE (hub.perform (juce::ApplicationCommandTarget::InvocationInfo (CommandIDs::importSample)));
    }
}

TEST (ChooserFolders, TheImportTakesSeveralFilesAndNamesTheUnreadableOne)
{
    FreshSettings fresh;
    TempFolder folder;
    const auto kick = folder / "Kick.wav", snare = folder / "Snare.wav", broken = folder / "Broken.wav";
    ASSERT_TRUE (writeToneWav (kick));
    ASSERT_TRUE (writeToneWav (snare));
    ASSERT_TRUE (broken.replaceWithText ("not audio"));

    ShellRig rig;
    auto& hub = rig.hub();
    const auto before = samplesInFirstLayer (hub);

    importSamples (hub);
    ASSERT_TRUE (rig.fileChooser->isPending());
    EXPECT_TRUE (rig.fileChooser->allowsSeveral);
    rig.fileChooser->answerMany ({ kick, broken, snare });
    pump (20);

    auto* page = hub.getMappingEditor();
    ASSERT_NE (page, nullptr);
    EXPECT_EQ (samplesInFirstLayer (hub), before + 2) << "each readable file is added";
    EXPECT_EQ (page->getSkippedFileNames(), juce::StringArray ({ "Broken.wav" }));
    ASSERT_NE (page->getImportProblemAlert(), nullptr);
    page->getImportProblemAlert()->exitModalState (1);
}

TEST (ChooserFolders, ChoosersStartWhereTheLastOfTheirPurposeWasAnsweredAlsoAfterARestart)
{
    FreshSettings fresh;   // nothing remembered from before

    TempFolder folder;
    const auto samples = folder / "Samples", projects = folder / "Projects";
    ASSERT_TRUE (writeToneWav (samples.getChildFile ("Pad.wav")));
    ASSERT_TRUE (projects.createDirectory().wasOk());
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);

    {
        ShellRig rig;
        auto& hub = rig.hub();

        // First uses: the import starts in the home folder (never the working folder), the
        // project choosers where projects are kept.
        importSamples (hub);
        EXPECT_EQ (rig.fileChooser->initialFile.getFullPathName(), home.getFullPathName());
        rig.fileChooser->answerMany ({ samples.getChildFile ("Pad.wav") });

        hub.getProjectFiles().loadProject();   // (the hub's own first asks to save the edited project)
        EXPECT_EQ (rig.fileChooser->initialFile.getFullPathName(), ProjectFiles::getProjectsFolder().getFullPathName());
        rig.fileChooser->answer ({});   // a cancelled chooser is no answer

        hub.getProjectFiles().saveProjectAs();
        EXPECT_EQ (rig.fileChooser->initialFile.getParentDirectory().getFullPathName(), ProjectFiles::getProjectsFolder().getFullPathName());
        rig.fileChooser->answer (projects.getChildFile ("Song.vlmra"));
        ASSERT_TRUE (projects.getChildFile ("Song.vlmra").existsAsFile());

        // From now on each starts where it was last answered.
        importSamples (hub);
        EXPECT_EQ (rig.fileChooser->initialFile.getFullPathName(), samples.getFullPathName());
        rig.fileChooser->answer ({});

        hub.getProjectFiles().loadProject();   // (the hub's own first asks to save the edited project)
        EXPECT_EQ (rig.fileChooser->initialFile.getFullPathName(), projects.getFullPathName());
        rig.fileChooser->answer ({});

        // The sample library's import shares the purpose.
        ASSERT_NE (hub.getSampleBrowser(), nullptr);
        hub.getSampleBrowser()->importSelectedFiles();
        EXPECT_EQ (rig.fileChooser->initialFile.getFullPathName(), samples.getFullPathName());
        rig.fileChooser->answer ({});
    }

    // The settings are written when the program closes and read when it starts again.
    {
        ShellRig rig;
        auto& hub = rig.hub();

        importSamples (hub);
        EXPECT_EQ (rig.fileChooser->initialFile.getFullPathName(), samples.getFullPathName());
        rig.fileChooser->answer ({});

        hub.getProjectFiles().loadProject();   // (the hub's own first asks to save the edited project)
        EXPECT_EQ (rig.fileChooser->initialFile.getFullPathName(), projects.getFullPathName());
        rig.fileChooser->answer ({});
    }

    // A remembered folder that is gone is forgotten: the first place again.
    ASSERT_TRUE (Velmora::Platform::deleteRecursively (samples));
    {
        ShellRig rig;
        importSamples (rig.hub());
        EXPECT_EQ (rig.fileChooser->initialFile.getFullPathName(), home.getFullPathName());
        rig.fileChooser->answer ({});
    }
}

TEST (ChooserFolders, SaveAsOffersTheProjectsNameWithoutReplacingAnotherProject)
{
    FreshSettings fresh;
    ShellRig rig;
    auto& hub = rig.hub();
    auto instrument = hub.getState().getChildWithName (IDs::INSTRUMENT);
    const auto projects = ProjectFiles::getProjectsFolder();

    struct Case
    {
        const char* label;
        juce::String instrumentName;
        juce::String expectedName;
    };

    const Case cases[] = {
        { "the instrument's name", "Warm Pad", "Warm Pad.vlmra" },
        { "a name that is no file name", "Bass/Lead: 2", "BassLead 2.vlmra" },
        { "no name", "", "Untitled.vlmra" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        instrument.setProperty (IDs::instrumentName, c.instrumentName, nullptr);
        hub.saveProjectAs();
        ASSERT_TRUE (rig.fileChooser->isPending());
        EXPECT_EQ (rig.fileChooser->initialFile.getFullPathName(), (projects.getChildFile (c.expectedName)).getFullPathName());
        rig.fileChooser->answer ({});
    }

    // Another project of that name is never offered for replacing.
    instrument.setProperty (IDs::instrumentName, "Warm Pad", nullptr);
    ASSERT_TRUE (projects.getChildFile ("Warm Pad.vlmra").replaceWithText ("another project"));
    hub.saveProjectAs();
    EXPECT_EQ (rig.fileChooser->initialFile.getFullPathName(), (projects.getChildFile ("Warm Pad 2.vlmra")).getFullPathName());
    rig.fileChooser->answer ({});

    // A project with a file of its own is offered under that file's name.
    const auto own = projects.getChildFile ("Evening.vlmra");
    hub.saveProjectAs();
    rig.fileChooser->answer (own);
    ASSERT_TRUE (own.existsAsFile());
    hub.saveProjectAs();
    EXPECT_EQ (rig.fileChooser->initialFile.getFullPathName(), own.getFullPathName());
    rig.fileChooser->answer ({});

    projects.getChildFile ("Warm Pad.vlmra").deleteFile();
    own.deleteFile();
}
}
