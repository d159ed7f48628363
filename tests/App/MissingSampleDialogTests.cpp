// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/ProjectTestSupport.h"
#include "App/ShellRig.h"
#include "Sampler/EngineRig.h"

#include "mapping/MissingSamples/MissingSampleDialog.h"
#include "shell/Project/ProjectFileIO.h"
#include "shell/Resolving/MissingSampleCheck.h"

#include "Parameters/Identifiers.h"
#include "Parameters/ProjectTree.h"
#include "Parameters/SampleParameters.h"
#include "Parameters/VelmoraAppParameters.h"

namespace MissingSampleDialogTests
{
using namespace Velmora::Testing;

namespace
{
    // Each note lies in the key range of just one of the rig's two samples, 0 to 59 and 60 to 127,
    // so its level tells whether that one sample is loaded.
    constexpr int lowNote = 48, highNote = 72;

    /** The scan's progress window while it is on screen, or null. */
    juce::AlertWindow* findProgressWindow()
    {
        auto& desktop = juce::Desktop::getInstance();

        // The window is created inside the scan and never handed to the test, so it is looked up
        // among the desktop's windows by its title. A hidden one counts as gone.
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* alert = dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i));
                alert != nullptr && alert->isVisible() && alert->getName() == "Scanning for samples...")
                return alert;

        return nullptr;
    }

    /** A press and a release of the left button on `target`, through its window, as a
        user's click comes. */
    void clickThroughWindow (juce::Component& window, juce::Component& target)
    {
        // The peer takes positions relative to its window, so the centre of the target is
        // converted first. The window must be on the desktop, since getPeer returns null
        // otherwise.
        const auto at = window.getLocalPoint (&target, target.getLocalBounds().getCentre().toFloat());
        const auto time = juce::Time::currentTimeMillis();

        // The first event has no button down and only brings the pointer over the target; the
        // press and the release follow at 30 and 60 ms on the same clock.
        for (const auto& [mods, offset] : { std::pair { juce::ModifierKeys(), 0 },
                                           { juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 30 },
                                           { juce::ModifierKeys(), 60 } })
        {
            // This global is what code reads when it asks which buttons are held, so it changes
            // with each event. The last event leaves it empty, and no button stays down for later
            // tests.
            juce::ModifierKeys::currentModifiers = mods;
            window.getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, mods,
                                                juce::MouseInputSource::defaultPressure,
                                                juce::MouseInputSource::defaultOrientation, time + offset, {}, 0);
        }
    }

    /** What the program asks a window to repaint, in the window's coordinates, whatever the
        display server's exposures repaint besides: on X11 an exposure may wait unread until
        the pointer moves, so only what the program asks for is sure to be drawn. Set on the
        window, which owns it; a desktop window never paints through it. */
    struct RepaintRequests final : juce::CachedComponentImage
    {
        explicit RepaintRequests (juce::Component& windowToWatch) : window (windowToWatch)
        {
            // setCachedComponentImage takes ownership, so the object must come from new and must
            // not be deleted by the test. It dies with the window, which also keeps the reference
            // to the window valid.
            window.setCachedComponentImage (this);
        }

        void paint (juce::Graphics&) override {}
        // Returning true lets JUCE pass the repaint on to the window as usual, so watching the
        // requests does not swallow them.
        bool invalidateAll() override { asked.add (window.getLocalBounds()); return true; }
        bool invalidate (const juce::Rectangle<int>& area) override { asked.add (area); return true; }
        void releaseResources() override {}

        juce::Component& window;
        // The areas add up to a union, so a region counts as repainted even when several smaller
        // requests cover it together.
        juce::RectangleList<int> asked;
    };

    /** An engine with two samples: one on the low keys, one on the high keys. */
    struct RelinkRig
    {
        ScopedDisplayLock display;
        // The folders are redirected before the rig below is constructed and restored after it is
        // destroyed, because members are built in order of declaration and destroyed in reverse.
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
            // The sample's stored path is left as it was and now points to nothing; the caller
            // gets the new place to relink to.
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

        // The peak of the first channel over the first 512 samples after the note starts. A
        // missing sample gives exactly 0, while a loaded one is expected above 0.05.
        float levelOf (int note)
        {
            const auto out = rig.render (512, { { 0, note, 1.0f } });
            rig.render (4800, { { 0, note, 0.0f } }); // let it end before the next note
            return out.getMagnitude (0, 0, 512);
        }

        // Owned by the window through setOwned, so the pointer dangles once the window closes.
        // Tests must stop using it as soon as `window` is null.
        MissingSampleDialog* dialog = nullptr;
        // Becomes null when the window is deleted, which is how the tests notice that the dialog
        // has closed.
        juce::Component::SafePointer<juce::DialogWindow> window;

        void openDialog (SamplerProcessor& engine)
        {
            dialog = new MissingSampleDialog (&engine);
            juce::DialogWindow::LaunchOptions options;
            options.content.setOwned (dialog);
            options.dialogTitle = "Missing Samples found";
            window = options.launchAsync();
            // The heading, the buttons and the list are checked only after detection has finished.
            // A timeout ends just this helper, as a fatal assertion returns from the function it
            // stands in and not from the test that called it.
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
    // The silence before relinking proves that the sound at the end comes from the relinked file.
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
    // Takes the place of the native file chooser and answers at once, so it must be set before the
    // button is triggered. The title is copied out because the dialog is gone by the time it is
    // checked.
    r.dialog->setChooserLauncher ([&] (const MissingSampleDialog::FileChoice& choice, auto result)
                                  {
                                      askedTitle = choice.title;
                                      result (moved);
                                  });
    r.dialog->getChooserButton().triggerClick();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return r.window == nullptr; }));

    EXPECT_EQ (askedTitle, "Choose a file to replace high.wav");
    // Child 1 is the sample added second, high.wav. Relinking writes the new path into the project
    // tree as well as loading the sound.
    EXPECT_EQ (r.rig.getLayer().getChild (1)[IDs::sampleFilePath].toString(), moved.getFullPathName());
    EXPECT_GT (r.levelOf (highNote), 0.05f);
}

