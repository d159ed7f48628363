// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/ProjectTestSupport.h"
#include "Sampler/EngineRig.h"

#include "mapping/MissingSamples/MissingSampleDialog.h"
#include "shell/Resolving/MissingSampleCheck.h"

#include "Parameters/Identifiers.h"
#include "Parameters/SampleParameters.h"

namespace MissingSampleDialogTests
{
using namespace Velmora::Testing;

namespace
{
    constexpr int lowNote = 48, highNote = 72;

    /** An engine with two samples: one on the low keys, one on the high keys. */
    struct RelinkRig
    {
        ScopedDisplayLock display;
        RedirectedFolder appData { Velmora::Platform::Folder::userApplicationData };
        RedirectedFolder traces { Velmora::Platform::Folder::traces };
        EngineRig rig;

        RelinkRig()
        {
            rig.useNeutralPreset();
            rig.addSample ("low.wav", makeSine (220.0, 48000.0, 48000), 48000.0, lowNote, { 0, 59 });
            rig.addSample ("high.wav", makeSine (440.0, 48000.0, 48000), 48000.0, highNote, { 60, 127 });
        }

        /** Moves sample files away before the engine starts, so they are missing. */
        juce::File moveAway (const juce::String& name, const juce::String& toFolder)
        {
            const auto target = (rig.folder / toFolder).getChildFile (name);
            target.getParentDirectory().createDirectory();
            EXPECT_TRUE ((rig.folder / name).moveFileTo (target));
            return target;
        }

        SamplerProcessor& start()
        {
            auto& engine = rig.start();
            engine.reloadSamples();
            return engine;
        }

        float levelOf (int note)
        {
            const auto out = rig.render (512, { { 0, note, 1.0f } });
            rig.render (4800, { { 0, note, 0.0f } }); // let it end before the next note
            return out.getMagnitude (0, 0, 512);
        }

        MissingSampleDialog* dialog = nullptr;
        juce::Component::SafePointer<juce::DialogWindow> window;

        void openDialog (SamplerProcessor& engine)
        {
            dialog = new MissingSampleDialog (&engine);
            juce::DialogWindow::LaunchOptions options;
            options.content.setOwned (dialog);
            options.dialogTitle = "Missing Samples found";
            window = options.launchAsync();
            ASSERT_TRUE (pumpMessagesUntil ([this] { return dialog->isDetectionDone(); }));
        }
    };
}

TEST (MissingSampleDialog, RelinkingByTheChooserPlaysAtOnceAndClosesTheDialog)
{
    RelinkRig r;
    const auto moved = r.moveAway ("high.wav", "Moved");
    auto& engine = r.start();

    EXPECT_GT (r.levelOf (lowNote), 0.05f);
    EXPECT_EQ (r.levelOf (highNote), 0.0f);

    r.openDialog (engine);
    EXPECT_EQ (r.dialog->getHeadingText(), "Project has 1 missing sample files:");
    EXPECT_EQ (r.dialog->getChooserButton().getButtonText(), "Choose file to replace high.wav");
    EXPECT_EQ (r.dialog->getScanButton().getButtonText(), "Scan Folder for All Samples");
    EXPECT_TRUE (r.dialog->getChooserButton().isEnabled());
    ASSERT_NE (r.dialog->getList(), nullptr);
    ASSERT_EQ (r.dialog->getList()->getNumRows(), 1);
    EXPECT_EQ (r.dialog->getList()->getRow (0)->getText(),
               "Sample " + juce::String (r.dialog->getMissingSamples()[0]->getSampleID()) + " : "
                   + (r.rig.folder / "high.wav").getFullPathName());

    juce::String askedTitle;
    r.dialog->setChooserLauncher ([&] (const MissingSampleDialog::FileChoice& choice, auto result)
                                  {
                                      askedTitle = choice.title;
                                      result (moved);
                                  });
    r.dialog->getChooserButton().triggerClick();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return r.window == nullptr; }));

    EXPECT_EQ (askedTitle, "Choose a file to replace high.wav");
    EXPECT_EQ (r.rig.getLayer().getChild (1)[IDs::sampleFilePath].toString(), moved.getFullPathName());
    EXPECT_GT (r.levelOf (highNote), 0.05f);
}

TEST (MissingSampleDialog, AFolderScanRelinksEverySampleAndRemembersTheFolder)
{
    RelinkRig r;
    r.moveAway ("low.wav", "Library/Drums");
    r.moveAway ("high.wav", "Library/Tones");
    auto& engine = r.start();

    r.openDialog (engine);
    EXPECT_EQ (r.dialog->getHeadingText(), "Project has 2 missing sample files:");

    r.dialog->setChooserLauncher ([&] (const MissingSampleDialog::FileChoice& choice, auto result)
                                  {
                                      EXPECT_EQ (choice.title, "Select folder to scan for samples");
                                      EXPECT_TRUE (choice.forFolder);
                                      result (r.rig.folder / "Library");
                                  });
    r.dialog->getScanButton().triggerClick();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return r.window == nullptr; }));

    EXPECT_EQ ((r.appData / "Velmora/last_sample_folder.txt").loadFileAsString(), (r.rig.folder / "Library").getFullPathName());
    EXPECT_GT (r.levelOf (lowNote), 0.05f);
    EXPECT_GT (r.levelOf (highNote), 0.05f);
}

TEST (MissingSampleDialog, WithNothingMissingOnlyCancelActs)
{
    RelinkRig r;
    auto& engine = r.start();
    r.openDialog (engine);

    EXPECT_EQ (r.dialog->getHeadingText(), "Project has 0 missing sample files:");
    EXPECT_EQ (r.dialog->getChooserButton().getButtonText(), "No missing samples found");
    EXPECT_EQ (r.dialog->getScanButton().getButtonText(), "No action needed");
    EXPECT_FALSE (r.dialog->getChooserButton().isEnabled());
    EXPECT_FALSE (r.dialog->getScanButton().isEnabled());

    r.dialog->getCancelButton().triggerClick();
    EXPECT_TRUE (pumpMessagesUntil ([&] { return r.window == nullptr; }));
}

TEST (MissingSampleCheck, ResolvesAMovedProjectFolderWithoutAsking)
{
    RelinkRig r;
    r.moveAway ("low.wav", "proj/Samples");
    r.moveAway ("high.wav", "proj/Samples");

    // The project was saved with its samples under another folder.
    for (auto sample : r.rig.getLayer())
        sample.setProperty (IDs::sampleFilePath,
                            (r.rig.folder / "old/proj/Samples").getChildFile (sample[IDs::sampleName].toString()).getFullPathName(), nullptr);

    auto& engine = r.start();
    juce::ValueTree project (IDs::VELMORA_STATE);
    MissingSampleCheck check;
    std::optional<bool> stillMissing;
    check.onFinished = [&] (bool missing) { stillMissing = missing; };

    EXPECT_TRUE (check.run (engine, project, r.rig.folder / "proj"));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return stillMissing.has_value(); }));

    EXPECT_FALSE (*stillMissing);
    EXPECT_EQ (check.getDialogWindow(), nullptr);
    EXPECT_EQ (r.rig.getLayer().getChild (0)[IDs::sampleFilePath].toString(),
               (r.rig.folder / "proj/Samples/low.wav").getFullPathName());
    EXPECT_GT (r.levelOf (lowNote), 0.05f);
    EXPECT_GT (r.levelOf (highNote), 0.05f);
}
}
