// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Payload/PayloadSource.h"
#include "Worker/FileCopier.h"
#include "Worker/InstallManifest.h"
#include "Worker/InstallRoots.h"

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
        file. The worker keeps no state between runs. */
    class InstallWorker
    {
    public:
        struct Reporter
        {
            virtual ~Reporter() = default;
            virtual void progressChanged (double progress, const juce::String& status) = 0;
            virtual void archiveProgressChanged (double progress, int entry, int numEntries) = 0;
            virtual void operationFailed (const juce::String& message) = 0;
            virtual void installFinished (const InstallManifest& manifest, const juce::File& installFolder) = 0;
            virtual void uninstallFinished() = 0;
        };

        InstallWorker (const PayloadSource& payload, const InstallRoots& roots, Reporter& reporter,
                       std::function<bool()> shouldStop);

        /** Installs into `installFolder`; never throws. */
        void performInstall (const juce::File& installFolder);

        /** Removes what the manifest lists; never throws. */
        void performUninstall();

        /** Writes one plug-in resource (a module, or a ZIP of a bundle) as the bundle folder. */
        bool extractBundleResource (int id, const juce::File& bundle);

        /** Extracts a ZIP resource into `targetFolder`, reporting progress every 50 entries. */
        bool extractZipResource (int id, const juce::File& targetFolder);

        std::optional<InstallManifest> readManifest() const;
        juce::Result writeManifest (const InstallManifest& manifest) const;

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
        void recordDataFiles() const;
        void require (bool succeeded, const juce::String& what) const;

        void removeShortcuts (const InstallManifest& manifest);
        void removeInstallFolder (const juce::File& installFolder);
        void removeDataFiles (const juce::File& dataFolder, const juce::StringArray& relativePaths);
        void checkManifestPaths (const InstallManifest& manifest, const juce::StringArray& dataFiles) const;
        juce::StringArray readDataFileList() const;
        void remove (const juce::File& item);
        void removeIfEmpty (const juce::File& folder);

        const PayloadSource& payload;
        const InstallRoots roots;
        Reporter& reporter;
        std::function<bool()> shouldStop;
        FileCopier copier;
        juce::Array<juce::File> dataFilesWritten;
        juce::StringArray removalFailures;
        juce::String lastError;
    };
}