TEST (MissingSampleDialog, AFolderScanRelinksEverySampleAndRemembersTheFolder)
{
    RelinkRig r;
    // The two files go to different subfolders of "Library", and the scan is given only "Library",
    // so it has to search below the chosen folder to find both.
    r.moveAway ("low.wav", "Library/Drums");
    r.moveAway ("high.wav", "Library/Tones");
    auto& engine = r.start();

    r.openDialog (engine);
    EXPECT_EQ (r.dialog->getHeadingText(), "Project has 2 missing sample files:");

    r.dialog->setChooserLauncher ([&] (const MissingSampleDialog::FileChoice& choice, auto result)
                                  {
                                      // These checks run only if the dialog asks for a folder.
                                      // Should it never ask, the wait for the window to close
                                      // fails instead.
                                      EXPECT_EQ (choice.title, "Select folder to scan for samples");
                                      EXPECT_TRUE (choice.forFolder);
                                      result (r.rig.folder / "Library");
                                  });
    r.dialog->getScanButton().triggerClick();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return r.window == nullptr; }));

    // The remembered folder is written under the application data folder, which the rig has
    // redirected, so the user's own setting stays untouched.
    EXPECT_EQ ((r.appData / "Velmora/last_sample_folder.txt").loadFileAsString(), (r.rig.folder / "Library").getFullPathName());
    EXPECT_GT (r.levelOf (lowNote), 0.05f);
    EXPECT_GT (r.levelOf (highNote), 0.05f);
}

