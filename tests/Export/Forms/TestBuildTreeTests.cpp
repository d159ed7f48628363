// SPDX-License-Identifier: GPL-3.0-or-later
// Where "Test Plugin" finds the plug-in template project: the sources of a program that runs
// from the build it was made in, else the installed data folder; never the working folder.
#include "export/TestBuild/TestBuildTree.h"
#include "Support/TestEnvironment.h"
#include "Utils/FolderListing.h"

#include <gtest/gtest.h>

#include <functional>

namespace TestBuildTreeTests
{
using namespace Velmora::Testing;

// Checks where the template project is looked up and when a tree that was set up before may be
// used again. find() is given the program, build, source and application data folders as
// arguments, so the first test can lay out a repository and an installation in one temporary
// folder and vary which of them has a template. The second test takes one tree through its life:
// no build folder, a cache without a record, a valid record, a damaged one, and finally the
// clean-up.
TEST (TestBuildTree, FindsTheTemplateOfTheRepositoryBuildOrOfTheInstallation)
{
    TempFolder folder;
    const auto sources = folder / "repo";
    const auto build = sources.getChildFile ("build");
    const auto appData = folder / "config";
    const auto data = appData.getChildFile ("Thornquill/Velmora");
    const auto repositoryTemplate = sources.getChildFile ("resources/ExportTemplate");
    const auto installedTemplate = data.getChildFile ("ExportTemplate");
    const auto installedSources = data.getChildFile ("Sources");

    struct Case
    {
        const char* label;
        // No file is created at this path, so the lookup has to decide by where the program would
        // lie.
        juce::File executable;
        bool repositoryHasTemplate, installationHasTemplate;
        juce::File expectedTemplate, expectedSources;   // invalid: none found
    };

    // The first case has both templates and the repository wins, because the program lies below
    // the build folder. The third has both as well, but its program lies outside, so the installed
    // template is expected. In the last two the repository's template exists and still must not be
    // found.
    const Case cases[] = {
        { "run from its build", build.getChildFile ("bin/Velmora"), true, true, repositoryTemplate, sources },
        { "run from its build, no template there", build.getChildFile ("bin/Velmora"), false, true, installedTemplate, installedSources },
        { "installed", folder / "Programs/Velmora/Velmora", true, true, installedTemplate, installedSources },
        { "installed without the data archive", folder / "Programs/Velmora/Velmora", true, false, {}, {} },
        { "a copy of the build's program elsewhere", folder / "elsewhere/Velmora", true, false, {}, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // The folders of the case before are still there: the first case creates the repository's
        // template and the second needs it gone.
        Velmora::Platform::deleteRecursively (repositoryTemplate);
        Velmora::Platform::deleteRecursively (installedTemplate);

        if (c.repositoryHasTemplate)
        {
            ASSERT_TRUE (repositoryTemplate.createDirectory().wasOk());
            ASSERT_TRUE (repositoryTemplate.getChildFile ("CMakeLists.txt").replaceWithText ("project(T)"));
        }

        if (c.installationHasTemplate)
        {
            ASSERT_TRUE (installedTemplate.createDirectory().wasOk());
            ASSERT_TRUE (installedTemplate.getChildFile ("CMakeLists.txt").replaceWithText ("project(T)"));
        }

        juce::StringArray looked;
        const auto tree = TestBuildTree::find (c.executable, build, sources, appData, &looked);

        // A default file stands for no result. The list of places searched then has to name the
        // installed template, and `tree` holds no value to look into.
        if (c.expectedTemplate == juce::File())
        {
            EXPECT_FALSE (tree.has_value());
            EXPECT_TRUE (looked.contains (installedTemplate.getFullPathName())) << looked.joinIntoString ("\n");
            continue;
        }

        ASSERT_TRUE (tree.has_value());
        EXPECT_EQ (tree->templateProject, c.expectedTemplate);
        EXPECT_EQ (tree->sourceFolder, c.expectedSources);
        EXPECT_EQ (tree->workingFolder, data.getChildFile ("TestBuild")) << "the program's own folder, never the working folder";
        EXPECT_EQ (tree->getBuildFolder(), data.getChildFile ("TestBuild/build"));
    }
}

TEST (TestBuildTree, ATreeCountsAsSetUpOnlyForItsOwnTemplateSourcesAndOptions)
{
    TempFolder folder;
    // The template and source folders are never created, so they take part here as paths alone.
    TestBuildTree tree { folder / "Template", folder / "Sources", folder / "Work", { "-DA=1" } };
    EXPECT_FALSE (tree.isConfigured());

    ASSERT_TRUE (tree.getBuildFolder().createDirectory().wasOk());
    ASSERT_TRUE (tree.getBuildFolder().getChildFile ("CMakeCache.txt").replaceWithText ("cache"));
    EXPECT_FALSE (tree.isConfigured()) << "a tree without the record of its set-up";
    ASSERT_TRUE (tree.markConfigured());
    EXPECT_TRUE (tree.isConfigured());

    for (auto change : std::initializer_list<std::function<void (TestBuildTree&)>> {
             [&] (TestBuildTree& t) { t.templateProject = folder / "Other"; },
             [&] (TestBuildTree& t) { t.sourceFolder = folder / "Other"; },
             [] (TestBuildTree& t) { t.extraConfigureArguments = { "-DA=2" }; } })
    {
        // The copy keeps the same working folder and so meets the same cache and record; a refusal
        // can come just from the one changed member.
        auto other = tree;
        change (other);
        EXPECT_FALSE (other.isConfigured());
    }

    // A record whose bytes are not UTF-8 is no record of this tree, also where the framework's
    // loose reading would take it for one (its last line end written as an overlong form).
    const auto record = tree.workingFolder.getChildFile (TestBuildTree::recordName);
    const auto written = record.loadFileAsString().toStdString();
    // The next step cuts off the last byte, which has to be the line feed it replaces.
    ASSERT_EQ (written.back(), '\n');
    // The bytes C0 8A carry the bits of 0A, a line feed, in two bytes where one is enough, a form
    // that UTF-8 forbids.
    const auto overlong = written.substr (0, written.size() - 1) + "\xc0\x8a";
    ASSERT_TRUE (record.replaceWithData (overlong.data(), overlong.size()));
    EXPECT_FALSE (tree.isConfigured());
    // Writes a valid record again, so that the clean-up below starts from a tree that is set up.
    ASSERT_TRUE (tree.markConfigured());

    // Clearing a stale tree touches only the tree and the record in the working folder.
    const auto neighbour = tree.workingFolder.getChildFile ("keep.txt");
    ASSERT_TRUE (neighbour.replaceWithText ("kept"));
    ASSERT_TRUE (tree.clearStaleTree().wasOk());
    EXPECT_FALSE (tree.getBuildFolder().exists());
    EXPECT_FALSE (tree.workingFolder.getChildFile (TestBuildTree::recordName).exists());
    EXPECT_TRUE (neighbour.existsAsFile());
    // The template folder itself never existed, so its parent, the temporary folder, is what can
    // show that nothing above was deleted.
    EXPECT_TRUE (tree.templateProject.getParentDirectory().isDirectory());
}
}
