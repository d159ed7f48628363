// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Worker/InstallRoots.h"
#include "Worker/OwnedAreas.h"
#include "Worker/SafePaths.h"

#include <functional>
#include <optional>

namespace Velmora::Installer
{
    /** Every folder one install writes into or removes from, opened as the install begins and
        held until it ends, as the uninstall holds its own: the fixed folders of its places
        (OwnedAreas::holdFixedFolders: the roots', the install folder's parent, and those of the
        earlier install folders whose files a reinstall removes at its end) and the shared data
        folder of the records.

        Each is judged by the uninstall's own rule as it is held (checkTrusted): where the
        uninstall would refuse to remove an installation, none is begun. From then on, before
        each write, each folder made and each removal, every folder held is compared with what
        its path leads to (the places' checks and removals do this; stopIfReplaced says what
        they found): one replaced since (a link to a copy, or a copy, put in its place) stops
        the install, and nothing more is written or removed, in that folder or any other. A
        folder that was not there when it was held and that the install makes is held as the
        one made (holdWhatWasMade). Worker thread; one per install run. */
    class HeldPlaces
    {
    public:
        /** Ok when the records may go where the roots put them: the folders of their path that
            are there now, up to the top, pass the rule by which the uninstall trusts records
            (SafePaths::checkFoldersNotWritableByOthers); the folders the install makes below
            them are its own. Otherwise why not, naming the folder. Judged before anything is
            made or written, before the places are held. */
        static juce::Result checkRecordsPlace (const InstallRoots& roots);

        /** Opens and holds every folder of the places of `installFolders` (this install's
            first, then the earlier ones whose files it removes) and the records' folder.
            `checkCancelled` is called as each install folder's places are added. */
        HeldPlaces (const InstallRoots& roots, const juce::Array<juce::File>& installFolders,
                    const std::function<void()>& checkCancelled);

        /** Ok when the uninstall could remove an installation from every folder held: each is
            this account's or root's and no one else may change it (StartingFolder::
            checkTrusted); so is, for each the install has yet to make, the folder it would be
            made in (OwnedAreas::whyAFolderToBeMadeIsRefused). Otherwise why not, naming the
            first that is not. */
        juce::Result checkTrusted() const;

        /** The places, whose checks and removals walk from the folders held. */
        const OwnedAreas& getAreas() const noexcept { return areas; }

        /** After the install made `folder` (and what was missing above it): a folder held as
            none that it made so is held from now on as the one made. Call it right after the
            folder was made, the folders held having been checked just before. */
        void holdWhatWasMade (const juce::File& folder);

        /** Throws a std::runtime_error with the reason once a folder held was found replaced
            (by the places' last check or walk, or now, for the records' folder). */
        void stopIfReplaced();

        /** Before the records are written: ok when their folder is still the one held; then it
            is made when missing (`makeRecordsFolder`) and held as made. Otherwise why not (a
            folder replaced is noted for stopIfReplaced). */
        juce::Result readyRecordsFolder (const std::function<void()>& makeRecordsFolder);

        /** The reason of the first folder held found replaced, if any. */
        const std::optional<juce::String>& whyStopped() const noexcept { return stopped; }

    private:
        void noteWhetherRecordsFolderWasReplaced (const juce::Result& unchanged);

        const InstallRoots roots;
        OwnedAreas areas;
        std::optional<SafePaths::StartingFolder> recordsFolder;
        std::optional<juce::String> stopped;
    };
}
