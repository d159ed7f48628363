// SPDX-License-Identifier: GPL-3.0-or-later
#include "Worker/OwnedAreas.h"

#include "Worker/SafePaths.h"

#include <algorithm>
#include <string_view>

namespace Velmora::Installer
{
namespace
{
    bool beginsWith (const juce::StringArray& steps, const juce::StringArray& start)
    {
        if (steps.size() < start.size())
            return false;

        for (int i = 0; i < start.size(); ++i)
            if (steps[i] != start[i])
                return false;

        return true;
    }

    // The last `count` of `names`.
    juce::StringArray lastNames (const juce::StringArray& names, int count)
    {
        juce::StringArray steps;

        for (int i = names.size() - count; i < names.size(); ++i)
            steps.add (names[i]);

        return steps;
    }
}

OwnedAreas::OwnedAreas (const InstallRoots& roots, const juce::File& installFolder, const std::function<void()>& checkCancelled)
    : OwnedAreas (roots, juce::Array<juce::File> { installFolder }, checkCancelled)
{
}

OwnedAreas::OwnedAreas (const InstallRoots& roots, const juce::Array<juce::File>& installFolders,
                        const std::function<void()>& checkCancelled)
{
    const juce::File home ("~");

    for (const auto& start : { home, Velmora::Platform::realPath (home) })
        for (auto folder = start;; folder = folder.getParentDirectory())
        {
            homeAndAbove.add (folder);

            if (folder.getParentDirectory() == folder)
                break;
        }

    addPlace (roots.userData, { "Thornquill", "Velmora" }, true, -1);
    addPlace (roots.userData, { "Velmora", InstallNames::assetsFolder }, true, -1);
    addPlace (roots.vst3Folder, { InstallNames::instrumentBundle }, true, -1);
    addPlace (roots.vst3Folder, { InstallNames::effectBundle }, true, -1);
    addPlace (roots.desktop, { InstallNames::shortcutFile }, false, -1);
    addPlace (roots.applicationMenu, { "Velmora", InstallNames::shortcutFile }, false, -1);

    // In the install folder, only what the installer puts there: the folder may be one the
    // user keeps other files in.
    for (int owner = 0; owner < installFolders.size(); ++owner)
    {
        if (checkCancelled != nullptr)
            checkCancelled();

        const auto& installFolder = installFolders.getReference (owner);

        if (installFolder == juce::File() || installFolder.getParentDirectory() == installFolder)
            continue;

        const auto parent = installFolder.getParentDirectory();
        const auto name = installFolder.getFileName();
        addPlace (parent, { name, InstallNames::programFile }, false, owner);

        for (const auto* inTemplates : { InstallNames::instrumentBundle, InstallNames::effectBundle, InstallNames::assetsFolder })
            addPlace (parent, { name, InstallNames::templatesFolder, inTemplates }, true, owner);
    }
}

void OwnedAreas::addPlace (const juce::File& fixedFolder, juce::StringArray steps, bool holdsFiles, int owner)
{
    if (fixedFolder == juce::File())
        return;

    const auto text = fixedFolder.getFullPathName();
    auto found = fixedByText.find (text);

    if (found == fixedByText.end())
    {
        auto index = fixedItems.indexOf (fixedFolder);

        if (index < 0)
        {
            fixedItems.add (fixedFolder);
            index = (int) fixedFolders.size();
            fixedFolders.push_back ({ fixedFolder, {}, addHolders (fixedFolder, owner) });
        }

        found = fixedByText.emplace (text, index).first;
        fixedTextBytes.insert (text.getNumBytesAsUTF8());
    }

    fixedFolders[(size_t) found->second].places.push_back ((int) places.size());
    places.push_back ({ found->second, std::move (steps), holdsFiles, owner });
}

// The folders above `fixedFolder` (not the top), which the install may have had to create: as
// written, each leading part of its text, and as items, each leading part under the two keys
// an ItemSet keeps for it, from one walk down the path; so is whether each, and the fixed
// folder itself, is the home folder or one above it (an item's first two keys are the only
// ones that can meet those an ItemSet keeps). The first fixed folder a folder holds names its
// owner. True when the fixed folder is the home folder or one above it.
bool OwnedAreas::addHolders (const juce::File& fixedFolder, int owner)
{
    // The top, then each name of the path; the last is the fixed folder itself.
    const auto along = Velmora::Platform::keysAlong (fixedFolder);

    const auto isHomeOrAbove = [this] (const Velmora::Platform::KeysOnTheWay& keys)
    {
        return homeAndAbove.indexOf (keys.item) >= 0 || (keys.above.has_value() && homeAndAbove.indexOf (*keys.above) >= 0);
    };

    for (size_t i = 1; i + 1 < along.size(); ++i)
    {
        if (isHomeOrAbove (along[i]))
            continue;

        holdersByKey.emplace (along[i].item, owner);

        if (along[i].above.has_value())
            holdersByKey.emplace (*along[i].above, owner);
    }

    // As written: a leading part is the text up to a slash; the names of `along` follow the
    // slashes (empty names left out, as a File never holds them).
    const auto& text = *holderTexts.emplace_back (std::make_shared<const std::string> (fixedFolder.getFullPathName().toStdString()));
    size_t part = 1;

    for (auto slash = text.find ('/', 1); slash != std::string::npos; slash = text.find ('/', slash + 1), ++part)
        holdersByText.emplace (std::string_view (text.data(), slash),
                               Holder { owner, part < along.size() && isHomeOrAbove (along[part]) });

    return along.size() > 0 && isHomeOrAbove (along.back());
}

// The place that `steps` below a fixed folder lie in, taken in the order the places were added.
std::optional<OwnedAreas::Located> OwnedAreas::placeAt (int fixedFolder, const juce::StringArray& steps, bool isFolder,
                                                        const juce::File& item) const
{
    if (! SafePaths::holdsNoDotStep (steps))
        return std::nullopt;

    const auto& fixed = fixedFolders[(size_t) fixedFolder];

    for (const auto index : fixed.places)
    {
        const auto& place = places[(size_t) index];

        if (! isFolder)
        {
            if (place.holdsFiles ? steps.size() > place.steps.size() && beginsWith (steps, place.steps)
                                 : steps == place.steps)
                return Located { fixed.folder, steps, place.owner, fixedFolder };

            continue;
        }

        // The place itself, or a folder inside one that holds files.
        if (place.holdsFiles && beginsWith (steps, place.steps))
            return Located { fixed.folder, steps, place.owner, fixedFolder };

        // A folder on the way from the fixed folder to the place, or the fixed folder.
        if (steps.size() < place.steps.size() && beginsWith (place.steps, steps))
            return steps.isEmpty() ? Located { item, {}, place.owner, fixedFolder } : Located { fixed.folder, steps, place.owner, fixedFolder };
    }

    return std::nullopt;
}

// Each look-up walks up the path, taking the folders as written first, then as items: the same
// item, however spelled, lies in the same place.
std::optional<OwnedAreas::Located> OwnedAreas::locate (const juce::File& item, bool isFolder) const
{
    if (item == juce::File() || ! juce::File::isAbsolutePath (item.getFullPathName()))
        return std::nullopt;

    // The names of the path, spelled out once a place is found by its text.
    std::optional<juce::StringArray> namesFound;
    const auto names = [&]() -> const juce::StringArray&
    {
        if (! namesFound.has_value())
            namesFound = SafePaths::namesOf (item);

        return *namesFound;
    };

    // A folder that is the home folder or one above it, however spelled, never qualifies. That
    // of a fixed folder and of the folders above one is known from their walks; any other
    // folder's path is walked once for it.
    const auto isHomeOrAbove = [&]
    {
        const auto keys = Velmora::Platform::keysOf (item);
        return std::any_of (keys.begin(), keys.end(), [this] (const auto& key) { return homeAndAbove.indexOf (key) >= 0; });
    };

    // By the text first: the folders above as written, each leading part of the path spelled
    // out only where a fixed folder's text is as long, so that a deep path costs no more than
    // its length.
    const auto text = item.getFullPathName();
    const std::string_view bytes (text.toRawUTF8(), text.getNumBytesAsUTF8());

    for (size_t end = bytes.size(), below = 0;; ++below)
    {
        const auto length = std::max<size_t> (end, 1); // "/" for the top

        if (fixedTextBytes.count (length) != 0)
            if (const auto found = fixedByText.find (juce::String (juce::CharPointer_UTF8 (bytes.data()),
                                                                   juce::CharPointer_UTF8 (bytes.data() + length)));
                found != fixedByText.end())
                if (auto located = placeAt (found->second, lastNames (names(), (int) below), isFolder, item))
                {
                    if (isFolder && (below == 0 ? fixedFolders[(size_t) found->second].isHomeOrAbove : isHomeOrAbove()))
                        return std::nullopt;

                    return located;
                }

        const auto slash = end > 0 ? bytes.rfind ('/', end - 1) : std::string_view::npos;

        if (slash == std::string_view::npos)
            break;

        end = slash;
    }

    // One above a fixed folder as written, which the install had to create.
    if (isFolder)
        if (const auto found = holdersByText.find (bytes); found != holdersByText.end())
            return found->second.isHomeOrAbove ? std::nullopt : std::optional<Located> (Located { item, {}, found->second.owner });

    // The keys of a folder, for the folders that are never Velmora's and those above a fixed
    // folder as items, from one walk down its path.
    const auto keys = isFolder ? Velmora::Platform::keysOf (item) : std::vector<Velmora::Platform::ItemKey>();

    if (std::any_of (keys.begin(), keys.end(), [this] (const auto& key) { return homeAndAbove.indexOf (key) >= 0; }))
        return std::nullopt;

    // As items, the path looked at once: each leading part by what it is, or by its name in
    // the folder above it (a fixed folder made since it was added).
    const auto along = Velmora::Platform::keysAlong (item);

    for (int below = 0; below < (int) along.size() && below <= names().size(); ++below)
    {
        const auto& partKeys = along[along.size() - 1 - (size_t) below];
        auto fixed = fixedItems.indexOf (partKeys.item);

        if (fixed < 0 && partKeys.above.has_value())
            fixed = fixedItems.indexOf (*partKeys.above);

        if (fixed >= 0)
            if (auto located = placeAt (fixed, lastNames (names(), below), isFolder, item))
                return located;
    }

    if (! isFolder)
        return std::nullopt;

    // One above a fixed folder, as an item.
    for (const auto& key : keys)
        if (const auto found = holdersByKey.find (key); found != holdersByKey.end())
            return Located { item, {}, found->second };

    return std::nullopt;
}

std::optional<int> OwnedAreas::ownerOfFile (const juce::File& file) const
{
    if (const auto located = locateFile (file))
        return located->owner;

    return std::nullopt;
}

std::optional<int> OwnedAreas::ownerOfFolder (const juce::File& folder) const
{
    if (const auto located = locateFolder (folder))
        return located->owner;

    return std::nullopt;
}

//==============================================================================
void OwnedAreas::holdFixedFolders (const juce::String& workToName) const
{
    if (holding)
        return;

    // Every one at once, before anything is removed: a folder first used later (the data
    // folder, after the program's files) is held as it was when the removals began, so one
    // swapped in the meantime is found replaced, never walked into.
    holding = true;
    work = workToName;

    for (size_t index = 0; index < fixedFolders.size(); ++index)
        heldFolder (index);
}

void OwnedAreas::holdFoldersMade (const juce::File& folder) const
{
    // By the text alone: the install makes its folders by the paths of the roots and of the
    // install folder, which the fixed folders are spelled from.
    const auto made = folder.getFullPathName();

    for (size_t index = 0; index < held.size(); ++index)
    {
        auto& entry = held[index];

        if (! entry.has_value() || entry->folder.isOpen() || entry->folder.wasReplaced())
            continue;

        const auto fixed = fixedFolders[index].folder.getFullPathName();

        if (made == fixed || made.startsWith (fixed.endsWithChar ('/') ? fixed : fixed + "/"))
        {
            SafePaths::StartingFolder now (fixedFolders[index].folder, work);
            const auto trusted = now.checkTrusted();
            entry = Held { now, trusted.getErrorMessage() };
        }
    }
}

std::optional<juce::String> OwnedAreas::whyAFolderHeldIsRefused() const
{
    for (const auto& entry : held)
        if (entry.has_value() && entry->refusal.isNotEmpty())
            return entry->refusal;

    return std::nullopt;
}

std::optional<juce::String> OwnedAreas::whyAFolderToBeMadeIsRefused() const
{
    for (size_t index = 0; index < fixedFolders.size(); ++index)
    {
        const auto& fixed = fixedFolders[index];
        const auto& entry = heldFolder (index);

        // Only those the install writes into: an earlier install folder's parent that is gone
        // holds nothing to remove, and nothing is made there.
        const bool writtenInto = std::any_of (fixed.places.begin(), fixed.places.end(),
                                              [this] (int place) { return places[(size_t) place].owner <= 0; });

        if (! writtenInto || entry.folder.isOpen() || entry.folder.wasReplaced() || entry.refusal.isNotEmpty()
            || fixed.folder.exists() || Velmora::Platform::isLink (fixed.folder))
            continue;

        // The nearest folder above it that is there; where something else stands in the way,
        // making the folders fails by itself.
        for (auto above = fixed.folder.getParentDirectory();; above = above.getParentDirectory())
        {
            const SafePaths::StartingFolder folder (above, work);

            if (folder.isOpen())
            {
                if (const auto trusted = folder.checkTrusted(); trusted.failed())
                    return trusted.getErrorMessage() + " (" + fixed.folder.getFullPathName() + " would be made in it)";

                break;
            }

            if (above.exists() || Velmora::Platform::isLink (above) || above.getParentDirectory() == above)
                break;
        }
    }

    return std::nullopt;
}

const OwnedAreas::Held& OwnedAreas::heldFolder (size_t index) const
{
    held.resize (fixedFolders.size());
    auto& entry = held[index];

    if (! entry.has_value())
    {
        SafePaths::StartingFolder folder (fixedFolders[index].folder, work);
        const auto trusted = folder.checkTrusted();
        entry = Held { folder, trusted.getErrorMessage() };
    }

    return *entry;
}

void OwnedAreas::stopWhereAHeldFolderWasReplaced() const
{
    for (const auto& entry : held)
    {
        if (stopped.has_value())
            return;

        if (entry.has_value() && entry->refusal.isEmpty())
            noteWhetherReplaced (entry->folder, entry->folder.checkUnchanged().getErrorMessage());
    }
}

std::optional<SafePaths::StartingFolder> OwnedAreas::startingFolder (const Located& located, juce::String& refusal) const
{
    // Any folder held that was replaced ends the removals, wherever the next one is.
    stopWhereAHeldFolderWasReplaced();

    if (stopped.has_value())
    {
        refusal = *stopped;
        return std::nullopt;
    }

    const auto& entry = heldFolder ((size_t) located.fixed);

    if (entry.refusal.isNotEmpty())
    {
        refusal = entry.refusal;
        return std::nullopt;
    }

    return entry.folder;
}

void OwnedAreas::noteWhetherReplaced (const SafePaths::StartingFolder& start, const juce::String& reason) const
{
    if (start.wasReplaced() && ! stopped.has_value())
        stopped = reason;
}

SafePaths::Inspection OwnedAreas::inspect (const Located& located) const
{
    // Before the folders are held, each walk opens its fixed folder for itself.
    if (! holding)
        return SafePaths::inspect (located.fixedFolder, located.steps);

    SafePaths::Inspection refused;
    const auto start = startingFolder (located, refused.problem);

    if (! start.has_value())
        return refused;

    const auto found = SafePaths::inspect (*start, located.steps);
    noteWhetherReplaced (*start, found.problem);
    return found;
}

juce::Result OwnedAreas::checkFile (const juce::File& file) const
{
    const auto located = locateFile (file);

    if (! located.has_value())
        return juce::Result::fail (file.getFullPathName() + " is not one of Velmora's own files");

    const auto found = inspect (*located);

    if (! found.isUsable())
        return juce::Result::fail (found.problem);

    switch (found.kind)
    {
        case SafePaths::Kind::absent:
        case SafePaths::Kind::regularFile:  return juce::Result::ok();
        case SafePaths::Kind::symbolicLink: return juce::Result::fail (file.getFullPathName() + " is a symbolic link");
        case SafePaths::Kind::folder:
        case SafePaths::Kind::other:        break;
    }

    return juce::Result::fail (file.getFullPathName() + " is not a regular file");
}

juce::Result OwnedAreas::checkFolder (const juce::File& folder) const
{
    const auto located = locateFolder (folder);

    if (! located.has_value())
        return juce::Result::fail (folder.getFullPathName() + " is not one of Velmora's own folders");

    // A fixed folder itself, or one above it: nothing to walk, but once they are held, a
    // folder made now must not be made where one held was replaced.
    if (located->steps.isEmpty())
    {
        if (holding)
            stopWhereAHeldFolderWasReplaced();

        return stopped.has_value() ? juce::Result::fail (*stopped) : juce::Result::ok();
    }

    const auto found = inspect (*located);

    if (! found.isUsable())
        return juce::Result::fail (found.problem);

    if (found.kind == SafePaths::Kind::symbolicLink)
        return juce::Result::fail (folder.getFullPathName() + " is a symbolic link");

    return juce::Result::ok();
}

juce::Result OwnedAreas::removeFile (const juce::File& file) const
{
    holdFixedFolders();
    const auto located = locateFile (file);

    if (! located.has_value())
        return juce::Result::fail (file.getFullPathName() + " is not one of Velmora's own files");

    juce::String refusal;
    const auto start = startingFolder (*located, refusal);

    if (! start.has_value())
        return juce::Result::fail (refusal);

    const auto removed = SafePaths::removeFile (*start, located->steps);
    noteWhetherReplaced (*start, removed.getErrorMessage());
    return removed;
}

bool OwnedAreas::removeFolderIfEmpty (const juce::File& folder) const
{
    holdFixedFolders();
    const auto located = locateFolder (folder);

    if (! located.has_value() || stopped.has_value())
        return false;

    // A folder above a fixed folder lies on no walk from one: it is taken by its path.
    if (located->fixed < 0)
        return SafePaths::removeEmptyFolder (located->fixedFolder, located->steps);

    juce::String refusal;
    const auto start = startingFolder (*located, refusal);

    if (! start.has_value())
        return false;

    const auto removed = SafePaths::removeEmptyFolder (*start, located->steps);

    if (start->wasReplaced())
        noteWhetherReplaced (*start, start->checkUnchanged().getErrorMessage());

    return removed;
}

SafePaths::TemporariesLeft OwnedAreas::removeTemporariesBeside (const juce::Array<juce::File>& files,
                                                                const std::function<void()>& checkCancelled) const
{
    holdFixedFolders();

    // The files by their folders, each folder once: its fixed folder and the steps to it.
    struct Folder
    {
        Located located;
        juce::StringArray steps;
        std::vector<std::string> names;
    };

    std::vector<Folder> folders;
    std::unordered_map<juce::String, size_t> byPlace;

    for (const auto& file : files)
    {
        const auto located = locateFile (file);

        if (! located.has_value() || located->fixed < 0 || located->steps.isEmpty())
            continue;

        auto steps = located->steps;
        const auto name = steps[steps.size() - 1];
        steps.remove (steps.size() - 1);

        const auto [at, isNew] = byPlace.emplace (juce::String (located->fixed) + "/" + steps.joinIntoString ("/"), folders.size());

        if (isNew)
            folders.push_back ({ *located, steps, {} });

        folders[at->second].names.push_back (name.toStdString());
    }

    SafePaths::TemporariesLeft left;

    for (const auto& folder : folders)
    {
        if (checkCancelled != nullptr)
            checkCancelled();

        juce::String refusal;
        const auto start = startingFolder (folder.located, refusal);

        if (! start.has_value())
            continue;

        const auto removed = SafePaths::removeTemporaries (*start, folder.steps, folder.names);

        if (start->wasReplaced())
        {
            noteWhetherReplaced (*start, start->checkUnchanged().getErrorMessage());
            break;
        }

        left.failures.addArray (removed.failures);
        left.ofOthers.addArray (removed.ofOthers);
    }

    return left;
}
}
