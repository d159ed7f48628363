// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/TestBuild/TestBuildResult.h"

#include "Utils/FolderListing.h"
#include "Utils/Platform.h"

namespace TestBuildResult
{
namespace
{
    // Puts the bundle of a successful test build on the desktop and words the alert that reports
    // how the build went. finish looks at the outcome first: a running or cancelled build gives no
    // alert, a failed one a warning, and a success goes on to install. install makes the new copy
    // under a temporary name beside the target, names its module, removes the old target and moves
    // the copy into place, in that order, and deletes the temporary copy when one of these steps
    // fails.
    const juce::String title ("Test Plugin");

    FormWindow::Alert warning (const juce::String& message)
    {
        return { juce::MessageBoxIconType::WarningIcon, title, message };
    }

    /** Renames the one module of a bundle to the bundle's own name. */
    juce::Result renameModule (const juce::File& bundle, const juce::String& bundleName)
    {
        const auto folder = bundle.getChildFile ("Contents").getChildFile (Velmora::Platform::getBundleBinaryFolderName());
        const auto extension = Velmora::Platform::getBundleModuleExtension();
        const auto modules = Velmora::Platform::listFolder (folder, juce::File::findFiles, "*" + extension);

        if (modules.size() != 1)
            return juce::Result::ok();   // not a bundle we know how to name; left as built

        const auto renamed = folder.getChildFile (bundleName + extension);

        // A module that already has the wanted name counts as done, so no file is moved onto
        // itself.
        if (modules.getFirst() == renamed || modules.getFirst().moveFileTo (renamed))
            return juce::Result::ok();

        return juce::Result::fail ("the plug-in module could not be renamed to " + renamed.getFileName());
    }
}

juce::File getTarget (const juce::String& pluginName)
{
    return Velmora::Platform::getFolder (Velmora::Platform::Folder::userDesktop)
        .getChildFile ("VelmoraTest").getChildFile (pluginName + ".vst3");
}

juce::Result install (const juce::File& built, const juce::File& target)
{
    const auto parent = target.getParentDirectory();

    if (! parent.isDirectory() && parent.createDirectory().failed())
        return juce::Result::fail ("the folder " + parent.getFullPathName() + " could not be created");

    // For a target "Foo.vst3" this is "Foo.vst3.part" in the same folder, so the last step is a
    // rename within one folder. Leftovers of an interrupted run are deleted first, or they could
    // mix with the new files.
    const auto staging = parent.getChildFile (target.getFileName() + ".part");
    Velmora::Platform::deleteRecursively (staging);

    const auto copied = built.isDirectory() ? Velmora::Platform::copyFolder (built, staging) : built.copyFileTo (staging);

    if (! copied)
    {
        Velmora::Platform::deleteRecursively (staging);
        return juce::Result::fail ("the built plug-in could not be copied to " + staging.getFullPathName());
    }

    // A plug-in that is a single file has no module inside; the final move alone gives it its
    // name.
    if (staging.isDirectory())
    {
        if (const auto renamed = renameModule (staging, target.getFileNameWithoutExtension()); renamed.failed())
        {
            Velmora::Platform::deleteRecursively (staging);
            return renamed;
        }
    }

    // The old copy goes only now, when its replacement is complete and named.
    if (target.exists() && ! Velmora::Platform::deleteRecursively (target))
    {
        Velmora::Platform::deleteRecursively (staging);
        return juce::Result::fail ("the earlier copy " + target.getFullPathName() + " could not be removed");
    }

    if (! staging.moveFileTo (target))
    {
        Velmora::Platform::deleteRecursively (staging);
        return juce::Result::fail ("the copy could not be moved to " + target.getFullPathName());
    }

    return juce::Result::ok();
}

std::optional<FormWindow::Alert> finish (TestPluginBuild::Outcome outcome, const TestPluginBuild& build,
                                         const juce::File& workingFolder, const juce::String& pluginName)
{
    using Outcome = TestPluginBuild::Outcome;
    // The bytes are an en dash in UTF-8. They go through CharPointer_UTF8 because juce::String
    // takes a plain char literal as ASCII.
    const juce::String dash (juce::CharPointer_UTF8 (" \xe2\x80\x93 "));

    switch (outcome)
    {
        case Outcome::running:
        case Outcome::cancelled:     return std::nullopt;
        case Outcome::couldNotStart: return warning ("Could not start build process."
                                                     + (build.getStartError().isNotEmpty() ? "\n\n" + build.getStartError() : juce::String()));
        case Outcome::configureFailed: return warning ("Could not set up the build" + dash + "check console output.");
        case Outcome::failed:        return warning ("Build failed" + dash + "check console output.");
        case Outcome::timedOut:      return warning ("Build stopped after " + build.getTimeLimit().getDescription()
                                                     + dash + "check console output.");
        case Outcome::succeeded:     break;
    }

    const auto built = TestPluginBuild::getBuiltBundle (workingFolder);
    const auto target = getTarget (pluginName);

    // An exit code of 0 does not prove that the bundle is at the expected path.
    if (! built.exists())
        return warning ("Could not find built plugin at:\n" + built.getFullPathName());

    // install words its reasons in lower case without a full stop, so "the copy could not be moved
    // to X" is shown here as "The copy could not be moved to X."
    if (const auto installed = install (built, target); installed.failed())
        return warning ("Could not copy the built plugin to:\n" + target.getFullPathName() + "\n\n"
                        + installed.getErrorMessage().substring (0, 1).toUpperCase()
                        + installed.getErrorMessage().substring (1) + ".");

    return FormWindow::Alert { juce::MessageBoxIconType::InfoIcon, title,
                               "Plugin built and copied to:\n" + target.getFullPathName()
                                   + "\n\nYou can now test it in your DAW." };
}
}
