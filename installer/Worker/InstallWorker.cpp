// SPDX-License-Identifier: GPL-3.0-or-later
#include "Worker/InstallWorker.h"

#include "Utils/FolderListing.h"
#include "Utils/Platform.h"
#include "Utils/RealPath.h"
#include "Utils/Utf8.h"
#include "Worker/ArchiveEntryNames.h"
#include "Worker/ArchiveExtractor.h"
#include "Worker/DeletionGuard.h"
#include "Worker/DesktopShortcut.h"
#include "Worker/FileWriting.h"
#include "Worker/InstallRecords.h"
#include "Worker/PrivateTempFolder.h"
#include "Worker/SafePaths.h"
#include "Worker/Sentence.h"
#include "Worker/Uninstaller.h"

#include <algorithm>

#include <stdexcept>
#include <utility>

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

    // The text of an exception, read strictly as UTF-8 (paths in it may hold any letter).
    juce::String describe (const std::exception& e)
    {
        return Sentence::of (Velmora::Utf8::decode (e.what()).value_or ("an error without a readable description"));
    }

    juce::File firstBundleInside (const juce::File& folder)
    {
        for (const auto& bundle : Velmora::Platform::listFolder (folder, juce::File::findDirectories, "*.vst3"))
            return bundle;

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
    copier.record (this);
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
    // The folders of the install folder's path, made one in the other, are each judged; each
    // name is opened once.
    const Velmora::Platform::ScopedWalkMemory walkMemory;
    written = {};
    earlier = {};
    earlierRecordsTaken = false;
    listNamedAhead = false;
    ownManifest.reset();
    replacedManifest.reset();
    untrusted.clear();
    held.reset();
    removal.reset();

    try
    {
        checkCancelled();

        // An installation the uninstall would refuse to remove is never begun.
        throwIfFailed (DeletionGuard (roots).checkInstallLocation (installFolder, PayloadNames::of (payload)));
        throwIfFailed (HeldPlaces::checkRecordsPlace (roots));
        readEarlierInstallation();
        written.addInstallFolder (installFolder);
        holdPlaces (installFolder);
        throwIfFailed (beforeCreating (installFolder));
        nameTheInstallFolderAhead (installFolder);

        // Made at once once the records name it (no cancel point comes before its program
        // file), where no folder held was replaced meanwhile.
        throwIfFailed (checkBeforeCreating (installFolder));
        throwIfFailed (FileWriting::createFolder (installFolder));
        holdWhatWasMade (installFolder);

        reporter.progressChanged (0.05, "Copying application files...");
        const auto programFile = installFolder.getChildFile (InstallNames::programFile);
        installProgram (programFile);
        checkCancelled();

        const auto templatesFolder = installFolder.getChildFile (InstallNames::templatesFolder);
        installBundles (templatesFolder);

        makeFolder (roots.dataDirectory());
        const auto dataFolder = getDataDirectory();
        reporter.progressChanged (0.55, "Extracting engine resources...");
        require (extractZipResource (dataPayload, dataFolder), "Failed to extract VelmoraData.zip");
        checkCancelled();

        reporter.progressChanged (0.85, "Creating shortcuts...");
        installShortcuts (programFile);

        // Until the end, the manifest names every earlier install folder as well: what this
        // install leaves of them is listed with them should it stop.
        const auto manifest = manifestFor (installFolder);
        requireRecordsFolder();
        throwIfFailed (writeManifest (manifest));
        ownManifest = manifest;
        replacedManifest.reset();

        copyAssets (templatesFolder);
        removal->run (earlier, written);

        throwIfFailed (afterWritingFiles (saveRecords (written)));
        removal.reset();
        held.reset();

        reporter.installFinished (*ownManifest, installFolder);
    }
    catch (const std::exception& e)
    {
        // What was written so far stays listed, with what the earlier installation wrote and
        // its install folders, so an uninstall can still remove all of it. Records that named
        // this install folder ahead of its files are written again so: the manifest they
        // replaced comes back, naming this folder among its others when anything of this
        // install is listed, and the records are as they were when nothing is. Never through
        // a folder of the records that was replaced: those in place then stay as they are.
        const auto earlierLeft = removal.has_value() ? removal->countLeft (earlier, written) : 0;
        forgetWhatWasNeverMade (installFolder);
        const bool putBack = replacedManifest.has_value();

        if (putBack)
            ownManifest = std::exchange (replacedManifest, std::nullopt);

        bool listed = false;

        if (! written.isEmpty() || listNamedAhead)
        {
            auto list = written.isEmpty() ? InstalledFiles() : written;
            list.addAll (earlier);
            listed = saveRecords (list, putBack).wasOk();
        }

        const auto stopped = held.has_value() ? held->whyStopped() : std::nullopt;
        removal.reset();
        held.reset();
        reporter.operationFailed ("Installation failed: " + (stopped.has_value() ? whatStopped (*stopped, earlierLeft, listed) : describe (e)));
    }
}

