// SPDX-License-Identifier: GPL-3.0-or-later
#include "Worker/HeldPlaces.h"

#include <stdexcept>

namespace Velmora::Installer
{
namespace
{
    // What holds them, for the message of one found replaced.
    const juce::String work { "the install" };

    // Whether `made`, a folder the install made, is `folder` or lies below it, by the text: the
    // install makes its folders by the paths of the roots and the install folder.
    bool isOrLiesBelow (const juce::File& made, const juce::File& folder)
    {
        const auto text = folder.getFullPathName();
        const auto madeText = made.getFullPathName();
        // The added "/" keeps a sibling that merely shares the start of the name out: with the
        // folder /a/b, the path /a/b/c passes and /a/bc does not. The root already ends in "/",
        // and a second one would match nothing.
        return madeText == text || madeText.startsWith (text.endsWithChar ('/') ? text : text + "/");
    }
}

juce::Result HeldPlaces::checkRecordsPlace (const InstallRoots& roots)
{
    auto folder = roots.manifestFolder();

    // Climbs to the nearest folder that exists; the root is its own parent, which ends the loop
    // when nothing else does.
    while (! folder.isDirectory() && folder.getParentDirectory() != folder)
        folder = folder.getParentDirectory();

    if (const auto judged = SafePaths::checkFoldersNotWritableByOthers (folder); judged.failed())
        return juce::Result::fail (judged.getErrorMessage() + ", so the uninstall would not trust the install records in "
                                   + roots.manifestFolder().getFullPathName() + "; nothing was installed.");

    return juce::Result::ok();
}

HeldPlaces::HeldPlaces (const InstallRoots& rootsToUse, const juce::Array<juce::File>& installFolders,
                        const std::function<void()>& checkCancelled)
    : roots (rootsToUse), areas (rootsToUse, installFolders, checkCancelled)
{
    areas.holdFixedFolders (work);
    // From here on the optional has a value, which the other methods rely on when they use it
    // unchecked.
    recordsFolder.emplace (roots.commonData, work);
}

juce::Result HeldPlaces::checkTrusted() const
{
    if (const auto refused = areas.whyAFolderHeldIsRefused())
        return juce::Result::fail (*refused + ", so the uninstall could not remove an installation there; nothing was installed.");

    if (const auto refused = areas.whyAFolderToBeMadeIsRefused())
        return juce::Result::fail (*refused + ", so the uninstall could not remove an installation there; nothing was installed.");

    return juce::Result::ok();
}

void HeldPlaces::holdWhatWasMade (const juce::File& folder)
{
    areas.holdFoldersMade (folder);

    // Only a folder that was not open is opened anew. One found replaced keeps that state: opening
    // it again would take the replacement for the folder held. A folder made below the shared data
    // folder counts too, as its missing parents were made with it.
    if (! recordsFolder->isOpen() && ! recordsFolder->wasReplaced() && isOrLiesBelow (folder, roots.commonData))
        recordsFolder.emplace (roots.commonData, work);
}

void HeldPlaces::noteWhetherRecordsFolderWasReplaced (const juce::Result& unchanged)
{
    // The first reason is kept, and `stopped` is never cleared, so each later stopIfReplaced
    // throws the same one.
    if (recordsFolder->wasReplaced() && ! stopped.has_value())
        stopped = unchanged.getErrorMessage();
}

void HeldPlaces::stopIfReplaced()
{
    if (! stopped.has_value())
        stopped = areas.whyStopped();

    // The records' folder is compared with its path now, but only while the places gave no reason
    // to stop.
    if (! stopped.has_value())
        noteWhetherRecordsFolderWasReplaced (recordsFolder->checkUnchanged());

    if (stopped.has_value())
        throw std::runtime_error (stopped->toStdString());
}

juce::Result HeldPlaces::readyRecordsFolder (const std::function<void()>& makeRecordsFolder)
{
    // Any failure is returned before something is made, but only a replaced folder is noted as a
    // reason to stop the install.
    if (const auto unchanged = recordsFolder->checkUnchanged(); unchanged.failed())
    {
        noteWhetherRecordsFolderWasReplaced (unchanged);
        return unchanged;
    }

    makeRecordsFolder();
    // Reached only if making the folder did not throw.
    holdWhatWasMade (roots.manifestFolder());
    return juce::Result::ok();
}
}
