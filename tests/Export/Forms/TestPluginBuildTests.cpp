// SPDX-License-Identifier: GPL-3.0-or-later
// "Test Plugin" of the export form: the cmake build runs off the message thread in a window
// that shows its output, can be cancelled and is stopped at its time limit; its result is
// copied to Desktop/VelmoraTest, and every way it can fail is reported instead of success.
// The working folder holds a small fixture project in place of the plug-in template.
#include "FormTestSupport.h"
#include "export/Forms/ExportDialog.h"
#include "export/TestBuild/BuildOutputView.h"
#include "export/TestBuild/BuildProcess.h"
#include "Parameters/GUITree.h"
#include "Parameters/ProjectTree.h"
#include "Support/ImageFiles.h"
#include "Support/TestEnvironment.h"
#include "Utils/Platform.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace Velmora::Testing;

namespace
{
    juce::File testCopies()
    {
        return Velmora::Platform::getFolder (Velmora::Platform::Folder::userDesktop).getChildFile ("VelmoraTest");
    }

    /** A working folder whose build/ is the fixture project configured in `mode`. */
    juce::File configureFixture (const TempFolder& folder, const juce::String& mode)
    {
        const auto work = folder / "work";
        const auto cmake = BuildProcess::findProgram ("cmake");
        EXPECT_NE (cmake, juce::File());

        juce::ChildProcess configure;
        EXPECT_TRUE (configure.start (juce::StringArray { cmake.getFullPathName(), "-S",
                                                          getTestDataFolder().getChildFile ("TestBuildProject").getFullPathName(),
                                                          "-B", work.getChildFile ("build").getFullPathName(),
                                                          "-G", "Ninja", "-DFIXTURE_MODE=" + mode }));
        const auto output = configure.readAllProcessOutput();
        configure.waitForProcessToFinish (60000);
        EXPECT_EQ (configure.getExitCode(), 0u) << output;
        return work;
    }

    /** PATH replaced for the life of the object. */
    struct ScopedSearchPath
    {
        explicit ScopedSearchPath (const juce::String& path) : previous (BuildProcess::getSearchPath())
        {
            ::setenv ("PATH", path.toRawUTF8(), 1);
        }

        ~ScopedSearchPath() { ::setenv ("PATH", previous.toRawUTF8(), 1); }

        juce::String previous;
    };

    struct TestBuildRig
    {
        ScopedDisplayLock displayLock;
        TempFolder folder;
        AlertRecord alerts;
        juce::ValueTree project = createProjectState (createBlankGUIState());
        juce::Component::SafePointer<juce::DialogWindow> window;
        ExportDialog* form = nullptr;
        juce::File workingFolder;

        explicit TestBuildRig (const juce::String& mode, const juce::String& pluginName = "Gamma")
            : workingFolder (configureFixture (folder, mode))
        {
            auto dialog = std::make_unique<ExportDialog> (project);
            dialog->setAlertHandler (alerts.handler());
            dialog->setWorkingFolder (workingFolder);
            form = dialog.get();
            window = FormWindow::launch (std::move (dialog), "Export Plugin");
            pumpMessagesUntil ([this] { return form->isShowing(); });
            typeInto (form->getNameEditor(), pluginName);
        }

        ~TestBuildRig()
        {
            closeAndWait (form->getBuildWindow());
            closeAndWait (window);
            testCopies().deleteRecursively();
        }

        BuildOutputView* view() { return formIn<BuildOutputView> (form->getBuildWindow()); }

