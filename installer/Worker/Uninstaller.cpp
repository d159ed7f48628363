// SPDX-License-Identifier: GPL-3.0-or-later
#include "Worker/Uninstaller.h"

#include "Utils/FolderListing.h"
#include "Worker/DeletionGuard.h"
#include "Worker/SafePaths.h"

#include <algorithm>
#include <unordered_map>

#include <sys/stat.h>

namespace Velmora::Installer
{
namespace
{
    const juce::String nothingRemoved ("; nothing was removed.");

    bool isSame (const juce::File& a, const juce::File& b)
    {
        return a == b || SafePaths::canonical (a) == SafePaths::canonical (b);
    }

    int depthOf (const juce::File& file)
    {
        return file.getFullPathName().retainCharacters ("/").length();
    }

    bool isAtOrIn (const juce::File& item, const juce::File& place)
    {
        return item == place || item.isAChildOf (place);
    }

    // What stands at `item` itself (a link is not followed).
    SafePaths::Kind kindAt (const juce::File& item)
    {
        struct stat info {};

        if (::lstat (item.getFullPathName().toRawUTF8(), &info) != 0)
            return SafePaths::Kind::absent;

        if (S_ISLNK (info.st_mode)) return SafePaths::Kind::symbolicLink;
        if (S_ISREG (info.st_mode)) return SafePaths::Kind::regularFile;
        if (S_ISDIR (info.st_mode)) return SafePaths::Kind::folder;
        return SafePaths::Kind::other;
    }

