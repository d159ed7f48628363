// SPDX-License-Identifier: GPL-3.0-or-later
#include "Worker/FileCopier.h"

#include "Utils/FolderListing.h"
#include "Utils/RealPath.h"
#include "Worker/FileWriting.h"
#include "Worker/SafePaths.h"

namespace Velmora::Installer
{
FileCopier::FileCopier (std::function<void()> checkCancelledToUse)
    : checkCancelled (std::move (checkCancelledToUse))
{
}

bool FileCopier::copyRecursively (const juce::File& source, const juce::File& target)
{
    lastError.clear();

    if (! source.exists())
        return fail ("nothing to copy at " + source.getFullPathName());

    // Copying a folder onto itself would first delete the source, however either is spelled.
    if (Velmora::Platform::isSameItem (source, target))
        return true;

    if (SafePaths::Spelling (target).stepsFrom (source).has_value() || SafePaths::Spelling (source).stepsFrom (target).has_value())
        return fail ("cannot copy " + source.getFullPathName() + " into " + target.getFullPathName());

    return copyItem (source, target);
}

bool FileCopier::copyItem (const juce::File& source, const juce::File& target)
{
    if (checkCancelled != nullptr)
        checkCancelled();

    if (! source.isDirectory())
    {
        // A folder where the file belongs may hold the user's files: it is never deleted.
        if (target.isDirectory())
            return fail ("a folder stands at " + target.getFullPathName() + ", where the installer puts a file");

        if (recorder != nullptr)
            if (auto allowed = recorder->beforeWriting (target); allowed.failed())
                return fail (allowed.getErrorMessage());

        juce::FileInputStream in (source);

        if (! in.openedOk())
            return fail ("could not read " + source.getFullPathName());

        if (auto result = FileWriting::replaceWithStream (target, in, FileWriting::isExecutable (source)); result.failed())
            return fail (result.getErrorMessage());

        if (recorder != nullptr)
            recorder->afterWriting (target);

        return true;
    }

    if (target.existsAsFile())
        return fail ("a file stands at " + target.getFullPathName() + ", where the installer puts a folder");

    if (recorder != nullptr)
        if (auto allowed = recorder->beforeCreating (target); allowed.failed())
            return fail (allowed.getErrorMessage());

    if (auto created = FileWriting::createFolder (target); created.failed())
        return fail (created.getErrorMessage());

    // A name that is not valid UTF-8 cannot be written into the list of installed files: the
    // copy stops rather than leave that file out unseen.
    int leftOut = 0;
    const auto entries = Velmora::Platform::listFolder (source, juce::File::findFilesAndDirectories, "*", &leftOut);

    if (leftOut > 0)
        return fail (source.getFullPathName() + " holds a file whose name is not valid UTF-8");

    for (const auto& entry : entries)
        if (! copyItem (entry, target.getChildFile (entry.getFileName())))
            return false;

    return true;
}

bool FileCopier::fail (const juce::String& message)
{
    lastError = message;
    return false;
}
}