TEST (MissingSampleDialog, AFolderScanEndsAndItsProgressWindowLeavesNoPicture)
{
    // As the user meets it: a project opened with a sample gone, the "Missing Samples found"
    // dialog over the main window, "Scan Folder for All Samples" clicked and a folder chosen.
    // Once the scan has ended its progress window goes, and the dialog beneath draws again
    // where it was: no picture of the window at 50 % stays behind. A match relinks and closes
    // the dialog; without one the sample stays listed as missing.
    struct Case { const char* label; bool folderHoldsTheSample; };
    const Case cases[] = {
        { "no match in the folder", false },
        { "a match in the folder", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        RedirectedFolder appData (Velmora::Platform::Folder::userApplicationData);
        RedirectedFolder traces (Velmora::Platform::Folder::traces);
        TempFolder folder;
        // This path is stored in the project but the file is never created, so the sample is
        // missing from the start.
        const auto gone = folder / "old/Kick 01.wav";
        const auto library = folder / "Library";
        // Written in both cases, so a scan without a match still has an audio file to look at and
        // pass over.
        ASSERT_TRUE (writeToneWav (library.getChildFile ("Drums/snare.wav")));

        if (c.folderHoldsTheSample)
        {
            // The same file name as the missing sample in another folder, which is what makes it a
            // match.
            ASSERT_TRUE (writeToneWav (library.getChildFile ("Drums/Kick 01.wav")));
        }

        const auto projectFile = folder / "Projects/Song/Song.vlmra";
        {
            auto project = createProjectState();
            project.getChildWithName (IDs::INSTRUMENT).getChild (0).getChild (0).appendChild (
                createSampleState (0, gone, 60, 0, 127, 0, 127), nullptr);
            projectFile.getParentDirectory().createDirectory();
            ASSERT_TRUE (ProjectFileIO::saveValueTree (project, projectFile, true));
            // The settings are told about the project and destroyed with this block, before the
            // ShellRig is constructed and comes up with that project.
            VelmoraAppParameters settings (nullptr);
            settings.loadProjectFile (projectFile);
        }

        ShellRig rig;
        const auto samplePath = [&rig]
        {
            // Returns the path of the first child that has one, passing over children without the
            // property. The project holds a single sample, so this is the one under test; an empty
            // string means there was none.
            for (const auto sample : rig.hub().getState().getChildWithName (IDs::INSTRUMENT).getChild (0).getChild (0))
                if (sample.hasProperty (IDs::sampleFilePath))
                    return sample[IDs::sampleFilePath].toString();

            return juce::String();
        };

        juce::Component::SafePointer<juce::DialogWindow> window;
        ASSERT_TRUE (pumpMessagesUntil ([&]
        {
            // Both the check and its dialog may still be null while the program starts, so each
            // round of the wait asks for them again.
            auto* check = rig.hub().getMissingSampleCheck();
            window = check != nullptr ? check->getDialogWindow() : nullptr;
            return window != nullptr;
        }));

        auto* dialog = dynamic_cast<MissingSampleDialog*> (window->getContentComponent());
        ASSERT_NE (dialog, nullptr);
        ASSERT_TRUE (pumpMessagesUntil ([dialog] { return dialog->isDetectionDone(); }));
        ASSERT_EQ (dialog->getMissingSamples().size(), 1u);
        // The folder is captured by value because the launcher is kept and called later, when the
        // button is clicked.
        dialog->setChooserLauncher ([library] (const MissingSampleDialog::FileChoice&, auto result) { result (library); });
        auto* requests = new RepaintRequests (*window);   // owned by the window

        clickThroughWindow (*window, dialog->getScanButton());
        juce::AlertWindow* progress = nullptr;
        ASSERT_TRUE (pumpMessagesUntil ([&progress] { return (progress = findProgressWindow()) != nullptr; }, 5000))
            << "the scan shows its progress";

        // Measured while the progress window still exists, as its pointer is useless after the
        // scan. Its screen bounds are converted to the dialog's coordinates and clipped to the
        // dialog, because the part outside is not the dialog's to repaint.
        const auto covered = window->getLocalArea (nullptr, progress->getScreenBounds()).getIntersection (window->getLocalBounds());
        ASSERT_FALSE (covered.isEmpty()) << "the progress window lies over the dialog";
        // Drops the requests made up to now, so an earlier repaint of the dialog cannot pass for
        // the one needed after the progress window goes.
        requests->asked.clear();

        ASSERT_TRUE (pumpMessagesUntil ([] { return findProgressWindow() == nullptr; })) << "the scan never ended";

        if (c.folderHoldsTheSample)
        {
            // With a match the dialog closes by itself, so there is nothing left beneath to
            // repaint and the remaining checks are skipped.
            EXPECT_TRUE (pumpMessagesUntil ([&window] { return window == nullptr; }));
            EXPECT_EQ (samplePath(), library.getChildFile ("Drums/Kick 01.wav").getFullPathName());
            continue;
        }

        ASSERT_NE (window, nullptr);
        // The requests made since the clear must together cover the whole area the progress window
        // hid, not just touch it.
        EXPECT_TRUE (requests->asked.containsRectangle (covered))
            << "the dialog still shows the progress window at " << covered.toString() << "; repainted since the scan ended: "
            << requests->asked.getBounds().toString() << " (" << requests->asked.getNumRectangles() << " areas)";

        // The dialog has to hold the modal state again after the progress window, or the main
        // window beneath would take clicks while a sample is still missing.
        EXPECT_TRUE (window->isCurrentlyModal());
        ASSERT_EQ (dialog->getMissingSamples().size(), 1u);
        ASSERT_NE (dialog->getList(), nullptr);
        ASSERT_EQ (dialog->getList()->getNumRows(), 1);
        EXPECT_TRUE (dialog->getList()->getRow (0)->getText().endsWith (gone.getFullPathName()));
        EXPECT_EQ (samplePath(), gone.getFullPathName());

        clickThroughWindow (*window, dialog->getCancelButton());
        EXPECT_TRUE (pumpMessagesUntil ([&window] { return window == nullptr; }));
        // Cancelling leaves the old path in the project, so the sample can still be found missing
        // and relinked later.
        EXPECT_EQ (samplePath(), gone.getFullPathName());
    }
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

    // triggerClick acts asynchronously, so the closing is waited for and not checked straight
    // away.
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

    // The engine starts only after the paths are rewritten, so it meets samples whose stored files
    // do not exist.
    auto& engine = r.start();
    juce::ValueTree project (IDs::VELMORA_STATE);
    MissingSampleCheck check;
    // Empty until the callback comes, which tells "not finished yet" apart from "finished, nothing
    // missing".
    std::optional<bool> stillMissing;
    // Set before run, so the result cannot arrive while nobody is listening.
    check.onFinished = [&] (bool missing) { stillMissing = missing; };

    // The return value does not carry the outcome, which arrives through onFinished while messages
    // are pumped.
    EXPECT_TRUE (check.run (engine, project, r.rig.folder / "proj"));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return stillMissing.has_value(); }));

    EXPECT_FALSE (*stillMissing);
    EXPECT_EQ (check.getDialogWindow(), nullptr);
    // The stored "old/proj/Samples/low.wav" does not exist, but the project folder passed to run
    // is "proj", and the file is found there as "proj/Samples/low.wav". The tree then holds that
    // path, with no dialog opened.
    EXPECT_EQ (r.rig.getLayer().getChild (0)[IDs::sampleFilePath].toString(),
               (r.rig.folder / "proj/Samples/low.wav").getFullPathName());
    EXPECT_GT (r.levelOf (lowNote), 0.05f);
    EXPECT_GT (r.levelOf (highNote), 0.05f);
}
}