        /** Clicks "Test Plugin" and waits for the build's report. */
        bool runBuild (int limitMs = 60000)
        {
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
    EXPECT_EQ (relativeFilesBelow (target), juce::StringArray { "Contents/x86_64-linux/Gamma.so" })
        << "the module takes the bundle's name, as hosts look it up by that name";

    auto* view = rig.view();
    ASSERT_NE (view, nullptr) << "the output stays on screen after a build";
    EXPECT_EQ (rig.form->getBuildWindow()->getName(), "Test Plugin");
    pumpMessagesUntil ([&] { return view->getOutputEditor().getText().contains ("fixture: building VelmoraPlugin"); }, 2000);
    const auto output = view->getOutputEditor().getText();
    EXPECT_TRUE (output.startsWith ("> cmake --build build --config Release --target VelmoraPlugin_VST3\n")) << output;
    EXPECT_TRUE (output.contains ("fixture: building VelmoraPlugin")) << output;
    EXPECT_EQ (view->getButton().getButtonText(), "Close");
    EXPECT_EQ (view->getStatusLabel().getText(), "Build finished.");
    saveScreenshot (*view, "test-plugin-build.png");

    clickOn (view->getButton());
    ASSERT_TRUE (pumpMessagesUntil ([&] { return rig.form->getBuildWindow() == nullptr; }, 5000));

    // A second build replaces the earlier copy.
    ASSERT_TRUE (target.getChildFile ("stale.txt").replaceWithText ("from before"));
    ASSERT_TRUE (rig.runBuild());
    EXPECT_TRUE (rig.alerts.lastIsInfo());
    EXPECT_FALSE (target.getChildFile ("stale.txt").exists());
    EXPECT_TRUE (target.getChildFile ("Contents/x86_64-linux/Gamma.so").existsAsFile());
}

TEST (TestPluginBuild, EveryFailureIsReportedAndNothingIsCopied)
{
    const auto enDash = juce::String (juce::CharPointer_UTF8 ("\xe2\x80\x93"));

    struct Case
    {
        const char* label;
        const char* mode;
        std::function<void (TestBuildRig&)> prepare;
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
        TestBuildRig rig (c.mode, badName ? "../Escape" : "Gamma");

        if (c.prepare)
            c.prepare (rig);

        {
            std::unique_ptr<ScopedSearchPath> noCmake;

            if (juce::String (c.label).startsWith ("cmake not"))
                noCmake = std::make_unique<ScopedSearchPath> (emptyBin.getFile().getFullPathName() + ":/nonexistent");

            ASSERT_TRUE (rig.runBuild());
        }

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
            EXPECT_TRUE (view->getStatusLabel().getText().startsWith ("Build failed (exit code "));
        }

        testCopies().deleteRecursively();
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
        EXPECT_LT (juce::Time::getMillisecondCounter() - started, 15000u) << "the fixture's one-minute sleep was ended";
        ASSERT_TRUE (rig.alerts.lastIsWarning());
        EXPECT_EQ (rig.alerts.last().message, "Build stopped after 1 sec " + juce::String (juce::CharPointer_UTF8 ("\xe2\x80\x93"))
                                                  + " check console output.");
        EXPECT_TRUE (rig.view()->getOutputEditor().getText().contains ("Stopped: the build ran longer than 1 sec."));
    }

    {
        SCOPED_TRACE ("cancel");
        TestBuildRig rig ("wait");
        clickOn (rig.form->getTestButton());
        auto* view = rig.view();
        ASSERT_NE (view, nullptr);
        pumpMessagesUntil ([] { return false; }, 500);   // the build is under way
        EXPECT_FALSE (view->getBuild().isFinished());
        EXPECT_EQ (view->getButton().getButtonText(), "Cancel");

        const auto cancelled = juce::Time::getMillisecondCounter();
        clickOn (view->getButton());
        ASSERT_TRUE (pumpMessagesUntil ([&] { return rig.form->getBuildWindow() == nullptr; }, 15000));
        EXPECT_LT (juce::Time::getMillisecondCounter() - cancelled, 10000u);
        pumpMessagesUntil ([] { return false; }, 200);
        EXPECT_TRUE (rig.alerts.empty()) << "a cancelled build reports nothing";
        EXPECT_FALSE (testCopies().exists());
    }
}