//==============================================================================
// Every folder the install writes into or removes from is held from now on (HeldPlaces), and
// judged by the uninstall's rule: where the uninstall would refuse to remove an installation,
// none is begun. The places are this install folder's, then those of each earlier install
// folder whose files it removes at the end.
void InstallWorker::holdPlaces (const juce::File& installFolder)
{
    juce::Array<juce::File> installFolders { installFolder };

    for (const auto& folder : earlier.getInstallFolders())
        if (! written.containsInstallFolder (folder))
            installFolders.add (folder);

    held.emplace (roots, installFolders, [this] { checkCancelled(); });
    throwIfFailed (held->checkTrusted());
    removal.emplace (*held, installFolders, [this] { checkCancelled(); });
}

void InstallWorker::holdWhatWasMade (const juce::File& folder)
{
    if (held.has_value())
        held->holdWhatWasMade (folder);
}

void InstallWorker::stopIfReplaced()
{
    if (held.has_value())
        held->stopIfReplaced();
}

// Before the records are written: their folder is the one held (and made, where it was not
// there); ok outside an install.
juce::Result InstallWorker::readyRecordsFolder()
{
    return held.has_value() ? held->readyRecordsFolder ([this] { getManifestFile(); }) : juce::Result::ok();
}

void InstallWorker::requireRecordsFolder()
{
    const auto ready = readyRecordsFolder();
    stopIfReplaced();
    throwIfFailed (ready);
}

// Why the install stopped, what it did and what it leaves, in the words of the uninstall.
juce::String InstallWorker::whatStopped (const juce::String& why, int earlierLeft, bool listed)
{
    auto text = Sentence::of (why) + "; nothing more was installed or removed.";

    if (earlierLeft > 0)
        text << " " << earlierLeft << (earlierLeft == 1 ? " file of the earlier installation was" : " files of the earlier installation were")
             << " not removed" << (listed ? juce::String (": the records list them with what this install wrote, for the uninstall.")
                                          : juce::String ("."));

    return text;
}

// A failure of the list that comes after the install has written its files says so: the
// list's own texts speak only of the list.
juce::Result InstallWorker::afterWritingFiles (const juce::Result& result) const
{
    if (result.wasOk())
        return result;

    return juce::Result::fail ("it wrote " + juce::String (written.getFiles().size()) + " files, but " + result.getErrorMessage());
}

// Every install folder of `list` but `installFolder`, in its order.
juce::Array<juce::File> InstallWorker::otherInstallFolders (const InstalledFiles& list, const juce::File& installFolder)
{
    const auto installFolderKeys = Velmora::Platform::keysOf (installFolder);
    juce::Array<juce::File> others;

    for (const auto& folder : list.getInstallFolders())
        if (folder != installFolder && ! Velmora::Platform::keysMeet (Velmora::Platform::keysOf (folder), installFolderKeys))
            others.add (folder);

    return others;
}

// The install folders untrusted records named that are none of `list`'s: the uninstall names
// them and acts on nothing in them.
juce::Array<juce::File> InstallWorker::untrustedInstallFolders (const InstalledFiles& list) const
{
    juce::Array<juce::File> named;

    for (const auto& folder : untrusted)
        if (! list.containsInstallFolder (folder))
            named.add (folder);

    return named;
}

