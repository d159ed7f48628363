// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/TestBuild/TestBuildTree.h"

#include "Utils/FolderListing.h"
#include "Utils/Platform.h"
#include "Utils/TextFile.h"

namespace
{
    const char* const templateFolderName = "ExportTemplate";
    const char* const sourcesFolderName = "Sources";

    bool isTemplateProject (const juce::File& folder)
    {
        return folder.getChildFile ("CMakeLists.txt").existsAsFile();
    }

    /** The program's own place in the application data: Thornquill/Velmora. */
    juce::File dataFolderIn (const juce::File& applicationData)
    {
        return applicationData.getChildFile ("Thornquill").getChildFile ("Velmora");
    }

    juce::String recordText (const TestBuildTree& tree)
    {
        return "template=" + tree.templateProject.getFullPathName() + "\n"
             + "sources=" + tree.sourceFolder.getFullPathName() + "\n"
             + "options=" + tree.extraConfigureArguments.joinIntoString (" ") + "\n";
    }
}

juce::File TestBuildTree::getBuildFolder() const
{
    return workingFolder.getChildFile ("build");
}

juce::StringArray TestBuildTree::getConfigureArguments (const juce::File& ninja) const
{
    juce::StringArray arguments { "-S", templateProject.getFullPathName(), "-B", "build" };

    if (ninja != juce::File())
        arguments.addArray ({ "-G", "Ninja" });

    arguments.add ("-DVELMORA_SOURCE_DIR=" + sourceFolder.getFullPathName());
    arguments.addArray (extraConfigureArguments);
    return arguments;
}

bool TestBuildTree::isConfigured() const
{
    // Three paths and the options. A record that is not the text this tree writes (damaged,
    // or no text at all) means the tree is set up again.
    constexpr size_t maxRecordBytes = 64 * 1024;
    const auto record = Velmora::TextFile::read (workingFolder.getChildFile (recordName), maxRecordBytes);
    return record == recordText (*this) && getBuildFolder().getChildFile ("CMakeCache.txt").existsAsFile();
}

bool TestBuildTree::markConfigured() const
{
    return Velmora::TextFile::write (workingFolder.getChildFile (recordName), recordText (*this), "The record of the build tree").wasOk();
}

juce::Result TestBuildTree::clearStaleTree() const
{
    const auto record = workingFolder.getChildFile (recordName);

    if (! Velmora::Platform::deleteItem (record))
        return juce::Result::fail ("The record " + record.getFullPathName() + " could not be removed.");

    // CMake keeps the project a tree was made from: a tree of another one cannot be reused.
    if (const auto build = getBuildFolder(); build.exists() && ! Velmora::Platform::deleteRecursively (build))
        return juce::Result::fail ("The earlier build tree " + build.getFullPathName() + " could not be removed.");

    return juce::Result::ok();
}

juce::File TestBuildTree::getDefaultWorkingFolder()
{
    return dataFolderIn (Velmora::Platform::getFolder (Velmora::Platform::Folder::userApplicationData))
        .getChildFile ("TestBuild");
}

std::optional<TestBuildTree> TestBuildTree::find (const juce::File& executable, const juce::File& buildTree,
                                                  const juce::File& sourceTree, const juce::File& applicationData,
                                                  juce::StringArray* looked)
{
    const auto data = dataFolderIn (applicationData);
    TestBuildTree tree;
    tree.workingFolder = data.getChildFile ("TestBuild");

    // A program run from the build it was made in builds the sources it was made from.
    if (buildTree != juce::File() && executable.isAChildOf (buildTree))
    {
        const auto project = sourceTree.getChildFile ("resources").getChildFile (templateFolderName);

        if (looked != nullptr)
            looked->add (project.getFullPathName());

        if (isTemplateProject (project))
        {
            tree.templateProject = project;
            tree.sourceFolder = sourceTree;
            return tree;
        }
    }

    // An installed program: the template, and the sources it builds in Sources beside it, come
    // with the data archive.
    const auto installed = data.getChildFile (templateFolderName);

    if (looked != nullptr)
        looked->add (installed.getFullPathName());

    if (isTemplateProject (installed))
    {
        tree.templateProject = installed;
        tree.sourceFolder = data.getChildFile (sourcesFolderName);
        return tree;
    }

    return std::nullopt;
}

std::optional<TestBuildTree> TestBuildTree::findForProgram (juce::StringArray* looked)
{
    return find (juce::File::getSpecialLocation (juce::File::currentExecutableFile),
                 juce::File (VELMORA_BUILD_TREE), juce::File (VELMORA_SOURCE_TREE),
                 Velmora::Platform::getFolder (Velmora::Platform::Folder::userApplicationData), looked);
}
