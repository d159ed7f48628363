// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Worker/HeldPlaces.h"
#include "Worker/InstalledFiles.h"

#include <functional>
#include <unordered_set>

namespace Velmora::Installer
{
    /** What a reinstall removes at its end: the files the installation it replaces wrote and
        it did not write again, with the temporary files that killed writes of them left beside
        them, and that installation's folders once empty, each walked from the folders held
        since the install began (HeldPlaces). What stays (a file that could not be removed or is
        no longer a file, a folder that still holds something) stays listed, with the install
        folder whose place it is in, so that the uninstall removes it or says why not. What
        lies in none of the places is no longer Velmora's to remove: the list then cannot be
        whole, and every earlier install folder stays listed, so the uninstall looks there by
        name and names what it leaves. The same after an earlier list that was not whole. Each
        item is placed by one look-up among the places of every install folder, so this takes
        time in step with the lists. A folder held found replaced stops it at once (it throws,
        as HeldPlaces::stopIfReplaced does); countLeft then says how many of the earlier files
        were not removed. Worker thread; one per install run. */
    class EarlierFilesRemoval
    {
    public:
        /** `installFolders` as the places were held for (this install's first); `checkCancelled`
            is called before each file and folder and throws to stop there. */
        EarlierFilesRemoval (HeldPlaces& places, const juce::Array<juce::File>& installFolders,
                             std::function<void()> checkCancelled);

        /** Removes what of `earlier` the install did not write again; `written`, the list of the
            install, takes what stays. */
        void run (const InstalledFiles& earlier, InstalledFiles& written);

        /** How many files of `earlier` were neither written again nor removed. */
        int countLeft (const InstalledFiles& earlier, const InstalledFiles& written) const;

    private:
        HeldPlaces& places;
        const juce::Array<juce::File> installFolders;
        const std::function<void()> checkCancelled;
        std::unordered_set<juce::String> removed, kept;
    };
}
