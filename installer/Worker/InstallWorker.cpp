// SPDX-License-Identifier: GPL-3.0-or-later
#include "Worker/InstallWorker.h"

#include "Utils/Platform.h"
#include "Worker/ArchiveEntryNames.h"
#include "Worker/ArchiveExtractor.h"
#include "Worker/DeletionGuard.h"
#include "Worker/DesktopShortcut.h"
#include "Worker/FileWriting.h"
#include "Worker/PrivateTempFolder.h"

#include <stdexcept>

namespace Velmora::Installer
{
namespace
{
    [[noreturn]] void fail (const juce::String& message)
    {
        throw std::runtime_error (message.toStdString());
    }

    void throwIfFailed (const juce::Result& result)
    {
        if (result.failed())
            fail (result.getErrorMessage());
    }

    juce::File firstBundleInside (const juce::File& folder)
    {
        for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*.vst3", juce::File::findDirectories))
            return entry.getFile();

        return folder;
    }
}

InstallWorker::InstallWorker (const PayloadSource& payloadToUse, const InstallRoots& rootsToUse, Reporter& reporterToUse,
                              std::function<bool()> shouldStopToUse)
    : payload (payloadToUse),
      roots (rootsToUse),
      reporter (reporterToUse),
      shouldStop (std::move (shouldStopToUse)),
      copier ([this] { checkCancelled(); })
{
}

void InstallWorker::checkCancelled() const
{
    if (shouldStop != nullptr && shouldStop())
        throw std::runtime_error ("Operation cancelled");
}

void InstallWorker::require (bool succeeded, const juce::String& what) const
{
    if (! succeeded)
        fail (what + (lastError.isNotEmpty() ? ": " + lastError : juce::String()));
}

//==============================================================================
void InstallWorker::performInstall (const juce::File& installFolder)
{
    try
    {
        dataFilesWritten.clear();
        copier.record (nullptr);

        checkCancelled();

        // An installation the uninstall would refuse to remove is never begun.
        throwIfFailed (DeletionGuard (roots).checkInstallLocation (installFolder));
        throwIfFailed (FileWriting::createFolder (installFolder));

        reporter.progressChanged (0.05, "Copying application files...");
        const auto programFile = installFolder.getChildFile (InstallNames::programFile);
        installProgram (programFile);
        checkCancelled();

        const auto templatesFolder = installFolder.getChildFile (InstallNames::templatesFolder);
        installBundles (templatesFolder);

        const auto dataFolder = getDataDirectory();
        reporter.progressChanged (0.55, "Extracting engine resources...");
        require (extractZipResource (dataPayload, dataFolder), "Failed to extract VelmoraData.zip");
        checkCancelled();

        reporter.progressChanged (0.85, "Creating shortcuts...");
        installShortcuts (programFile);

        const InstallManifest manifest { installFolder, roots.instrumentBundle(), roots.effectBundle(),
                                         dataFolder, getShortcutFiles() };
        throwIfFailed (writeManifest (manifest));
        recordDataFiles();

        copyAssets (templatesFolder);
        recordDataFiles();

        reporter.installFinished (manifest, installFolder);
    }
    catch (const std::exception& e)
    {
        reporter.operationFailed ("Installation failed: " + juce::String (e.what()));
    }
}

void InstallWorker::installProgram (const juce::File& programFile)
{
    const auto bytes = payload.find (programPayload);

    if (! bytes.isPresent())
        fail ("Failed to extract Velmora");

    if (auto written = FileWriting::replaceWithData (programFile, bytes.data, bytes.size, true); written.failed())
        fail ("Failed to extract Velmora: " + written.getErrorMessage());
}

void InstallWorker::installBundles (const juce::File& templatesFolder)
{
    throwIfFailed (FileWriting::createFolder (roots.vst3Folder));

    reporter.progressChanged (0.25, "Installing Velmora.vst3...");
    require (extractBundleResource (instrumentPayload, roots.instrumentBundle()), "Failed to extract Velmora.vst3 bundle");

    reporter.progressChanged (0.35, "Installing VelmoraFX.vst3...");
    require (extractBundleResource (effectPayload, roots.effectBundle()), "Failed to extract VelmoraFX.vst3 bundle");
    checkCancelled();

    // The desktop program's export looks for its templates beside itself.
    throwIfFailed (FileWriting::createFolder (templatesFolder));

    for (const auto& bundle : { roots.instrumentBundle(), roots.effectBundle() })
    {
        if (! bundle.isDirectory())
            continue;

        lastError.clear();
        const bool copied = copier.copyRecursively (bundle, templatesFolder.getChildFile (bundle.getFileName()));
        lastError = copier.getLastError();
        require (copied, "Failed to copy " + bundle.getFileName() + " into the Templates folder");
    }
}

void InstallWorker::installShortcuts (const juce::File& programFile)
{
    for (const auto& shortcut : getShortcutFiles())
    {
        checkCancelled();
        throwIfFailed (DesktopShortcut::write (shortcut, programFile));
    }
}

void InstallWorker::copyAssets (const juce::File& templatesFolder)
{
    const auto dataFolder = roots.dataDirectory();
    auto source = dataFolder.getChildFile ("Resources").getChildFile (InstallNames::assetsFolder);

    if (! source.isDirectory())
        source = dataFolder.getChildFile (InstallNames::assetsFolder);

    if (! source.isDirectory())
        return;

    const auto dataAssets = dataFolder.getChildFile (InstallNames::assetsFolder);

    for (const auto& target : { roots.userData.getChildFile ("Velmora").getChildFile (InstallNames::assetsFolder),
                                dataAssets,
                                templatesFolder.getChildFile (InstallNames::assetsFolder) })
    {
        copier.record (target == dataAssets ? &dataFilesWritten : nullptr);
        const bool copied = copier.copyRecursively (source, target);
        copier.record (nullptr);
        lastError = copier.getLastError();
        require (copied, "Failed to copy the assets to " + target.getFullPathName());
    }

    for (const auto& bundle : { roots.instrumentBundle(), roots.effectBundle(),
                                templatesFolder.getChildFile (InstallNames::instrumentBundle),
                                templatesFolder.getChildFile (InstallNames::effectBundle) })
    {
        const bool copied = copier.copyAssetsIntoBundle (source, bundle);
        lastError = copier.getLastError();
        require (copied, "Failed to copy the assets into " + bundle.getFullPathName());
    }
}

// What the install wrote into the data folder, so an uninstall can remove exactly that and keep
// everything the user saved there.
void InstallWorker::recordDataFiles() const
{
    const auto dataFolder = roots.dataDirectory();
    juce::StringArray lines;

    for (const auto& file : dataFilesWritten)
        if (file.isAChildOf (dataFolder))
            lines.addIfNotAlreadyThere (file.getRelativePathFrom (dataFolder));

    throwIfFailed (FileWriting::replaceWithText (roots.installedFilesList(), lines.joinIntoString ("\n") + "\n"));
}

//==============================================================================
bool InstallWorker::extractBundleResource (int id, const juce::File& bundle)
{
    lastError.clear();

    if (auto created = FileWriting::createFolder (bundle.getParentDirectory()); created.failed())
    {
        lastError = created.getErrorMessage();
        return false;
    }

    if (bundle.exists() && ! bundle.deleteRecursively())
    {
        lastError = "Could not remove " + bundle.getFullPathName();
        return false;
    }

    const auto bytes = payload.find (id);

    if (! bytes.isPresent())
        return false;

    if (auto names = ArchiveEntryNames::checkArchive (bytes.data, bytes.size); names.failed())
    {
        lastError = names.getErrorMessage();
        return false;
    }

    juce::MemoryInputStream in (bytes.data, bytes.size, false);
    juce::ZipFile zip (in);

    if (zip.getNumEntries() == 0)
    {
        const auto module = bundle.getChildFile ("Contents")
                                .getChildFile (Velmora::Platform::getBundleBinaryFolderName())
                                .getChildFile (bundle.getFileNameWithoutExtension() + ".so");
        const auto written = FileWriting::replaceWithData (module, bytes.data, bytes.size);
        lastError = written.getErrorMessage();
        return written.wasOk();
    }

    PrivateTempFolder temporary (roots.temporary);

    if (! temporary.isValid())
    {
        lastError = "Could not create a private temporary folder in " + roots.temporary.getFullPathName();
        return false;
    }

    ArchiveExtractor extractor ([this] { checkCancelled(); }, nullptr);

    if (auto extracted = extractor.extract (zip, temporary.getFile()); extracted.failed())
    {
        lastError = extracted.getErrorMessage();
        return false;
    }

    const bool copied = copier.copyRecursively (firstBundleInside (temporary.getFile()), bundle);
    lastError = copier.getLastError();
    return copied;
}

bool InstallWorker::extractZipResource (int id, const juce::File& targetFolder)
{
    lastError.clear();
    const auto bytes = payload.find (id);

    if (! bytes.isPresent())
        return false;

    if (auto names = ArchiveEntryNames::checkArchive (bytes.data, bytes.size); names.failed())
    {
        lastError = names.getErrorMessage();
        return false;
    }

    juce::MemoryInputStream in (bytes.data, bytes.size, false);
    juce::ZipFile zip (in);

    if (zip.getNumEntries() == 0)
    {
        lastError = "the archive holds no entries";
        return false;
    }

    ArchiveExtractor extractor ([this] { checkCancelled(); },
                                [this] (int entry, int numEntries)
                                {
                                    if (entry % 50 == 0)
                                        reporter.archiveProgressChanged (0.65 + 0.27 * entry / numEntries, entry, numEntries);
                                });

    const auto extracted = extractor.extract (zip, targetFolder, &dataFilesWritten);
    lastError = extracted.getErrorMessage();
    return extracted.wasOk();
}

//==============================================================================
std::optional<InstallManifest> InstallWorker::readManifest() const
{
    return ManifestFile::read (getManifestFile(), getShortcutFiles());
}

juce::Result InstallWorker::writeManifest (const InstallManifest& manifest) const
{
    return ManifestFile::write (manifest, getManifestFile());
}

juce::File InstallWorker::getManifestFile() const
{
    roots.manifestFolder().createDirectory();
    return roots.manifestFile();
}

juce::File InstallWorker::getDataDirectory() const
{
    const auto folder = roots.dataDirectory();
    throwIfFailed (FileWriting::createFolder (folder));
    return folder;
}

juce::Array<juce::File> InstallWorker::getShortcutFiles() const
{
    return roots.shortcutFiles();
}

//==============================================================================
void InstallWorker::performUninstall()
{
    try
    {
        const auto manifest = readManifest();

        if (! manifest.has_value())
            fail ("No install manifest found");

        const auto dataFiles = readDataFileList();
        checkManifestPaths (*manifest, dataFiles);
        removalFailures.clear();

        reporter.progressChanged (0.15, "Removing shortcuts...");
        removeShortcuts (*manifest);

        reporter.progressChanged (0.35, "Removing application files...");
        removeInstallFolder (manifest->installDir);

        reporter.progressChanged (0.55, "Removing plugins...");
        remove (manifest->vst3Bundle);
        remove (manifest->fxVst3Bundle);

        reporter.progressChanged (0.75, "Removing app data...");
        removeDataFiles (manifest->dataDir, dataFiles);

        // The manifest stays while anything it lists is left, so the uninstall can be repeated.
        if (! removalFailures.isEmpty())
            fail ("Could not remove " + removalFailures.joinIntoString (", "));

        roots.manifestFile().deleteFile();
        roots.installedFilesList().deleteFile();
        reporter.uninstallFinished();
    }
    catch (const std::exception& e)
    {
        reporter.operationFailed ("Uninstall failed: " + juce::String (e.what()));
    }
}

juce::StringArray InstallWorker::readDataFileList() const
{
    juce::StringArray lines;

    if (roots.installedFilesList().existsAsFile())
        lines.addLines (roots.installedFilesList().loadFileAsString());

    lines.trim();
    lines.removeEmptyStrings();
    return lines;
}

void InstallWorker::checkManifestPaths (const InstallManifest& manifest, const juce::StringArray& dataFiles) const
{
    const DeletionGuard guard (roots);
    auto checkIfGiven = [] (const juce::File& path, auto&& check)
    {
        if (path != juce::File())
            throwIfFailed (check (path));
    };

    checkIfGiven (manifest.installDir, [&] (const juce::File& p) { return guard.checkNotProtected (p); });
    checkIfGiven (manifest.vst3Bundle, [&] (const juce::File& p) { return guard.check (p, { roots.vst3Folder }); });
    checkIfGiven (manifest.fxVst3Bundle, [&] (const juce::File& p) { return guard.check (p, { roots.vst3Folder }); });
    checkIfGiven (manifest.dataDir, [&] (const juce::File& p) { return guard.check (p, { roots.userData }); });

    for (const auto& shortcut : manifest.shortcuts)
        checkIfGiven (shortcut, [&] (const juce::File& p) { return guard.check (p, { roots.desktop, roots.applicationMenu }); });

    if (manifest.dataDir == juce::File())
        return;

    for (const auto& relative : dataFiles)
        if (juce::File::isAbsolutePath (relative) || ! manifest.dataDir.getChildFile (relative).isAChildOf (manifest.dataDir))
            fail ("The list of installed files names " + relative + ", which lies outside the data folder; nothing was removed.");
}

void InstallWorker::removeShortcuts (const InstallManifest& manifest)
{
    for (const auto& shortcut : manifest.shortcuts)
        if (shortcut.existsAsFile())
            remove (shortcut);

    removeIfEmpty (roots.menuFolder());
}

// The install folder may have held other files before the installation: only the installer's
// own items go, then the folders when nothing else is left in them.
void InstallWorker::removeInstallFolder (const juce::File& installFolder)
{
    if (installFolder == juce::File() || ! installFolder.isDirectory())
        return;

    const auto templates = installFolder.getChildFile (InstallNames::templatesFolder);

    remove (installFolder.getChildFile (InstallNames::programFile));

    for (const auto* name : { InstallNames::instrumentBundle, InstallNames::effectBundle, InstallNames::assetsFolder })
        remove (templates.getChildFile (name));

    removeIfEmpty (templates);
    removeIfEmpty (installFolder);
}

void InstallWorker::removeDataFiles (const juce::File& dataFolder, const juce::StringArray& relativePaths)
{
    if (dataFolder == juce::File() || ! dataFolder.isDirectory())
        return;

    for (const auto& relative : relativePaths)
        remove (dataFolder.getChildFile (relative));

    // Deepest folders first, so emptied parents go too.
    juce::StringArray folders;

    for (const auto& relative : relativePaths)
        for (auto folder = dataFolder.getChildFile (relative).getParentDirectory(); folder.isAChildOf (dataFolder);
             folder = folder.getParentDirectory())
            folders.addIfNotAlreadyThere (folder.getFullPathName());

    folders.sort (false);

    for (int i = folders.size(); --i >= 0;)
        removeIfEmpty (juce::File (folders[i]));

    removeIfEmpty (dataFolder);
}

void InstallWorker::remove (const juce::File& item)
{
    if (item == juce::File() || (! item.exists() && ! item.isSymbolicLink()))
        return;

    if (! item.deleteRecursively() || item.exists())
        removalFailures.add (item.getFullPathName());
}

void InstallWorker::removeIfEmpty (const juce::File& folder)
{
    if (folder.isDirectory() && ! folder.isSymbolicLink()
        && folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories) == 0)
        folder.deleteFile();
}
}
