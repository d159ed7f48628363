// SPDX-License-Identifier: GPL-3.0-or-later
#include "Worker/InstallRecords.h"

#include "Utils/RealPath.h"
#include "Worker/DeletionGuard.h"
#include "Worker/SafePaths.h"
#include "Worker/Sentence.h"

#include <algorithm>

namespace Velmora::Installer
{
namespace
{
    // How a message names each record.
    juce::String recordName (const InstallRoots& roots, const juce::File& file)
    {
        return file == roots.installedFilesList() ? "the list of installed files" : "the install manifest";
    }

    // The manifest and the list are looked for in the folder Thornquill/Velmora of the shared
    // data: that folder is taken as it is, step by step from the shared data, so a link in its
    // place cannot bring records from another folder (nor, at the end of an uninstall, send
    // their removal there).
    juce::Result checkRecordsFolder (const InstallRoots& roots)
    {
        for (const auto& file : { roots.manifestFile(), roots.installedFilesList() })
        {
            const auto steps = SafePaths::stepsBelow (roots.commonData, file);

            if (! steps.has_value())
                return juce::Result::fail (Sentence::of (recordName (roots, file)) + " " + file.getFullPathName()
                                           + " lies outside the shared data folder" + InstallRecords::nothingRemoved);

            if (const auto found = SafePaths::inspect (roots.commonData, *steps); ! found.isUsable())
                return juce::Result::fail (Sentence::of (found.problem) + ", so " + recordName (roots, file)
                                           + " may have been written by someone else" + InstallRecords::nothingRemoved);
        }

        return juce::Result::ok();
    }

    juce::Result checkManifest (const InstallRoots& roots, const InstallManifest& manifest, const DeletionGuard& guard,
                                const std::function<void()>& checkCancelled)
    {
        auto checkIfGiven = [] (const juce::File& path, auto&& check)
        {
            return path == juce::File() ? juce::Result::ok() : check (path);
        };

        for (const auto& installFolder : manifest.installFolders())
        {
            if (checkCancelled != nullptr)
                checkCancelled();

            if (const auto result = guard.checkNotProtected (installFolder); result.failed())
                return result;
        }

        const juce::Result general[] = {
            checkIfGiven (manifest.vst3Bundle, [&] (const juce::File& p) { return guard.check (p, { roots.vst3Folder }); }),
            checkIfGiven (manifest.fxVst3Bundle, [&] (const juce::File& p) { return guard.check (p, { roots.vst3Folder }); }),
            checkIfGiven (manifest.dataDir, [&] (const juce::File& p) { return guard.check (p, { roots.userData }); }),
        };

        for (const auto& result : general)
            if (result.failed())
                return result;

        for (const auto& shortcut : manifest.shortcuts)
        {
            if (checkCancelled != nullptr)
                checkCancelled();

            if (const auto result = guard.check (shortcut, { roots.desktop, roots.applicationMenu }); result.failed())
                return result;
        }

        // Beyond lying in the right root, each must be the very item this installer writes there:
        // another application's folder in the user data is no data folder of Velmora's.
        const std::pair<juce::File, juce::File> named[] = {
            { manifest.vst3Bundle, roots.instrumentBundle() },
            { manifest.fxVst3Bundle, roots.effectBundle() },
            { manifest.dataDir, roots.dataDirectory() },
        };

        for (const auto& [given, own] : named)
            if (given != juce::File() && ! Velmora::Platform::isSameItem (given, own))
                return juce::Result::fail (DeletionGuard::refusal (given, "which is not Velmora's own ("
                                                                              + own.getFullPathName() + ")"));

        Velmora::Platform::ItemSet ownShortcuts;

        for (const auto& own : roots.shortcutFiles())
            ownShortcuts.add (own);

        for (const auto& shortcut : manifest.shortcuts)
            if (! ownShortcuts.contains (shortcut))
                return juce::Result::fail (DeletionGuard::refusal (shortcut, "which is not one of Velmora's shortcuts"));

        return juce::Result::ok();
    }

