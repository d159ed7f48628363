// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <unordered_map>

namespace Velmora::Installer::SafePaths
{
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

    /** The path `steps` below `anchor`. The anchor is taken with its symbolic links resolved;
        every step below it is looked at as it is (a link is reported, never followed). A step
        that does not exist ends the walk with `absent`. */
    Inspection inspect (const juce::File& anchor, const juce::StringArray& steps);

    /** Removes the regular file at `steps` below `anchor`, walking the folders of the path
        one by one without following links, so that nothing but that file can be removed even
        when the folders change during the walk. Ok when the file is gone afterwards (also
        when it was never there); fails for a link, a folder or anything else at that place. */
    juce::Result removeFile (const juce::File& anchor, const juce::StringArray& steps);

    /** Removes the folder at `steps` below `anchor` when it is empty, in the same way. True
        when it was removed. An empty `steps` names the anchor itself. */
    bool removeEmptyFolder (const juce::File& anchor, const juce::StringArray& steps);

    /** Ok when no other user can change `file` or replace it: it is a regular file (or absent),
        owned by this user or by root and not writable by group or others, and so is every
        folder above it, except that a folder whose sticky bit is set may be writable by all
        (others cannot replace what they do not own there). Otherwise the reason. */
    juce::Result checkNotWritableByOthers (const juce::File& file);

    /** Why readRegularFile failed, for callers that treat some failures apart. */
    enum class ReadFailure { none, missing, tooLarge, other };

    /** Reads `file` whole into `bytes` when it is a regular file of at most `maxBytes`: a
        symbolic link, a folder, a device or a pipe is refused without being read (nothing
        waits on a pipe or reads an endless device), and so is a larger file. The checks are
        made on the opened file, so a file swapped in after a look at the path is refused too.
        `failure`, when given, says which kind of failure it was. */
    juce::Result readRegularFile (const juce::File& file, size_t maxBytes, juce::MemoryBlock& bytes,
                                  ReadFailure* failure = nullptr);

    /** Takes the write permission of group and others away from `item` (a file or folder
        this process made), whatever the process's umask gave it. */
    bool removeWriteForOthers (const juce::File& item);

    /** The real paths of many paths that share folders, each folder's worked out once: what
        `Platform::realPath` gives, for a look at the item itself (is it a link?) in place of a walk up
        its path. For the items of one list, at one time (a folder that becomes a link later is
        not seen; nothing is ever removed on its strength, see OwnedAreas). */
    class RealPaths
    {
    public:
        juce::File of (const juce::File& path);

    private:
        std::unordered_map<juce::String, juce::File> folders;
    };

    /** The text that stands for the item at `path` in sets and maps: its real path, so that
        two spellings of one item are one entry, as `Platform::isSameItem` decides (every
        comparison of install folders, of the files an installation wrote, of what a reinstall
        no longer carries and of protected folders goes through one or the other); `known`, when given, holds the
        real paths of folders already worked out. */
    juce::String identityOf (const juce::File& path, RealPaths* known = nullptr);

    /** Where a path lies, by the same rule: `path` as written, with its real path worked out
        once, when first asked for, to be matched against many folders.

        `path` lies in a folder, with some steps below it, when it is a folder of the same real
        path followed by those steps as written: found by the text first, else through the real
        path, the steps then being the path's own last names. The folder may so be reached
        through any spelling, while a link below it is never followed (a path through such a
        link lies in the folder only as written, where the walk below refuses the link). A ".",
        ".." or empty step never counts. */
    class Spelling
    {
    public:
        /** `known`, when given, holds the real paths of folders already worked out. */
        explicit Spelling (const juce::File& path, RealPaths* known = nullptr);

        /** The steps from `folder` down to the path (empty: the path is the folder itself), or
            none when it does not lie there. `realFolder` is the folder's real path, when known. */
        std::optional<juce::StringArray> stepsFrom (const juce::File& folder, const juce::File& realFolder) const;
        std::optional<juce::StringArray> stepsFrom (const juce::File& folder) const;

        /** The same by the text alone, and by the real path alone. */
        std::optional<juce::StringArray> stepsByText (const juce::File& folder) const;
        std::optional<juce::StringArray> stepsByRealPath (const juce::File& realFolder) const;

        const juce::File& getPath() const noexcept { return path; }
        const juce::File& real() const;

    private:
        juce::File realPathOf (const juce::File& item) const;

        juce::File path;
        RealPaths* known;
        mutable std::optional<juce::File> realPath;
    };

    /** The steps from `ancestor` down to `path`, or none when `path` does not lie strictly
        below it. A "." or ".." step or an empty one makes the result none as well. */
    std::optional<juce::StringArray> stepsBelow (const juce::File& ancestor, const juce::File& path);
}
