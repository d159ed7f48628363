// SPDX-License-Identifier: GPL-3.0-or-later
// "Test Plugin" of an installed program: the installer's own payload is installed into this
// process's fresh HOME, the build tree is found as the installed program, started from another
// folder, finds it, the export form runs the real cmake set-up and build on the installed
// sources, and the plug-in it makes loads in a host.
#include "Export/Forms/FormTestSupport.h"
#include "Installer/InstallerTestSupport.h"
#include "Support/PluginHost.h"
#include "export/Forms/ExportDialog.h"
#include "export/TestBuild/TestBuildTree.h"
#include "Parameters/GUITree.h"
#include "Parameters/ProjectTree.h"
#include "Utils/Platform.h"

#include <cstdlib>

namespace InstalledTestPluginTests
{
using namespace Velmora::Testing;
namespace Installer = Velmora::Installer;
using Velmora::Platform::Folder;
using Velmora::Platform::getFolder;

namespace
{
    /** The build the form starts goes through the tests' own compiler cache, with paths taken
        relative to this process's HOME, so that a later run in another HOME finds its objects;
        it uses as many jobs as the suite (VELMORA_JOBS, else 2). */
    void setUpBuildEnvironment()
    {
        if (std::getenv ("CCACHE_DIR") == nullptr)
            ::setenv ("CCACHE_DIR", VELMORA_TEST_COMPILER_CACHE, 1);

        ::setenv ("CCACHE_BASEDIR", getSandboxHome().getFullPathName().toRawUTF8(), 1);
        ::setenv ("CCACHE_NOHASHDIR", "1", 1);
        ::setenv ("CCACHE_SLOPPINESS", "time_macros", 1);

        const auto* jobs = std::getenv ("VELMORA_JOBS");
        ::setenv ("CMAKE_BUILD_PARALLEL_LEVEL", jobs != nullptr && *jobs != '\0' ? jobs : "2", 1);
    }
}

TEST (InstalledTestPlugin, AnInstalledProgramBuildsTheTestPluginFromTheInstalledSources)
{
    if (! hasDisplay())
        GTEST_SKIP() << "no X display (run the suite under xvfb-run)";

    // Installed as a user would, into this HOME (the bundles into its own VST3 folder, even
    // when the suite runs as root).
    auto roots = Installer::InstallRoots::fromEnvironment();
    roots.vst3Folder = getFolder (Folder::commonVST3);
    ASSERT_TRUE (roots.vst3Folder.isAChildOf (getSandboxHome()));

    Installer::EmbeddedPayload payload;
    RecordingReporter reporter;
    Installer::InstallWorker (payload, roots, reporter, nullptr).performInstall (roots.defaultInstallFolder());
    ASSERT_EQ (reporter.installEnds, 1) << reporter.failures.joinIntoString ("\n");

    // The installed program, started from another folder, builds in its own tree from the
    // template and sources of its data folder.
    const auto program = roots.defaultInstallFolder().getChildFile ("Velmora");
    const auto buildTree = juce::File (VELMORA_APP_PATH).getParentDirectory().getParentDirectory();
    const auto sourceTree = getTestDataFolder().getParentDirectory().getParentDirectory();
    const auto data = roots.dataDirectory();

    TempFolder elsewhere;
    const auto previousFolder = juce::File::getCurrentWorkingDirectory();
    ASSERT_TRUE (elsewhere.getFile().setAsCurrentWorkingDirectory());

    auto tree = TestBuildTree::find (program, buildTree, sourceTree, getFolder (Folder::userApplicationData));
    ASSERT_TRUE (tree.has_value());
    EXPECT_EQ (tree->templateProject, data.getChildFile ("ExportTemplate"));
    EXPECT_EQ (tree->sourceFolder, data.getChildFile ("Sources"));
    EXPECT_EQ (tree->workingFolder, data.getChildFile ("TestBuild"));

    setUpBuildEnvironment();
    ScopedDisplayLock displayLock;
    AlertRecord alerts;
    auto project = createProjectState (createBlankGUIState());
    auto dialog = std::make_unique<ExportDialog> (project);
    auto* form = dialog.get();
    form->setAlertHandler (alerts.handler());
    form->setTestBuildTree (*tree);
    juce::Component::SafePointer<juce::DialogWindow> window (FormWindow::launch (std::move (dialog), "Export Plugin"));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return form->isShowing(); }));
    typeInto (form->getNameEditor(), "Installed Check");

    clickOn (form->getTestButton());
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! alerts.empty(); }, 50 * 60 * 1000));

    const auto bundle = getFolder (Folder::userDesktop).getChildFile ("VelmoraTest/Installed Check.vst3");
    ASSERT_TRUE (alerts.lastIsInfo()) << alerts.last().message;
    EXPECT_EQ (alerts.last().message, "Plugin built and copied to:\n" + bundle.getFullPathName()
                                          + "\n\nYou can now test it in your DAW.");

    closeAndWait (form->getBuildWindow());
    closeAndWait (window);
    ASSERT_TRUE (previousFolder.setAsCurrentWorkingDirectory());

    // The plug-in it made loads and plays.
    PluginHost host;
    juce::String error;
    auto plugin = host.load (bundle, error);
    ASSERT_NE (plugin, nullptr) << error;
    EXPECT_TRUE (plugin->acceptsMidi());
    EXPECT_EQ (PluginHost::render (*plugin, 4).getNumSamples(), 4 * 512);
}
}