    juce::Result readTrusted (const InstallRoots& roots, const std::optional<InstallManifest>& manifest, InstallRecords& result,
                              const std::function<void()>& checkCancelled)
    {
        if (const auto folder = checkRecordsFolder (roots); folder.failed())
            return folder;

        // Whoever can write the manifest or the list decides what is removed: each must be
        // this user's (or root's) alone.
        for (const auto& file : { roots.manifestFile(), roots.installedFilesList() })
            if (const auto trusted = SafePaths::checkNotWritableByOthers (file); trusted.failed())
                return juce::Result::fail (Sentence::of (trusted.getErrorMessage()) + ", so " + recordName (roots, file)
                                           + " may have been written by someone else" + InstallRecords::nothingRemoved);

        // Each install folder once, as an item: looked up in constant time, so that records of
        // any length are read in time in step with their length.
        const DeletionGuard guard (roots);
        Velmora::Platform::ItemSet folders;

        if (manifest.has_value())
        {
            if (const auto named = checkManifest (roots, *manifest, guard, checkCancelled); named.failed())
                return named;

            for (const auto& folder : manifest->installFolders())
                folders.add (folder);
        }

        if (const auto read = InstallRecords::readList (roots, result.list, checkCancelled); read.failed())
            return juce::Result::fail (Sentence::of (read.getErrorMessage()) + InstallRecords::nothingRemoved);

        // A list is written with the manifest of its installation, whose install folder it
        // names. One that names install folders, but not the manifest's, was left by an install
        // into another folder that stopped before writing its own: it is not all there is. A
        // list that names none (as lists of earlier installers did) has the manifest's.
        if (manifest.has_value() && manifest->installDir != juce::File() && ! result.list.getInstallFolders().isEmpty()
            && ! result.list.containsInstallFolder (manifest->installDir))
            result.list.markIncomplete();

        // The install folders the list names besides the manifest's are held to the same rule:
        // none may be a folder the installer never removes from.
        for (const auto& folder : result.list.getInstallFolders())
        {
            if (checkCancelled != nullptr)
                checkCancelled();

            if (folders.contains (folder))
                continue;

            if (guard.checkNotProtected (folder).failed())
                return juce::Result::fail ("The list of installed files names the install folder " + folder.getFullPathName()
                                           + ", which is a folder this installer never removes" + InstallRecords::nothingRemoved);

            folders.add (folder);
        }

        result.installFolders = folders.getItems();
        return juce::Result::ok();
    }

    // The install folders refused records name: the manifest's (those it kept only to name as
    // well), and the list's, when each is a regular file that can be read. Records that are
    // links, as dotfile managers make them, are read where they lead. For naming only.
    juce::Array<juce::File> foldersNamedBy (const InstallRoots& roots, const std::optional<InstallManifest>& manifest)
    {
        Velmora::Platform::ItemSet folders;
        const auto named = manifest.has_value() ? manifest
                                                : ManifestFile::read (Velmora::Platform::realPath (roots.manifestFile()), {});

        if (named.has_value())
            for (const auto& list : { named->installFolders(), named->untrustedInstallDirs })
                for (const auto& folder : list)
                    folders.add (folder);

        juce::MemoryBlock bytes;
        InstalledFiles list;

        if (SafePaths::readRegularFile (Velmora::Platform::realPath (roots.installedFilesList()), InstalledFiles::maxSizeInBytes, bytes).wasOk()
            && InstalledFiles::parse (bytes, roots.dataDirectory(), list).wasOk())
            for (const auto& folder : list.getInstallFolders())
                folders.add (folder);

        return folders.getItems();
    }
}

juce::Result InstallRecords::read (const InstallRoots& roots, const std::optional<InstallManifest>& manifest, InstallRecords& result,
                                   const std::function<void()>& checkCancelled)
{
    result = {};
    const auto trusted = readTrusted (roots, manifest, result, checkCancelled);

    if (trusted.failed())
    {
        result = {};
        result.list.markIncomplete();
        result.refusedFolders = foldersNamedBy (roots, manifest);
    }

    return trusted;
}

juce::Result InstallRecords::readList (const InstallRoots& roots, InstalledFiles& list, const std::function<void()>& checkCancelled)
{
    list = {};
    const auto file = roots.installedFilesList();

    if (! file.exists() && ! Velmora::Platform::isLink (file))
    {
        list.markIncomplete();
        return juce::Result::ok();
    }

    if (const auto trusted = SafePaths::checkNotWritableByOthers (file); trusted.failed())
        return trusted;

    juce::MemoryBlock bytes;
    auto failure = SafePaths::ReadFailure::none;

    if (const auto read = SafePaths::readRegularFile (file, InstalledFiles::maxSizeInBytes, bytes, &failure); read.failed())
    {
        // No installer writes a list this long: it is damaged, as one cut short is.
        if (failure == SafePaths::ReadFailure::tooLarge)
        {
            list.markIncomplete();
            return juce::Result::ok();
        }

        return juce::Result::fail ("The list of installed files cannot be read: " + read.getErrorMessage());
    }

    return InstalledFiles::parse (bytes, roots.dataDirectory(), list, checkCancelled);
}
}
