// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <sys/stat.h>

/** Whether two paths name the same file or folder, and whether an item is a link, decided in
    one place for the program, the plug-ins and the installer. An item is known by its device
    and inode, however its path is spelled (through a link to a folder, a linked parent, a bind
    mount, a folder whose name is not UTF-8), and an item that is not there yet by its nearest
    existing folder and the names below it. Any thread but the audio thread. */
namespace Velmora::Platform
{
    /** `path` with symbolic links and ".." resolved as far as it exists, the rest appended as
        written: its real path. A path whose real path is not valid UTF-8 (a link to a folder
        named on another system) stays as given, since no string can hold the other. For showing
        and walking a path; whether two paths are one item is isSameItem's to say. */
    juce::File realPath (const juce::File& path);

    /** The real path of an existing item as the system spells it, byte for byte (a link may
        lead to a name that is not valid UTF-8, which no string can hold): for telling whether an
        item lies inside a folder as the system spells them. The path as given when it cannot be
        resolved. */
    std::string realPathBytes (const juce::File& path);

    /** The names of one path as judged, each linked to the one above it, so that the keys of a
        path and of every leading part of it share them: judging a path takes time and memory in
        step with its length, however many folders deep it is. */
    struct PathNames
    {
        struct Name
        {
            int up = -1;                 ///< the name above, or -1 at the top
            std::uint32_t depth = 0;     ///< names from the top down to this one
            std::uint64_t hash = 0;      ///< of the names from the top down to this one
            std::uint32_t begin = 0, length = 0; ///< in text
        };

        std::string text;
        std::vector<Name> names;
    };

    /** One way of naming an item: an existing folder by its device and inode, and the names
        below it (none for the folder itself). */
    struct ItemKey
    {
        std::uint64_t device = 0, inode = 0;
        std::shared_ptr<const PathNames> path;
        int last = -1;               ///< the last name below the folder, in path
        std::uint32_t count = 0;     ///< how many names lie below the folder
        std::uint64_t hash = 0;      ///< of those names

        /** The names below the folder, joined by "/". */
        std::string rest() const;

        bool operator== (const ItemKey& other) const noexcept;
    };

    struct ItemKeyHash
    {
        size_t operator() (const ItemKey& key) const noexcept;
    };

    /** The keys of an item, nearest first: the existing folder it is, or the nearest existing
        folder above it with the names below that folder (a listed file is its name in its
        folder, so two names of one file are two items, and a link to a file is its own name),
        then one for each existing folder further up, with the names below it. A link on the
        way, or a link at the end that leads to a folder, is followed: a folder is what it is
        however it is reached. "." and ".." are taken as the system takes them where the path
        exists, and by the text below that ("~/x/.." is the home folder when x is not there).
        Two paths name the same item when their keys meet; at one time that is exactly when
        their first keys are equal. The keys further up keep an item found after a folder on
        its way has been made. Only absolute paths name an item: any other is known by its
        text. The path is looked at once, folder by folder, in time and memory in step with its
        length. */
    std::vector<ItemKey> keysOf (const juce::File& path);

    /** The keys of `path` that can meet keys with at most `mostNamesBelow` names below their
        folders, and always the first two: those of a path have ever more names below their
        folders, so a look-up among kept keys needs no others, however deep the path. */
    std::vector<ItemKey> keysOf (const juce::File& path, std::uint32_t mostNamesBelow);

    /** The keys of each leading part of a path, looked at in the same single walk: for the top,
        then for each name of the path as written (empty names left out), the first key of the
        path up to there, and its key in the folder above it, where there is one. */
    struct KeysOnTheWay
    {
        ItemKey item;
        std::optional<ItemKey> above;
    };

    std::vector<KeysOnTheWay> keysAlong (const juce::File& path);

    /** While one lives, the walks of keysOf and keysAlong on its thread (and so isSameItem's
        and ItemSet's) remember which folder each name they opened in a folder led to, and take
        it from there when a later walk opens the same name in the same folder: judging many
        paths that share their folders (the thousands of folders an install made one in the
        other, each judged on its own) costs their lengths, not their lengths times their depth.
        A walk that took steps from memory opens the folder it reached by its path once, and
        one that finds another folder there than it remembered forgets them and walks again.
        One kept while another lives on the thread adds nothing. For one piece of work (an
        install, an uninstall); one thread. */
    class ScopedWalkMemory
    {
    public:
        ScopedWalkMemory();
        ~ScopedWalkMemory();

