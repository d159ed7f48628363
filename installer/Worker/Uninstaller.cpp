// SPDX-License-Identifier: GPL-3.0-or-later
#include "Worker/Uninstaller.h"

#include "Utils/FolderListing.h"
#include "Utils/RealPath.h"
#include "Worker/InstallRecords.h"
#include "Worker/SafePaths.h"
#include "Worker/Sentence.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <sys/stat.h>

namespace Velmora::Installer
{
namespace
{
    int depthOf (const juce::File& file)
    {
        return file.getFullPathName().retainCharacters ("/").length();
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

    // A folder the removals start from that leads elsewhere now (a link to a copy in its
    // place) ends the uninstall: nothing more is removed, and the records stay for another run.
    [[noreturn]] void stopAt (const juce::String& replaced)
    {
        throw std::runtime_error ((Sentence::of (replaced) + "; nothing more was removed.").toStdString());
    }

    /** The keys along each of many paths (Platform::keysAlong), from as few walks as will do:
        a path that is a leading part of a longer one walked before (the folders an install made
        one in the other, thousands deep, and the files in them) takes its keys from that walk,
        so that the paths cost about their lengths, not their lengths times their depth. */
    class KeysAlongPaths
    {
    public:
        KeysAlongPaths (const juce::Array<juce::File>& paths, const std::function<void()>& checkCancelled)
        {
            texts.reserve ((size_t) paths.size());

            for (const auto& path : paths)
                if (juce::File::isAbsolutePath (path.getFullPathName()))
                    listed.insert (texts.emplace_back (path.getFullPathName().toStdString()));

            // The longest first, so that a path is walked before the folders above it.
            std::vector<std::string_view> order (listed.begin(), listed.end());
            std::sort (order.begin(), order.end(), [] (auto a, auto b) { return a.size() > b.size(); });

            for (const auto text : order)
            {
                if (known.count (text) != 0)
                    continue;

                checkCancelled();
                const auto walk = walks.size();
                walks.push_back (Velmora::Platform::keysAlong (juce::File (juce::String::fromUTF8 (text.data(), (int) text.size()))));
                auto count = walks.back().size();
                known.emplace (text, Keys { walk, count });

                // The listed folders above it, each up to the first that is not listed or was
                // taken already: each leading part is looked up once.
                for (auto part = text; part.size() > 1 && count > 1;)
                {
                    const auto slash = part.rfind ('/');
                    part = part.substr (0, std::max<size_t> (slash, 1));
                    --count;

                    if (listed.count (part) == 0 || ! known.emplace (part, Keys { walk, count }).second)
                        break;
                }
            }
        }

        /** The keys along `path`, which was one of the paths given: where they start and how
            many there are. */
        std::pair<const Velmora::Platform::KeysOnTheWay*, size_t> along (const juce::File& path) const
        {
            const auto text = path.getFullPathName();
            const auto found = known.find (std::string_view (text.toRawUTF8(), text.getNumBytesAsUTF8()));

            if (found == known.end())
                return { nullptr, 0 };

            return { walks[found->second.walk].data(), found->second.count };
        }

    private:
        struct Keys
        {
            size_t walk, count;
        };

        std::vector<std::string> texts;                 // the paths' texts, never moved once there
        std::unordered_set<std::string_view> listed;    // views of texts
        std::unordered_map<std::string_view, Keys> known;
        std::vector<std::vector<Velmora::Platform::KeysOnTheWay>> walks;
    };

    // An export stores its identity record in the bundle; the installed templates carry none.
    constexpr const char* exportIdentityRecord = "Contents/Resources/PluginInfo.dat";
}

Uninstaller::Uninstaller (const InstallRoots& rootsToUse, const InstallManifest& manifestToUse, const PayloadNames& carriedToUse,
                          std::function<void()> checkCancelledToUse)
    : roots (rootsToUse),
      manifest (manifestToUse),
      carried (carriedToUse),
      areas (rootsToUse, juce::Array<juce::File>()),
      checkCancelled (std::move (checkCancelledToUse))
{
}

//==============================================================================
juce::Result Uninstaller::check()
{
    // The records are used only as far as they are trusted, by the rule a reinstall over the
    // installation follows too.
    InstallRecords records;
    recordsFolder.emplace (roots.commonData);

    if (const auto trusted = InstallRecords::read (roots, manifest, records, checkCancelled); trusted.failed())
        return trusted;

    list = records.list;
    installFolders = records.installFolders;
    absentKnownFiles.clear();

    // Each folder the removals start from is opened once, here, and held from then on.
    areas = OwnedAreas (roots, installFolders, checkCancelled);
    areas.holdFixedFolders();

    findExportBundles();

    if (! list.isComplete())
        addWhatIsKnownByName();

    // The manifest lists its shortcuts whether or not they could be made (one not there may
    // have a write of it stopped beside it).
    for (const auto& shortcut : manifest.shortcuts)
        if (kindAt (shortcut) != SafePaths::Kind::absent)
            list.addFile (shortcut);
        else
            absentKnownFiles.add (shortcut);

    leaveOutWhatStays();

    for (const auto& file : list.getFiles())
    {
        checkCancelled();

        if (const auto allowed = areas.checkFile (file); allowed.failed())
            return juce::Result::fail ("The uninstall would remove " + file.getFullPathName() + ", but "
                                       + allowed.getErrorMessage() + InstallRecords::nothingRemoved);
    }

    for (const auto& folder : list.getFolders())
    {
        checkCancelled();

        if (const auto allowed = areas.checkFolder (folder); allowed.failed())
            return juce::Result::fail ("The uninstall would remove the folder " + folder.getFullPathName() + ", but "
                                       + allowed.getErrorMessage() + InstallRecords::nothingRemoved);
    }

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
    std::vector<std::pair<juce::File, std::vector<Velmora::Platform::ItemKey>>> staying {
        { roots.assetLibrary(), Velmora::Platform::keysOf (roots.assetLibrary()) } };

    for (const auto& bundle : exportBundles)
        staying.emplace_back (bundle, Velmora::Platform::keysOf (bundle));

    juce::Array<juce::File> items (list.getFiles());
    items.addArray (list.getFolders());
    items.addArray (absentKnownFiles);
    const KeysAlongPaths keys (items, checkCancelled);

    const auto stays = [&] (const juce::File& item)
    {
        checkCancelled();
        const SafePaths::Spelling spelling (item);
        const auto [along, count] = keys.along (item);

        return std::any_of (staying.begin(), staying.end(), [&] (const auto& place)
        {
            return spelling.stepsByText (place.first).has_value() || spelling.stepsByItem (place.second, along, count).has_value();
        });
    };

    list.removeIf (stays);
    absentKnownFiles.removeIf (stays);
}

// Without a complete list, the installer removes besides only what it can tell is its own: the
// program file, and the files its payload carries, by name, where it puts them. No folder is
// taken with its content; folders go only when they are left empty.
void Uninstaller::addWhatIsKnownByName()
{
    for (const auto& installFolder : installFolders)
    {
        const auto program = installFolder.getChildFile (InstallNames::programFile);

        if (const auto kind = kindAt (program); kind == SafePaths::Kind::regularFile)
            list.addFile (program);
        else if (kind == SafePaths::Kind::absent && kindAt (installFolder) == SafePaths::Kind::folder)
            absentKnownFiles.add (program);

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
    // to the data folder itself, however the list spells it.
    const auto dataFolderKeys = Velmora::Platform::keysOf (dataFolder);

    for (const auto& file : juce::Array<juce::File> (list.getFiles()))
    {
        checkCancelled();
        const auto steps = SafePaths::Spelling (file).stepsFrom (dataFolder, dataFolderKeys);

        if (steps.has_value() && ! steps->isEmpty())
        {
            auto folder = dataFolder;
            list.addFolder (folder);

            for (int i = 0; i < steps->size() - 1; ++i)
                list.addFolder (folder = folder.getChildFile (steps->getReference (i)));
        }
    }
}

// The regular files of `names` below `folder`, and the folders between them and `top` (which
// holds `folder`). Those not there in a folder that is, for what a write of them left there.
void Uninstaller::addNamed (const juce::File& folder, const juce::StringArray& names, const juce::File& top)
{
    if (kindAt (folder) != SafePaths::Kind::folder)
        return;

    for (const auto& name : names)
    {
        const auto file = folder.getChildFile (name);

        if (! file.isAChildOf (folder))
            continue;

        if (const auto kind = kindAt (file); kind != SafePaths::Kind::regularFile)
        {
            if (kind == SafePaths::Kind::absent && kindAt (file.getParentDirectory()) == SafePaths::Kind::folder)
                absentKnownFiles.add (file);

            continue;
        }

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
    juce::Array<juce::File> left (temporariesOfOthers);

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

juce::Array<juce::File> Uninstaller::findUntrustedPlaces() const
{
    Velmora::Platform::ItemSet own;

    for (const auto& folder : installFolders)
        own.add (folder);

    juce::Array<juce::File> places;

    for (const auto& folder : manifest.untrustedInstallDirs)
        if (kindAt (folder) != SafePaths::Kind::absent && ! own.contains (folder))
            places.add (folder);

    return places;
}

//==============================================================================
void Uninstaller::remove (const juce::File& file)
{
    if (! removed.insert (file.getFullPathName()).second)
        return;

    checkCancelled();
    const auto result = areas.removeFile (file);
    stopIfReplaced();

    if (result.failed())
        failures.add (result.getErrorMessage());
}

// Beside every file the uninstall removes by name, and every file it knows by name that is not
// there, what a write of it stopped before its end left; each folder is listed once.
void Uninstaller::removeTemporaries()
{
    juce::Array<juce::File> files (list.getFiles());
    files.addArray (absentKnownFiles);
    takeLeft (areas.removeTemporariesBeside (files, checkCancelled));
    stopIfReplaced();
}

void Uninstaller::takeLeft (const SafePaths::TemporariesLeft& left)
{
    failures.addArray (left.failures);

    for (const auto& file : left.ofOthers)
        temporariesOfOthers.addIfNotAlreadyThere (file);
}

void Uninstaller::stopIfReplaced() const
{
    if (const auto why = areas.whyStopped())
        stopAt (*why);
}

void Uninstaller::removeShortcuts()
{
    for (const auto& shortcut : roots.shortcutFiles())
        if (list.containsFile (shortcut))
            remove (shortcut);
}

// By the text, for the order of the removal only: every file of the list goes in removeFolders
// in any case. Each file's folders are looked up among the places, so that many places cost
// no more than one.
void Uninstaller::removeFilesIn (const juce::Array<juce::File>& places)
{
    std::unordered_set<juce::String> texts;
    std::unordered_set<size_t> lengths;

    for (const auto& place : places)
        if (place != juce::File())
        {
            texts.insert (place.getFullPathName());
            lengths.insert (place.getFullPathName().getNumBytesAsUTF8());
        }

    // Each folder of a file's path is spelled out only where a place's text is as long.
    for (const auto& file : list.getFiles())
    {
        const auto text = file.getFullPathName();
        const std::string_view bytes (text.toRawUTF8(), text.getNumBytesAsUTF8());

        for (auto end = bytes.rfind ('/'); end != std::string_view::npos; end = end > 0 ? bytes.rfind ('/', end - 1) : std::string_view::npos)
        {
            const auto length = std::max<size_t> (end, 1); // "/" for the top

            if (lengths.count (length) != 0
                && texts.count (juce::String (juce::CharPointer_UTF8 (bytes.data()), juce::CharPointer_UTF8 (bytes.data() + length))) != 0)
            {
                remove (file);
                break;
            }
        }
    }
}

void Uninstaller::removeRecords()
{
    const auto folder = recordsFolder.has_value() ? *recordsFolder : SafePaths::StartingFolder (roots.commonData);

    // First what writes of the records stopped before their end left beside them: the records
    // stay when any of it could not be removed, so that the uninstall can be run again (one of
    // another account's is named and left, as everywhere).
    if (auto steps = SafePaths::stepsBelow (roots.commonData, roots.manifestFolder()))
    {
        const auto failed = failures.size();
        takeLeft (SafePaths::removeTemporaries (folder, *steps, { roots.manifestFile().getFileName().toStdString(),
                                                                 roots.installedFilesList().getFileName().toStdString() }));

        if (folder.wasReplaced())
            stopAt (folder.checkUnchanged().getErrorMessage());

        if (failures.size() > failed)
            return;
    }

    for (const auto& file : { roots.manifestFile(), roots.installedFilesList() })
        if (const auto steps = SafePaths::stepsBelow (roots.commonData, file))
        {
            const auto result = SafePaths::removeFile (folder, *steps);

            if (folder.wasReplaced())
                stopAt (result.getErrorMessage());

            if (result.failed())
                failures.add (result.getErrorMessage());
        }
}

void Uninstaller::removeFolders()
{
    for (const auto& file : list.getFiles())
        remove (file);

    removeTemporaries();

    // The deepest first, so that a folder is empty when its turn comes.
    std::vector<std::pair<int, juce::File>> folders;

    for (const auto& folder : list.getFolders())
        folders.emplace_back (depthOf (folder), folder);

    std::stable_sort (folders.begin(), folders.end(), [] (const auto& a, const auto& b) { return a.first > b.first; });

    for (const auto& [depth, folder] : folders)
    {
        checkCancelled();

        // A removal never follows a link in the folder's place; what is no folder there is
        // no failure.
        const bool gone = areas.removeFolderIfEmpty (folder);
        stopIfReplaced();

        if (gone || ! folder.isDirectory() || Velmora::Platform::isLink (folder))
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
    // link", "the folder X cannot be opened (...)"); the message begins with the first.
    return Sentence::of (shown.joinIntoString (", ") + (rest > 0 ? " and " + juce::String (rest) + " more" : juce::String()));
}
}
