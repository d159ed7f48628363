// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Utils/RealPath.h"
#include "Worker/InstallRoots.h"
#include "Worker/SafePaths.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace Velmora::Installer
{
    /** Velmora's own places on this machine for one installation, and the only places the
        installer writes to or removes from: in the install folder the program file and the
        bundles and assets in its Templates folder, the two bundles in the VST3 folder, the data
        folder (Thornquill/Velmora in the user data), the asset library beside the program's
        settings (Velmora/Assets in the user data), the menu folder and the two shortcut files.
        An installation moved by a reinstall that could not take everything from its earlier
        install folder has the places of each of its install folders.

        Each place is reached from a fixed folder (one of the roots, or the install folder's
        parent) by named steps. A path reaching the fixed folder through another spelling (a
        link to it, a linked parent, a bind mount) lies in the same places, as the same item
        (Platform::isSameItem); below it, every step is looked at as it is, so a symbolic link
        anywhere below, put there by anyone, never leads a write or a removal elsewhere. Once
        the fixed folders are held (holdFixedFolders, and at any removal), each is opened once
        and every walk starts at the folder opened: a fixed folder swapped for a link to a copy
        while the removals run stops them, and nothing of the copy is reached.
        Plain data, used by one thread at a time (it keeps the folders it looked at). */
    class OwnedAreas
    {
    public:
        /** `checkCancelled`, when given, is called before each install folder's places are
            added, and throws to stop there. */
        OwnedAreas (const InstallRoots& roots, const juce::File& installFolder,
                    const std::function<void()>& checkCancelled = nullptr);
        OwnedAreas (const InstallRoots& roots, const juce::Array<juce::File>& installFolders,
                    const std::function<void()>& checkCancelled = nullptr);

        /** Ok when `file` may be written or removed: it lies in one of the places, no step of
            its path is a symbolic link, and whatever stands at it is a regular file. */
        juce::Result checkFile (const juce::File& file) const;

        /** Ok when `folder`, which the installer created, may be removed when empty: it lies
            in one of the places or on the way to one, and no step below a fixed folder is a
            symbolic link. The top of the file system, the home folder and the folders above it
            (however spelled) never qualify. */
        juce::Result checkFolder (const juce::File& folder) const;

        /** True when `file` lies in one of the places, or `folder` in or on the way to one,
            whatever stands there now (only which items the folders of the path are is looked at). */
        bool coversFile (const juce::File& file) const     { return locateFile (file).has_value(); }
        bool coversFolder (const juce::File& folder) const { return locateFolder (folder).has_value(); }

        /** Whose place `file` (or `folder`) lies in: the position of its install folder in the
            list given, or -1 for the places of the roots; none when it lies in no place. The
            places of an earlier install folder come after those of the roots and of the
            folders before it. */
        std::optional<int> ownerOfFile (const juce::File& file) const;
        std::optional<int> ownerOfFolder (const juce::File& folder) const;

        /** Removes a file that checkFile allows, walking its path without following links. */
        juce::Result removeFile (const juce::File& file) const;

        /** Removes a folder that checkFolder allows, when it is empty; true when removed. */
        bool removeFolderIfEmpty (const juce::File& folder) const;

        /** Removes what writes of `files` stopped before their end (a kill) left beside them
            (SafePaths::removeTemporaries), for each of them that lies in one of the places,
            walking as removeFile walks: each folder is listed once for all its files.
            `checkCancelled`, when given, is called before each folder. Nothing is removed once
            the removals stopped (whyStopped). */
        SafePaths::TemporariesLeft removeTemporariesBeside (const juce::Array<juce::File>& files,
                                                            const std::function<void()>& checkCancelled = nullptr) const;

        /** Opens every fixed folder now, once, judges it (SafePaths::StartingFolder::
            checkTrusted: a folder that is not this account's or root's, or that others can
            change, fails every check and removal in it) and holds it: every later walk starts
            at the folder held, never at what its path leads to then, and before each one (and
            before each check, once they are held) every folder held is compared with what its
            path leads to. Any removal does this first; an install does it as it begins, for
            every folder it will write into or remove from. `work` names what holds them, for
            the message of one found replaced ("the removal", "the install"). */
        void holdFixedFolders (const juce::String& work = "the removal") const;

        /** After the work itself made `folder` (and whatever was missing above it): each fixed
            folder held as none (nothing was at its path when it was held) that is `folder`, as
            written, or lies above it is held from now on as the folder there, and judged. Call
            it right after the folder was made, the folders held having been checked just
            before (checkFolder): a fixed folder the install had to make is so not taken for one
            put in the place of the nothing held. */
        void holdFoldersMade (const juce::File& folder) const;

        /** The first fixed folder held that the removals would be refused in, and why
            (StartingFolder::checkTrusted: not this account's or root's, or others can change
            it); none when every one passes. So an install is refused where the uninstall would
            refuse to remove it, before it writes anything. */
        std::optional<juce::String> whyAFolderHeldIsRefused() const;

        /** For an install, before it makes anything: the first fixed folder of the roots' or
            the first install folder's places that is not there yet (held as none, to be made by
            the install) whose nearest folder above that is there, the one it would be made in,
            the removals would be refused in (StartingFolder::checkTrusted: not this account's
            or root's, or others can change it), and why, naming both; none when every such
            folder passes. What the install makes in a folder others may change can be changed
            by them too (on a FAT stick through FUSE that lets every account write, everything
            below its top), so an install there would make its folders and only then be
            refused. */
        std::optional<juce::String> whyAFolderToBeMadeIsRefused() const;

        /** Why the removals stopped, once a fixed folder was found replaced (its path leads to
            another folder than the one held, such as a link to a copy): from then on every
            check and removal fails with this reason and removes nothing. */
        std::optional<juce::String> whyStopped() const { return stopped; }

    private:
        struct Place
        {
            int fixedFolder;            ///< where the steps start (in fixedFolders)
            juce::StringArray steps;    ///< down to the place itself
            bool holdsFiles;            ///< a folder whose whole content is Velmora's (else one file)
            int owner;                  ///< the install folder's position, or -1
        };

        struct FixedFolder
        {
            juce::File folder;
            std::vector<int> places;
            bool isHomeOrAbove;
        };

        struct Holder
        {
            int owner;
            bool isHomeOrAbove;         ///< never removed, whoever's it is
        };

        struct Located
        {
            juce::File fixedFolder;
            juce::StringArray steps;
            int owner;
            int fixed = -1;             ///< the fixed folder's index, or -1 for a folder above one
        };

        /** The folder held that a walk to `located` starts at (opened at its first use, see
            holdFixedFolders); none, with the reason, when it is refused or the removals
            stopped. */
        std::optional<SafePaths::StartingFolder> startingFolder (const Located& located, juce::String& refusal) const;

        /** What stands at `located`, walked from the folder held once they are held. */
        SafePaths::Inspection inspect (const Located& located) const;

        /** Notes that the removals stop when the walk from `start` found it replaced. */
        void noteWhetherReplaced (const SafePaths::StartingFolder& start, const juce::String& reason) const;

        void addPlace (const juce::File& fixedFolder, juce::StringArray steps, bool holdsFiles, int owner);
        std::optional<Located> locate (const juce::File& item, bool isFolder) const;
        std::optional<Located> locateFile (const juce::File& file) const     { return locate (file, false); }
        std::optional<Located> locateFolder (const juce::File& folder) const { return locate (folder, true); }
        std::optional<Located> placeAt (int fixedFolder, const juce::StringArray& steps, bool isFolder,
                                        const juce::File& item) const;

        // Each fixed folder once, found by its text or as an item (Platform::ItemSet), so that
        // a look-up takes one step per folder of the path, however many places there are.
        std::vector<FixedFolder> fixedFolders;
        Velmora::Platform::ItemSet fixedItems;                  // in step with fixedFolders
        std::unordered_map<juce::String, int> fixedByText;
        std::unordered_set<size_t> fixedTextBytes;              // the lengths of fixedByText's texts
        std::vector<Place> places;

        // The folders that hold a fixed folder, with the owner of its first place: one the
        // install had to create on the way may go when empty. Each fixed folder's path is
        // walked once for all of them, and they are kept as views of its text and under the
        // keys an ItemSet keeps, so that a fixed folder thousands of folders deep costs no
        // more than its length.
        bool addHolders (const juce::File& fixedFolder, int owner);

        std::vector<std::shared_ptr<const std::string>> holderTexts;   // the fixed folders' paths
        std::unordered_map<std::string_view, Holder> holdersByText;     // their leading parts
        std::unordered_map<Velmora::Platform::ItemKey, int, Velmora::Platform::ItemKeyHash> holdersByKey;

        Velmora::Platform::ItemSet homeAndAbove; ///< never one of Velmora's folders

        // The fixed folders held, in step with fixedFolders, and why each is refused (empty
        // when it is not), once they are held.
        struct Held
        {
            SafePaths::StartingFolder folder;
            juce::String refusal;
        };

        /** The fixed folder at `index` as held: opened and judged at the first ask. */
        const Held& heldFolder (size_t index) const;

        /** Stops the removals when any folder held was replaced since it was opened. */
        void stopWhereAHeldFolderWasReplaced() const;

        mutable bool holding = false;
        mutable juce::String work = "the removal";
        mutable std::vector<std::optional<Held>> held;
        mutable std::optional<juce::String> stopped;
    };
}
