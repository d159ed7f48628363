// SPDX-License-Identifier: GPL-3.0-or-later
#include "Worker/DeletionGuard.h"

#include "Utils/Utf8.h"
#include "Worker/FileWriting.h"
#include "Worker/SafePaths.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace Velmora::Installer
{
DeletionGuard::DeletionGuard (const InstallRoots& rootsToUse)
    : roots (rootsToUse)
{
    const std::pair<juce::File, const char*> named[] = {
        { juce::File ("/"),       "the top folder of the file system" },
        { juce::File ("~"),       "your home folder" },
        { roots.installPrefix,    "the Programs folder" },
        { roots.vst3Folder,       "the VST3 folder" },
        { roots.commonData,       "the shared application-data folder" },
        { roots.userData,         "your application-data folder" },
        { roots.desktop,          "the desktop" },
        { roots.applicationMenu,  "the applications menu folder" },
        { roots.temporary,        "the temporary folder" },
    };

    // The first protected folder that a folder is, or holds, names it: each protected folder
    // goes in, then every folder above it as written and above its real path.
    for (const auto& [folder, name] : named)
    {
        if (folder == juce::File())
            continue;

        const auto index = protectedNames.size();
        protectedNames.add (name);

        if (guarded.add (folder))
            guardedWhat.push_back ({ index, false });

        for (const auto& start : { folder, Velmora::Platform::realPath (folder) })
            for (auto above = start.getParentDirectory(); above != start; above = above.getParentDirectory())
            {
                if (guarded.add (above))
                    guardedWhat.push_back ({ index, true });

                if (above.getParentDirectory() == above)
                    break;
            }
    }
}

juce::String DeletionGuard::refusal (const juce::File& path, const juce::String& why)
{
    return "The install manifest names " + SafePaths::briefly (path) + ", " + why + "; nothing was removed.";
}

std::optional<DeletionGuard::Guarded> DeletionGuard::find (const juce::File& folder) const
{
    if (const auto found = guarded.indexOf (folder); found >= 0)
        return guardedWhat[(size_t) found];

    return std::nullopt;
}

juce::Result DeletionGuard::checkNotProtected (const juce::File& folder) const
{
    if (const auto tooLong = SafePaths::whyTooLong (folder))
        return juce::Result::fail ("The install manifest names " + *tooLong + "; nothing was removed.");

    if (find (folder).has_value())
        return juce::Result::fail (refusal (folder, "which is a folder this installer never removes"));

    return juce::Result::ok();
}

juce::Result DeletionGuard::checkPathText (const juce::File& folder)
{
    const auto path = folder.getFullPathName();

    // A string may hold such bytes when the folder chooser or the field hands them over.
    if (! Velmora::Utf8::isValid (path))
        return juce::Result::fail ("Velmora cannot be installed into "
                                   + juce::String (Velmora::Utf8::printable (std::string (path.toRawUTF8(), path.getNumBytesAsUTF8())))
                                   + ": its path is not valid UTF-8, which the program cannot start from; choose another folder.");

    // The list of installed files keeps one path a line.
    if (path.containsAnyOf ("\r\n"))
        return juce::Result::fail ("Velmora cannot be installed into " + path.replace ("\r", "\\x0D").replace ("\n", "\\x0A")
                                   + ": its path holds a line break, which the list of installed files cannot keep; "
                                     "choose another folder.");

    return juce::Result::ok();
}

juce::Result DeletionGuard::checkInstallLocation (const juce::File& folder, const PayloadNames& carried) const
{
    if (auto text = checkPathText (folder); text.failed())
        return text;

    if (const auto tooLong = SafePaths::whyTooLong (folder))
        return juce::Result::fail ("Velmora cannot be installed into " + *tooLong + "; choose another folder.");

    const auto path = folder.getFullPathName();

    if (const auto found = find (folder))
        return juce::Result::fail ("Velmora needs a folder of its own: " + path + (found->holds ? " holds " : " is ")
                                   + protectedNames[found->name] + "; choose a folder inside it, such as "
                                   + folder.getChildFile ("Velmora").getFullPathName() + ".");

    if (auto apart = checkApartFromOwnFolders (folder); apart.failed())
        return apart;

    // Every file the install writes below the folder, and the temporary file it is written
    // through, must have a path the system takes: the uninstall reads no longer one.
    size_t longestBelow = 0;

    for (const auto& name : carried.belowInstallFolder())
        longestBelow = std::max (longestBelow, name.getNumBytesAsUTF8());

    const auto folderBytes = path.getNumBytesAsUTF8();
    const auto added = 1 + longestBelow + FileWriting::temporaryPathExtraBytes;

    if (folderBytes + added > SafePaths::longestPath())
    {
        const auto longest = juce::String ((juce::uint64) SafePaths::longestPath());
        return juce::Result::fail ("Velmora cannot be installed into " + SafePaths::briefly (folder, 64) + ", whose path is "
                                   + juce::String ((juce::uint64) folderBytes) + " bytes long: the installation would write paths up to "
                                   + juce::String ((juce::uint64) (folderBytes + added)) + " bytes long there, longer than the system takes ("
                                   + longest + " bytes), which the uninstall could not remove; choose a folder whose path is at most "
                                   + juce::String ((juce::uint64) (SafePaths::longestPath() - std::min (added, SafePaths::longestPath())))
                                   + " bytes long.");
    }

    return juce::Result::ok();
}

// Velmora's own folders besides the install folder: one that is, holds or lies inside one of
// them would mix the installation with them (the program written where the data folder goes,
// the program's files kept as the user's images, the records removed with the program). The
// VST3 folder is a root, refused when it is or holds the folder: inside it, hosts would load
// the bundles of the Templates folder as plug-ins too. Judged as items (Platform::isSameItem),
// the leading parts of the folder from one walk down its path.
juce::Result DeletionGuard::checkApartFromOwnFolders (const juce::File& folder) const
{
    struct Own
    {
        juce::File folder;
        const char* name;
        const char* why;
        bool notOver; ///< only inside it is refused (it is a root)
    };

    const Own owns[] = {
        { roots.dataDirectory(), "Velmora's data folder", "where the installation puts the engine's files", false },
        { roots.assetLibrary(), "Velmora's asset library", "whose images stay when Velmora is uninstalled", false },
        { roots.manifestFolder(), "the folder of Velmora's install records", "which the uninstall goes by", false },
        { roots.instrumentBundle(), "the plug-in bundle Velmora.vst3", "which hosts load as a plug-in", false },
        { roots.effectBundle(), "the plug-in bundle VelmoraFX.vst3", "which hosts load as a plug-in", false },
        { roots.menuFolder(), "Velmora's folder in the applications menu", "which holds its menu entry", false },
        { roots.vst3Folder, "the VST3 folder", "where hosts would load the plug-in copies in its Templates folder as well", true },
    };

    // Each own folder, then the folders above those that may not be held.
    Velmora::Platform::ItemSet items;
    std::vector<Guarded> what;

    for (int i = 0; i < (int) std::size (owns); ++i)
        if (owns[i].folder != juce::File() && items.add (owns[i].folder))
            what.push_back ({ i, false });

    for (int i = 0; i < (int) std::size (owns); ++i)
        if (! owns[i].notOver && owns[i].folder != juce::File())
            for (auto above = owns[i].folder.getParentDirectory(); above.getParentDirectory() != above; above = above.getParentDirectory())
                if (items.add (above))
                    what.push_back ({ i, true });

    const auto refuse = [&] (const Guarded& found, const char* relation)
    {
        const auto& own = owns[found.name];
        return juce::Result::fail ("Velmora cannot be installed into " + folder.getFullPathName() + ": it " + relation + " "
                                   + own.name + " " + own.folder.getFullPathName() + ", " + own.why
                                   + "; choose another folder, such as " + roots.defaultInstallFolder().getFullPathName() + ".");
    };

    if (const auto found = items.indexOf (folder); found >= 0)
    {
        const auto& guarded = what[(size_t) found];

        if (guarded.holds || ! owns[guarded.name].notOver)
            return refuse (guarded, guarded.holds ? "holds" : "is");
    }

    // The nearest own folder above it names it.
    const auto along = Velmora::Platform::keysAlong (folder);

    for (auto part = along.size() - 1; part-- > 0;)
        for (const auto& key : { std::optional<Velmora::Platform::ItemKey> (along[part].item), along[part].above })
            if (key.has_value())
                if (const auto found = items.indexOf (*key); found >= 0 && ! what[(size_t) found].holds)
                    return refuse (what[(size_t) found], "lies inside");

    return juce::Result::ok();
}

juce::Result DeletionGuard::check (const juce::File& path, const juce::Array<juce::File>& allowedRoots) const
{
    if (auto notProtected = checkNotProtected (path); notProtected.failed())
        return notProtected;

    const SafePaths::Spelling spelling (path);

    for (const auto& root : allowedRoots)
        if (root != juce::File())
            if (const auto steps = spelling.stepsFrom (root); steps.has_value() && ! steps->isEmpty())
                return juce::Result::ok();

    return juce::Result::fail (refusal (path, "which lies outside the folders this installer uses"));
}
}