// After a failure: a folder that was to be made but never was names nothing to remove, and an
// install folder that was never made (nor anything on the way to it) is no install folder.
void InstallWorker::forgetWhatWasNeverMade (const juce::File& installFolder)
{
    const auto isThere = [] (const juce::File& f) { return f.exists() || Velmora::Platform::isLink (f); };
    written.removeIf ([&] (const juce::File& f) { return ! isThere (f); });

    if (isThere (installFolder))
        return;

    const auto& folders = written.getFolders();
    const bool madeOnTheWay = std::any_of (folders.begin(), folders.end(),
                                           [&] (const juce::File& f) { return installFolder.isAChildOf (f); });

    if (! madeOnTheWay)
        written.removeInstallFoldersIf ([&] (const juce::File& f) { return f == installFolder; });
}

void InstallWorker::makeFolder (const juce::File& folder)
{
    throwIfFailed (tryToMakeFolder (folder));
}

// A folder the install makes, and what was missing above it, held from then on where it is
// one of the folders held (as none) since the install began.
juce::Result InstallWorker::tryToMakeFolder (const juce::File& folder)
{
    if (auto allowed = beforeCreating (folder); allowed.failed())
        return allowed;

    const auto made = FileWriting::createFolder (folder);
    holdWhatWasMade (folder);
    return made;
}

void InstallWorker::installProgram (const juce::File& programFile)
{
    const auto bytes = payload.find (programPayload);

    if (! bytes.isPresent())
        fail ("Failed to extract Velmora");

    if (auto allowed = beforeWriting (programFile); allowed.failed())
        fail ("Failed to extract Velmora: " + allowed.getErrorMessage());

    if (auto stored = FileWriting::replaceWithData (programFile, bytes.data, bytes.size, true); stored.failed())
        fail ("Failed to extract Velmora: " + stored.getErrorMessage());

    afterWriting (programFile);
}

void InstallWorker::installBundles (const juce::File& templatesFolder)
{
    makeFolder (roots.vst3Folder);

    reporter.progressChanged (0.25, "Installing Velmora.vst3...");
    require (extractBundleResource (instrumentPayload, roots.instrumentBundle()), "Failed to extract Velmora.vst3 bundle");

    reporter.progressChanged (0.35, "Installing VelmoraFX.vst3...");
    require (extractBundleResource (effectPayload, roots.effectBundle()), "Failed to extract VelmoraFX.vst3 bundle");
    checkCancelled();

    // The desktop program's export looks for its templates beside itself first; it finds them
    // in the VST3 folder as well, so a copy that fails does not fail the install.
    if (tryToMakeFolder (templatesFolder).wasOk())
        for (const auto& bundle : { roots.instrumentBundle(), roots.effectBundle() })
            copyWrittenFiles (bundle, templatesFolder.getChildFile (bundle.getFileName()));
}

