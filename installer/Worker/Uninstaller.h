// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Worker/InstallManifest.h"
#include "Worker/InstalledFiles.h"
#include "Worker/OwnedAreas.h"
#include "Worker/PayloadNames.h"
#include "Worker/SafePaths.h"

#include <functional>
#include <optional>
#include <unordered_set>

namespace Velmora::Installer
{
    /** Removes one installation: exactly the regular files its list of installed files names,
        then the folders it created, when they are empty.

        The install folders are the manifest's and those the list names (a reinstall into another
        folder that could not take everything from the earlier one names both, in the manifest
        as well as in the list).

        Without a complete list (an installation by an earlier installer, or a list lost or
        damaged), what an earlier installer's list names goes, and besides only what is
        provably the installer's own: the program file, and the files the payload carries, by
        name, in the data folder, the asset folders and the bundles. No folder's whole content
        is ever taken; what stays is named by findLeftInPlace.

        Beside each file it removes by name (a listed one, or one it knows by name where the
        list is not whole, there or not), it removes the temporary files that a write of it
        stopped before its end (a kill) left there, as the installer names them
        (FileReplacement::isTemporaryNameFor): regular files of this account's, reached as the
        file is; one of another account's is named by findLeftInPlace. So are those of the
        records, before the records go. Either way, a bundle that holds
        an export's identity record (someone's plug-in exported under Velmora's name and put in
        its place) stays whole, and so does the asset library beside the program's settings
        with the default images the install put there.

        `check` looks at everything first and refuses the whole uninstall, with the reason,
        when anything is off: the records are not to be trusted (InstallRecords::read: the
        manifest or the list can be changed by another user, or is reached through a symbolic
        link, the manifest names a bundle, data folder or shortcut other than Velmora's own,
        the manifest or the list names an install folder the installer never removes from), an
        entry lies outside Velmora's places or reaches its file through a symbolic link, or
        stands where a regular file should. Only after a passed
        check do the remove calls act; each file is removed without following links
        (OwnedAreas). The folders the removals start from (those of the places, and that of
        the records) are opened once, as the check begins, and every removal walks from the
        folder opened; one whose path leads to another folder since (a link to a copy put in
        its place) ends the uninstall there: the remove call throws a std::runtime_error naming
        it, nothing more is removed and the records are kept. Worker thread; one per run. */
    class Uninstaller
    {
    public:
        /** `checkCancelled` is called before each file and folder is looked at or removed, and
            throws to stop the uninstall there. */
        Uninstaller (const InstallRoots& roots, const InstallManifest& manifest, const PayloadNames& carried,
                     std::function<void()> checkCancelled);

        /** Ok when the uninstall may go ahead; otherwise why not (nothing was removed). */
        juce::Result check();

        /** The manifest's install folders, then any other the list names (known after check). */
        const juce::Array<juce::File>& getInstallFolders() const noexcept { return installFolders; }

        void removeShortcuts();
        /** Removes the listed files that lie in any of `places`, by the text. */
        void removeFilesIn (const juce::Array<juce::File>& places);
        void removeFolders();

        /** Removes the manifest and the list, walking their folder without following links. */
        void removeRecords();

        /** What the uninstall leaves of the installation: the bundles that hold an export and
            stay whole, temporary files of its files that another account owns, and after an
            uninstall without a complete list, the program file, bundles, asset folder and data
            folder that are still there, holding what could not be told apart from the user's
            own. */
        juce::Array<juce::File> findLeftInPlace() const;

        /** The install folders the manifest keeps from records the installer did not trust
            (InstallManifest::untrustedInstallDirs) that are still there and none of the
            installation's own: an earlier installation may remain in them. Nothing in them is
            looked at or removed. */
        juce::Array<juce::File> findUntrustedPlaces() const;

        /** Files that could not be removed, and folders that could not although empty. */
        const juce::StringArray& getFailures() const noexcept { return failures; }

        /** The failures for a message: the first few reasons, each once (one link above many
            files stops them all for one reason), and how many more. Each reason says what
            could not be removed or why, once. */
        juce::String describeFailures() const;

    private:
        void findExportBundles();
        void addWhatIsKnownByName();
        void addNamed (const juce::File& folder, const juce::StringArray& names, const juce::File& top);
        void addBundle (const juce::File& bundle, const juce::StringArray& names);
        void leaveOutWhatStays();
        void remove (const juce::File& file);
        void removeTemporaries();
        void takeLeft (const SafePaths::TemporariesLeft& left);
        void stopIfReplaced() const;

        const InstallRoots roots;
        const InstallManifest manifest;
        const PayloadNames carried;
        juce::Array<juce::File> installFolders;
        OwnedAreas areas;
        const std::function<void()> checkCancelled;
        std::optional<SafePaths::StartingFolder> recordsFolder;   // the shared data, held from the check on
        InstalledFiles list;
        juce::Array<juce::File> absentKnownFiles;   // known by name where the list is not whole, not there
        juce::Array<juce::File> exportBundles;
        juce::Array<juce::File> temporariesOfOthers;
        std::unordered_set<juce::String> removed;
        juce::StringArray failures;
    };
}
