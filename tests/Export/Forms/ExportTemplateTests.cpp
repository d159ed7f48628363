// SPDX-License-Identifier: GPL-3.0-or-later
// The export template project that "Test Plugin" builds configures from the sources and offers
// the target the form runs.
#include "export/TestBuild/BuildProcess.h"
#include "export/TestBuild/TestBuildTree.h"
#include "export/TestBuild/TestPluginBuild.h"
#include "Support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace ExportTemplateTests
{
using namespace Velmora::Testing;

TEST (ExportTemplate, TheProjectConfiguresWithTheTargetTheTestBuildRuns)
{
    const auto sources = getTestDataFolder().getParentDirectory().getParentDirectory();
    const auto project = sources.getChildFile ("resources/ExportTemplate");
    ASSERT_TRUE (project.getChildFile ("CMakeLists.txt").existsAsFile());

    const auto cmake = BuildProcess::findProgram ("cmake");
    const auto ninja = BuildProcess::findProgram ("ninja");
    ASSERT_NE (cmake, juce::File());
    ASSERT_NE (ninja, juce::File());

    // A program run from this build finds this project, with these sources, and sets up its
    // tree in the application data.
    auto tree = TestBuildTree::findForProgram();
    ASSERT_TRUE (tree.has_value());
    EXPECT_EQ (tree->templateProject, project);
    EXPECT_EQ (tree->sourceFolder, sources);
    EXPECT_EQ (tree->workingFolder, TestBuildTree::getDefaultWorkingFolder());
    EXPECT_TRUE (tree->workingFolder.isAChildOf (getSandboxHome()));

    // The set-up the program runs (here in a folder of the test's own).
    TempFolder folder;
    tree->workingFolder = folder.getFile();
    const auto build = folder / "build";

    juce::ChildProcess configure;
    ASSERT_TRUE (configure.start (juce::StringArray { cmake.getFullPathName(), "-S", project.getFullPathName(),
                                                      "-B", build.getFullPathName(), "-G", "Ninja",
                                                      "-DVELMORA_SOURCE_DIR=" + tree->sourceFolder.getFullPathName() }));
    EXPECT_EQ (tree->getConfigureArguments (ninja),
               (juce::StringArray { "-S", project.getFullPathName(), "-B", "build", "-G", "Ninja",
                                    "-DVELMORA_SOURCE_DIR=" + sources.getFullPathName() }));
    const auto output = configure.readAllProcessOutput();
    configure.waitForProcessToFinish (60000);
    ASSERT_EQ (configure.getExitCode(), 0u) << output;

    juce::ChildProcess targets;
    ASSERT_TRUE (targets.start (juce::StringArray { ninja.getFullPathName(), "-C", build.getFullPathName(), "-t", "targets", "all" }));
    const auto listed = targets.readAllProcessOutput();
    targets.waitForProcessToFinish (60000);
    EXPECT_TRUE (listed.contains (juce::String (TestPluginBuild::targetName) + ": phony")) << listed;

    // Outside the sources the project says what it needs instead of failing later.
    const auto copy = folder / "ExportTemplate";
    ASSERT_TRUE (project.copyDirectoryTo (copy));
    juce::ChildProcess alone;
    ASSERT_TRUE (alone.start (juce::StringArray { cmake.getFullPathName(), "-S", copy.getFullPathName(),
                                                  "-B", (folder / "alone").getFullPathName(), "-G", "Ninja" }));
    const auto refused = alone.readAllProcessOutput();
    alone.waitForProcessToFinish (60000);
    EXPECT_NE (alone.getExitCode(), 0u);
    EXPECT_TRUE (refused.contains ("VELMORA_SOURCE_DIR")) << refused;
}
}