// A shortcut that cannot be written does not fail the install: the program is there all the same.
// Its folder is made first (the desktop or the menu may be missing), as every folder the install
// makes, so that one held as missing is held as made.
void InstallWorker::installShortcuts (const juce::File& programFile)
{
    for (const auto& shortcut : getShortcutFiles())
    {
        checkCancelled();

        if (tryToMakeFolder (shortcut.getParentDirectory()).wasOk() && beforeWriting (shortcut).wasOk()
            && DesktopShortcut::write (shortcut, programFile).wasOk())
            afterWriting (shortcut);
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

    // The images the archive brought, never the folders as a whole: the asset library beside
    // the program's settings is also where the user's own images go. A copy that fails does
    // not fail the install: the program finds the images in the data folder as well.
    for (const auto& target : { roots.assetLibrary(), dataFolder.getChildFile (InstallNames::assetsFolder),
                                templatesFolder.getChildFile (InstallNames::assetsFolder) })
        copyWrittenFiles (source, target);

    for (const auto& bundle : { roots.instrumentBundle(), roots.effectBundle(),
                                templatesFolder.getChildFile (InstallNames::instrumentBundle),
                                templatesFolder.getChildFile (InstallNames::effectBundle) })
        copyWrittenFiles (source, bundle.getChildFile ("Contents").getChildFile ("Resources").getChildFile (InstallNames::assetsFolder));
}

// Copies each file this install wrote below `sourceFolder` to the same place below
// `targetFolder`; nothing else there is touched. Stops at the first file that cannot be
// copied and returns false (a cancel still throws).
bool InstallWorker::copyWrittenFiles (const juce::File& sourceFolder, const juce::File& targetFolder)
{
    if (Velmora::Platform::isSameItem (sourceFolder, targetFolder))
        return true;

    const auto files = written.getFiles();
    const auto sourceKeys = Velmora::Platform::keysOf (sourceFolder);

    for (const auto& file : files)
    {
        const auto steps = SafePaths::Spelling (file).stepsFrom (sourceFolder, sourceKeys);

        if (! steps.has_value() || steps->isEmpty())
            continue;

        const auto target = targetFolder.getChildFile (steps->joinIntoString ("/"));

        if (! copier.copyRecursively (file, target))
            return false;
    }

    return true;
}

//==============================================================================
// The installation this one replaces, as far as the uninstall would trust its records
// (InstallRecords): its list, and its install folders from the manifest and the list. From
// records it does not trust nothing is taken, and the installation is not known whole; nor is
// one whose list is missing or cannot be used. The install folders such records name are kept
// apart, to be named only, as are those the trusted manifest already kept so.
void InstallWorker::readEarlierInstallation()
{
    // Read where it is, making no folder for it: nothing is made before the places are judged.
    const auto manifest = ManifestFile::read (roots.manifestFile(), getShortcutFiles());
    const auto isThere = [] (const juce::File& f) { return f.exists() || Velmora::Platform::isLink (f); };

    if (! manifest.has_value() && ! isThere (roots.manifestFile()) && ! isThere (roots.installedFilesList()))
        return;

    InstallRecords records;

    if (InstallRecords::read (roots, manifest, records, [this] { checkCancelled(); }).failed())
    {
        earlier.markIncomplete();
        untrusted = records.refusedFolders;
        return;
    }

    earlier = records.list;
    earlierRecordsTaken = true;

    for (const auto& folder : records.installFolders)
        earlier.addInstallFolder (folder);

    ownManifest = manifest;

    if (manifest.has_value())
        untrusted = manifest->untrustedInstallDirs;
}

// The manifest of an install into `installFolder`: every earlier install folder the list
// names or will name is among its others, so that what this install leaves of them is found
// should it stop.
InstallManifest InstallWorker::manifestFor (const juce::File& installFolder) const
{
    InstallManifest manifest { installFolder, roots.instrumentBundle(), roots.effectBundle(), roots.dataDirectory(),
                               getShortcutFiles() };
    auto everyFolder = written;
    everyFolder.addAll (earlier);
    manifest.otherInstallDirs = otherInstallFolders (everyFolder, installFolder);
    manifest.untrustedInstallDirs = untrustedInstallFolders (everyFolder);
    return manifest;
}

// Called before anything is made or written for `installFolder`. When the records of the
// installation this one replaces (trusted ones: others are neither used nor written ahead) do
// not have it as their install folder, they name it first: the list, with the folders about to
// be made for it and marked as not whole until this install ends, then the manifest, whose
// install folder it becomes. The install may be stopped at any point after, also by a kill
// that no catch sees: the uninstall then finds this folder in the records and, the list not
// being whole, removes by name what is the installer's there and names what it leaves, with
// everything the earlier installation's list names. At the end the install's own list, whole
// when it can be, takes the place of this one; after a failure or a cancel the manifest this
// one replaced comes back. Into the folder the records already have (the same folder again)
// nothing is written ahead.
void InstallWorker::nameTheInstallFolderAhead (const juce::File& installFolder)
{
    if (! earlierRecordsTaken
        || (ownManifest.has_value() && Velmora::Platform::isSameItem (ownManifest->installDir, installFolder)))
        return;

    auto list = written;
    list.addAll (earlier);
    list.markIncomplete();
    requireRecordsFolder();
    throwIfFailed (saveList (list));
    listNamedAhead = true;

    // No manifest is written where none was (after a first install that was cancelled).
    if (! ownManifest.has_value())
        return;

    const auto manifest = manifestFor (installFolder);
    throwIfFailed (writeManifest (manifest));
    replacedManifest = ownManifest;
    ownManifest = manifest;
}

juce::Result InstallWorker::saveList (const InstalledFiles& list) const
{
    juce::String text;

    if (auto formed = list.toText (text); formed.failed())
        return formed;

    const auto file = roots.installedFilesList();

    if (auto saved = FileWriting::replaceWithText (file, text); saved.failed())
        return saved;

    SafePaths::removeWriteForOthers (file);
    return juce::Result::ok();
}

// The list, and with it the install folders it names into the manifest in place, which is
// this install's or the trusted one of the installation it replaces; a stranger's manifest is
// left as it is. So a lost list does not lose an install folder. `ownManifestNotInPlace`: the
// file holds another manifest than ownManifest, which is written whatever it names.
juce::Result InstallWorker::saveRecords (const InstalledFiles& list, bool ownManifestNotInPlace)
{
    if (auto ready = readyRecordsFolder(); ready.failed())
        return ready;

    if (auto saved = saveList (list); saved.failed())
        return saved;

    if (! ownManifest.has_value())
        return juce::Result::ok();

    auto manifest = *ownManifest;
    manifest.otherInstallDirs = otherInstallFolders (list, manifest.installDir);
    manifest.untrustedInstallDirs = untrustedInstallFolders (list);

    if (manifest == *ownManifest && ! ownManifestNotInPlace)
        return juce::Result::ok();

    if (auto stored = writeManifest (manifest); stored.failed())
        return stored;

    ownManifest = manifest;
    return juce::Result::ok();
}

juce::Result InstallWorker::beforeWriting (const juce::File& file)
{
    if (held.has_value())
    {
        const auto allowed = held->getAreas().checkFile (file);
        held->stopIfReplaced();

        if (allowed.failed())
            return juce::Result::fail ("could not write " + file.getFullPathName() + " (" + allowed.getErrorMessage() + ")");
    }

    written.noteFoldersToCreate (file.getParentDirectory(), [this] { checkCancelled(); });
    return juce::Result::ok();
}

juce::Result InstallWorker::checkBeforeCreating (const juce::File& folder)
{
    if (held.has_value())
    {
        const auto allowed = held->getAreas().checkFolder (folder);
        held->stopIfReplaced();

        if (allowed.failed())
            return juce::Result::fail ("could not create the folder " + folder.getFullPathName() + " ("
                                       + allowed.getErrorMessage() + ")");
    }

    return juce::Result::ok();
}

juce::Result InstallWorker::beforeCreating (const juce::File& folder)
{
    if (auto allowed = checkBeforeCreating (folder); allowed.failed())
        return allowed;

    written.noteFoldersToCreate (folder, [this] { checkCancelled(); });
    return juce::Result::ok();
}

void InstallWorker::afterWriting (const juce::File& file)
{
    written.addFile (file);
}

//==============================================================================
bool InstallWorker::extractBundleResource (int id, const juce::File& bundle)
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
        const auto module = bundle.getChildFile ("Contents")
                                .getChildFile (Velmora::Platform::getBundleBinaryFolderName())
                                .getChildFile (bundle.getFileNameWithoutExtension() + ".so");

        auto result = beforeWriting (module);

        if (result.wasOk())
            result = FileWriting::replaceWithData (module, bytes.data, bytes.size);

        if (result.wasOk())
            afterWriting (module);

        lastError = result.getErrorMessage();
        return result.wasOk();
    }

    PrivateTempFolder temporary (roots.temporary);

    if (! temporary.isValid())
    {
        lastError = "could not create a private temporary folder in " + roots.temporary.getFullPathName();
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

    const auto extracted = extractor.extract (zip, targetFolder, this);
    lastError = extracted.getErrorMessage();
    return extracted.wasOk();
}

