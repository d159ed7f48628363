// SPDX-License-Identifier: GPL-3.0-or-later
#include "Worker/EarlierFilesRemoval.h"

#include "Utils/FolderListing.h"
#include "Utils/RealPath.h"

#include <algorithm>

namespace Velmora::Installer
{
// Removes what an earlier install recorded and the new one did not write again, and carries what
// could not be removed over into the new list. Files go first, then their leftover temporaries,
// then emptied folders. The run notes which files it removed or kept, and the count of files left
// relies on those notes, so it belongs after the run on the same object.
EarlierFilesRemoval::EarlierFilesRemoval (HeldPlaces& placesToUse, const juce::Array<juce::File>& installFoldersToUse,
                                          std::function<void()> checkCancelledToUse)
    : places (placesToUse), installFolders (installFoldersToUse), checkCancelled (std::move (checkCancelledToUse))
{
}

void EarlierFilesRemoval::run (const InstalledFiles& earlier, InstalledFiles& written)
{
    // This install's own places (the roots' and its install folder's) come first, then those of
    // each earlier install folder.
    const auto& areas = places.getAreas();
    Velmora::Platform::ItemSet stillUsed;
    // An earlier list that was already incomplete makes the new one incomplete too.
    bool lostTrackOfSome = ! earlier.isComplete();

    auto keep = [&] (int owner)
    {
        // Owner 0 is this install itself and needs no entry; higher numbers index the earlier
        // install folders.
        if (owner > 0)
            stillUsed.add (installFolders.getReference (owner));
    };

    juce::Array<juce::File> removedByName;

    for (const auto& file : earlier.getFiles())
    {
        checkCancelled();

        if (written.containsFile (file))
            continue;

        // A link whose target is missing does not count as existing, so links are asked for
        // separately.
        const auto stillThere = [&file] { return file.exists() || Velmora::Platform::isLink (file); };

        if (const auto owner = areas.ownerOfFile (file))
        {
            removedByName.add (file);
            const auto result = areas.removeFile (file);
            places.stopIfReplaced();

            // A reported success is not enough: the file must really be gone, or it stays on the
            // list.
            if (result.failed() || stillThere())
            {
                written.addFile (file);
                kept.insert (file.getFullPathName());
                keep (*owner);
            }
            else
            {
                removed.insert (file.getFullPathName());
            }
        }
        else if (stillThere())
        {
            // No known area owns this file, so it is neither deleted nor listed by path.
            lostTrackOfSome = true;
        }
    }

    // And what writes of them that were killed left beside them, as the uninstall removes it;
    // what stays of that is found again only by name, as after a list that is not whole.
    const auto left = areas.removeTemporariesBeside (removedByName, checkCancelled);
    places.stopIfReplaced();

    if (! left.failures.isEmpty() || ! left.ofOthers.isEmpty())
        lostTrackOfSome = true;

    auto folders = earlier.getFolders();
    // Longest path first puts each folder before its parent: /a/b/c goes before /a/b, which may be
    // empty by then.
    std::stable_sort (folders.begin(), folders.end(), [] (const juce::File& a, const juce::File& b)
                      { return a.getFullPathName().length() > b.getFullPathName().length(); });

    for (const auto& folder : folders)
    {
        checkCancelled();

        if (! folder.isDirectory() || written.containsFolder (folder))
            continue;

        if (const auto owner = areas.ownerOfFolder (folder))
        {
            const bool gone = areas.removeFolderIfEmpty (folder);
            places.stopIfReplaced();

            if (! gone)
            {
                written.addFolder (folder);
                keep (*owner);
            }
        }
        else
        {
            lostTrackOfSome = true;
        }
    }

    if (lostTrackOfSome)
    {
        written.markIncomplete();

        // With gaps in the list, nothing tells which earlier folders still hold files, so all of
        // them are kept.
        for (int owner = 1; owner < installFolders.size(); ++owner)
            keep (owner);
    }

    for (const auto& folder : stillUsed.getItems())
        written.addInstallFolder (folder);
}

int EarlierFilesRemoval::countLeft (const InstalledFiles& earlier, const InstalledFiles& written) const
{
    int left = 0;

    for (const auto& file : earlier.getFiles())
    {
        const auto path = file.getFullPathName();

        // Kept files were added to the new list, so being listed does not prove they were written
        // again; the kept set tells them apart.
        if (removed.count (path) == 0 && (kept.count (path) != 0 || ! written.containsFile (file)))
            ++left;
    }

    return left;
}
}
