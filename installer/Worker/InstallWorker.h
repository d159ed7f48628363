// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Payload/PayloadSource.h"
#include "Worker/FileCopier.h"
#include "Worker/InstallManifest.h"
#include "Worker/InstallRoots.h"
#include "Worker/InstalledFiles.h"
#include "Worker/EarlierFilesRemoval.h"
#include "Worker/HeldPlaces.h"

#include <functional>
#include <optional>

namespace Velmora::Installer
{
    /** The install and uninstall sequences of the installer.

        Runs on the installer's worker thread and touches no component: everything the user
        sees goes to the Reporter, which the window implements by posting to the message
        thread. Each sequence ends with exactly one report: the end of the install, the end of
        the uninstall, or a failure. Cancellation is cooperative: `shouldStop` is asked before
        every file, so a cancelled install stops between files and leaves no half-written
        file. The worker keeps no state between runs.

        The install writes only the files it carries, each through a temporary file, into
        Velmora's own places (OwnedAreas), and deletes no folder: an install over an earlier
        one replaces its files one by one and then removes those of the earlier files it no
        longer carries, also from an earlier install folder. Everything written, and every
        folder it had to create, goes into the list of installed files beside the manifest,
        from which the uninstall removes exactly that; so does what of the earlier
        installation could not be removed, with its install folder, and a cancelled or failed
        install lists what both wrote. The manifest names every install folder the list names.
        Before anything is written into an install folder that the records in place do not
        have as theirs, the records name it, the list marked as not whole until the install
        ends: an install stopped at any point, even killed, leaves records from which the
        uninstall removes by name what it wrote, or names what it leaves.
        Of the earlier installation's records only what the uninstall would trust is used
        (InstallRecords); the install folders that records it does not trust name are kept in
        the manifest only to be named by the uninstall, which acts on nothing in them. Paths
        are compared as items (Platform::isSameItem).
        Every folder the install writes into or removes from is held from its start and
        judged by the uninstall's rule (HeldPlaces): a place the uninstall would refuse is
        refused before anything is written, and a folder held that is replaced while the
        install runs stops it, naming the folder and what it leaves, never as a success. */
    class InstallWorker : private WriteRecorder
    {
    public:
        struct Reporter
        {
            virtual ~Reporter() = default;
            virtual void progressChanged (double progress, const juce::String& status) = 0;
            virtual void archiveProgressChanged (double progress, int entry, int numEntries) = 0;
            virtual void operationFailed (const juce::String& message) = 0;
            virtual void installFinished (const InstallManifest& manifest, const juce::File& installFolder) = 0;
            /** `leftInPlace`: what an uninstall without a list of installed files could not
                tell apart from the user's own and left (see Uninstaller::findLeftInPlace).
                `untrustedPlaces`: install folders that records the installer did not trust
                named, where an earlier installation may remain; nothing was done in them
                (see Uninstaller::findUntrustedPlaces). */
            virtual void uninstallFinished (const juce::Array<juce::File>& leftInPlace,
                                            const juce::Array<juce::File>& untrustedPlaces) = 0;
        };

        InstallWorker (const PayloadSource& payload, const InstallRoots& roots, Reporter& reporter,
                       std::function<bool()> shouldStop);

        /** Installs into `installFolder`; never throws. */
        void performInstall (const juce::File& installFolder);

        /** Removes what the installation wrote; never throws. Nothing is removed unless the
            user has confirmed (the window asks first). */
        void performUninstall (bool confirmedByUser);

        /** Writes one plug-in resource (a module, or a ZIP of a bundle) as the bundle folder. */
        bool extractBundleResource (int id, const juce::File& bundle);

        /** Extracts a ZIP resource into `targetFolder`, reporting progress every 50 entries. */
        bool extractZipResource (int id, const juce::File& targetFolder);

        /** The manifest of an earlier installation, if one is there and trusted; makes no folder. */
        std::optional<InstallManifest> readManifest() const;
        juce::Result writeManifest (const InstallManifest& manifest) const;

        /** When a manifest file is there but readManifest takes none from it: why, as the
            uninstall then says it (the records may have been written by someone else, the
            manifest is a link, is larger than the reader takes, or holds no manifest). Empty
            when there is no manifest file, or it reads. */
        juce::String whyTheManifestIsRefused() const;

        juce::File getManifestFile() const;   ///< creates its folder
        juce::File getDataDirectory() const;  ///< creates it
        juce::Array<juce::File> getShortcutFiles() const;

        /** Throws "Operation cancelled" when the thread has been asked to stop. */
        void checkCancelled() const;

        /** Why the last extraction or copy failed (empty when the resource was absent). */
        const juce::String& getLastError() const noexcept { return lastError; }

    private:
        void installProgram (const juce::File& programFile);
        void installBundles (const juce::File& templatesFolder);
        void installShortcuts (const juce::File& programFile);
        void copyAssets (const juce::File& templatesFolder);
        bool copyWrittenFiles (const juce::File& sourceFolder, const juce::File& targetFolder);
        void makeFolder (const juce::File& folder);
        juce::Result tryToMakeFolder (const juce::File& folder);
        void require (bool succeeded, const juce::String& what) const;

        void readEarlierInstallation();
        juce::String whyNoManifest() const;
        void nameTheInstallFolderAhead (const juce::File& installFolder);
        InstallManifest manifestFor (const juce::File& installFolder) const;
        void holdPlaces (const juce::File& installFolder);
        void holdWhatWasMade (const juce::File& folder);
        void stopIfReplaced();
        juce::Result readyRecordsFolder();
        void requireRecordsFolder();
        static juce::String whatStopped (const juce::String& why, int earlierLeft, bool listed);
        juce::Result saveList (const InstalledFiles& list) const;
        juce::Result saveRecords (const InstalledFiles& list, bool ownManifestNotInPlace = false);
        juce::Result afterWritingFiles (const juce::Result& result) const;
        void forgetWhatWasNeverMade (const juce::File& installFolder);
        static juce::Array<juce::File> otherInstallFolders (const InstalledFiles& list, const juce::File& installFolder);
        juce::Array<juce::File> untrustedInstallFolders (const InstalledFiles& list) const;

        juce::Result beforeWriting (const juce::File& file) override;
        juce::Result beforeCreating (const juce::File& folder) override;
        juce::Result checkBeforeCreating (const juce::File& folder);
        void afterWriting (const juce::File& file) override;

        const PayloadSource& payload;
        const InstallRoots roots;
        Reporter& reporter;
        std::function<bool()> shouldStop;
        FileCopier copier;
        std::optional<HeldPlaces> held;       // by the install running, from its start
        std::optional<EarlierFilesRemoval> removal; // of the earlier installation's files, at its end
        InstalledFiles written;               // by the install running
        InstalledFiles earlier;               // by the installation it replaces, when trusted
        bool earlierRecordsTaken = false;     // there were records of it, and they were trusted
        bool listNamedAhead = false;          // the list in place names this install's folder ahead of its files
        std::optional<InstallManifest> ownManifest; // the one in place: this install's, or the trusted earlier one
        std::optional<InstallManifest> replacedManifest; // the trusted earlier one, while this install's names its folder ahead
        juce::Array<juce::File> untrusted;    // install folders named by earlier records not trusted
        juce::String lastError;
    };
}