//==============================================================================
std::optional<InstallManifest> InstallWorker::readManifest() const
{
    // Reading makes nothing: the window asks as it opens, before any place is judged.
    return ManifestFile::read (roots.manifestFile(), getShortcutFiles());
}

juce::Result InstallWorker::writeManifest (const InstallManifest& manifest) const
{
    const auto file = getManifestFile();
    const auto result = ManifestFile::write (manifest, file);

    if (result.wasOk())
        SafePaths::removeWriteForOthers (file);

    return result;
}

juce::File InstallWorker::getManifestFile() const
{
    // Whoever can write here decides what an uninstall removes: the folders made for the
    // manifest are this user's alone, whatever the umask.
    InstalledFiles made;
    made.noteFoldersToCreate (roots.manifestFolder());
    roots.manifestFolder().createDirectory();

    for (const auto& folder : made.getFolders())
        SafePaths::removeWriteForOthers (folder);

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

// Why readManifest took none from the manifest file: the one there is refused (a link, a file
// others can change) or cannot be read. Empty when there is no such file.
juce::String InstallWorker::whyNoManifest() const
{
    const auto file = roots.manifestFile();

    if (! file.exists() && ! Velmora::Platform::isLink (file))
        return {};

    InstallRecords records;

    if (const auto refused = InstallRecords::read (roots, std::nullopt, records); refused.failed())
        return refused.getErrorMessage();

    juce::MemoryBlock bytes;

    if (const auto read = SafePaths::readRegularFile (file, ManifestFile::maxSizeInBytes, bytes); read.failed())
        return Sentence::of (read.getErrorMessage()) + ", so it is not read as an install manifest" + InstallRecords::nothingRemoved;

    return file.getFullPathName() + " cannot be read as an install manifest" + InstallRecords::nothingRemoved;
}

juce::String InstallWorker::whyTheManifestIsRefused() const
{
    return readManifest().has_value() ? juce::String() : whyNoManifest();
}

//==============================================================================
void InstallWorker::performUninstall (bool confirmedByUser)
{
    const Velmora::Platform::ScopedWalkMemory walkMemory;

    try
    {
        const auto manifest = readManifest();

        if (! manifest.has_value())
        {
            const auto why = whyNoManifest();
            fail (why.isNotEmpty() ? why : juce::String ("No install manifest found"));
        }

        if (! confirmedByUser)
            fail ("The uninstall was not confirmed; nothing was removed.");

        Uninstaller uninstaller (roots, *manifest, PayloadNames::of (payload), [this] { checkCancelled(); });
        throwIfFailed (uninstaller.check());

        reporter.progressChanged (0.15, "Removing shortcuts...");
        uninstaller.removeShortcuts();

        reporter.progressChanged (0.35, "Removing application files...");

        uninstaller.removeFilesIn (uninstaller.getInstallFolders());

        reporter.progressChanged (0.55, "Removing plugins...");
        uninstaller.removeFilesIn ({ manifest->vst3Bundle });
        uninstaller.removeFilesIn ({ manifest->fxVst3Bundle });

        reporter.progressChanged (0.75, "Removing app data...");
        uninstaller.removeFilesIn ({ manifest->dataDir });
        uninstaller.removeFolders();

        // The manifest stays while anything it lists is left, so the uninstall can be repeated.
        if (! uninstaller.getFailures().isEmpty())
            fail (uninstaller.describeFailures());

        uninstaller.removeRecords();

        if (! uninstaller.getFailures().isEmpty())
            fail (uninstaller.describeFailures());

        reporter.uninstallFinished (uninstaller.findLeftInPlace(), uninstaller.findUntrustedPlaces());
    }
    catch (const std::exception& e)
    {
        reporter.operationFailed ("Uninstall failed: " + describe (e));
    }
}
}