    // An export stores its identity record in the bundle; the installed templates carry none.
    constexpr const char* exportIdentityRecord = "Contents/Resources/PluginInfo.dat";
}

Uninstaller::Uninstaller (const InstallRoots& rootsToUse, const InstallManifest& manifestToUse, const PayloadNames& carriedToUse,
                          std::function<void()> checkCancelledToUse)
    : roots (rootsToUse),
      manifest (manifestToUse),
      carried (carriedToUse),
      installFolders (manifestToUse.installDir != juce::File() ? juce::Array<juce::File> { manifestToUse.installDir }
                                                               : juce::Array<juce::File>()),
      areas (rootsToUse, installFolders),
      checkCancelled (std::move (checkCancelledToUse))
{
}

juce::Result Uninstaller::readList (const InstallRoots& roots, InstalledFiles& list)
{
    list = {};
    const auto file = roots.installedFilesList();

    if (! file.exists() && ! file.isSymbolicLink())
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

    return InstalledFiles::parse (bytes, roots.dataDirectory(), list);
}

//==============================================================================
juce::Result Uninstaller::check()
{
    if (const auto folder = checkRecordsFolder(); folder.failed())
        return folder;

    // Whoever can write the manifest decides what is removed: it must be this user's (or
    // root's) alone.
    for (const auto& file : { roots.manifestFile(), roots.installedFilesList() })
        if (const auto trusted = SafePaths::checkNotWritableByOthers (file); trusted.failed())
            return juce::Result::fail (trusted.getErrorMessage() + ", so the install manifest may have been written by "
                                       "someone else" + nothingRemoved);

    if (const auto named = checkManifest(); named.failed())
        return named;

    if (const auto read = readList (roots, list); read.failed())
        return juce::Result::fail (read.getErrorMessage() + nothingRemoved);

    if (const auto folders = takeInstallFoldersOfList(); folders.failed())
        return folders;

    findExportBundles();

    if (! list.isComplete())
        addWhatIsKnownByName();

    // The manifest lists its shortcuts whether or not they could be made.
    for (const auto& shortcut : manifest.shortcuts)
        if (kindAt (shortcut) != SafePaths::Kind::absent)
            list.addFile (shortcut);

    leaveOutWhatStays();

    for (const auto& file : list.getFiles())
    {
        checkCancelled();

        if (const auto allowed = areas.checkFile (file); allowed.failed())
            return juce::Result::fail ("The uninstall would remove " + file.getFullPathName() + ", but "
                                       + allowed.getErrorMessage() + nothingRemoved);
    }

    for (const auto& folder : list.getFolders())
    {
        checkCancelled();

        if (const auto allowed = areas.checkFolder (folder); allowed.failed())
            return juce::Result::fail ("The uninstall would remove the folder " + folder.getFullPathName() + ", but "
                                       + allowed.getErrorMessage() + nothingRemoved);
    }

    return juce::Result::ok();
}

// The manifest and the list are looked for, and at the end removed, in the folder
// Thornquill/Velmora of the shared data: that folder is taken as it is, step by step from the
// shared data, so a link in its place cannot send the removal of both into another folder.
juce::Result Uninstaller::checkRecordsFolder() const
{
    for (const auto& file : { roots.manifestFile(), roots.installedFilesList() })
    {
        const auto steps = SafePaths::stepsBelow (roots.commonData, file);

        if (! steps.has_value())
            return juce::Result::fail ("The install manifest " + file.getFullPathName() + " lies outside the shared data folder"
                                       + nothingRemoved);

        if (const auto found = SafePaths::inspect (roots.commonData, *steps); ! found.isUsable())
            return juce::Result::fail (found.problem + ", so the install manifest may have been written by someone else"
                                       + nothingRemoved);
    }

    return juce::Result::ok();
}

juce::Result Uninstaller::checkManifest() const
{
    const DeletionGuard guard (roots);
    auto checkIfGiven = [] (const juce::File& path, auto&& check)
    {
        return path == juce::File() ? juce::Result::ok() : check (path);
    };

    const juce::Result general[] = {
        checkIfGiven (manifest.installDir, [&] (const juce::File& p) { return guard.checkNotProtected (p); }),
        checkIfGiven (manifest.vst3Bundle, [&] (const juce::File& p) { return guard.check (p, { roots.vst3Folder }); }),
        checkIfGiven (manifest.fxVst3Bundle, [&] (const juce::File& p) { return guard.check (p, { roots.vst3Folder }); }),
        checkIfGiven (manifest.dataDir, [&] (const juce::File& p) { return guard.check (p, { roots.userData }); }),
    };

    for (const auto& result : general)
        if (result.failed())
            return result;

    for (const auto& shortcut : manifest.shortcuts)
        if (const auto result = guard.check (shortcut, { roots.desktop, roots.applicationMenu }); result.failed())
            return result;

    // Beyond lying in the right root, each must be the very item this installer writes there:
    // another application's folder in the user data is no data folder of Velmora's.
    const std::pair<juce::File, juce::File> named[] = {
        { manifest.vst3Bundle, roots.instrumentBundle() },
        { manifest.fxVst3Bundle, roots.effectBundle() },
        { manifest.dataDir, roots.dataDirectory() },
    };

    for (const auto& [given, own] : named)
        if (given != juce::File() && ! isSame (given, own))
            return juce::Result::fail (DeletionGuard::refusal (given, "which is not Velmora's own ("
                                                                          + own.getFullPathName() + ")"));

    const auto ownShortcuts = roots.shortcutFiles();

    for (const auto& shortcut : manifest.shortcuts)
        if (std::none_of (ownShortcuts.begin(), ownShortcuts.end(), [&] (const juce::File& own) { return isSame (shortcut, own); }))
            return juce::Result::fail (DeletionGuard::refusal (shortcut, "which is not one of Velmora's shortcuts"));

    return juce::Result::ok();
}

// The install folders the list names besides the manifest's are held to the same rule: none
// may be a folder the installer never removes from.
juce::Result Uninstaller::takeInstallFoldersOfList()
{
    const DeletionGuard guard (roots);

    for (const auto& folder : list.getInstallFolders())
    {
        if (installFolders.contains (folder))
            continue;

        if (guard.checkNotProtected (folder).failed())
            return juce::Result::fail ("The list of installed files names the install folder " + folder.getFullPathName()
                                       + ", which is a folder this installer never removes" + nothingRemoved);

        installFolders.add (folder);
    }

    areas = OwnedAreas (roots, installFolders);
    return juce::Result::ok();
}

// A bundle in one of the installer's places that holds an export's identity record is someone's
// plug-in under Velmora's name (an export named "Velmora" copied over the installed one), not
// the template the installer wrote: nothing in it goes, whatever a list names.
void Uninstaller::findExportBundles()
{
    exportBundles.clear();
    juce::Array<juce::File> bundles { roots.instrumentBundle(), roots.effectBundle() };

    for (const auto& installFolder : installFolders)
    {
        const auto templates = installFolder.getChildFile (InstallNames::templatesFolder);
        bundles.add (templates.getChildFile (InstallNames::instrumentBundle));
        bundles.add (templates.getChildFile (InstallNames::effectBundle));
    }

    for (const auto& bundle : bundles)
        if (kindAt (bundle) == SafePaths::Kind::folder
            && kindAt (bundle.getChildFile (exportIdentityRecord)) != SafePaths::Kind::absent)
            exportBundles.add (bundle);
}

// What stays whatever the list says: the exports in the bundles' places, and the asset library
// beside the program's settings, where the user's images join the default ones.
void Uninstaller::leaveOutWhatStays()
{
    const auto library = roots.assetLibrary();

    list.removeIf ([&] (const juce::File& item)
    {
        return isAtOrIn (item, library)
            || std::any_of (exportBundles.begin(), exportBundles.end(),
                            [&] (const juce::File& bundle) { return isAtOrIn (item, bundle); });
    });
}

// Without a complete list, the installer removes besides only what it can tell is its own: the
// program file, and the files its payload carries, by name, where it puts them. No folder is
// taken with its content; folders go only when they are left empty.
void Uninstaller::addWhatIsKnownByName()
{
    for (const auto& installFolder : installFolders)
    {
        const auto program = installFolder.getChildFile (InstallNames::programFile);

        if (kindAt (program) == SafePaths::Kind::regularFile)
            list.addFile (program);

        const auto templates = installFolder.getChildFile (InstallNames::templatesFolder);
        addBundle (templates.getChildFile (InstallNames::instrumentBundle), carried.instrumentBundle);
        addBundle (templates.getChildFile (InstallNames::effectBundle), carried.effectBundle);
        addNamed (templates.getChildFile (InstallNames::assetsFolder), carried.assets, templates);
        list.addFolder (templates);
        list.addFolder (installFolder);
    }

    addBundle (roots.instrumentBundle(), carried.instrumentBundle);
    addBundle (roots.effectBundle(), carried.effectBundle);
    list.addFolder (roots.menuFolder());

    const auto dataFolder = roots.dataDirectory();
    addNamed (dataFolder, carried.data, dataFolder);
    addNamed (dataFolder.getChildFile (InstallNames::assetsFolder), carried.assets, dataFolder);

    // The folders that held the listed data files (an earlier installer's list included), up
    // to the data folder itself.
    for (const auto& file : juce::Array<juce::File> (list.getFiles()))
        if (file.isAChildOf (dataFolder))
            for (auto folder = file.getParentDirectory(); folder == dataFolder || folder.isAChildOf (dataFolder);
                 folder = folder.getParentDirectory())
                list.addFolder (folder);
}

// The regular files of `names` below `folder`, and the folders between them and `top` (which
// holds `folder`).
void Uninstaller::addNamed (const juce::File& folder, const juce::StringArray& names, const juce::File& top)
{
    if (kindAt (folder) != SafePaths::Kind::folder)
        return;

    for (const auto& name : names)
    {
        const auto file = folder.getChildFile (name);

        if (! file.isAChildOf (folder) || kindAt (file) != SafePaths::Kind::regularFile)
            continue;

        list.addFile (file);

        for (auto f = file.getParentDirectory(); f == top || f.isAChildOf (top); f = f.getParentDirectory())
            list.addFolder (f);
    }
}

void Uninstaller::addBundle (const juce::File& bundle, const juce::StringArray& names)
{
    if (kindAt (bundle) != SafePaths::Kind::folder || exportBundles.contains (bundle))
        return;

    addNamed (bundle, names, bundle);
    addNamed (bundle.getChildFile ("Contents").getChildFile ("Resources").getChildFile (InstallNames::assetsFolder), carried.assets,
              bundle);
}

juce::Array<juce::File> Uninstaller::findLeftInPlace() const
{
    juce::Array<juce::File> left;

    if (list.isComplete())
    {
        for (const auto& bundle : exportBundles)
            if (kindAt (bundle) != SafePaths::Kind::absent)
                left.add (bundle);

        return left;
    }

    // Each export bundle is one of these places.
    juce::Array<juce::File> places;

    for (const auto& installFolder : installFolders)
    {
        const auto templates = installFolder.getChildFile (InstallNames::templatesFolder);
        places.addArray ({ installFolder.getChildFile (InstallNames::programFile),
                           templates.getChildFile (InstallNames::instrumentBundle),
                           templates.getChildFile (InstallNames::effectBundle),
                           templates.getChildFile (InstallNames::assetsFolder) });
    }

    places.addArray ({ roots.instrumentBundle(), roots.effectBundle(), roots.dataDirectory() });

    for (const auto& place : places)
        if (kindAt (place) != SafePaths::Kind::absent)
            left.addIfNotAlreadyThere (place);

    return left;
}

//==============================================================================
void Uninstaller::remove (const juce::File& file)
{
    if (! removed.insert (file.getFullPathName()).second)
        return;

    checkCancelled();

    if (const auto result = areas.removeFile (file); result.failed())
        failures.add (result.getErrorMessage());
}

void Uninstaller::removeShortcuts()
{
    for (const auto& shortcut : roots.shortcutFiles())
        if (list.containsFile (shortcut))
            remove (shortcut);
}

void Uninstaller::removeFilesIn (const juce::File& place)
{
    if (place == juce::File())
        return;

    for (const auto& file : list.getFiles())
        if (file.isAChildOf (place))
            remove (file);
}

void Uninstaller::removeRecords()
{
    for (const auto& file : { roots.manifestFile(), roots.installedFilesList() })
        if (const auto steps = SafePaths::stepsBelow (roots.commonData, file))
            if (const auto result = SafePaths::removeFile (roots.commonData, *steps); result.failed())
                failures.add (result.getErrorMessage());
}

void Uninstaller::removeFolders()
{
    for (const auto& file : list.getFiles())
        remove (file);

    // The deepest first, so that a folder is empty when its turn comes.
    std::vector<std::pair<int, juce::File>> folders;

    for (const auto& folder : list.getFolders())
        folders.emplace_back (depthOf (folder), folder);

    std::stable_sort (folders.begin(), folders.end(), [] (const auto& a, const auto& b) { return a.first > b.first; });

    for (const auto& [depth, folder] : folders)
    {
        checkCancelled();

        if (! folder.isDirectory() || folder.isSymbolicLink() || areas.removeFolderIfEmpty (folder))
            continue;

        if (Velmora::Platform::isEmptyFolder (folder))
            failures.add ("the empty folder " + folder.getFullPathName() + " could not be removed");
    }
}

juce::String Uninstaller::describeFailures() const
{
    constexpr int named = 3;
    juce::StringArray reasons;
    std::unordered_map<juce::String, int> counts;

    for (const auto& failure : failures)
        if (counts[failure]++ == 0)
            reasons.add (failure);

    juce::StringArray shown;
    int rest = failures.size();

    for (int i = 0; i < juce::jmin (named, reasons.size()); ++i)
    {
        const auto count = counts[reasons[i]];
        shown.add (reasons[i] + (count > 1 ? " (" + juce::String (count) + " files)" : juce::String()));
        rest -= count;
    }

    // Each reason is a clause of its own ("X could not be removed (...)", "X is a symbolic
    // link"); the message begins with the first.
    auto text = shown.joinIntoString (", ") + (rest > 0 ? " and " + juce::String (rest) + " more" : juce::String());
    return text.substring (0, 1).toUpperCase() + text.substring (1);
}
}
