// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Utils/RealPath.h"
#include "Utils/OtherUsers.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Velmora::Installer::SafePaths
{
    /** The system's reason for the last failed call (errno), read strictly as UTF-8 since a
        locale may give it in another encoding. */
    juce::String systemError();

    /** The longest path the system takes, in bytes (PATH_MAX, less the end of the string). */
    size_t longestPath();

    /** Why the system would not take `path`: a clause naming it briefly (its start) and saying
        its length, for "... names X, which is ..."; none when it fits. Every path the installer
        reads from its records or is given as the install folder passes here first, before
        anything looks at it. */
    std::optional<juce::String> whyTooLong (const juce::File& path);

    /** `path` for a message: whole when it is at most `longestWhole` bytes long (when the
        system takes it), else its start and "…". */
    juce::String briefly (const juce::File& path, size_t longestWhole = longestPath());

    /** What stands at the end of a path. */
    enum class Kind { absent, regularFile, folder, symbolicLink, other };

    /** The result of walking a path: what is at its end, or why the walk stopped (a step that
        is a symbolic link, or no folder). */
    struct Inspection
    {
        Kind kind = Kind::absent;
        juce::String problem;   ///< empty when every step before the last is a real folder

        bool isUsable() const noexcept { return problem.isEmpty(); }
    };

    /** A folder that walks start from (the anchor), opened once by its path, its symbolic
        links followed (the folder is taken however it is reached), and then held: every walk
        from it starts at the folder opened, whatever becomes of its path meanwhile. Before
        each removal from it the path is looked at again: a path that no longer leads to the
        folder held stops the removal (an inspection looks at the folder held as it is).
        Copies share the folder held. One thread at a time. */
    class StartingFolder
    {
    public:
        /** Opens the folder at `path`. None there is held as none: a walk from it finds
            nothing, as long as the path names nothing either. `work` names what holds it, for
            the message of a folder found replaced ("... was replaced since the removal began"). */
        explicit StartingFolder (const juce::File& path, const juce::String& work = "the removal");

        const juce::File& getPath() const noexcept { return path; }

        /** Whether a folder was opened. */
        bool isOpen() const noexcept;

        /** Ok when this account or root owns the folder held, and no other account can change
            it (OtherUsers::canChange, a folder whose sticky bit is set allowed), or when none
            is held; otherwise the reason, naming the folder. */
        juce::Result checkTrusted (const OtherUsers::Accounts& accounts = OtherUsers::Accounts::ofThisSystem()) const;

        /** Ok when the path still leads to the folder held (the same device and inode), or
            still to nothing when none was there; otherwise the reason. A path that now leads to
            another folder (a link to a copy, a folder moved into its place), or to anything
            where there was nothing, has replaced the folder: from then on every walk from it
            fails, and wasReplaced says so. A path that leads to no folder any more fails as the
            folder that cannot be opened; when the folder held was removed too, it counts as
            none there. */
        juce::Result checkUnchanged() const;

        /** Whether checkUnchanged found the folder replaced, now or before. */
        bool wasReplaced() const noexcept;

    private:
        struct State;
        friend struct Walking;

        juce::File path;
        std::shared_ptr<State> state;
    };

    /** The path `steps` below `anchor`. The anchor is taken with its symbolic links resolved;
        every step below it is looked at as it is (a link is reported, never followed). A step
        that does not exist ends the walk with `absent`. */
    Inspection inspect (const juce::File& anchor, const juce::StringArray& steps);
    Inspection inspect (const StartingFolder& anchor, const juce::StringArray& steps);

    /** Removes the regular file at `steps` below `anchor`, walking the folders of the path
        from the anchor without following links (the system's openat2 walk beneath it where
        there is one, else name by name), so that nothing but that file can be removed even
        when the folders change during the walk. Ok when the file is gone afterwards (also
        when it was never there); fails for a link, a folder or anything else at that place. */
    juce::Result removeFile (const StartingFolder& anchor, const juce::StringArray& steps);

    /** Removes the folder at `steps` below `anchor` when it is empty, in the same way. True
        when it was removed. An empty `steps` names the anchor itself, removed from the folder
        its path names above it (a link in its place is not followed, and a held anchor goes
        only while it is still the folder held). */
    bool removeEmptyFolder (const juce::File& anchor, const juce::StringArray& steps);
    bool removeEmptyFolder (const StartingFolder& anchor, const juce::StringArray& steps);

    /** What removeTemporaries did not remove. */
    struct TemporariesLeft
    {
        juce::StringArray failures;         ///< each one that could not be removed, or a folder that could not be listed, and why
        juce::Array<juce::File> ofOthers;   ///< ones another account owns, left where they are
    };

    /** Removes from the folder at `folderSteps` below `anchor` (empty: the anchor itself) the
        temporary files that writes of the files named `names` there left when they stopped
        before their end (a kill), as the module's writer names them
        (FileReplacement::TemporaryNames): regular files of this account's, never a link or
        anything else. The folder is reached as removeFile reaches a file's folder (the path
        looked at again, no link followed below the anchor) and listed once; a folder that is
        not there, or cannot be reached so, holds none. */
    TemporariesLeft removeTemporaries (const StartingFolder& anchor, const juce::StringArray& folderSteps,
                                       const std::vector<std::string>& names);

    /** Ok when no other user can change `file` or replace it: it is a regular file (or absent),
        owned by this user or by root, and no one else can write to it (OtherUsers::canChange:
        the write permission of its owner's private group lets no one else in), and so is
        every folder above it (checkFoldersNotWritableByOthers). Otherwise the reason. */
    juce::Result checkNotWritableByOthers (const juce::File& file,
                                           const OtherUsers::Accounts& accounts = OtherUsers::Accounts::ofThisSystem());

    /** The part of checkNotWritableByOthers that judges folders: `folder`, taken along its
        real path, and every folder above it are owned by this user or by root and no one else
        can write to them, except that a folder whose sticky bit is set may be writable by all
        (others cannot replace what they do not own there). Otherwise the reason, naming the
        folder. So an install judges where its records will be, before it writes them, as the
        uninstall judges them once they are there. */
    juce::Result checkFoldersNotWritableByOthers (const juce::File& folder,
                                                  const OtherUsers::Accounts& accounts = OtherUsers::Accounts::ofThisSystem());

    /** Why readRegularFile failed, for callers that treat some failures apart. */
    enum class ReadFailure { none, missing, tooLarge, other };

    /** Reads `file` whole into `bytes` when it is a regular file of at most `maxBytes`: a
        symbolic link, a folder, a device or a pipe is refused without being read (nothing
        waits on a pipe or reads an endless device), and so is a larger file. The checks are
        made on the opened file, so a file swapped in after a look at the path is refused too;
        what passes them is read by Platform::readWholeFile, under the same bound (one there is
        no memory for fails alone). `failure`, when given, says which kind of failure it was. */
    juce::Result readRegularFile (const juce::File& file, size_t maxBytes, juce::MemoryBlock& bytes,
                                  ReadFailure* failure = nullptr);

    /** Takes the write permission of group and others away from `item` (a file or folder
        this process made), whatever the process's umask gave it. */
    bool removeWriteForOthers (const juce::File& item);

    /** Where a path lies: `path` lies in a folder, with some steps below it, when it is a
        folder that is the same item (Platform::isSameItem) followed by those steps as written:
        found by the text first, else through the items, the steps then being the path's own
        last names. The folder may so be reached through any spelling (a link, a bind mount),
        while a link below it is never followed (a path through such a link lies in the folder
        only as written, where the walk below refuses the link). A ".", ".." or empty step never
        counts. */
    class Spelling
    {
    public:
        explicit Spelling (const juce::File& path);

        /** The steps from `folder` down to the path (empty: the path is the folder itself), or
            none when it does not lie there. `folderKeys` are the folder's keys, when known. */
        std::optional<juce::StringArray> stepsFrom (const juce::File& folder,
                                                    const std::vector<Velmora::Platform::ItemKey>& folderKeys) const;
        std::optional<juce::StringArray> stepsFrom (const juce::File& folder) const;

        /** The same by the text alone, and by the items alone. */
        std::optional<juce::StringArray> stepsByText (const juce::File& folder) const;
        std::optional<juce::StringArray> stepsByItem (const std::vector<Velmora::Platform::ItemKey>& folderKeys) const;

        /** By the items, the keys along the path (Platform::keysAlong: `count` of them from
            `along`) known already. */
        std::optional<juce::StringArray> stepsByItem (const std::vector<Velmora::Platform::ItemKey>& folderKeys,
                                                      const Velmora::Platform::KeysOnTheWay* along, size_t count) const;

        const juce::File& getPath() const noexcept { return path; }

    private:
        juce::File path;
    };

    /** The names of `path` from the top ("/a/b" gives "a", "b"). */
    juce::StringArray namesOf (const juce::File& path);

    /** Whether no step is ".", ".." or empty. */
    bool holdsNoDotStep (const juce::StringArray& steps);

    /** The steps from `ancestor` down to `path`, or none when `path` does not lie strictly
        below it. A "." or ".." step or an empty one makes the result none as well. */
    std::optional<juce::StringArray> stepsBelow (const juce::File& ancestor, const juce::File& path);
}