    private:
        std::shared_ptr<void> steps; ///< the steps remembered, when this one keeps them

        JUCE_DECLARE_NON_COPYABLE (ScopedWalkMemory)
    };

    /** Whether two lists of keys meet: the rule by which two paths name the same item. */
    bool keysMeet (const std::vector<ItemKey>& a, const std::vector<ItemKey>& b);

    /** Whether `a` and `b` name the same item (see keysOf). */
    bool isSameItem (const juce::File& a, const juce::File& b);

    /** Whether two items already looked at (by stat, fstat or fstatat) are one: the same
        device and inode, the rule every key here goes by. */
    bool isSameLookedAtItem (const struct stat& a, const struct stat& b) noexcept;

    /** Items kept once each, by the rule of isSameItem, in the order first added (as first
        spelled), found again in time that does not grow with their number. Each item is kept
        under its first two keys, as they were when it was added (an item replaced through a
        temporary file since is still found through its folder). Plain data; one thread. */
    class ItemSet
    {
    public:
        /** Adds `item` unless the same item is already there; true when it was added. */
        bool add (const juce::File& item);

        /** The position of the item that `path` names, or -1. */
        int indexOf (const juce::File& path) const;

        /** The position of the item kept under `key`, or -1. */
        int indexOf (const ItemKey& key) const;
        bool contains (const juce::File& path) const { return indexOf (path) >= 0; }

        const juce::Array<juce::File>& getItems() const noexcept { return items; }
        int size() const noexcept { return items.size(); }
        bool isEmpty() const noexcept { return items.isEmpty(); }

        /** Keeps the items for which `keep` holds, in their order. */
        void keepOnly (const std::function<bool (const juce::File&)>& keep);

    private:
        juce::Array<juce::File> items;
        std::vector<std::vector<ItemKey>> storedKeys; // in step with items
        std::unordered_map<ItemKey, int, ItemKeyHash> index;
        std::uint32_t largestCount = 0; ///< the most names below a kept key's folder
        std::shared_ptr<const PathNames> keptNames; ///< those of the item kept last
    };

    /** Whether the item at `path` is itself a symbolic link, whatever its target names. The
        framework's isSymbolicLink reads the target, and one that is not valid UTF-8 is no text
        for it (SystemTexts): a decision that must not pass through a link asks here. */
    bool isLink (const juce::File& path);

    /** Whether an item (a file, a folder, a link whatever its target names, any other kind) is
        at `path` itself. The framework's exists asks through a link, and a broken one reads as
        nothing there. */
    bool isItem (const juce::File& path);

    /** Whether a regular file is at `path`, itself or at the end of its links: a file whose
        bytes can be read as they are. A named pipe, a socket or a device is none: opening a
        pipe waits for a writer (on the message thread, the whole program would stop) and a
        device may give bytes without end. The framework's existsAsFile takes every one of them
        for a file. Every file the program and the plug-ins open by a name a user or a document
        gives (samples, projects, presets, templates, images, fonts) is asked here first, and
        what is no regular file is taken as a file that is not there; it is then opened through
        openFile (Utils/RegularFile), which judges what it opened the same way. */
    bool isRegularFile (const juce::File& path);

    /** Whether an open descriptor is a regular file: the same judgement of what was opened,
        so that a name that led elsewhere by the time of the open is caught (openFile in
        Utils/RegularFile, through which every such file is opened and read). */
    bool isRegularFile (int descriptor);

    /** Whether a folder is at `path`, itself or at the end of its links. The framework's
        isDirectory tests the folder bit alone, which a socket's type holds too: a socket is
        no folder here, but a special file, as a named pipe is. Every binary that links the
        module asks here through the framework's isDirectory as well (wrapped at link time,
        Utils/FrameworkFolderTest.cpp), the framework's own file browser included. */
    bool isFolder (const juce::File& path);
}
