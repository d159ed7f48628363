// SPDX-License-Identifier: GPL-3.0-or-later
// "Test Plugin" of the export form: the cmake build runs off the message thread in a window
// that shows its output, can be cancelled and is stopped at its time limit; its result is
// copied to Desktop/VelmoraTest, and every way it can fail is reported instead of success.
// The build tree of the test is set up (on first use, as the program's own is) from a small
// fixture project in place of the plug-in template.
#include "FormTestSupport.h"
#include "export/Forms/ExportDialog.h"
#include "export/TestBuild/BuildOutputView.h"
#include "export/TestBuild/BuildProcess.h"
#include "export/TestBuild/TestBuildResult.h"
#include "export/TestBuild/TestBuildTree.h"
#include "Parameters/GUITree.h"
#include "Parameters/ProjectTree.h"
#include "Support/ForeignNames.h"
#include "Support/ImageFiles.h"
#include "Support/TestEnvironment.h"
#include "Utils/FolderListing.h"
#include "Utils/Platform.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace TestPluginBuildTests
{
using namespace Velmora::Testing;

namespace
{
    // Only builds the path and creates nothing, so a test can ask whether this folder exists to
    // prove that a failed or cancelled build left no copy behind.
    juce::File testCopies()
    {
        return Velmora::Platform::getFolder (Velmora::Platform::Folder::userDesktop).getChildFile ("VelmoraTest");
    }

    /** A build tree of its own over the fixture project in `mode`, not set up yet: the first
        "Test Plugin" sets it up, as the program's own tree is on first use. */
    TestBuildTree fixtureTree (const TempFolder& folder, const juce::String& mode)
    {
        // The mode travels as one more cmake argument: "build" becomes -DFIXTURE_MODE=build at the
        // end of the configure command the first test expects. The working folder lies inside the
        // caller's temporary folder, so that folder must outlive any use of the tree.
        TestBuildTree tree;
        tree.templateProject = getTestDataFolder().getChildFile ("TestBuildProject");
        tree.sourceFolder = getTestDataFolder();
        tree.workingFolder = folder / "work";
        tree.extraConfigureArguments = { "-DFIXTURE_MODE=" + mode };
        return tree;
    }

    /** PATH replaced for the life of the object. */
    struct ScopedSearchPath
    {
        // The old value is read in the initialiser, before the body overwrites PATH; read any
        // later, it would already be the replacement. setenv acts on the whole process, and child
        // processes started meanwhile inherit the change.
        explicit ScopedSearchPath (const juce::String& path) : previous (BuildProcess::getSearchPath())
        {
            ::setenv ("PATH", path.toRawUTF8(), 1);
        }

        ~ScopedSearchPath() { ::setenv ("PATH", previous.toRawUTF8(), 1); }

        juce::String previous;
    };

    // One form with its own project, temporary folder and build tree. Members are destroyed in
    // reverse order after the destructor's body has run, so the windows close while the alert
    // record and the folder still exist, and the display lock goes last.
    struct TestBuildRig
    {
        ScopedDisplayLock displayLock;
        TempFolder folder;
        AlertRecord alerts;
        juce::ValueTree project = createProjectState (createBlankGUIState());
        juce::Component::SafePointer<juce::DialogWindow> window;
        // Not owned here: the dialog belongs to the window it is launched in, so this pointer
        // holds only while that window is open.
        ExportDialog* form = nullptr;
        // Must stay below `folder`, from which the constructor makes it, and above
        // `workingFolder`, which is read from it; C++ initialises members in the order they are
        // declared.
        TestBuildTree tree;
        juce::File workingFolder;

        explicit TestBuildRig (const juce::String& mode, const juce::String& pluginName = "Gamma")
            : tree (fixtureTree (folder, mode)), workingFolder (tree.workingFolder)
        {
            // The alert handler and the tree are set before the form is shown, and the raw pointer
            // is taken before the move, which leaves `dialog` empty.
            auto dialog = std::make_unique<ExportDialog> (project);
            dialog->setAlertHandler (alerts.handler());
            dialog->setTestBuildTree (tree);
            form = dialog.get();
            window = FormWindow::launch (std::move (dialog), "Export Plugin");
            pumpMessagesUntil ([this] { return form->isShowing(); });
            typeInto (form->getNameEditor(), pluginName);
        }

        ~TestBuildRig()
        {
            // The build window is reached through the form, so it has to be closed first; once the
            // form's own window has gone, `form` may no longer be used.
            closeAndWait (form->getBuildWindow());
            closeAndWait (window);
            Velmora::Platform::deleteRecursively (testCopies());
        }

        // Looks the view up afresh on each call. A test that closes the build window and builds
        // again must call this again, as the earlier pointer belongs to the closed window.
        BuildOutputView* view() { return formIn<BuildOutputView> (form->getBuildWindow()); }

        /** Clicks "Test Plugin" and waits for the build's report. */
        bool runBuild (int limitMs = 60000)
        {
            // Counted before the click, so a report made during the click itself is not missed.
            // For a second build in the same rig the count is 1 and the wait ends when it reaches
            // 2; false means that no report came within the limit.
            const auto before = alerts.alerts.size();
            clickOn (form->getTestButton());
            return pumpMessagesUntil ([&] { return alerts.alerts.size() > before; }, limitMs);
        }
    };
}

TEST (TestPluginBuild, TheBuiltPluginIsCopiedToTheDesktopWhileTheOutputIsShown)
{
    TestBuildRig rig ("build");
    ASSERT_TRUE (rig.runBuild());

    const auto target = testCopies().getChildFile ("Gamma.vst3");
    ASSERT_TRUE (rig.alerts.lastIsInfo()) << rig.alerts.last().message;
    EXPECT_EQ (rig.alerts.last().title, "Test Plugin");
    EXPECT_EQ (rig.alerts.last().message, "Plugin built and copied to:\n" + target.getFullPathName()
                                              + "\n\nYou can now test it in your DAW.");
    // Comparing the whole list also shows that no other file came along with the renamed module.
    EXPECT_EQ (relativeFilesBelow (target), juce::StringArray { "Contents/x86_64-linux/Gamma.so" })
        << "the module takes the bundle's name, as hosts look it up by that name";

    auto* view = rig.view();
    ASSERT_NE (view, nullptr) << "the output stays on screen after a build";
    EXPECT_EQ (rig.form->getBuildWindow()->getName(), "Test Plugin");
    // The report can come before the last output has reached the editor, so the text is waited
    // for. The result is ignored on purpose: if the line never appears, the check below fails and
    // prints the output.
    pumpMessagesUntil ([&] { return view->getOutputEditor().getText().contains ("fixture: building VelmoraPlugin"); });
    const auto buildCommand = juce::String ("> cmake --build build --config Release --target VelmoraPlugin_VST3\n");
    auto output = view->getOutputEditor().getText();

    // The first use sets up the tree (shown first), then builds in it.
    const auto configureCommand = "> cmake -S " + rig.tree.templateProject.getFullPathName() + " -B build -G Ninja -DVELMORA_SOURCE_DIR="
                                  + rig.tree.sourceFolder.getFullPathName() + " -DFIXTURE_MODE=build\n";
    EXPECT_TRUE (output.contains (configureCommand)) << output;
    // Searching only the text after the configure command proves the order: a build command shown
    // ahead of the set-up would not be found.
    EXPECT_TRUE (output.fromFirstOccurrenceOf (configureCommand, false, false).contains (buildCommand)) << output;
    EXPECT_TRUE (output.contains ("fixture: building VelmoraPlugin")) << output;
    EXPECT_TRUE (view->getBuild().didConfigure());
    EXPECT_TRUE (rig.tree.isConfigured());
    EXPECT_EQ (view->getButton().getButtonText(), "Close");
    EXPECT_EQ (view->getStatusLabel().getText(), "Build finished.");
    saveScreenshot (*view, "test-plugin-build.png");

    clickOn (view->getButton());
    ASSERT_TRUE (pumpMessagesUntil ([&] { return rig.form->getBuildWindow() == nullptr; }, 5000));

    // A second build reuses the tree (no set-up) and replaces the earlier copy.
    const auto cache = rig.workingFolder.getChildFile ("build/CMakeCache.txt");
    // Kept to compare after the second build; an unchanged time shows that build left the cmake
    // cache alone.
    const auto cacheTime = cache.getLastModificationTime();
    // A file no build makes: it would survive if the new bundle were merged into the old folder
    // instead of replacing it.
    ASSERT_TRUE (target.getChildFile ("stale.txt").replaceWithText ("from before"));
    ASSERT_TRUE (rig.runBuild());
    EXPECT_TRUE (rig.alerts.lastIsInfo());
    EXPECT_FALSE (target.getChildFile ("stale.txt").exists());
    EXPECT_TRUE (target.getChildFile ("Contents/x86_64-linux/Gamma.so").existsAsFile());

    view = rig.view();
    ASSERT_NE (view, nullptr);
    pumpMessagesUntil ([&] { return view->getOutputEditor().getText().contains ("fixture: building VelmoraPlugin"); });
    output = view->getOutputEditor().getText();
    // The second build has a fresh view, so its text must begin with the build command itself,
    // with no set-up ahead of it.
    EXPECT_TRUE (output.startsWith (buildCommand)) << output;
    EXPECT_FALSE (output.contains ("> cmake -S")) << output;
    EXPECT_FALSE (view->getBuild().didConfigure());
    EXPECT_EQ (cache.getLastModificationTime(), cacheTime);
}

// A built bundle and an earlier copy holding names that are not valid UTF-8 (a resource named
// on another system): the copy keeps every name byte for byte and the earlier copy goes whole.
// Copying or removing such a folder used to write past a string's block.
TEST (TestPluginBuild, TheCopyKeepsNamesThatAreNotUtf8AndReplacesTheEarlierOneWhole)
{
    // Calls the install step directly, without form, display or cmake. The bundle is built as
    // "Plugin" and installed as "Mine", so the module must arrive as Mine.so.
    TempFolder temp;
    const auto built = temp / "build/Plugin.vst3";
    ASSERT_TRUE (built.getChildFile ("Contents/x86_64-linux").createDirectory().wasOk());
    ASSERT_TRUE (built.getChildFile ("Contents/x86_64-linux/Plugin.so").replaceWithText ("module"));
    const auto resources = built.getChildFile ("Contents/Resources");
    ASSERT_TRUE (resources.createDirectory().wasOk());
    const auto target = temp / "Desktop/VelmoraTest/Mine.vst3";
    ASSERT_TRUE (target.getChildFile ("Contents/Resources").createDirectory().wasOk());

    for (const auto& foreign : namesThatAreNotUtf8 (".png"))
    {
        // Each name goes into the new bundle as it is, with its label as content, and into the
        // earlier copy with "old " in front. Afterwards the first must be found with the right
        // label and the second must be gone.
        ASSERT_TRUE (makeRawFile (resources, foreign.bytes, foreign.label)) << foreign.label;
        ASSERT_TRUE (makeRawFile (target.getChildFile ("Contents/Resources"), "old " + foreign.bytes)) << foreign.label;
    }

    const auto installed = TestBuildResult::install (built, target);
    ASSERT_TRUE (installed.wasOk()) << installed.getErrorMessage();

    EXPECT_EQ (target.getChildFile ("Contents/x86_64-linux/Mine.so").loadFileAsString(), "module");

    for (const auto& foreign : namesThatAreNotUtf8 (".png"))
    {
        EXPECT_EQ (rawContent (target.getChildFile ("Contents/Resources"), foreign.bytes), foreign.label);
        EXPECT_FALSE (rawEntryExists (target.getChildFile ("Contents/Resources"), "old " + foreign.bytes)) << foreign.label;
    }

    // The ".part" name beside the target must not be left over once the install has succeeded.
    EXPECT_FALSE (rawEntryExists (target.getParentDirectory(), "Mine.vst3.part"));
}

TEST (TestPluginBuild, ATreeSetUpOtherwiseOrHalfwayIsSetUpAgain)
{
    struct Case
    {
        const char* label;
        // Gets a copy of the rig's tree. The first case alters the copy's own field, while the
        // other two leave the fields alone and delete something on disk that the tree relies on.
        std::function<void (TestBuildTree&)> change;   // between the first and the second build
    };

    const Case cases[] = {
        { "another template project", [] (TestBuildTree& tree)
          {
              // The copy has the same contents and lands next to "work" in the rig's temporary
              // folder, so the different path alone must make the existing set-up count as
              // foreign.
              const auto copy = tree.workingFolder.getSiblingFile ("CopiedProject");
              EXPECT_TRUE (tree.templateProject.copyDirectoryTo (copy));
              tree.templateProject = copy;
          } },
        { "a set-up that never finished", [] (TestBuildTree& tree)
          {
              EXPECT_TRUE (tree.workingFolder.getChildFile (TestBuildTree::recordName).deleteFile());
          } },
        { "a tree that was removed", [] (TestBuildTree& tree)
          {
              EXPECT_TRUE (Velmora::Platform::deleteRecursively (tree.getBuildFolder()));
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // A new rig for each case gives it an untouched working folder, so what one case deletes
        // cannot decide the next.
        TestBuildRig rig ("build");
        ASSERT_TRUE (rig.runBuild());
        ASSERT_TRUE (rig.alerts.lastIsInfo()) << rig.alerts.last().message;
        closeAndWait (rig.form->getBuildWindow());

        auto changed = rig.tree;
        c.change (changed);
        // Checked before the second build, so that the set-up seen afterwards is due to the
        // change; the same tree must count as configured at the end.
        EXPECT_FALSE (changed.isConfigured());
        rig.form->setTestBuildTree (changed);

        ASSERT_TRUE (rig.runBuild());
        EXPECT_TRUE (rig.alerts.lastIsInfo()) << rig.alerts.last().message;
        ASSERT_NE (rig.view(), nullptr);
        EXPECT_TRUE (rig.view()->getBuild().didConfigure());
        EXPECT_TRUE (changed.isConfigured());
    }
}

TEST (TestPluginBuild, AFailedSetUpIsReportedAndTriedAgainNextTime)
{
    TestBuildRig rig ("build");

    // A template project cmake refuses.
    const auto broken = rig.folder / "Broken";
    ASSERT_TRUE (broken.createDirectory().wasOk());
    ASSERT_TRUE (broken.getChildFile ("CMakeLists.txt").replaceWithText ("message(FATAL_ERROR \"fixture: not a project\")\n"));
    // Only the template project differs from the rig's tree. Both builds share one working folder,
    // so this also shows that a failed set-up there does not block the later one.
    auto tree = rig.tree;
    tree.templateProject = broken;
    rig.form->setTestBuildTree (tree);

    ASSERT_TRUE (rig.runBuild());
    ASSERT_TRUE (rig.alerts.lastIsWarning());
    EXPECT_EQ (rig.alerts.last().message, "Could not set up the build " + juce::String (juce::CharPointer_UTF8 ("\xe2\x80\x93"))
                                              + " check console output.");
    auto* view = rig.view();
    ASSERT_NE (view, nullptr);
    EXPECT_TRUE (view->getOutputEditor().getText().contains ("fixture: not a project"));
    EXPECT_TRUE (view->getStatusLabel().getText().startsWith ("Setting up the build failed (exit code "));
    EXPECT_FALSE (tree.isConfigured());
    EXPECT_FALSE (testCopies().exists());
    closeAndWait (rig.form->getBuildWindow());

    // Mended, the next build sets the tree up and succeeds.
    rig.form->setTestBuildTree (rig.tree);
    ASSERT_TRUE (rig.runBuild());
    EXPECT_TRUE (rig.alerts.lastIsInfo()) << rig.alerts.last().message;
    EXPECT_TRUE (rig.tree.isConfigured());
}

TEST (TestPluginBuild, EveryFailureIsReportedAndNothingIsCopied)
{
    const auto enDash = juce::String (juce::CharPointer_UTF8 ("\xe2\x80\x93"));

    struct Case
    {
        const char* label;
        const char* mode;
        // May be empty, which is why the loop tests it before calling.
        std::function<void (TestBuildRig&)> prepare;
        // Gives the start of the expected alert, not all of it; for the bad name only the field's
        // name is compared.
        std::function<juce::String (TestBuildRig&)> message;
    };

    TempFolder emptyBin;

    const Case cases[] = {
        { "cmake not on the search path", "build",
          [] (TestBuildRig&) {},
          [] (TestBuildRig&) { return juce::String ("Could not start build process."); } },
        { "a failing target", "fail", {},
          [&] (TestBuildRig&) { return "Build failed " + enDash + " check console output."; } },
        { "a build that makes no plug-in", "nothing", {},
          [] (TestBuildRig& rig) { return "Could not find built plugin at:\n" + rig.workingFolder.getChildFile (
                                       "build/VelmoraPlugin/VelmoraPlugin_artefacts/Release/VST3/VelmoraPlugin.vst3").getFullPathName(); } },
        { "a copy that cannot be made", "build",
          [] (TestBuildRig&)
          {
              // A plain file takes the place of the VelmoraTest folder, so the folder for the copy
              // cannot be created.
              testCopies().getParentDirectory().createDirectory();
              testCopies().replaceWithText ("a file where the folder belongs");
          },
          [] (TestBuildRig&) { return "Could not copy the built plugin to:\n" + testCopies().getChildFile ("Gamma.vst3").getFullPathName(); } },
        { "a name that would leave the folder", "build", {},
          [] (TestBuildRig&) { return juce::String ("Plugin name: "); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const bool badName = juce::String (c.label).startsWith ("a name");
        // Placed below VelmoraTest, "../Escape" would resolve to Escape.vst3 on the Desktop
        // itself, which is the sibling checked further down.
        TestBuildRig rig (c.mode, badName ? "../Escape" : "Gamma");

        if (c.prepare)
            c.prepare (rig);

        {
            // PATH stays replaced until the report has come, because the build runs on another
            // thread and may look for cmake after the click returns. The block's end restores it
            // before the next case.
            std::unique_ptr<ScopedSearchPath> noCmake;

            if (juce::String (c.label).startsWith ("cmake not"))
                noCmake = std::make_unique<ScopedSearchPath> (emptyBin.getFile().getFullPathName() + ":/nonexistent");

            ASSERT_TRUE (rig.runBuild());
        }

        // The condition is never true, so this runs the message loop for the full 200 ms and gives
        // a second alert time to show up in the count.
        pumpMessagesUntil ([] { return false; }, 200);   // nothing else may follow
        ASSERT_EQ (rig.alerts.alerts.size(), 1u) << rig.alerts.last().message;
        EXPECT_TRUE (rig.alerts.lastIsWarning());
        EXPECT_EQ (rig.alerts.last().title, "Test Plugin");
        EXPECT_TRUE (rig.alerts.last().message.startsWith (c.message (rig))) << rig.alerts.last().message;
        EXPECT_FALSE (testCopies().getChildFile ("Gamma.vst3").exists());
        EXPECT_FALSE (testCopies().getSiblingFile ("Escape.vst3").exists());

        if (juce::String (c.mode) == "fail")
        {
            auto* view = rig.view();
            ASSERT_NE (view, nullptr);
            EXPECT_TRUE (view->getOutputEditor().getText().contains ("fixture: failing on purpose"));

            // Output that is not UTF-8 (here overlong forms, which the framework's own check
            // lets through) is shown with its non-ASCII bytes as '?'.
            EXPECT_TRUE (view->getOutputEditor().getText().contains ("fixture: tool output ol????????????????\n"))
                << view->getOutputEditor().getText();
            EXPECT_TRUE (view->getStatusLabel().getText().startsWith ("Build failed (exit code "));
        }

        Velmora::Platform::deleteRecursively (testCopies());
    }
}

TEST (TestPluginBuild, ABuildIsStoppedAtItsTimeLimitOrByCancelWithEverythingItStarted)
{
    {
        SCOPED_TRACE ("time limit");
        TestBuildRig rig ("wait");
        rig.form->setBuildTimeLimit (juce::RelativeTime::seconds (1.0));
        const auto started = juce::Time::getMillisecondCounter();
        ASSERT_TRUE (rig.runBuild (30000));
        // Unsigned subtraction gives the right span even if the counter wraps. The 15 seconds lie
        // well above the 1 second limit and well below the fixture's sleep, so a build that slept
        // to its end would fail here.
        EXPECT_LT (juce::Time::getMillisecondCounter() - started, 15000u) << "the fixture's one-minute sleep was ended";
        ASSERT_TRUE (rig.alerts.lastIsWarning());
        EXPECT_EQ (rig.alerts.last().message, "Build stopped after 1 sec " + juce::String (juce::CharPointer_UTF8 ("\xe2\x80\x93"))
                                                  + " check console output.");
        EXPECT_TRUE (rig.view()->getOutputEditor().getText().contains ("Stopped: the build ran longer than 1 sec."));
    }

    {
        SCOPED_TRACE ("cancel");
        TestBuildRig rig ("wait");
        // Clicked directly instead of through runBuild(), which waits for a report that a
        // cancelled build must not make.
        clickOn (rig.form->getTestButton());
        auto* view = rig.view();
        ASSERT_NE (view, nullptr);
        // The build is under way: its tree is set up and the build tool started.
        EXPECT_TRUE (pumpMessagesUntil ([&] { return view->getOutputEditor().getText().contains ("> cmake --build"); }, 30000));
        EXPECT_FALSE (view->getBuild().isFinished());
        EXPECT_EQ (view->getButton().getButtonText(), "Cancel");

        const auto cancelled = juce::Time::getMillisecondCounter();
        clickOn (view->getButton());
        // Cancelling closes the window without a second click, unlike a finished build, whose
        // window stays until "Close" is pressed.
        ASSERT_TRUE (pumpMessagesUntil ([&] { return rig.form->getBuildWindow() == nullptr; }, 15000));
        EXPECT_LT (juce::Time::getMillisecondCounter() - cancelled, 10000u);
        // Leaves time for a late report before the record is taken to be empty.
        pumpMessagesUntil ([] { return false; }, 200);
        EXPECT_TRUE (rig.alerts.empty()) << "a cancelled build reports nothing";
        EXPECT_FALSE (testCopies().exists());
    }
}
}
